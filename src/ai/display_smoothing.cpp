#include "ai/display_smoothing.h"

// Stand-ins until the display smoothing and wading land.

void ai_update_goal_distance(i32) {}
void ai_update_wading_state(i32) {}
void ai_update_wading_state_slow(i32) {}
