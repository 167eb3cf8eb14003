#pragma once
// What an entry program does before its screen: the shell's hooks, the game
// window with a windowed 800 x 600 display and fresh input, the hotkeys, and
// the menu fonts of the data folder it runs in (the built-in one where a file
// is missing).
#include "media/font.h"
#include "media/image.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "shell/config.h"
#include "shell/shell_hooks.h"

inline void entry_load_font(i32 slot, const char* path) {
    img_load_font(slot, img_image_exists(path) ? path : nullptr);
}

// False when the window or the display could not be made.
inline bool entry_open_window() {
    shell_install_hooks();
    plat_clear_input_state();
    windowed_display = 1;
    if (!plat_create_main_window(SHOW_NORMAL)) return false;
    plat_pump_frame();
    plat_reset_input();
    if (!plat_open_windowed_display(800, 600, 16)) return false;
    cfg_ensure_default_hotkeys();
    img_load_font_lookup();
    entry_load_font(0, "data\\fonts\\font10.tga");
    entry_load_font(4, "data\\fonts\\fontk16.tga");
    img_select_font(0, 256, 256, 256);
    return true;
}
