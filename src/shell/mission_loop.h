#pragma once
// The mission loop's switches that the simulation reads.
#include "host/types.h"
#include "shell/mission_state.h"

// Frames left to skip optional effects after a slow frame.
extern i32 slow_frame_countdown;
extern i32 smoke_effects_on;
extern i32 trail_effects_on;
// The mood the music changes to once the running fade-out ends.
extern i32 music_next_mood;
