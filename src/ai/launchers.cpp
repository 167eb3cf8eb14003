#include "ai/launchers.h"
#include "sim/objects.h"

// stand-in: leaves the object as it is and lets it go on.
i32 ai_spawn_launch_smoke(i32) { return 1; }

// stand-in: the launcher stays empty.
void ai_spawn_launcher_projectile(i32) {}

// stand-in: nothing leaves, nothing is handed over.
i32 ai_release_from_carrier(i32) { return 0; }

// stand-in: nothing is parked on deck.
void ai_place_carried_units(i32) {}

void ai_choose_break_turn(i32) {}  // stand-in: flies straight on.
i32 ai_assign_hq_engineers(i32) { return 1; }  // stand-in: the goal stays.
// stand-in: the unit takes the enemy as its target.
void ai_apply_unit_reaction(i32 row, i32 target, i32) {
    if (obj_row_in_table(row)) object_table[row].target = target;
}
