#pragma once
// Patrols: the behaviours of this group, each an object process
// (called once per step with the row; a negative result means it freed the row).
#include "host/types.h"

i32 ai_state_patrol_around(i32 row);
i32 ai_state_plane_patrol(i32 row);
i32 ai_state_heli_patrol(i32 row);
i32 ai_state_radar_plane(i32 row);
i32 ai_state_close_patrol(i32 row);

// b - a in 4096ths of a turn, within -2048..2048.
i32 ai_angle_difference(i32 a, i32 b);
// Moves *angle by whole turns toward `reference`; returns reference - *angle.
i32 ai_unwrap_angle_toward(i32* angle, i32 reference);
// Near a goal several turn steps at once, by the distance left.
void ai_turn_steps_by_distance(i32 row, i32 distance);
