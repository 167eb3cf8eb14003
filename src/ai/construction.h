#pragma once
// Construction sites and composite buildings: the behaviours of this group, each an object process
// (called once per step with the row; a negative result means it freed the row).
#include "host/types.h"

i32 ai_state_do_nothing(i32 row);
i32 ai_state_build_building(i32 row);

// 1 when a bridge shorter than 1024 crosses the water at (x, y); leaves
// ai_site_direction_image.
i32 ai_find_water_crossing(i32 x, i32 y);
// The same search without recording anything; the length of the span found
// (0 none).
i32 ai_find_water_crossing_2(i32 x, i32 y);
