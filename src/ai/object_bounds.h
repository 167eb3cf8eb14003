#pragma once
// Object bounds and proximity queries.
#include "host/types.h"

// Fills out (x0, y0, x1, y1) with the object's box and updates its ground height.
void ai_compute_object_bounds(i32 row, f32* out);
// The row the last proximity question found.
extern i32 found_object_row;

// 1 when an object other than row stands within r of the point.
i32 ai_any_object_within_radius(i32 x, i32 y, i32 r, i32 row);
// The same, not counting row's carrier nor pads and bases under it.
i32 ai_any_other_object_within_radius(i32 x, i32 y, i32 r, i32 row);

// Mines near a moving object of the given row wake up (mode 0).
void ai_wake_nearby_mines(i32 mode, i32 row);

// ground_height := the height map under a ground object with a model.
void ai_update_ground_level(i32 row);
