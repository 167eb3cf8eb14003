#pragma once
// Patrols: the behaviours of this group, each an object process
// (called once per step with the row; a negative result means it freed the row).
#include "host/types.h"

i32 ai_state_patrol_around(i32 row);
i32 ai_state_plane_patrol(i32 row);
i32 ai_state_heli_patrol(i32 row);
i32 ai_state_radar_plane(i32 row);
i32 ai_state_close_patrol(i32 row);
