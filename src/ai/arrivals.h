#pragma once
// Production arrivals: the behaviours of this group, each an object process
// (called once per step with the row; a negative result means it freed the row).
#include "host/types.h"

i32 ai_state_slide_to_point(i32 row);

// Once per step: counts down the produced units waiting to appear.
void ai_tick_arrival_queue();
