#include "ai/object_bounds.h"

#include "sim/objects.h"

i32 found_object_row = 0;

// stand-in: a box of the object's radius.
void ai_compute_object_bounds(i32 row, f32* out) {
    if (row < 0 || row >= OBJ_TABLE_ROWS) return;
    const PlacementRecord& p = placement_table[row];
    f32 r = object_table[row].size;
    out[0] = p.x - r;
    out[1] = p.y - r;
    out[2] = p.x + r;
    out[3] = p.y + r;
}

// stand-in: nothing is ever in the way.
i32 ai_any_object_within_radius(i32, i32, i32, i32) { return 0; }

// stand-in: nothing is ever in the way.
i32 ai_any_other_object_within_radius(i32, i32, i32, i32) { return 0; }

// stand-in: no mine wakes.
void ai_wake_nearby_mines(i32, i32) {}

void ai_update_ground_level(i32) {}  // stand-in: the ground height stays.
