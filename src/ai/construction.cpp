#include "ai/construction.h"

#include "ai/terrain_probes.h"

// Parts raised by a site and produced units before their orders: nothing to do.
i32 ai_state_do_nothing(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_build_building(i32) { return 1; }

// stand-in: no bridge crosses, facing direction 0.
i32 ai_find_water_crossing(i32, i32) {
    ai_site_direction_image = 0;
    return 0;
}

// stand-in: no span is found.
i32 ai_find_water_crossing_2(i32, i32) { return 0; }
