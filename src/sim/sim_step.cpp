#include "sim/sim_step.h"

i32 side_power_produced[SIM_SIDES] = {1, 1};
i32 side_power_used[SIM_SIDES] = {0, 0};
i32 side_power_margin[SIM_SIDES] = {1, 1};
