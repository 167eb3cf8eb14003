#pragma once
// Small per-step unit services: the distance to the goal, and wading
// soldiers' sequences.
#include "host/types.h"

// Refreshes `goal_distance`.
void ai_update_goal_distance(i32 row);
void ai_update_wading_state(i32 row);
void ai_update_wading_state_slow(i32 row);
