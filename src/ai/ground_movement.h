#pragma once
// Per-step services of the movement code: turn rate, braking and
// accelerating, slope, and keeping ground units from running into one
// another.
#include "host/types.h"

// The heading change per step; `bank` (may be null) receives the bank step.
i32 ai_get_turn_rate(i32 row, i32* bank);
// Sets `speed` from the distance left; below 0 means slow down.
void ai_brake_on_approach(i32 row, f32 distance);
// Raises `speed` toward `max_speed`; vx, vy are the step's velocity.
void ai_accelerate_to_cruise(i32 row, f32* vx, f32* vy);
// Tilts a ground object with the slope and scales the step's velocity.
void ai_apply_slope_to_speed(i32 row, f32* vx, f32* vy);
// velocity := speed x (cos heading, -sin heading).
void ai_set_velocity_from_heading(i32 row);
// velocity := v x (cos heading, -sin heading), the heading first brought
// within one turn.
void ai_set_velocity_at(i32 row, f32 v);
// Single play: 1 when it started an avoidance or gave up, else 0.
i32 ai_steer_around_blockers(i32 row);
// Hands the object to path following toward the avoidance point (x, y).
void ai_start_obstacle_avoidance(i32 row, i32 x, i32 y);
void ai_nudge_stopped_ship(i32 row);
void ai_push_off_overlap(i32 row);
// 1 when the unit may plan a path now (and one allowance is spent).
i32 ai_take_path_allowance(i32 row);
// Near an occupied aim point the aim (and a destination equal to it) moves to
// a free spot; always 0.
i32 ai_step_toward_destination(i32 row);
