// The tools' open or save dialog alone, the way a tool asks for a file, for
// the test that drives it with real X input. Run in the folder that holds
// data\:  file_chooser_entry open|save FILTER INITIAL_PATH ANSWER_FILE
// The answer file receives the chosen name, or "(cancelled)".
#include <cstdio>
#include <cstring>

#include "media/font.h"
#include "media/image.h"
#include "platform/display.h"
#include "platform/file_dialog.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "shell/shell_hooks.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: file_chooser_entry open|save FILTER INITIAL_PATH ANSWER_FILE\n");
        return 2;
    }
    const bool save = std::strcmp(argv[1], "save") == 0;
    shell_install_hooks();
    plat_clear_input_state();
    windowed_display = 1;
    if (!plat_create_main_window(SHOW_NORMAL)) return 2;
    plat_pump_frame();
    plat_reset_input();
    if (!plat_open_windowed_display(800, 600, 16)) return 2;
    // The font and colour a tool works in.
    img_load_font_lookup();
    img_load_font(0, img_image_exists("data\\fonts\\font10.tga") ? "data\\fonts\\font10.tga" : nullptr);
    img_select_font(0, 0, 255, 0);

    plat_set_file_dialog_path(argv[3]);
    const char* chosen = save ? plat_ask_save_file_name(argv[2], "Save An Editor File.")
                              : plat_ask_open_file_name(argv[2], "Open An Editor File.");
    FILE* out = std::fopen(argv[4], "w");
    if (!out) return 2;
    std::fprintf(out, "%s", chosen ? chosen : "(cancelled)");
    std::fclose(out);
    return 0;
}
