#pragma once
// Carriers, launchers and unit reactions: the behaviours of this group, each an object process
// (called once per step with the row; a negative result means it freed the row).
#include "host/types.h"

i32 ai_spawn_launch_smoke(i32 row);

// Gives a placed or reloaded launcher its projectile object.
void ai_spawn_launcher_projectile(i32 row);

// Leaving a carrier: 1 when the unit was handed a queued order.
i32 ai_release_from_carrier(i32 row);
// Parks a carrier's aircraft on its deck slots, at its drawn position; per
// frame from the display smoothing.
void ai_place_carried_units(i32 row);

// A fighter past its target veers away.
void ai_choose_break_turn(i32 row);
// Walking up to a carrier: the goal becomes the carrier's door.
i32 ai_assign_hq_engineers(i32 row);
// A reaction to an enemy (0..6): engage, dive, loop, decoy.
void ai_apply_unit_reaction(i32 row, i32 target, i32 reaction);
