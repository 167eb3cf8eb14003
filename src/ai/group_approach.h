#pragma once
// Coordinated group approach: the behaviours of this group, each an object process
// (called once per step with the row; a negative result means it freed the row).
#include "host/types.h"

i32 ai_state_travel_to_stage(i32 row);
i32 ai_state_attack_if_roe_allows(i32 row);
i32 ai_state_close_on_target_by_roe(i32 row);

// Once per step, before the objects: tallies the groups that close on a target together.
void ai_tally_roe_groups();
