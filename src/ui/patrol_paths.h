#pragma once
// Patrol paths laid by the player, and the history of paths that patrol
// orders name by number.
#include "host/types.h"

// The patrol path being laid: up to 16 world points (x, y).
constexpr i32 PATROL_MARKER_MAX = 16;
extern i32 hud_patrol_marker_list[PATROL_MARKER_MAX][2];
extern i32 patrol_marker_count;

// Every path an order was given with: 16 points each, a point (0, 0) ending
// a path early. Path number n (1..PATROL_PATH_COUNT) lives at index n - 1;
// patrol_history_next is the index the next path goes to, wrapping to 0.
constexpr i32 PATROL_PATH_COUNT = 1024;
extern i32 hud_patrol_path_table[PATROL_PATH_COUNT][PATROL_MARKER_MAX][2];
extern i32 patrol_history_next;

// A mission starts with no path being laid and the history filling from 0;
// the stored paths stay until they are overwritten in turn.
void hud_reset_patrol_paths();

// The 16 points of path number `number`, or nullptr when the number names no
// path (orders arrive from scripts, saved games and peers).
const i32 (*hud_patrol_path(i32 number))[2];

// The number the next stored path will get (patrol orders name it before
// the path is stored).
i32 hud_next_patrol_path_number();
// Stores the marker list as the next path of the history (points 16 units or
// closer to an earlier one are dropped) and empties the marker list.
void hud_store_patrol_path();
// The number of a path given as 16 points: one of the 8 paths stored last
// when it is equal, else the path newly stored.
i32 hud_intern_patrol_path(const i32 points[PATROL_MARKER_MAX][2]);
// The point laid by a click: appended while there is room.
void hud_add_patrol_marker(i32 x, i32 y);
// The view click chose (x, y) for the patrol being laid: the point is added;
// unless keep_open (P or Shift held) with room for more, the path is finished
// (a closing click after several points only closes it), the selection is
// ordered to patrol it and it is stored.
void hud_lay_patrol_point(i32 x, i32 y, i32 keep_open);
