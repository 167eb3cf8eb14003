#include "ai/behaviour_move.h"

// Placeholder: these behaviours are not written yet. Each one leaves its
// object exactly as it is and lets it go on, so state codes that name them
// load, save and travel unchanged in the meantime.

i32 ai_state_move_to_target(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_continue_motion(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_go_to_location(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_backup_first(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_to_base(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_to_base_2(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_set_old_base(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_stage_to_location(i32 row) {
    (void)row;
    return 1;
}

i32 ai_move_to_point_step(i32 row) {
    (void)row;
    return 1;
}

// Stand-in until the neighbour separation lands: nobody is ever ahead.
void ai_check_blocking_unit_ahead(i32) {}
