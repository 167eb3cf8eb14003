#pragma once
// Object bounds and proximity queries.
#include "host/types.h"

// Fills out (x0, y0, x1, y1) with the object's box and updates its ground height.
void ai_compute_object_bounds(i32 row, f32* out);
