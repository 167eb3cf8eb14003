#include "shell/shell_hooks.h"

#include "media/cursor.h"
#include "media/file_chooser.h"
#include "media/message_box.h"
#include "media/loading_screen.h"
#include "media/sound.h"
#include "media/sound_fx.h"
#include "media/texture_hooks.h"
#include "media/timing_overlay.h"
#include "media/video.h"
#include "net/map_list.h"
#include "net/net_screens.h"
#include "net/net_state.h"
#include "net/session.h"
#include "platform/display.h"
#include "platform/file_dialog.h"
#include "platform/startup.h"
#include "render3d/batch.h"
#include "render3d/device.h"
#include "render3d/raster.h"
#include "render3d/textures.h"
#include "script/popup.h"
#include "script/roe.h"
#include "shell/config.h"
#include "shell/modal.h"
#include "shell/pages.h"
#include "shell/settings_screen.h"
#include "shell/shell.h"
#include "sim/mission_state.h"
#include "sim/sim_step.h"

namespace {

// Depth of the batched 2D quads: the cursor goes in front of everything,
// the next frame's art starts at the back.
constexpr f32 CURSOR_DEPTH = 0.00001f;
constexpr f32 FAR_DEPTH = 0.95f;

void window_created() {
    plat_enable_software_cursor(1);
    plat_load_cursors();
}

void open_begin() { cursor_background_saved = 0; }

void before_mode_change() {
    plat_free_cursors();
    if (hardware_3d_on) tex_save_all();
}

const char* open_3d(HostWindow* window) {
    r3d_check_texture_memory();
    // Too little texture memory: software from now on, at the next start too.
    if (texture_memory_low) config_block.hardware_3d = 0;
    if (hardware_3d_on && !texture_memory_low && !r3d_create_direct3d(window))
        return "Failed Create D3D render.\n";
    if (hardware_3d_on && !r3d_create_device(window)) return "Failed Creating D3D Devices..\n";
    return nullptr;
}

void after_open() {
    // Without 3D any more, the saved copies only go.
    tex_restore_all();
    plat_load_cursors();
    depth_bias = FAR_DEPTH;
    r3d_triangle_count = 0;
}

i32 present_begin() {
    depth_bias = CURSOR_DEPTH;
    plat_draw_cursor();
    const i32 triangles = r3d_take_batch();
    // Back at the far depth even when the window is inactive and the present
    // stops here.
    depth_bias = FAR_DEPTH;
    return triangles;
}

// Every present ends here, shown or not: the 2D depth marks of this frame
// must not hold back the next frame's triangles.
void present_end() {
    plat_restore_under_cursor();
    if (hardware_3d_on) r3d_clear_2d_depth_image();
}

void begin_3d_frame() {
    r3d_begin_frame_depth();
    depth_bias = FAR_DEPTH;
}

void flush_3d(i32 triangle_count) {
    r3d_upload_2d_depth();
    r3d_flush_batch(triangle_count);
}

void shut_down_game() {
    net_release();
    shell_shutdown();
    vid_close_decoder_if_open();
    snd_shutdown();
    tex_release_all();
    // Its pictures sit in blocks the shutdown is about to free.
    plat_reset_loading_screen();
}

// In a network game every loading step reports this machine's tick.
void report_loading_tick() {
    if (net_state != 0) net_send_tick_report(simulation_tick);
}

// The network screens keep the player's name in the settings.
char* settings_player_name(i32* size) {
    *size = static_cast<i32>(sizeof config_block.player_name);
    return config_block.player_name;
}
void save_settings() { shell_save_config(); }

}  // namespace

void shell_install_hooks() {
    display_hooks = {
        .window_created = window_created,
        .open_begin = open_begin,
        .before_mode_change = before_mode_change,
        .open_3d = open_3d,
        .after_open = after_open,
        .close_depth = r3d_free_software_depth_buffer,
        .close_3d = r3d_shutdown,
        .present_begin = present_begin,
        .present_end = present_end,
        .begin_3d_frame = begin_3d_frame,
        .draw_timing_overlay = plat_draw_timing_overlay,
        .flush_3d = flush_3d,
    };
    texture_hooks = {
        .release = tex_release,
        .create_alpha = tex_create_alpha,
        .emit_quad = r3d_emit_sprite_quad,
        .step_depth_bias = r3d_step_depth_bias,
        .build_sprite = tex_build_sprite_textures,
        .sprite_frame_count = tex_sprite_frame_count,
        .sprite_frame_width = tex_sprite_frame_width,
        .sprite_frame_height = tex_sprite_frame_height,
        .emit_sprite_frame = tex_emit_sprite_frame,
    };
    plat_shutdown_hook = shut_down_game;
    file_dialog_chooser = img_run_file_chooser;
    host_drawn_message_box = img_run_message_box;
    // World sounds are heard from the centre of the mission view.
    snd_listener = {&camera_x, &camera_y, &camera_zoom};
    loading_hooks = {report_loading_tick, page_menu_music_stop};
    popup_hooks.run_page = page_run_script;
    roe_panel_hooks = {page_play_selection_sound};
    net_map_list_hooks = {page_play_selection_sound};
    net_screen_hooks = {ui_ask_yes_no, ui_edit_text_line, settings_player_name, save_settings, nullptr,
                        cfg_run_settings_screen, page_menu_music_tick};
}
