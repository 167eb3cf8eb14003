#include "ai/arrivals.h"

// Placeholder: these behaviours are not written yet. Each one leaves its
// object exactly as it is and lets it go on, so state codes that name them
// load, save and travel unchanged in the meantime.

i32 ai_state_slide_to_point(i32 row) {
    (void)row;
    return 1;
}

// Stand-in until production arrivals land: nothing is ever queued.
void ai_tick_arrival_queue() {}
