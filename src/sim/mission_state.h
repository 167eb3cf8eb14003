#pragma once
// Mission-loop state that the media and simulation code read: where the view
// is, whether world sounds play, which side the player is on, and the
// presentation random generator.
#include "host/types.h"

// 0 at start-up, 1 once a mission starts: world sounds play only while set.
extern i32 world_sounds_enabled;
// World point shown at the centre of the mission view.
extern i32 camera_x, camera_y;
// 1 = one pixel per world unit; below 1 zoomed out.
extern f32 camera_zoom;
// 0 US, 1 ILA.
extern i32 player_side_flag;
// Set by the mission loop on the frames on which animations advance; slow
// animations step only then.
extern i32 anim_step_flag;
// The simulation step runs only while enabled and not paused.
extern i32 simulation_enabled;
extern i32 simulation_paused;
// From the settings: 0 draws no fog; otherwise bit 0 asks for the layered
// fog (unseen ground blacked out) when a mission starts.
extern i32 fog_setting;

// Draws that only choose what is seen or heard (which voice line, which
// taunt) come from here, never from the simulation's generator, so machines
// that hear different things stay in step. Same recurrence as the
// simulation's; the result is bits 16..30 of the new state.
void shell_seed_present_random(u32 seed);
i32 shell_present_random();

// Everything above back to its start-up value (start-up, tests).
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
// In mode 1 the camera follows camera_followed_row; mode 3 follows the row a
// command list chose.
extern i32 camera_follow_mode;
extern i32 camera_followed_row;
// Frames left to thin out optional effects after a slow frame (10 after a
// gap of more than 125 ms, then one less per frame).
extern i32 effects_skip_frames;
extern i32 smoke_effects_on;
extern i32 trail_effects_on;
