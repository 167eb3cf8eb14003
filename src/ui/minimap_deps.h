#pragma once
// Words and services of the roster, the scripts and the HUD art that the
// static-object and mini-map drawers read, with the names their owners give
// them. Those not written yet have stand-ins. (The pointer arrows and the
// editors' selection are the world drawing's, the T toggle the mission loop's.)
#include "host/types.h"
#include "media/image.h"
#include "sim/mission_state.h"
#include "ui/hud_art.h"
#include "ui/view_requests.h"
#include "ui/world_draw.h"

// 1 for an object on side 2 whose spotted bit is set.
i32 hud_enemy_spotted(i32 row);

// The target-board flag that scripts and menu pages set.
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
