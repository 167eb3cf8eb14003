#pragma once
// Small unit services: the behaviours of this group, each an object process
// (called once per step with the row; a negative result means it freed the row).
#include "host/types.h"

i32 ai_always_false(i32 row);
i32 ai_state_fly_off(i32 row);

// The first row whose placement lies near the point; 0 when none.
i32 ai_object_near_point(i32 x, i32 y);
