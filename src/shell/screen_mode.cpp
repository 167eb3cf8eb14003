// The two displays of the game: the 800 x 600 menu display, and the mission
// view at the resolution the settings choose.
#include "map/terrain_draw.h"
#include "media/draw_target.h"
#include "media/cursor.h"
#include "media/shade.h"
#include "media/stream.h"
#include "media/sound.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "render3d/depth_image.h"
#include "render3d/device.h"
#include "render3d/raster.h"
#include "render3d/model_draw.h"
#include "shell/config.h"
#include "shell/shell.h"
#include "script/popup.h"
#include "shell/shell_words.h"
#include "ui/hud_menu_bar.h"
#include "ui/minimap.h"

namespace {
constexpr i32 MENU_WIDTH = 800;
constexpr i32 MENU_HEIGHT = 600;

// Width of the mission view last laid out; 0 before the first.
i32 laid_out_width = 0;

}  // namespace

void shell_point_at_frame_buffer() {
    i32 w = 0, h = 0;
    u16* pixels = plat_get_frame_buffer(&w, &h);
    draw_target.image_pixels = draw_target.text_pixels = pixels;
    draw_target.width = pixels ? w : 0;
    draw_target.height = pixels ? h : 0;
    img_set_clip_rect(0, 0, draw_target.width, draw_target.height);
    r3d_set_software_target(pixels, w, h);
    view_width = w;
    view_height = h;
}

namespace {

// A full-screen mode that cannot be had leaves the window: the game must
// always have a frame buffer to draw into.
void open_windowed_instead(i32 w, i32 h) {
    plat_open_windowed_display(w, h, 16);
    windowed_display = 1;
}
}  // namespace

// Set when the mission view's width changed: the menu bar and the mini-map
// lay themselves out again.
i32 view_layout_changed = 0;

void shell_mission_view_size(i32 resolution_bits, i32* width, i32* height) {
    i32 w = 640, h = 480;
    if (resolution_bits & CFG_RESOLUTION_800) w = 800, h = 600;
    else if (resolution_bits & CFG_RESOLUTION_1024) w = 1024, h = 768;
    else if (resolution_bits & CFG_RESOLUTION_1280) w = 1280, h = 960;
    *width = w;
    *height = h;
}

void shell_open_menu_display() {
    // The window is never re-created at the size it already has.
    const bool window_ready = windowed_display && display_is_windowed && display_frame_buffer &&
                              display_width == MENU_WIDTH && display_height == MENU_HEIGHT && !display_force_reset;
    if (!window_ready && (windowed_display || !plat_open_display(MENU_WIDTH, MENU_HEIGHT, 16)))
        open_windowed_instead(MENU_WIDTH, MENU_HEIGHT);
    shell_point_at_frame_buffer();
    r3d_set_depth_buffering(0);
}

void shell_take_3d_setting() {
    if (hardware_3d_on || !config_block.hardware_3d) return;
    if (plat_probe_3d()) {
        hardware_3d_on = 1;
        // The menu display was opened before: it opens again, on the device.
        display_force_reset = 1;
        shell_open_menu_display();
        display_force_reset = 0;
    }
    if (!hardware_3d_on) config_block.hardware_3d = 0;
}

void shell_restore_menu_display() {
    shell_open_menu_display();
    snd_stop_all_streams();
    plat_pump_with_cursor(CURSOR_DEFAULT);
}

void shell_apply_screen_mode() {
    map_free_terrain_cache();
    if (!windowed_display) {  // the window keeps its one size
        const i32 old_w = view_width, old_h = view_height;
        i32 w = 0, h = 0;
        shell_mission_view_size(config_block.resolution_bits, &w, &h);
        if (!plat_open_display(w, h, 16)) {
            const bool tall = w == 1280 && plat_open_display(1280, 1024, 16);
            if (!tall && !plat_open_display(old_w, old_h, 16)) open_windowed_instead(MENU_WIDTH, MENU_HEIGHT);
        }
    }
    shell_point_at_frame_buffer();
    shell_set_menu_area_to_view();
    popup_request.x = view_width / 2 - POPUP_HALF_WIDTH;
    popup_request.y = POPUP_DEFAULT_Y;
    if (laid_out_width == 0 || laid_out_width != view_width) {
        view_layout_changed = 1;
        minimap_reposition = 1;  // the mini-map goes back beside the lower panel
    }
    laid_out_width = view_width;
    img_build_colour_tables();
    img_build_blend_table();
    hud_draw_menu_bar(0);
    force_retransform = 1;
}
