// The program from its command line to the game: the platform first, then the shell.
#include "shell/shell.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "host/clock.h"
#include "host/dialog.h"
#include "host/files.h"
#include "host/window.h"
#include "media/draw_target.h"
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

}  // namespace

// The platform's start-up lives with the shell because it starts the sound
// system and probes the 3D device, both of which sit above the platform.
i32 plat_probe_3d() { return r3d_init(main_window) ? 1 : 0; }

i32 plat_init(i32 show) {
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
    if (hardware_3d_requested && plat_probe_3d()) hardware_3d_on = 1;
    return 1;
}

namespace {

// Breaks a text into lines no wider than `width` in the current font, at
// blanks; a word longer than a line stands alone on its line.
std::string wrapped(const char* text, i32 width) {
    std::string out, line, word;
    const auto flush_word = [&] {
        if (word.empty()) return;
        const std::string tried = line.empty() ? word : line + " " + word;
        if (!line.empty() && img_text_width(tried.c_str()) > width) {
            out += line + "\n";
            line = word;
        } else {
            line = tried;
        }
        word.clear();
    };
    for (const char* p = text;; ++p) {
        if (*p && *p != ' ') {
            word += *p;
            continue;
        }
        flush_word();
        if (!*p) break;
    }
    return out + line;
}

// The system's message box needs fonts an X server may not have, and a
// player who started the game from a menu never sees stderr: the game's own
// window says it, in the built-in font, until a key or a click. False when
// nobody could see it (a headless run).
bool say_on_screen(const char* text) {
    if (host_dialog_headless()) return false;
    shell_open_menu_display();
    if (!draw_target.image_pixels || !img_load_font(0, nullptr)) return false;
    img_select_font(0, 256, 256, 256);
    const std::string lines = wrapped(text, draw_target.width * 3 / 4);
    plat_clear_keys();
    for (bool first = true;; first = false) {
        const u32 start = host_tick_ms();
        plat_clear_frame_buffer();
        const i32 top = (draw_target.height - img_text_height(lines.c_str())) / 2;
        img_draw_text(lines.c_str(), draw_target.width / 8, top + img_text_baseline());
        plat_present_frame();
        plat_pump_frame();
        // What was held as the window came up is no answer.
        if (!first && (plat_pop_key() != 0 || (mouse_buttons_pressed & MOUSE_LEFT))) break;
        const u32 spent = host_tick_ms() - start;
        if (spent < 30) host_sleep_ms(30 - spent);
    }
    img_free_font(0);
    return true;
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
    if (!say_on_screen(text)) plat_fatal(text);
    std::fprintf(stderr, "%s\n", text);
    plat_shutdown_and_exit(EXIT_CODE_FAILURE);
}

}  // namespace

i32 shell_main(const char* command_line, i32 show, i32 network_start_default) {
    shell_install_hooks();
    plat_clear_input_state();
    plat_parse_command_line(command_line, network_start_default);
    depth_bias = 0.95f;
    ground_separation_on = 1;

    plat_translate_text("none", 1);  // loads the translation tables
    if (!plat_init(show)) return EXIT_CODE_FAILURE;
    plat_load_folder_settings();
    require_data_folder();
    host_show_system_cursor(false);  // the game draws its own
    img_load_font_lookup();
    shell_run_game();
    plat_shutdown_and_exit();
}
