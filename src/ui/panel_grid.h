#pragma once
// The grid the unit roster and the target panel share in the right part of
// the lower panel: 21 cells of 32 x 24 in seven columns of three, filled
// column by column, and the two scroll arrows beside them.
#include "host/types.h"

constexpr i32 GRID_CELLS = 21;
constexpr i32 GRID_CELL_W = 32, GRID_CELL_H = 24;

// Screen corner of cell n (0..20) of the page.
struct GridCell {
    i32 x, y;
};
GridCell hud_grid_cell(i32 n);
// The first row shown: the offset held so that the last page is full (0 for
// a list that fits on one page).
i32 hud_grid_held_scroll(i32 scroll, i32 count);
// The arrows, only while the list is longer than a page: holding the left
// button over one moves the offset one row a frame. The offset stays held.
void hud_grid_scroll_arrows(i32* scroll, i32 count, i32 draw);
// The grid and its arrows keep clicks off the game view.
void hud_grid_claim();
// 1 when the mouse is over the cell.
bool hud_grid_over(const GridCell& c);
// The caption of a hovered cell: the name in the side's colour (own or enemy).
void hud_grid_caption(const char* text, i32 side);
