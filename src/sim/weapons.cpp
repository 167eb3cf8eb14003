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

i32 wpn_spawn_fire_effect(i32, f32, f32) { return 0; }  // stand-in: no effect is spawned.

// stand-in: the part rows stay where they are.
void wpn_update_part_rows(i32) {}
