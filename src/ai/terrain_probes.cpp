#include "ai/terrain_probes.h"

#include "map/terrain_classes.h"

// stand-in: open sea lies ahead.
i32 ai_probe_terrain_ahead_c(i32, i32, i32, i32) { return TERRAIN_OCEAN; }

i32 ai_site_direction_image = 0;

// stand-in: nothing fits, facing direction 0.
i32 ai_check_build_site(i32, i32, i32, i32, i32, i32) {
    ai_site_direction_image = 0;
    return 0;
}
