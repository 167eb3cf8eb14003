#pragma once
// Projectile flight and impact: the behaviours of this group, each an object process
// (called once per step with the row; a negative result means it freed the row).
#include "host/types.h"

i32 fx_state_projectile(i32 row);
i32 fx_state_guided_missile(i32 row);
i32 wpn_impact(i32 row);
