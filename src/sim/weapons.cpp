#include "sim/weapons.h"

// stand-in: leaves the object as it is and lets it go on.
i32 wpn_state_fire_ordnance(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 wpn_fire(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 wpn_next_order_from_list(i32) { return 1; }

// stand-in: the object goes on as it is.
i32 wpn_run_next_order(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 wpn_state_drift_stop(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 wpn_state_fire_once(i32) { return 1; }

i32 wpn_spawn_fire_effect(i32 row, f32 x, f32 y) {
    (void)row; (void)x; (void)y;
    return 0;
}

// Stand-in until the part rows are carried along by the weapons code.
void wpn_update_part_rows(i32) {}
