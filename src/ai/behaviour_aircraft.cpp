#include "ai/behaviour_aircraft.h"

// Placeholder: these behaviours are not written yet. Each one leaves its
// object exactly as it is and lets it go on, so state codes that name them
// load, save and travel unchanged in the meantime.

i32 ai_state_plane_waiting(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_heli_waiting(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_plane_take_off(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_heli_take_off(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_land_at_base(i32 row) {
    (void)row;
    return 1;
}
