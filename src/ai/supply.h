#pragma once
// Supply economy: each side's pool of supply points, the supply sources whose
// carriers shuttle between a depot and the source and credit every run to
// the pool, the neutral supply stations that go to whoever stands at them,
// and the refund of a building cancelled while it is raised. The behaviours
// of this group are object processes (called once per step with the row; a
// negative result means it freed the row).
#include "host/types.h"

// Steps a source waits between two carriers while its fleet is short.
constexpr i32 SUPPLY_CARRIER_INTERVAL = 160;
// Steps a carrier waits at its depot before it sets out.
constexpr i32 SUPPLY_DEPOT_WAIT = 60;
// A carrier on the ground this near its aim has arrived.
constexpr i32 SUPPLY_ARRIVAL_RADIUS = 128;
// A station looks at who stands in the grid cells of these four corners.
constexpr i32 SUPPLY_STATION_REACH = 80;
// A station counts who stands at it every this many steps.
constexpr i32 SUPPLY_STATION_PERIOD = 4;
// The models a station takes: nobody's, the US side's and the ILA side's.
constexpr const char* STATION_NEUTRAL = "SplyStation";
constexpr const char* STATION_US = "US_SplyStation";
constexpr const char* STATION_ILA = "ILA_SplyStation";
// Where a sea carrier picks up, before it is turned by the source's quarter.
constexpr f32 SEA_PICKUP_OFFSET_X = -200.0f;
constexpr f32 SEA_PICKUP_OFFSET_Y = 114.0f;
// Depot modes of a SUPPLYLINE.
constexpr i32 SUPPLY_MODE_LAND = 0;
constexpr i32 SUPPLY_MODE_AIR = 1;
constexpr i32 SUPPLY_MODE_LARGE_AIR = 2;
constexpr i32 SUPPLY_MODE_SEA = 3;
// The SUPPLYLINE values, by index.
enum SupplyLineValue : i32 {
    SUPPLYLINE_MAX_CARRIERS = 0,
    SUPPLYLINE_DEPOT_MODE = 1,
    SUPPLYLINE_CARRIER_A = 2,  // the fallback carrier
    SUPPLYLINE_CARRIER_B = 3,  // the main carrier
    SUPPLYLINE_PICKUP_X = 4,
    SUPPLYLINE_PICKUP_Y = 5,
};

i32 ai_state_land_supply(i32 row);
i32 ai_state_air_supply(i32 row);
i32 ai_state_travel_to_supply(i32 row);
i32 ai_state_sea_supply(i32 row);
i32 ai_state_large_air_supply(i32 row);
i32 ai_state_supply_station(i32 row);
i32 ai_state_supply_source(i32 row);

// The supply points of the row's side (1 or 2); 0 for any other side.
i32 ai_side_supply(i32 row);
// Clears references to the object, credits its cost to side 1 and kills it;
// the result of obj_kill.
i32 ai_cancel_and_refund(i32 row);

// Replaces (x, y) by the air depot chosen for the row's side (an own-side
// depot always wins over a neutral one, the last in row order); unchanged
// when there is none.
void ai_nearest_air_depot_point(i32 row, i32* x, i32* y);
// Moves the row onto the sea depot chosen the same way; unchanged when none.
void ai_move_to_nearest_sea_depot(i32 row);
