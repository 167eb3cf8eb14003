// Placeholder until the profiling timers land.
#include "platform/timers.h"

void plat_clear_timer_averages() {}
void plat_timer_start(i32, const char*) {}
u32 plat_timer_stop(i32) { return 0; }
