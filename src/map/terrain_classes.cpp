#include "map/terrain_classes.h"

// Placeholder until the terrain store and queries land: there is no map, so
// every point is outside it.

i32 terrain_outside_is_nopass = 0;

i32 map_terrain_class_at(i32 x, i32 y) {
    (void)x;
    (void)y;
    return terrain_outside_is_nopass ? 1 : 0;
}
