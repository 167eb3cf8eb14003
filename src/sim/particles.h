#pragma once
// Particle scripts: the behaviours of this group, each an object process
// (called once per step with the row; a negative result means it freed the row).
#include "host/types.h"

i32 fx_run_script(i32 row);
