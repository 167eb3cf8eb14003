#include "sim/sequences.h"

#include "map/terrain.h"
#include "platform/memory.h"
#include "sim/objects.h"
#include "sim/particles.h"

u16* object_grid = nullptr;
i32 object_grid_columns = 0;
i32 object_grid_rows = 0;

namespace {

// One grid cell per 160 units over the map plus one map cell, so a unit that
// strays a little past the far edges still has a cell of its own.
i64 grid_side(i32 map_cells) {
    return (static_cast<i64>(map_cells) * MAP_CELL_SIZE + MAP_CELL_SIZE) / OBJ_GRID_CELL_SIZE;
}

void empty_all_cells() {
    for (i64 i = 0, n = static_cast<i64>(object_grid_columns) * object_grid_rows; i < n; ++i)
        object_grid[i] = OBJ_GRID_EMPTY;
}

// The cell of an integer world point, or -1 outside the grid. Integer division
// would fold -1..-159 into the first column, so a negative coordinate is
// taken as outside before dividing.
i64 cell_index_at(i32 x, i32 y) {
    if (!object_grid || x < 0 || y < 0) return -1;
    const i32 column = x / OBJ_GRID_CELL_SIZE;
    const i32 row = y / OBJ_GRID_CELL_SIZE;
    if (column >= object_grid_columns || row >= object_grid_rows) return -1;
    return column + static_cast<i64>(row) * object_grid_columns;
}

i32 head_as_row(u16 head) { return head == OBJ_GRID_EMPTY ? -1 : head; }

}  // namespace

void obj_grid_allocate() {
    obj_grid_free();
    const i64 columns = grid_side(map_width_cells);
    const i64 rows = grid_side(map_height_cells);
    // The map store refuses sizes whose heights would not fit an i32, so the
    // grid (about eight bytes a map cell) always does; check it all the same.
    if (columns < 1 || rows < 1 || columns * rows * 2 > 0x7FFFFFFF) return;
    AllocTagScope tag(ALLOC_TAG_DEFAULT);
    object_grid = static_cast<u16*>(plat_alloc(static_cast<i32>(columns * rows * 2)));
    object_grid_columns = static_cast<i32>(columns);
    object_grid_rows = static_cast<i32>(rows);
    empty_all_cells();
}

void obj_grid_free() {
    plat_free_ptr(object_grid);
    object_grid = nullptr;
    object_grid_columns = 0;
    object_grid_rows = 0;
}

void obj_grid_rebuild() {
    if (!object_grid) return;
    empty_all_cells();
    const i32 count = object_count < OBJ_TABLE_ROWS ? object_count : OBJ_TABLE_ROWS;
    for (i32 row = 0; row < count; ++row) {
        const ObjectRecord& o = object_table[row];
        if (o.def == DEF_NONE || o.process == fx_run_script) continue;
        // A passenger rides inside its carrier and is found through it; one
        // set down on the ground (a ground level) stands on its own.
        if (o.carrier != 0 && o.ground_level == 0.0f) continue;
        obj_grid_insert(row);
    }
}

void obj_grid_insert(i32 row) {
    if (!object_grid || row < 0 || row >= OBJ_TABLE_ROWS) return;
    const PlacementRecord& p = placement_table[row];
    // Truncation toward zero puts -5 into column 0 like +5; a position that is
    // not a number or lies beyond the grid is never converted at all.
    const f32 fx = p.x * 0.00625f;
    const f32 fy = p.y * 0.00625f;
    i64 cell = 0;
    if (fx > -1.0f && fx < static_cast<f32>(object_grid_columns) && fy > -1.0f &&
        fy < static_cast<f32>(object_grid_rows))
        cell = static_cast<i32>(fx) + static_cast<i64>(static_cast<i32>(fy)) * object_grid_columns;
    object_table[row].next_in_cell = static_cast<i16>(head_as_row(object_grid[cell]));
    object_grid[cell] = static_cast<u16>(row);
}

i32 obj_grid_cell_of(i32 x, i32 y, i32* head) {
    const i64 cell = cell_index_at(x, y);
    if (cell < 0) {
        if (head) *head = object_grid ? 0 : -1;
        return 0;
    }
    if (head) *head = head_as_row(object_grid[cell]);
    return static_cast<i32>(cell);
}

i32 obj_grid_head_at(i32 x, i32 y) {
    const i64 cell = cell_index_at(x, y);
    return cell < 0 ? -1 : head_as_row(object_grid[cell]);
}

// Placeholder until the action sequences land: no sequence plays.
i32 obj_start_sequence(i32 row, i32 n) {
    (void)row;
    (void)n;
    return 0;
}
