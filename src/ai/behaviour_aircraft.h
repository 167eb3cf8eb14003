#pragma once
// Aircraft parking, take-off and landing: the behaviours of this group, each an object process
// (called once per step with the row; a negative result means it freed the row).
#include "host/types.h"

i32 ai_state_plane_waiting(i32 row);
i32 ai_state_heli_waiting(i32 row);
i32 ai_state_plane_take_off(i32 row);
i32 ai_state_heli_take_off(i32 row);
i32 ai_state_land_at_base(i32 row);
