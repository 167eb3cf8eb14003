#pragma once
// Air parks and landing sites: where an aircraft may come down, and its
// approach once it has found one.
#include "host/types.h"

// Frees the air park the object holds.
void ai_release_air_park(i32 row);
// Row numbers held by air parks follow a row removed by shifting.
void ai_renumber_air_parks(i32 removed);
// How far an aircraft looks for an air park.
constexpr f32 AIR_PARK_REACH = 1024.0f;
// The air park for the aircraft near (x, y): one it already holds within
// reach, else the nearest free one within reach (at equal distance the later
// row); -1 none. Only parks of its own side or neutral ones count.
i32 ai_find_nearest_air_park(i32 row, i32 x, i32 y);
// A plane standing on the ground takes the nearest free air park and moves
// onto it; its destination and home become where it stands. The park's row
// (-1 none), or the row itself when it is no plane on the ground.
i32 ai_assign_air_park(i32 row);

// End of mission loading: every aircraft and chain of the mission to its park.
void ai_assign_all_air_parks();

// The point `distance` from (x, y) along `angle`, truncated to whole units.
void ai_point_along(f32 x, f32 y, i32 angle, f32 distance, i32* out_x, i32* out_y);

// Results of ai_find_landing_site_near besides a site's row.
constexpr i32 LANDING_SITE_NONE = 0;
constexpr i32 LANDING_SITE_NOT_NEEDED = 1;  // open ground, or bound off the map
// How far aircraft look for a runway, pad or carrier to come down on.
constexpr i32 LANDING_SEARCH_RADIUS = 640;
// A helicopter this near the point it comes down on has stopped over it
// (its pace falls to nothing) and only sinks.
constexpr i32 LANDING_OVER_GOAL = 4;
// turn_delta of an aircraft that found nowhere to land and keeps circling.
constexpr i32 TURN_DELTA_CIRCLING = 32;

// Set while "to base" looks for a landing site: an aircraft going home takes
// its own carrier or base when that stands still near the point.
extern i32 landing_search_for_base;
struct LandingSearchForBaseScope {
    LandingSearchForBaseScope() { landing_search_for_base = 1; }
    ~LandingSearchForBaseScope() { landing_search_for_base = 0; }
    LandingSearchForBaseScope(const LandingSearchForBaseScope&) = delete;
    LandingSearchForBaseScope& operator=(const LandingSearchForBaseScope&) = delete;
};

// Where the aircraft may come down near (x, y) within r: LANDING_SITE_NONE,
// LANDING_SITE_NOT_NEEDED or the row of a runway, pad or carrier.
i32 ai_find_landing_site_near(i32 row, i32 x, i32 y, i32 r);
// An aircraft near its goal (d: distance left) looks for somewhere to land,
// claims it and starts its approach, then comes down one step. 0 when the
// site it found is claimed by another aircraft, else 1.
i32 ai_seek_landing_site(i32 row, i32 d);
