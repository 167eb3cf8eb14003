#pragma once
// Counters the simulation step recomputes for each side and that other
// parts read between steps.
#include "host/types.h"

constexpr i32 SIM_SIDES = 2;  // index 0 side 1, index 1 side 2

extern i32 side_power_produced[SIM_SIDES];
extern i32 side_power_used[SIM_SIDES];
extern i32 side_power_margin[SIM_SIDES];

// Side 1's produced power plus its margin: below -1 its power has failed.
inline i32 sim_side1_power_balance() { return side_power_produced[0] + side_power_margin[0]; }
