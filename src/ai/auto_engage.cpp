#include "ai/auto_engage.h"

// stand-in: leaves the object as it is and lets it go on.
i32 ai_auto_engage(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_auto_engage_2(i32) { return 1; }

i32 ai_find_target_group_enemy(i32, i32) { return 0; }  // stand-in: no group.
