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
