#pragma once
// Numbered profiling timers with labels, shown by the timing overlay.
#include "host/types.h"

void plat_clear_timer_averages();
void plat_timer_start(i32 i, const char* label);
u32 plat_timer_stop(i32 i);
