#pragma once
// Sight, radar and target designation: the spotting scan of one unit.
#include "host/types.h"

// A designated target blows up this many steps later.
constexpr i32 DESIGNATION_STEPS = 120;

// Marks the enemies the unit can see as seen for the next 100 steps; a radar
// also takes the nearest air contact as its attacker, a jammer jams instead,
// and a designator on a recon order starts the destruction countdown of its
// target on the ground. Always 0: the result is in the fields it sets.
i32 ai_spot_enemies(i32 row);
