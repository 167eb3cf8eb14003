#pragma once
// The simulation's one random generator: every draw that can change what
// happens in the world comes from here, so that machines stay in step.
#include "host/types.h"

void sim_seed_random(u32 seed);
// Next = state x 214013 + 2531011; the result is bits 16..30 (0..32767).
i32 sim_random();
