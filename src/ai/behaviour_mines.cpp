#include "ai/behaviour_mines.h"

// Placeholder: these behaviours are not written yet. Each one leaves its
// object exactly as it is and lets it go on, so state codes that name them
// load, save and travel unchanged in the meantime.

i32 ai_state_mine(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_open_silo_fire(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_delay_trigger(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_wait_trigger(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_lay_barriers(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_attack_ground_point(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_engineer_build(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_fx_count_then_fade(i32 row) {
    (void)row;
    return 1;
}
