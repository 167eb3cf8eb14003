// The program from its command line to the game: the platform first, then the shell.
#include "shell/shell.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "host/files.h"
#include "host/window.h"
#include "media/font.h"
#include "media/sound.h"
#include "net/session.h"
#include "platform/display.h"
#include "platform/folders.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "platform/timers.h"
#include "platform/translate.h"
#include "render3d/device.h"
#include "shell/shell_hooks.h"

namespace {

// Sessions of this game find each other by this identity; it never changes.
constexpr u8 application_guid[16] = {0x5d, 0x1e, 0x6a, 0x93, 0x2b, 0x47, 0x4c, 0x0f,
                                     0xa8, 0x61, 0x3e, 0xd2, 0x97, 0x0b, 0x54, 0xc6};

i32 start_platform(i32 show) {
    show_command = show;
    quit_code = 0;
    net_application_guid = application_guid;
    plat_reset_allocator();
    plat_clear_timer_averages();
    if (!plat_create_main_window(show)) return 0;
    plat_pump_frame();
    snd_init();
    plat_reset_input();
    hardware_3d_on = 0;
    if (hardware_3d_requested && r3d_init(main_window)) hardware_3d_on = 1;
    return 1;
}

// Started from the wrong folder, the game would first miss one of its sounds
// and say only that; tell the player where it looked and what it wants. A
// data tree named in the settings store may stand in for the folder.
void require_data_folder() {
    char found[512], in_root[512];
    std::snprintf(in_root, sizeof in_root, "%sdata", folder_root);
    if (host_files_resolve("data", found, sizeof found) ||
        (folder_data[0] && host_files_resolve(folder_data, found, sizeof found)) ||
        (folder_root[0] && host_files_resolve(in_root, found, sizeof found)))
        return;
    std::error_code error;
    const std::string here = std::filesystem::current_path(error).string();
    char text[300];
    std::snprintf(text, sizeof text,
                  "No data folder in %s: run the game from the folder that holds data/ "
                  "(make run writes one to build/demo-data).",
                  error ? "the current folder" : here.c_str());
    plat_fatal(text);
}

}  // namespace

i32 shell_main(const char* command_line, i32 show, i32 network_start_default) {
    shell_install_hooks();
    plat_clear_input_state();
    plat_parse_command_line(command_line, network_start_default);
    depth_bias = 0.95f;
    ground_separation_on = 1;

    plat_translate_text("none", 1);  // loads the translation tables
    if (!start_platform(show)) return EXIT_CODE_FAILURE;
    plat_load_folder_settings();
    require_data_folder();
    host_show_system_cursor(false);  // the game draws its own
    img_load_font_lookup();
    shell_run_game();
    plat_shutdown_and_exit();
}
