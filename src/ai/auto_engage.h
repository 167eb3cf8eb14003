#pragma once
// Auto-engage and re-targeting: the behaviours of this group, each an object process
// (called once per step with the row; a negative result means it freed the row).
#include "host/types.h"

i32 ai_auto_engage(i32 row);
i32 ai_auto_engage_2(i32 row);

// Another enemy of a lost target's group becomes the target: 1 when found.
i32 ai_find_target_group_enemy(i32 row, i32 lost_target);
