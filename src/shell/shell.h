#pragma once
// The game shell: the drive from start-up to exit.
#include "host/types.h"

// The whole game after platform start-up; returns when the front end ends.
void shell_run_game();
// The shell's exit clean-up, called by the orderly shutdown.
void shell_shutdown();

// The mission view's display mode from the resolution settings.
void shell_apply_screen_mode();
// The 800 x 600 menu display again, after a mission or before the debrief.
void shell_restore_menu_display();
// Frees everything a mission loaded for display and play.
void shell_free_mission_data();
// Writes the settings block to its file.
void shell_save_config();
// Measures and stores cpu_rating; returns it truncated.
i32 shell_measure_cpu_speed();

// Set while the model viewer or the sound tool runs (no data-folder redirection then).
extern i32 tool_running;

// The processor rating measured at start-up (about the clock in MHz); slow
// machines get fewer effects and no text smoothing.
extern f32 cpu_rating;
