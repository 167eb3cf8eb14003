#pragma once
// A coarse picture of the passability grid that steers the path search. Each
// map cell's open tiles fall into regions, the tiles a unit can go between
// without leaving the cell, and regions of neighbouring cells that touch are
// linked. Walked back from the goal, that graph says roughly how far every
// region still is from it around whatever stands between: the search ranks
// its nodes by that instead of by the straight distance, which leads it into
// the dead ends of a maze or along the wrong bank of a river.
//
// The regions follow the grid: whatever recomputes tiles marks their cells,
// and the next question rebuilds those (and their links) first.
#include <vector>

#include "host/types.h"
#include "map/path_search.h"

// Tiles from (tx0, ty0) to (tx1, ty1), both included, were recomputed.
void path_regions_touch(i32 tx0, i32 ty0, i32 tx1, i32 ty1);
// The grid is gone: drop everything.
void path_regions_free();
// The region of a tile (an index unique on the map), -1 for a closed tile or
// outside the grid.
i32 path_region_of(i32 tx, i32 ty);
// Regions of the grid as it stands (rebuilt first where tiles changed).
i32 path_region_count();

// Estimates of the distance to one goal, in tiles. A search keeps its own, so
// that the immediate search and the request solver, whose slices run between
// searches, do not aim each other's.
class PathGuide {
public:
    // Aims at the goal tile, sure to reach at least as far as the start tile.
    void aim(PathPoint start, PathPoint goal);
    // Sizes the guide's tables to the regions of the grid as it stands, so
    // that the first aim in play does not pay for them.
    void prepare();
    // The tile's estimated distance to the goal in tiles, truncated: never
    // below the straight distance; a region the goal cannot be reached from
    // ranks behind every one it can.
    i32 estimate(i32 tx, i32 ty);
    // The coarse distance of the tile's region, in tiles (a huge value for a
    // closed tile or a region that does not reach the goal).
    f64 region_distance(i32 tx, i32 ty);
    // The same in two halves: the region that answers for the tile (-1 for
    // none), and that region's coarse distance. Tiles of one region share it.
    i32 region_at(i32 tx, i32 ty);
    f64 region_distance_of(i32 region);
    // False when the regions part the tile from the goal: no search from it
    // gets there. True when they do not, or cannot tell (a closed tile).
    bool may_reach(i32 tx, i32 ty);
    bool aimed() const { return aimed_; }
    void forget() { aimed_ = false; }

private:
    // Runs the walk back from the goal until the region's distance is final
    // (or the walk has nothing left: the region does not reach the goal).
    bool settle(i32 region);
    // The tables sized to the regions; false without a grid.
    bool fit();

    bool aimed_ = false;
    PathPoint goal_{};
    i32 goal_region_ = -1;
    u32 generation_ = 0;
    std::vector<f64> distance_;
    std::vector<u32> stamp_;
    std::vector<u8> done_;
    u32 mark_ = 0;
    struct Entry {
        f64 d;
        i32 region;
    };
    std::vector<Entry> heap_;
};
