#pragma once
// Mines, charges, barrier laying, missile silos and builders: the behaviours of this group, each an object process
// (called once per step with the row; a negative result means it freed the row).
#include "host/types.h"

i32 ai_state_mine(i32 row);
i32 ai_state_open_silo_fire(i32 row);
i32 ai_state_delay_trigger(i32 row);
i32 ai_state_wait_trigger(i32 row);
i32 ai_state_lay_barriers(i32 row);
i32 ai_state_attack_ground_point(i32 row);
i32 ai_state_engineer_build(i32 row);
i32 ai_state_fx_count_then_fade(i32 row);
