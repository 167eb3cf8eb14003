#pragma once
// Supply units and supply stations: the behaviours of this group, each an object process
// (called once per step with the row; a negative result means it freed the row).
#include "host/types.h"

i32 ai_state_land_supply(i32 row);
i32 ai_state_air_supply(i32 row);
i32 ai_state_travel_to_supply(i32 row);
i32 ai_state_sea_supply(i32 row);
i32 ai_state_large_air_supply(i32 row);
i32 ai_state_supply_station(i32 row);
i32 ai_state_supply_source(i32 row);

// The supplies of side 1 or 2 (0 for any other side).
i32 ai_side_supply(i32 side);
// Clears references to the object, credits its cost to side 1 and kills it.
void ai_cancel_and_refund(i32 row);
