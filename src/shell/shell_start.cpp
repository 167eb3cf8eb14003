// The game's start-up after the platform's: tables, fonts and sounds, a tool
// when the command line asks for one, the settings, then the front end for
// as long as the program runs.
#include <cstdio>

#include "host/clock.h"
#include "host/window.h"
#include "map/editor_state.h"
#include "map/fog.h"
#include "map/map_project.h"
#include "map/terrain.h"
#include "map/terrain_draw.h"
#include "media/cursor.h"
#include "media/font.h"
#include "media/image.h"
#include "media/shade.h"
#include "media/sound_fx.h"
#include "net/net_state.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "platform/timers.h"
#include "render3d/depth_image.h"
#include "render3d/lights.h"
#include "render3d/model.h"
#include "script/triggers.h"
#include "shell/camera.h"
#include "shell/config.h"
#include "shell/mission_loop.h"
#include "shell/page_effects.h"
#include "shell/pause_screen.h"
#include "shell/saved_games.h"
#include "shell/shell.h"
#include "shell/shell_words.h"
#include "sim/mission_state.h"
#include "sim/particle_scripts.h"
#include "sim/random.h"
#include "sim/rotation.h"
#include "ui/minimap.h"
#include "ui/selection.h"

void (*shell_model_viewer)() = nullptr;
void (*shell_sound_tool)() = nullptr;
i32 (*shell_map_editor)() = nullptr;
i32 (*shell_mission_editor)() = nullptr;

namespace {

struct FontFile {
    i32 slot;
    const char* path;
};
constexpr FontFile first_font = {0, "data\\fonts\\font10.tga"};
constexpr FontFile game_fonts[] = {
    {1, "data\\fonts\\font2.tga"},    {2, "data\\fonts\\fontk8.tga"},   {3, "data\\fonts\\fontk8i.tga"},
    {4, "data\\fonts\\fontk16.tga"},  {5, "data\\fonts\\fontk16i.tga"}, {6, "data\\fonts\\fontk32.tga"},
    {7, "data\\fonts\\stats.tga"},    {10, "data\\fonts\\font10.tga"},  {11, "data\\fonts\\fontk20.tga"},
    {12, "data\\fonts\\font12.tga"},
};

// A data folder without a font still gets readable text (the built-in one).
void load_font(const FontFile& f) { img_load_font(f.slot, img_image_exists(f.path) ? f.path : nullptr); }

void reset_shell_words() {
    shell_free_hint_lines();
    shell_free_objective_lines();
    shell_free_pause_background();
    hud_selected_unit = -1;
    pause_switch = 0;
    net_state = NET_STATE_OFF;
    mission_end_state = MISSION_END_RUNNING;
    camera_zoom_target = 1.0f;
    current_mission_number = 0;
    pending_load_slot = 0;
    return_to_lobby = 0;
    map_editor_active = 0;
    mission_editor_active = 0;
    std::snprintf(help_page_name, sizeof help_page_name, "%s", "mnd\\main.dmt");
}

// A tool runs on the whole 800 x 600 display and the program ends after it.
i32 run_tool_if_asked() {
    if (model_viewer_mode || sound_tool_mode) {
        view_width = 800;
        view_height = 600;
        r3d_set_depth_buffering(1);
        mdl_free_all();
        tool_running = 1;
        void (*tool)() = model_viewer_mode ? shell_model_viewer : shell_sound_tool;
        if (tool) tool();
        tool_running = 0;
        return 1;
    }
    return 0;
}

// The map or mission editor runs instead of the game, and the program ends
// with it.
void run_editor_if_asked() {
    if (editor_mode == EDITOR_MODE_MAP) {
        view_width = 800;
        view_height = 600;
        if (shell_map_editor) shell_map_editor();
        plat_shutdown_and_exit(EXIT_CODE_QUIT);
    }
    if (editor_mode == EDITOR_MODE_MISSION) {
        view_width = 800;
        view_height = 600;
        // The editor's own dialogs and text entry want the desktop's pointer.
        plat_enable_software_cursor(0);
        host_show_system_cursor(true);
        if (shell_mission_editor) shell_mission_editor();
        plat_shutdown_and_exit(EXIT_CODE_QUIT);
    }
}

}  // namespace

void shell_apply_fog_mode() {
    fog_setting = !fog_display_on ? FOG_MODE_OFF : (config_block.fog_bits & 1) ? FOG_MODE_LAYERED : FOG_MODE_ON;
    shell_apply_mission_fog();
}

void shell_apply_mission_fog() {
    // The settings choose how the fog looks; only a mission whose trigger
    // file turns the fog of war on has any.
    fog_mode = trigger_switches.fog_mode ? fog_setting : FOG_MODE_OFF;
}

void shell_apply_live_settings(i32 file_loaded) {
    if (file_loaded) {
        shell_take_3d_setting();
        trail_effects_on = config_block.trails_on;
        dynamic_lights_on = config_block.lights_on;
        smoke_effects_on = water_effect_enabled = config_block.effects_on;
        config_block.effects_on_copy = config_block.effects_on;
    } else {
        trail_effects_on = 1;
        dynamic_lights_on = 1;
        // The block shows what is live, so the settings screen opens with
        // the lights switch as the player sees the game.
        config_block.lights_on = dynamic_lights_on;
        smoke_effects_on = water_effect_enabled = 0;
    }
    shell_apply_fog_mode();
}

i32 shell_start_up() {
    sim_seed_random(host_tick_ms() % 5 * 13);
    reset_shell_words();
    plat_load_archive("data\\bigfile.dat");
    shell_open_menu_display();

    font_lookup_found = plat_data_file_size("data\\fonts\\fontlook.bin") != 0;
    r3d_build_rotation_tables();
    img_build_colour_tables();
    hud_load_minimap_button_images();
    map_set_size(0, 0);
    map_reset_sectors(1);
    map_reset_tiles(1);
    map_free_overlays();
    img_free_all_fonts();
    page_build_mission_titles();
    shell_measure_cpu_speed();
    // Slow machines get the lighter particle scripts.
    fx_set_script_path(shell_particle_script_for(cpu_rating));
    fx_load_scripts();

    plat_init_timers();
    plat_reset_input();
    plat_pump_frame();
    shell_point_at_frame_buffer();
    r3d_set_depth_buffering(0);

    load_font(first_font);
    img_select_font(0, 0, 255, 0);
    img_set_text_smoothing(0);
    img_set_text_shadow(0, 0, 0);
    snd_load_effect_table();
    if (model_viewer_mode || sound_tool_mode) return run_tool_if_asked();

    fog_init_grids();
    cfg_set_defaults(shell_default_resolution_bits(cpu_rating), hardware_3d_on);
    for (const FontFile& f : game_fonts) load_font(f);
    run_editor_if_asked();
    shell_set_menu_area_to_view();

    const i32 loaded = cfg_load_file();
    if (loaded && launch_player_name[0] == '\0')
        std::snprintf(launch_player_name, sizeof launch_player_name, "%s", config_block.player_name);
    cfg_ensure_default_hotkeys();
    shell_apply_live_settings(loaded);
    shell_show_menus = 1;
    return 0;
}

i32 shell_run_game() {
    if (shell_start_up()) return 1;
    for (;;) shell_front_end_pass();
}
