#pragma once
// Air parks and construction sites as removal sees them.
#include "host/types.h"

// Frees the air park the object holds.
void ai_release_air_park(i32 row);
// Row numbers held by air parks follow a row removed by shifting.
void ai_renumber_air_parks(i32 removed);

// End of mission loading: every aircraft and chain of the mission to its park.
void ai_assign_all_air_parks();
