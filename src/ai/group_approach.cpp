#include "ai/group_approach.h"

// Placeholder: these behaviours are not written yet. Each one leaves its
// object exactly as it is and lets it go on, so state codes that name them
// load, save and travel unchanged in the meantime.

i32 ai_state_travel_to_stage(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_attack_if_roe_allows(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_close_on_target_by_roe(i32 row) {
    (void)row;
    return 1;
}

// Stand-in until the group approach lands: there are no groups to tally.
void ai_tally_roe_groups() {}
