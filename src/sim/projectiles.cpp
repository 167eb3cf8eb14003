#include "sim/projectiles.h"

// Placeholder: these behaviours are not written yet. Each one leaves its
// object exactly as it is and lets it go on, so state codes that name them
// load, save and travel unchanged in the meantime.

i32 fx_state_projectile(i32 row) {
    (void)row;
    return 1;
}

i32 fx_state_guided_missile(i32 row) {
    (void)row;
    return 1;
}

i32 wpn_impact(i32 row) {
    (void)row;
    return 1;
}
