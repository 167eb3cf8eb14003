#include "script/phase_plan_screen.h"

void trig_run_phase_plan_screen(i32) {}  // stand-in: the screen closes at once.
