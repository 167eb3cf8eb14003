#pragma once
// Transports, carriers, boarding and unloading: the behaviours of this group, each an object process
// (called once per step with the row; a negative result means it freed the row).
#include "host/types.h"

i32 ai_state_travel_trans(i32 row);
i32 ai_state_wait_to_pickup(i32 row);
i32 ai_state_reset_to_parent(i32 row);
i32 ai_state_move_parent(i32 row);
i32 ai_state_pickup_target(i32 row);
i32 ai_state_travel_to_pickup(i32 row);
i32 ai_state_move_from_parent(i32 row);
i32 ai_state_board_carrier(i32 row);
i32 ai_state_parachute_drop(i32 row);

// Links the row into the carrier (a live row) as its last passenger; a
// carrier that already holds 8, or a row that is free, is left as it is, and
// so is the row.
void ai_board_carrier(i32 row, i32 carrier);
// A carrier's passenger count as far as it can be trusted: a count from a
// saved game or a peer above 8 reads 8.
i32 ai_passenger_count(i32 carrier);

// Unloading in single play: the first unit comes out after this many steps,
// the others this many apart.
constexpr i32 UNLOAD_FIRST_DELAY = 30;
constexpr i32 UNLOAD_SPACING = 10;
// How far a unit leaving a carrier may walk to find open ground.
constexpr i32 UNLOAD_WALK_LIMIT = 64;
// A transport takes no more aboard by a pick-up once it holds this many.
constexpr i32 PICKUP_PASSENGER_LIMIT = 6;
