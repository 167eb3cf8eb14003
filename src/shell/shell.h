#pragma once
// The game shell: the drive from start-up to exit.
#include "host/types.h"

// The whole game after platform start-up; returns when the front end ends.
void shell_run_game();
// The shell's exit clean-up, called by the orderly shutdown.
void shell_shutdown();

// Set while the model viewer or the sound tool runs (no data-folder redirection then).
extern i32 tool_running;

// The processor rating measured at start-up (about the clock in MHz); slow
// machines get fewer effects and no text smoothing.
extern f32 cpu_rating;
