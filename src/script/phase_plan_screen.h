#pragma once
// The phase-plan screen as the menu pages and the in-game popup open it.
#include "host/types.h"

// Runs the screen until it is closed; save_screen 1 keeps the picture under it.
void trig_run_phase_plan_screen(i32 save_screen);
