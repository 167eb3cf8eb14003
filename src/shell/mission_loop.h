#pragma once
// The mission loop's switches that the simulation reads.
#include "host/types.h"

// The step runs only while enabled and not paused.
extern i32 simulation_enabled;
extern i32 simulation_paused;
// Frames left to skip optional effects after a slow frame.
extern i32 slow_frame_countdown;
extern i32 smoke_effects_on;
extern i32 trail_effects_on;
// Fog drawing and reveal: 0 off.
extern i32 fog_setting;
// The mood the music changes to once the running fade-out ends.
extern i32 music_next_mood;
