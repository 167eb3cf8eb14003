#include "ai/behaviour_transport.h"

// Placeholder: these behaviours are not written yet. Each one leaves its
// object exactly as it is and lets it go on, so state codes that name them
// load, save and travel unchanged in the meantime.

i32 ai_state_travel_trans(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_wait_to_pickup(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_reset_to_parent(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_move_parent(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_pickup_target(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_travel_to_pickup(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_move_from_parent(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_board_carrier(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_parachute_drop(i32 row) {
    (void)row;
    return 1;
}
