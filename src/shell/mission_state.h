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
// Set by the mission loop on the frames on which animations advance; slow
// animations step only then.
extern i32 anim_step_flag;
// The simulation step runs only while enabled and not paused.
extern i32 simulation_enabled;
extern i32 simulation_paused;
// From the settings: 0 draws no fog; otherwise bit 0 asks for the layered
// fog (unseen ground blacked out) when a mission starts.
extern i32 fog_setting;

// Everything above, the world-sounds switch, the player's side and the
// presentation random generator back to their start-up values (start-up, tests).
void shell_reset_mission_state();
