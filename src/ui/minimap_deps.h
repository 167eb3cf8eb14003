#pragma once
// Words and services of the roster, the world drawing, the editors, the
// mission loop and the HUD art that the static-object and mini-map drawers
// read, with the names their owners give them. Those not written yet have
// stand-ins.
#include "host/types.h"
#include "media/image.h"

// 1 for an object on side 2 whose spotted bit is set.
i32 hud_enemy_spotted(i32 row);

// The two pointer-arrow requests of the panels: row + 1 of an object (0 none)
// and the world point it points at.
struct PointerArrow {
    i32 row_plus_one;
    i32 x, y;
};
constexpr i32 POINTER_ARROW_COUNT = 2;
extern PointerArrow pointer_arrow[POINTER_ARROW_COUNT];

// The editors' selected row + 1 (0 in play): it blinks.
extern i32 editor_selected_row;
// Advanced once per world drawing; drives the editors' blink.
extern i32 world_draw_frame_counter;

// The mission loop's T toggle (target-panel view) and the target-board flag
// that scripts and menu pages set.
extern i32 target_panel_view;
extern i32 target_board_flag;

// The placement's marker word (0 for an unmarked object).
i32 obj_marker_word(i32 row);

// The mini-map's edge arrows: 0 north, 1 south, 2 west, 3 east; null while
// the picture is missing.
constexpr i32 EDGE_ARROW_NORTH = 0;
constexpr i32 EDGE_ARROW_SOUTH = 1;
constexpr i32 EDGE_ARROW_WEST = 2;
constexpr i32 EDGE_ARROW_EAST = 3;
Image* hud_edge_arrow(i32 which);
