#include "ai/group_approach.h"

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_travel_to_stage(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_attack_if_roe_allows(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_close_on_target_by_roe(i32) { return 1; }

// stand-in: there are no groups to tally.
void ai_tally_roe_groups() {}
