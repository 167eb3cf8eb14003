#pragma once
// Action sequences of models and animation sets, the launch sequence built on
// them, and the object grid: the one spatial index of the world, a grid of
// 160-unit cells each chaining the rows that stand in it.
#include "host/types.h"

// --- Action sequences ----------------------------------------------------------

// Starts action sequence n of the object; its length in steps (0 when the
// object has no sequences or sequence n is missing and 0 plays instead).
i32 obj_start_sequence(i32 row, i32 n);

// --- Object grid -----------------------------------------------------------------

constexpr i32 OBJ_GRID_CELL_SIZE = 160;
// A cell head with no row in it.
constexpr u16 OBJ_GRID_EMPTY = 0xFFFF;

// Heads of the cells, row-major; null while no grid is allocated, and then
// every grid operation does nothing. The grid covers the map plus one map
// cell on the far sides.
extern u16* object_grid;
extern i32 object_grid_columns, object_grid_rows;

// Sizes the grid from the map store, every cell empty; frees an older one.
void obj_grid_allocate();
void obj_grid_free();
// Empties every cell and puts every live object back into it.
void obj_grid_rebuild();
// Pushes the row onto the cell under its placement; anything outside the grid
// goes to cell 0.
void obj_grid_insert(i32 row);
// The index of the cell at a world point and, in head, the row chained first
// in it (-1 empty). A point outside the grid, a negative coordinate included,
// gives cell 0 and head 0.
i32 obj_grid_cell_of(i32 x, i32 y, i32* head);
// The first row of the cell at a world point; -1 when empty or outside.
i32 obj_grid_head_at(i32 x, i32 y);
