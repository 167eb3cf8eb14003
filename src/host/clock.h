#pragma once
// Millisecond tick count (wrapping u32, like the system tick count the game
// was designed around) and waits. Tests switch to a fake clock they drive.
//
// The host clock can run faster than the wall clock: at speed N every tick
// count moves N times as fast and every wait lasts 1/N as long, so a whole
// program (world steps, frame pacing, timers) runs N times faster without
// anything above noticing. Tests of the whole program set it with the
// DUNMERE_CLOCK_SPEED environment variable (1..16), read at the first use.
#include "host/types.h"

u32 host_tick_ms();
// Waits without spinning; on the fake clock it advances the clock instead.
void host_sleep_ms(u32 ms);

// Fake clock for tests: while on, host_tick_ms returns the fake value (at
// speed 1; at speed N it moves N ms for each ms the test advances).
void host_clock_use_fake(bool on, u32 start_ms = 0);
void host_clock_advance(u32 ms);
bool host_clock_is_fake();

inline constexpr u32 HOST_CLOCK_MAX_SPEED = 16;
// Sets the speed (1..HOST_CLOCK_MAX_SPEED; anything else is 1). The tick
// count goes on from where it stands, without a jump.
void host_clock_set_speed(u32 speed);
u32 host_clock_speed();
// The speed a DUNMERE_CLOCK_SPEED value asks for: a whole number 1..16, else
// 1. Null (not set) is 1.
u32 host_clock_speed_from_text(const char* text);
// How long in wall-clock milliseconds a wait of `ms` on the host clock
// lasts (at least 1 for a wait that is not 0).
u32 host_clock_wall_ms(u32 ms);
