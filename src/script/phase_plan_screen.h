#pragma once
// The phase-plan screen as the menu pages and the in-game popup open it.
#include "host/types.h"

// Runs the screen until it is closed; save_screen 1 keeps the picture under it.
void trig_run_phase_plan_screen(i32 save_screen);

// The columns of the phase list: each phase's text starts at the first, its
// status at the second, so a text line must end before it.
constexpr i32 PHASE_PLAN_TEXT_X = 75;
constexpr i32 PHASE_PLAN_STATUS_X = 650;
