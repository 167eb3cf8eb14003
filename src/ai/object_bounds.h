#pragma once
// Object bounds and proximity queries: the box an object covers (with the
// ground height under it), whether anything stands within a radius of a point
// (answered from the object grid), and the mines that react to units nearby.
#include <cmath>

#include "host/types.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"

// The row found by the last successful ai_any_other_object_within_radius. The
// terrain class query reports the object that decided its answer in the same
// word, so both names read one value.
inline i32& found_object_row = terrain_hit_row;

// The overlay record of a static map object (a graphic word from the map
// file that names no overlay gives null); null for every other row.
const MapOverlay* ai_static_overlay_of(i32 row);

// Fills out (x0, y0, x1, y1) with the object's box and updates its ground height.
void ai_compute_object_bounds(i32 row, f32* out);
// The same box into out only when it may overlap `box` (x0, y0, x1, y1):
// false, out untouched, when it surely does not. The ground height is
// updated either way, as ai_compute_object_bounds does; for the searches
// that test many objects' boxes against one.
bool ai_object_bounds_near(i32 row, const f32* box, f32* out);
// The quick test ai_object_bounds_near starts with: true when the object's
// box surely misses `box` (never for a static map object). Reads only.
// Here whole, with the next two, because the search for the unit in the way
// asks them of every row near a moving unit.
inline bool ai_object_bounds_surely_apart(i32 row, const f32* box) {
    if (!obj_row_in_table(row) || (row < static_object_count && ai_static_overlay_of(row))) return false;
    // Every corner lies within length + half width of the centre along
    // each axis; the margin covers the rounding of the corners' sums. A
    // size or position that is not a number rejects nothing.
    const PlacementRecord& p = placement_table[row];
    const ObjHot& o = obj_hot_table[row];
    const f32 cx = p.x + o.vel_x, cy = p.y + o.vel_y;
    const f64 extent = std::fabs(static_cast<f64>(o.size)) + std::fabs(static_cast<f64>(o.size_2 * 0.5f));
    const f64 reach = extent + 1.0 + 1e-5 * (std::fabs(static_cast<f64>(cx)) + std::fabs(static_cast<f64>(cy)) + extent);
    // All four sides are compared, without a branch between them: which of
    // them parts the boxes is anybody's guess, that they are parted is not.
    return (cx - reach > box[2]) | (cx + reach < box[0]) | (cy - reach > box[3]) | (cy + reach < box[1]);
}
// The height an object's ground height settles toward: the height map under
// a model that does not fly, else 0.
inline i32 ai_ground_height_goal(i32 row) {
    const PlacementRecord& p = placement_table[row];
    const i32 mode = obj_hot_table[row].mode_byte;
    if (p.graphic == GFX_FREE || (p.graphic & GFX_MODEL) == 0 || mode == MODE_PLANE || mode == MODE_HELICOPTER) return 0;
    return map_height_at(static_cast<i32>(p.x), static_cast<i32>(p.y));
}
// True when the ground height update that ai_compute_object_bounds and
// ai_object_bounds_near make would leave the object's height as it is.
inline bool ai_ground_height_settled(i32 row) {
    // Settling moves the height toward its goal, and writes only when the
    // two differ.
    return obj_row_in_table(row) && ai_ground_height_goal(row) == obj_hot_table[row].ground_height;
}
// Copies the object's stored box into out (four floats).
void ai_copy_position_block(i32 row, f32* out);
// The height map under a model object that does not fly; 0 for the rest.
void ai_update_ground_level(i32 row);

// 1 when an object other than row stands on the ground (or is a barrier)
// within r of the point. A point off the map, or a radius below 0 or wider
// than the map, finds nothing.
i32 ai_any_object_within_radius(i32 x, i32 y, i32 r, i32 row);
// 1 when an object other than row and its carrier stands within r of the
// point, pads and air parks aside; the object is kept in found_object_row.
i32 ai_any_other_object_within_radius(i32 x, i32 y, i32 r, i32 row);
// The first object other than row that stands still on the ground (or is
// coming down) within r of the point, searched one grid cell wider; 0 when
// none. The _fwd name is the same search under the name movement code uses.
i32 ai_find_object_near_point(i32 x, i32 y, i32 r, i32 row);
i32 ai_find_object_near_point_fwd(i32 x, i32 y, i32 r, i32 row);

// Hidden mines in the grid cells around the moving object wake up; `other`
// (0 for none) is left alone as well.
void ai_wake_nearby_mines(i32 other, i32 row);
// A mine-clearing unit (clearer) turns the live mines in the cells around
// `at` into harmless charges that go off one after another by distance.
void ai_defuse_mines_near(i32 clearer, i32 at);

// Calls visit(row) for every object chained in the 160-unit grid cells that
// overlap the square (x0, y0)-(x1, y1) and lie inside both the grid and the
// map, rows of cells from the lowest y; stops at the first visit that returns
// true and gives that row, else -1. Reads no cell outside the grid and no row
// at or past object_count, and follows a cell's chain at most once per row.
template <class Visit>
i32 ai_walk_grid_square(i64 x0, i64 y0, i64 x1, i64 y1, Visit&& visit) {
    if (!object_grid) return -1;
    const i64 width = static_cast<i64>(map_width_cells) * MAP_CELL_SIZE;
    const i64 height = static_cast<i64>(map_height_cells) * MAP_CELL_SIZE;
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > width - 1) x1 = width - 1;
    if (y1 > height - 1) y1 = height - 1;
    if (x0 > x1 || y0 > y1) return -1;
    i64 cx1 = x1 / OBJ_GRID_CELL_SIZE, cy1 = y1 / OBJ_GRID_CELL_SIZE;
    if (cx1 >= object_grid_columns) cx1 = object_grid_columns - 1;
    if (cy1 >= object_grid_rows) cy1 = object_grid_rows - 1;
    const i32 used = obj_used_rows();
    for (i64 cy = y0 / OBJ_GRID_CELL_SIZE; cy <= cy1; ++cy)
        for (i64 cx = x0 / OBJ_GRID_CELL_SIZE; cx <= cx1; ++cx) {
            const u16 head = object_grid[cx + cy * object_grid_columns];
            i32 r = head == OBJ_GRID_EMPTY ? -1 : head;
            // A chain is never longer than the table; a broken one ends there.
            for (i32 n = 0; r >= 0 && r < used && n < OBJ_TABLE_ROWS; ++n, r = obj_hot_table[r].next_in_cell)
                if (visit(r)) return r;
        }
    return -1;
}
