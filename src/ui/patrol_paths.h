#pragma once
// Patrol paths laid by the player.
#include "host/types.h"

// The patrol path being laid: up to 16 world points (x, y).
constexpr i32 PATROL_MARKER_MAX = 16;
extern i32 hud_patrol_marker_list[PATROL_MARKER_MAX][2];
extern i32 patrol_marker_count;
