#pragma once
// Small unit services: two behaviours (each an object process, called once
// per step with the row; a negative result means it freed the row) and the
// proximity questions of the order code and the build-site test.
#include "host/types.h"

// State 124: does nothing; 0.
i32 ai_always_false(i32 row);
// State 126: heads for the aim point and is gone once within 32 of it.
i32 ai_state_fly_off(i32 row);

// The first used row from 1 up whose placement lies within 64 (rounded) of
// the point; 0 when none. Row 0 is never the answer.
i32 ai_object_near_point(i32 x, i32 y);
// 1 when a bridge (TYPE BRIDGE, ARMOR class other than 70) stands less than
// 64 from the point.
i32 ai_kind8_object_near(i32 x, i32 y);
