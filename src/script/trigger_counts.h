#pragma once
// Counting queries that trigger conditions and command scripts share. Bounds
// are world units; all four bounds 0 mean the whole map where a query says so.
#include "host/types.h"

// Dynamic rows of a valid definition on `side`, placement kind 0, altitude not
// negative (unless type is 8), x0 <= x <= x1 and y0 <= y <= y1, of TYPE `type`
// (any when 0), not satellites; barriers and rows with object flag 2 are not
// counted. All bounds 0: the whole map.
i32 trig_count_units_in_rect(i32 side, i32 x0, i32 y0, i32 x1, i32 y1, i32 type);
// The same rectangle test by definition index (filter without bit 15) or
// package number (filter & 0x7FFF with bit 15); filter 0 counts any.
i32 trig_count_units_in_rect_by_type(i32 side, i32 x0, i32 y0, i32 x1, i32 y1, i32 filter);
// Rows of the side with a usable weapon in [x0, x1) x [y0, y1), clamped to the map.
i32 trig_count_side_in_rect(i32 x0, i32 y0, i32 x1, i32 y1, i32 side);
// The same over the square of half size `half` around the row's position.
i32 trig_count_side_near_object(i32 row, i32 side, i32 half);
// Flags (ARMOR class 21) of the side; with a radius, only those within it of (x, y).
i32 trig_count_flags_owned(i32 side, i32 x, i32 y, i32 radius);
