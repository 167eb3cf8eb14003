#pragma once
// Auto-engage and re-targeting: the behaviours of this group, each an object process
// (called once per step with the row; a negative result means it freed the row).
#include "host/types.h"

i32 ai_auto_engage(i32 row);
i32 ai_auto_engage_2(i32 row);

// 1 when the unit can fire at aircraft: an AIR unit with an air-to-air
// weapon, a LAND or SEA unit with a ground-to-air one; never a builder, nor a
// unit that is being carried or waits aboard.
i32 ai_has_usable_weapon(i32 row);

// Another enemy of a lost target's group becomes the target: 1 when found.
i32 ai_find_target_group_enemy(i32 row, i32 lost_target);
