#pragma once
// Objects put straight into the tables at a position, for the grid and
// free-spot tests: a live row of the definition standing on the ground.
#include "sim/objects.h"
#include "sim/resource_defs.h"

// The next row (never row 0) holding a `def` object at (x, y).
inline i32 place_object(i32 def, f32 x, f32 y) {
    const i32 row = object_count == 0 ? 1 : object_count;
    object_table[row].def = def;
    placement_table[row].graphic = GFX_IMAGE;
    placement_table[row].x = x;
    placement_table[row].y = y;
    object_count = row + 1;
    return row;
}
