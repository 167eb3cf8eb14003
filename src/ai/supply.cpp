#include "ai/supply.h"

#include "sim/sim_step.h"

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_land_supply(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_air_supply(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_travel_to_supply(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_sea_supply(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_large_air_supply(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_supply_station(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_supply_source(i32) { return 1; }

i32 ai_side_supply(i32 side) { return side == 1 || side == 2 ? side_supply_table[side - 1] : 0; }

// stand-in: nothing is cancelled.
void ai_cancel_and_refund(i32) {}
