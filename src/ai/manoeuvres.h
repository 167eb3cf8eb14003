#pragma once
// Aircraft manoeuvres, decoys and evasion: the behaviours of this group, each an object process
// (called once per step with the row; a negative result means it freed the row).
#include "host/types.h"

i32 ai_state_roll_and_fire(i32 row);
i32 ai_state_loop_and_follow(i32 row);
i32 ai_state_looping(i32 row);
i32 ai_state_run_away(i32 row);
i32 ai_state_plane_veer_left(i32 row);
i32 ai_state_plane_veer_right(i32 row);
i32 ai_state_move_away(i32 row);
i32 ai_state_bullet_flight(i32 row);
i32 ai_try_air_manoeuvre(i32 row);

// Single play: keeps aircraft from flying into each other.
void ai_avoid_midair_collision(i32 row);

// One step of an aircraft's altitude toward its goal.
void ai_smooth_altitude(i32 row);
