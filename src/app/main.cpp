// The programs dunmere and dunmere2. The game reads its switches from one
// Windows-style command line, so the arguments are put back together into one.
#include <cstring>
#include <string>

#include "platform/startup.h"
#include "shell/shell.h"
#include "tools/editor_resources.h"
#include "tools/map_editor.h"
#include "tools/mission_editor.h"
#include "tools/model_viewer.h"
#include "tools/sound_tool.h"

#ifndef NETWORK_START_DEFAULT_JOIN
#define NETWORK_START_DEFAULT_JOIN 0
#endif

namespace {

// An argument with a blank or a tab (or an empty one) is quoted, as a Windows
// command line would have it. Nothing is escaped: the game's tokenizer turns
// every quote into a blank and reads backslashes as they stand.
std::string command_line_from(int argc, char** argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) line += ' ';
        const char* a = argv[i];
        const bool quote = *a == '\0' || std::strpbrk(a, " \t") != nullptr;
        if (quote) line += '"';
        line += a;
        if (quote) line += '"';
    }
    return line;
}

}  // namespace

// The program's entry: the command line as one text and how the window is
// shown. The two instance handles of the platform's own entry have no
// meaning here and are not used. Returns only when the platform cannot start.
int WinMain(void* instance, void* previous_instance, const char* command_line, int show);

int WinMain(void*, void*, const char* command_line, int show) {
    return shell_main(command_line, show,
                      NETWORK_START_DEFAULT_JOIN ? NETWORK_START_JOIN : NETWORK_START_MENU);
}

int main(int argc, char** argv) {
    shell_model_viewer = tool_run_model_viewer;
    shell_sound_tool = tool_run_sound_tool;
    shell_map_editor = ed_run_map_editor;
    shell_mission_editor = [] {
        ed_tileset = 1;
        return ed_run_mission_editor();
    };
    const std::string line = command_line_from(argc, argv);
    return WinMain(nullptr, nullptr, line.c_str(), SHOW_NORMAL);
}
