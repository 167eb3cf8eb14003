#include "ai/unit_services.h"

// Placeholder: these behaviours are not written yet. Each one leaves its
// object exactly as it is and lets it go on, so state codes that name them
// load, save and travel unchanged in the meantime.

i32 ai_always_false(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_fly_off(i32 row) {
    (void)row;
    return 1;
}

i32 ai_object_near_point(i32 x, i32 y) {
    (void)x; (void)y;
    return 0;
}
