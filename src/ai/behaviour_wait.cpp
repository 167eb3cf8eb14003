#include "ai/behaviour_wait.h"

// Placeholder: these behaviours are not written yet. Each one leaves its
// object exactly as it is and lets it go on, so state codes that name them
// load, save and travel unchanged in the meantime.

i32 ai_state_wait_for_orders(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_wait_with_radar(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_wait_and_defend(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_protect_and_defend(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_wait_for_orders_2(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_wait_next_command(i32 row) {
    (void)row;
    return 1;
}
