// Stand-in until the phase-plan screen is written: it closes at once.
#include "script/phase_plan_screen.h"

void trig_run_phase_plan_screen(i32) {}
