#pragma once
// Waiting, defending and the defensive target scan: the behaviours of this group, each an object process
// (called once per step with the row; a negative result means it freed the row).
#include "host/types.h"

i32 ai_state_wait_for_orders(i32 row);
i32 ai_state_wait_with_radar(i32 row);
i32 ai_state_wait_and_defend(i32 row);
i32 ai_state_protect_and_defend(i32 row);
i32 ai_state_wait_for_orders_2(i32 row);
i32 ai_state_wait_next_command(i32 row);

// The defensive scan: what the row should fire at (a row), or 0.
i32 ai_find_target_in_range(i32 row);
// Engages T found by the scan: in a network game an object with an id is
// left to the host's reaction; otherwise T becomes target and defended row
// and one pursuit step runs. 1.
i32 ai_defend_against(i32 row, i32 t);
