#pragma once
// Mission-loop state that the simulation and the drawers read: where the view
// is and whether the simulation runs. The sound system owns the world-sounds
// switch and the player's side (media/sound_fx.h), the platform the
// presentation random generator (platform/present_random.h).
#include "host/types.h"

// World point shown at the centre of the mission view.
extern i32 camera_x, camera_y;
// 1 = one pixel per world unit; below 1 zoomed out.
extern f32 camera_zoom;
// Where the zoom eases to (the zoom slider and scripts set it).
extern f32 camera_zoom_target;
// The view: the size the mission view is drawn at, and inside it the menu
// area the world is shown in (below the 18-pixel menu bar) with its offsets.
constexpr i32 MENU_BAR_HEIGHT = 18;
extern i32 view_width, view_height;
extern i32 menu_area_width, menu_area_height;
extern i32 hud_offset_x, hud_offset_y;
// The world point under the mouse, and that of the last mouse press; the
// camera works them out each frame and the clicks in the view act on them.
extern i32 mouse_world_x, mouse_world_y;
extern i32 mouse_press_world_x, mouse_press_world_y;
// Set by the mission loop on the frames on which animations advance; slow
// animations step only then.
extern i32 anim_step_flag;
// The simulation step runs only while enabled and not paused.
extern i32 simulation_enabled;
extern i32 simulation_paused;
// The player's pause switch (F1, Esc, the pause screen, scripts and popups set
// it); the simulation pauses from the next frame on. The mirror holds the same
// value for scripts, popups and the carried-units panel.
extern i32 pause_switch;
extern i32 pause_switch_mirror;
// From the settings: 0 draws no fog; otherwise bit 0 asks for the layered
// fog (unseen ground blacked out) when a mission starts.
extern i32 fog_setting;

// Everything above, the world-sounds switch, the player's side and the
// presentation random generator back to their start-up values (start-up, tests).
void shell_reset_mission_state();

// --- Shell words the game core reads ---------------------------------------------

// Number N of the mission files "data\missions\miss%02d.mis"; above 100 an
// indirection through the campaign progress (shell_resolve_mission_number).
extern i32 current_mission_number;
// net_state != off, taken when a mission starts: the player blocks of the
// object table stay in force for the whole mission even if the session drops.
extern i32 mission_started_networked;
// 1 while a skirmish game is set up or played.
extern i32 skirmish_active;
// The skirmish opponent's difficulty: 0, 1 or 2.
extern i32 skirmish_difficulty;
// The computer opponent's army word (1 = US, 0 = ILA), taken when a skirmish
// starts and kept with the game.
extern i32 skirmish_opponent_army;
// How a mission ended; read once per frame.
enum : i32 {
    MISSION_END_RUNNING = 0,
    MISSION_END_WON = 1,
    MISSION_END_LOST = 2,
    MISSION_END_STOOD_DOWN = 3,
    MISSION_END_VICTORY_WON = 4,
    MISSION_END_VICTORY_LOST = 5,
    MISSION_END_RESTART = 6,
};
extern i32 mission_end_state;
// Steps taken while not paused since the mission began.
extern i32 mission_step_count;
// Frames of the mission loop played while not paused (kept with saved games).
extern i32 mission_unpaused_frames;
// In mode 1 the camera follows camera_followed_row; mode 3 follows the row a
// command list chose.
extern i32 camera_follow_mode;
// Camera modes; the panels' Track and Locate buttons set them too.
enum : i32 {
    CAMERA_FREE = 0,
    CAMERA_FOLLOW = 1,    // follow the tracked row while it is selected
    CAMERA_LOCATE = 2,    // jump to the tracked row when it is off screen
    CAMERA_OVERVIEW = 3,  // zoom out over the map, then back in and follow
};
extern i32 camera_followed_row;
// Frames left to thin out optional effects after a slow frame (10 after a
// gap of more than 125 ms, then one less per frame).
extern i32 effects_skip_frames;
extern i32 smoke_effects_on;
extern i32 trail_effects_on;
// Explosions and deaths seen on screen this mission (the debrief's snapshot
// reads it).
extern i32 explosion_counter;
// Shake of the view: impacts and deaths on screen set it, the mission loop
// lowers it by 5 a frame.
extern i32 screen_shake;
