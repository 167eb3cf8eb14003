#pragma once
// Millisecond tick count (wrapping u32, like the system tick count the game
// was designed around) and waits. Tests switch to a fake clock they drive.
#include "host/types.h"

u32 host_tick_ms();
// Waits without spinning; on the fake clock it advances the clock instead.
void host_sleep_ms(u32 ms);

// Fake clock for tests: while on, host_tick_ms returns the fake value.
void host_clock_use_fake(bool on, u32 start_ms = 0);
void host_clock_advance(u32 ms);
bool host_clock_is_fake();
