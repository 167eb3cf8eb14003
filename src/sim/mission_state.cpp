/*
 * Holds the mission-loop words that the simulation and the drawers share, with their start-up
 * values. The reset writes only the view position and zoom, the run flags, fog, sounds and side,
 * and seeds the presentation generator with 1, so its draws begin alike after each reset. The
 * words defined below it keep their values.
 */
#include "sim/mission_state.h"

#include "media/sound_fx.h"
#include "platform/present_random.h"

i32 camera_x = 0;
i32 camera_y = 0;
f32 camera_zoom = 1.0f;
f32 camera_zoom_target = 1.0f;
i32 anim_step_flag = 0;
i32 simulation_enabled = 0;
i32 simulation_paused = 0;
i32 pause_switch = 0;
i32 pause_switch_mirror = 0;
i32 fog_setting = 0;
i32 view_width = 800, view_height = 600;
// The world is shown under the menu bar: 600 - 18 leaves 582 rows, which start 18 down.
i32 menu_area_width = 800, menu_area_height = 600 - MENU_BAR_HEIGHT;
i32 hud_offset_x = 0, hud_offset_y = MENU_BAR_HEIGHT;
i32 mouse_world_x = 0, mouse_world_y = 0;
i32 mouse_press_world_x = 0, mouse_press_world_y = 0;

void shell_reset_mission_state() {
    world_sounds_enabled = 0;
    camera_x = 0;
    camera_y = 0;
    camera_zoom = 1.0f;
    player_side_flag = 0;
    anim_step_flag = 0;
    simulation_enabled = 0;
    simulation_paused = 0;
    fog_setting = 0;
    plat_seed_present_random(1);
}

i32 current_mission_number = 0;
i32 mission_started_networked = 0;
i32 skirmish_active = 0;
i32 skirmish_difficulty = 0;
i32 skirmish_opponent_army = 0;
i32 mission_end_state = MISSION_END_RUNNING;
i32 mission_step_count = 0;
i32 mission_unpaused_frames = 0;
i32 camera_follow_mode = 0;
i32 camera_followed_row = 0;
i32 effects_skip_frames = 0;
i32 smoke_effects_on = 1;
i32 trail_effects_on = 1;
i32 explosion_counter = 0;
i32 screen_shake = 0;
