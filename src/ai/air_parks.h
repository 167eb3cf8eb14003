#pragma once
// Air parks and construction sites as removal sees them.
#include "host/types.h"

// Frees the air park the object holds.
void ai_release_air_park(i32 row);
// Row numbers held by air parks follow a row removed by shifting.
void ai_renumber_air_parks(i32 removed);

// End of mission loading: every aircraft and chain of the mission to its park.
void ai_assign_all_air_parks();

// An aircraft near its goal looks for somewhere to land (d: distance left).
void ai_seek_landing_site(i32 row, i32 d);
// 1 when a landing site lies within r of (x, y).
i32 ai_find_landing_site_near(i32 row, i32 x, i32 y, i32 r);
