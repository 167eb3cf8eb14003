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
