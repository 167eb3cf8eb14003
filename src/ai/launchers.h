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

// An aircraft that has fired at close range turns away: it picks the side of
// its break turn.
void ai_choose_break_turn(i32 row);
