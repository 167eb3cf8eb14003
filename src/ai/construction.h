#pragma once
// Construction sites and composite buildings: the behaviours of this group, each an object process
// (called once per step with the row; a negative result means it freed the row).
#include "host/types.h"

i32 ai_state_do_nothing(i32 row);
i32 ai_state_build_building(i32 row);
