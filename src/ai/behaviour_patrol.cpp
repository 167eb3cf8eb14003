#include "ai/behaviour_patrol.h"

// Placeholder: these behaviours are not written yet. Each one leaves its
// object exactly as it is and lets it go on, so state codes that name them
// load, save and travel unchanged in the meantime.

i32 ai_state_patrol_around(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_plane_patrol(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_heli_patrol(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_radar_plane(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_close_patrol(i32 row) {
    (void)row;
    return 1;
}
