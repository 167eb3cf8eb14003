#pragma once
// Draws that only choose what is seen or heard (which voice line, which
// taunt, which pause hint) come from here, never from the simulation's
// generator, so machines that see and hear different things stay in step.
// Same recurrence as the simulation's; the result is bits 16..30 of the new
// state. The state starts at 1.
#include "host/types.h"

void plat_seed_present_random(u32 seed);
i32 plat_present_random();
