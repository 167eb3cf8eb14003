#pragma once
// The waypoint graph: a sparse set of tiles on roads, on causeways and at the
// centres of fully open cells, each linked to the visible waypoints near it,
// so that the path search can cross open country in long hops.
#include "host/types.h"

constexpr i32 WAYPOINT_MAX = 4096;
constexpr i32 WAYPOINT_LINKS = 8;

constexpr i32 WAYPOINT_DISABLED = -1;  // its tile was destroyed; the search skips it
constexpr i32 WAYPOINT_ROAD = 0;
constexpr i32 WAYPOINT_LAND = 1;
constexpr i32 WAYPOINT_WATER = 2;

struct Waypoint {
    i32 tx;  // tile coordinates
    i32 ty;
    i32 kind;  // WAYPOINT_*
    i32 link_count;  // 0..WAYPOINT_LINKS
    i32 links[WAYPOINT_LINKS];  // waypoint indices
};
static_assert(sizeof(Waypoint) == 48, "a waypoint is twelve 32-bit words");

extern Waypoint waypoint_table[WAYPOINT_MAX];
extern i32 waypoint_count;

// Built with the passability grid (whose waypoint tile bits they fill).
void path_place_waypoints();
void path_link_waypoints();

// Draws one waypoint at random (one draw of the simulation generator). It is
// the answer, with its tile centre in x and y, when its kind is `kind` or
// `kind` is -1; otherwise -1, as without waypoints. Scripts use it.
i32 path_random_waypoint(i32 kind, i32* x, i32* y);
// The first waypoint on the tile is disabled (the tile was destroyed).
void path_remove_waypoint_at(i32 tx, i32 ty);
