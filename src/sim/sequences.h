#pragma once
// Action sequences of models and animation sets, the launch sequence built on
// them, and the object grid: the one spatial index of the world, a grid of
// 160-unit cells each chaining the rows that stand in it.
#include "host/types.h"

// --- Action sequences ----------------------------------------------------------
// A model plays its sequences on seq_frame_2, counted in steps (frame x
// (delay + 1)); an animation set (GFX_ALT_SEQUENCE) on its own frame field.

// Words of the object's seq_state group: the sequence playing, and the two
// the model drawing keeps to blend from the sequence it drew last.
constexpr i32 SEQ_PLAYING = 0;
constexpr i32 SEQ_DRAWN_AT = 1;      // seq_frame_2 when the model was last posed for the object
constexpr i32 SEQ_BLEND_ORIGIN = 2;  // the frame a blend starts from
constexpr i32 SEQ_BLEND_COUNT = 3;
constexpr i32 SEQ_BLEND_LAST = 4;
constexpr i32 SEQ_HELD_FRAME = 5;    // the frame the last pose stood at

// The frame delay of the model sequence started last.
extern i32 obj_last_frame_delay;

// Starts action sequence n of the object; its length in steps (1 for a
// sequence without a frame count). A missing sequence (no start frame, n not
// 0) puts sequence 0 on and gives 0, and so does an object without sequences.
i32 obj_start_sequence(i32 row, i32 n);
// Steps sequence n, starting it when another one plays: 1 while it runs, 0
// when it came to its end (and went back to its loop frame) or is missing.
i32 obj_step_sequence(i32 row, i32 n);
// The two above for animation sets.
i32 obj_set_sequence_alt(i32 row, i32 n);
i32 obj_step_sequence_alt(i32 row, i32 n);

// A launcher's countdown: once a step while launch_countdown is above 0 (the
// launch, ending in the shot) and while it is below 0 (back to rest, ending
// with the launcher armed again). Both give 1.
i32 obj_step_launch_sequence(i32 row);
i32 obj_finish_launch_sequence(i32 row);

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
// The cell of an integer world point, or -1 outside the grid. Integer
// division would fold -1..-159 into the first column, so a negative
// coordinate is taken as outside before dividing.
inline i64 obj_grid_cell_index(i32 x, i32 y) {
    if (!object_grid || x < 0 || y < 0) return -1;
    const i32 column = x / OBJ_GRID_CELL_SIZE;
    const i32 row = y / OBJ_GRID_CELL_SIZE;
    if (column >= object_grid_columns || row >= object_grid_rows) return -1;
    return column + static_cast<i64>(row) * object_grid_columns;
}
// The first row of the cell at a world point; -1 when empty or outside.
// Inline: the proximity searches ask it for every cell they read.
inline i32 obj_grid_head_at(i32 x, i32 y) {
    const i64 cell = obj_grid_cell_index(x, y);
    return cell < 0 || object_grid[cell] == OBJ_GRID_EMPTY ? -1 : object_grid[cell];
}
