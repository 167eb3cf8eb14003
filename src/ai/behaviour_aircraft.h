#pragma once
// Aircraft parking, take-off and landing: the behaviours of this group, each an object process
// (called once per step with the row; a negative result means it freed the row).
#include "host/types.h"

i32 ai_state_plane_waiting(i32 row);
i32 ai_state_heli_waiting(i32 row);
i32 ai_state_plane_take_off(i32 row);
i32 ai_state_heli_take_off(i32 row);
i32 ai_state_land_at_base(i32 row);

// A still effect of the named definition at (x, y) for what is seen only
// (smoke, splashes); its row, or -1 when there is none.
i32 ai_spawn_effect_named(const char* name, i32 x, i32 y, i32 heading, i32 altitude, i32 (*process)(i32),
                          f32 zoom);
