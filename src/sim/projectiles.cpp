#include "sim/projectiles.h"

// stand-in: leaves the object as it is and lets it go on.
i32 fx_state_projectile(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 fx_state_guided_missile(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 wpn_impact(i32) { return 1; }
