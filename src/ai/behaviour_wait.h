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
