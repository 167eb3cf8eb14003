/*
 * Steps a shared linear congruential state; from 1 it becomes 2745024, so the draw is 41.
 */
#include "platform/present_random.h"

namespace {

u32 present_random_state = 1;

}  // namespace

void plat_seed_present_random(u32 seed) { present_random_state = seed; }

i32 plat_present_random() {
    present_random_state = present_random_state * 214013u + 2531011u;
    return static_cast<i32>((present_random_state >> 16) & 0x7FFF);
}
