#pragma once
// Whether points and objects lie inside the map, whether a spot or a build
// site is free of other objects, and the searches for the nearest free spot
// that units leaving a producer or a carrier, and ships, are put on.
#include "host/types.h"

// --- Map bounds (1 or 0) -------------------------------------------------------------
// The map spans 0 .. W x 320 by 0 .. H x 320; a negative margin shrinks it.

// The placement's x or y is at most -margin, or at least the far edge + margin.
i32 obj_is_outside_map(i32 row, i32 margin);
// The same test for an integer point.
i32 obj_point_outside_map(i32 x, i32 y, i32 margin);
// Strictly inside: the map edges themselves are outside.
i32 obj_point_inside_map(i32 x, i32 y);
// The destination is at most -margin or beyond the far edge + margin (the far
// edge itself counts as inside).
i32 obj_dest_outside_map(i32 row, i32 margin);
// The same test for the home point.
i32 obj_second_point_outside_map(i32 row, i32 margin);

// --- Positions from outside ----------------------------------------------------------
// A file or a peer may hold any number where a position belongs. What enters the
// world is finite and near the map, so that sums and differences of coordinates
// (an object's box, a camera step, a distance) stay well inside an i32.

constexpr i32 OBJ_COORD_LIMIT = 1 << 30;
// How far outside the map a placed object may stand (reinforcements waiting
// off the edge); beyond that a position is taken for damage.
constexpr i32 OBJ_ENTRY_MARGIN = 10 * 320;

// 1 when the point is finite, within +-OBJ_COORD_LIMIT and, once a map is
// loaded, no farther than OBJ_ENTRY_MARGIN outside it.
i32 obj_position_acceptable(f64 x, f64 y);
// The same on a map of this many cells (0: none loaded yet).
i32 obj_position_acceptable_on_map(f64 x, f64 y, i32 width_cells, i32 height_cells);
// A coordinate held to +-OBJ_COORD_LIMIT (a view position from a file).
i32 obj_hold_coordinate(i64 v);
// A float coordinate truncated toward zero; beyond the i32 range, or not a
// number, it is held to the range's ends (not a number counts as below it).
i32 obj_truncate_coordinate(f64 v);

// --- Occupied spots ----------------------------------------------------------------

// 1 when an object other than `exclude` stands within radius of the point.
i32 obj_any_object_near(i32 x, i32 y, i32 radius, i32 exclude);
// 1 when the square of side 2 x half_size around the point overlaps the box of
// an object the builder would have to build around.
i32 obj_area_blocked(i32 x, i32 y, i32 half_size, i32 builder);

// --- Free-spot searches ------------------------------------------------------------
// Each writes the first free spot found, or the given point when none is.

// Rings 16 units apart out to 640, 32 directions each; moving objects block
// where they are heading and aircraft count too.
void obj_find_free_spot_near(i32 x, i32 y, i32 row, i32* out_x, i32* out_y);
// The same, counting only objects on the ground where they stand.
void obj_find_free_spot_near_static(i32 x, i32 y, i32 row, i32* out_x, i32* out_y);
// The same as obj_find_free_spot_near on open sea only.
void obj_find_free_sea_spot_near(i32 x, i32 y, i32 row, i32* out_x, i32* out_y);
// A spot `distance` ahead along heading for a unit leaving its carrier.
void obj_find_free_spot_ahead(i32 x, i32 y, i32 row, i32 distance, i32 heading, i32* out_x, i32* out_y);
