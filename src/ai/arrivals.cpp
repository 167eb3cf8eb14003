#include "ai/arrivals.h"

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_slide_to_point(i32) { return 1; }

// stand-in: nothing is ever queued.
void ai_tick_arrival_queue() {}
