#pragma once
// The debrief after a mission.
#include "host/types.h"

// result: 1 won, 0 lost, 2 stood down.
void shell_run_debrief(i32 result);
