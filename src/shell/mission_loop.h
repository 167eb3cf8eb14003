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
// The player's pause switch; the simulation pauses from the next frame on.
extern i32 pause_switch;
// Steps taken while not paused since the mission began.
extern i32 mission_step_count;

// Runs the loaded mission to its end, then frees it. Always returns -2.
i32 shell_run_mission();
