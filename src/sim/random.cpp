/*
 * Steps one shared 32-bit state, so equal seeds and call order repeat the draws.
 */
#include "sim/random.h"

namespace {
u32 random_state = 1;
}

void sim_seed_random(u32 seed) { random_state = seed; }

i32 sim_random() {
    // Wraps modulo 2^32; state 1 becomes 2745024, which draws 41.
    random_state = random_state * 214013u + 2531011u;
    return static_cast<i32>((random_state >> 16) & 0x7FFF);
}
