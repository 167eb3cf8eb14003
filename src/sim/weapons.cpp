#include "sim/weapons.h"

// Placeholder: these behaviours are not written yet. Each one leaves its
// object exactly as it is and lets it go on, so state codes that name them
// load, save and travel unchanged in the meantime.

i32 wpn_state_fire_ordnance(i32 row) {
    (void)row;
    return 1;
}

i32 wpn_fire(i32 row) {
    (void)row;
    return 1;
}

i32 wpn_next_order_from_list(i32 row) {
    (void)row;
    return 1;
}

i32 wpn_state_drift_stop(i32 row) {
    (void)row;
    return 1;
}

i32 wpn_state_fire_once(i32 row) {
    (void)row;
    return 1;
}

i32 wpn_spawn_fire_effect(i32 row, f32 x, f32 y) {
    (void)row; (void)x; (void)y;
    return 0;
}

// Stand-in until the part rows are carried along by the weapons code.
void wpn_update_part_rows(i32) {}
