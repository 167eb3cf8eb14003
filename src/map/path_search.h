#pragma once
// Path search on the passability grid: a straight walk first, then the reuse
// of a stored path that ends near the goal, then a best-first search that
// casts eight-direction rays and hops along the waypoint graph, all within a
// node budget small enough for one simulation step. In network games the
// budget is fixed per kind of call so that every machine finds the same path.
#include <cstddef>

#include "host/types.h"

// A tile of a path (tile coordinates), or a world point where named so.
struct PathPoint {
    i32 x, y;
};

// A search node; `direction` points back toward the parent.
struct PathNode {
    i32 x, y;
    i32 parent;     // node it was reached from, -1 for the start
    i32 next;       // forward link of the result chain
    i32 direction;  // 0..7, -1 for the start and a first waypoint node
    i32 cost;
    i32 state;      // PATH_NODE_*
    i32 waypoint;   // index + 1 of the waypoint on this tile, 0 none
    i32 remaining;  // straight distance to the goal tile in tiles, truncated
};

constexpr i32 PATH_NODE_OPEN = 0;
constexpr i32 PATH_NODE_EXPANDED = 1;
constexpr i32 PATH_NODE_STRAIGHT = 9;  // walks straight to the goal

constexpr i32 PATH_NODE_POOL = 2048;
constexpr i32 PATH_NODE_BUDGET = 2048;
constexpr i32 PATH_NODE_CAP_MARGIN = 20;  // the cap on additions sits this far below the budget
constexpr i32 PATH_WORKING_POINTS = 2052;
// Cost of one tile along a ray, and of the tile a ray ends on by a waypoint.
constexpr i32 PATH_RAY_STEP_COST = 45;
constexpr i32 PATH_RAY_JUMP_COST = 32;
// Per tile of distance of a waypoint hop: the immediate search, the solver.
constexpr i32 PATH_HOP_COST = 24;
constexpr i32 PATH_REQUEST_HOP_COST = 30;

// Kinds of call (path_call_kind) and their fixed network budgets.
constexpr i32 PATH_CALL_GROUND = 0;
constexpr i32 PATH_CALL_NAVAL = 1;
constexpr i32 PATH_CALL_NAVAL_TO_PARENT = 2;
constexpr i32 PATH_NET_BUDGET_GROUND = 512;
constexpr i32 PATH_NET_BUDGET_NAVAL = 220;
constexpr i32 PATH_NET_BUDGET_NAVAL_TO_PARENT = 1024;

// Single play adapts the budget to the machine: it shrinks after a slow
// search (above this many ms) and grows after a quick one (below this).
constexpr u32 PATH_SLOW_SEARCH_MS = 6;
constexpr u32 PATH_QUICK_SEARCH_MS = 3;

extern i32 path_node_budget;  // nodes a search may hold
extern i32 path_node_cap;     // nodes a search may add
extern i32 path_call_kind;    // PATH_CALL_*, set by the planner before a search

// Results, read by the planner and the request solver.
extern PathPoint working_path[PATH_WORKING_POINTS];  // tiles, in travel order
extern i32 working_path_count;
extern PathPoint path_next_target;    // world point (a tile centre) to move to
extern i32 path_next_tile;            // tile index y * width + x, -1 none
extern i32 path_result_slot;          // stored-path slot, -1 none
extern i32 path_request_result;       // queued request slot, 0 none
extern i32 path_result_incomplete;
extern PathPoint path_walk_blocked_tile;
// Inputs.
extern i32 path_reuse_radius;  // tiles around the goal a stored path may end in
extern i32 path_wide_reuse;    // the unit's last search was incomplete: look wider
extern i32 path_no_request;    // an incomplete search queues nothing

// Walks tile by tile toward the goal (tile coordinates). 0 when it gets there
// (or there is no grid), else the steps made + 1 with path_walk_blocked_tile
// where it stopped.
i32 path_walk_straight(i32 sx, i32 sy, i32 gx, i32 gy);
// The search (world units): 0 = go straight (or nothing found), else
// path_next_tile + 1 with path_next_target holding the point to move to.
i32 path_find_best(i32 sx, i32 sy, i32 gx, i32 gy);
// A stored path ending near the goal that the start can join; its slot or -1.
i32 path_reuse_nearby(i32 sx, i32 sy, i32 gx, i32 gy);
// From tile a toward tile b, the farthest tile whose centre the world point s
// still sees (one step short when it went two or more).
void path_step_to_visible(i32 sx, i32 sy, i32 ax, i32 ay, i32 bx, i32 by, i32* x, i32* y);
// The nearest road waypoint the start (or where its walk to the goal stops)
// reaches straight; index + 1, 0 none. World units.
i32 path_nearest_waypoint(i32 sx, i32 sy, i32 gx, i32 gy);

// The single-play budget after a search that took `elapsed_ms`. A search left
// incomplete halves the budget when slow; any other halves it by a quarter.
void path_adapt_budget(u32 elapsed_ms, i32 incomplete);

// --- The expansion, shared with the request solver ----------------------------------

class PathGuide;

// One best-first search in a node pool. The immediate search bounds it by
// `limit` (nodes held) and `add_cap` (nodes added); the solver by its pool and
// its per-step allowance. No node is ever added past `capacity`.
struct PathSearch {
    PathNode* nodes;
    i32 capacity;   // nodes the pool holds
    i32 count;      // nodes in use
    i32 limit;      // waypoint hops stop once count reaches it
    i32 add_cap;    // waypoint hops stop once added reaches it
    i32 added;      // nodes added (the caller resets it when it slices)
    u8* visited;    // tile bitset of tiles holding a node
    i32 hop_cost;   // per tile of a waypoint hop
    i32 category;   // movement category of the start
    PathPoint goal;        // goal tile
    PathPoint goal_point;  // goal in world units
    i32 best;       // lowest cost + straight distance of a node reaching the goal
    i32 straight;   // nodes that reach the goal straight
    i32 straight_goal;  // the search ends once this many do
    PathGuide* guide;   // ranks the nodes by the way round to the goal; null: the straight distance
    // The open nodes kept in order of `remaining` (lowest first, the lower
    // index on a tie), so that choosing the next one does not scan the pool:
    // two heaps of node indices, each with room for `capacity` nodes; all
    // nodes, and those on a waypoint. Null: the choice scans.
    i32* open_heap;
    i32* waypoint_heap;
    i32 open_count, waypoint_count, queued;  // heap sizes; nodes below `queued` are in them
};

// Fills node 0 (the goal; its parent names the best node), node 1 (the start)
// and, unless the start is on water, a first waypoint node 2. Returns the node
// to expand first.
i32 path_search_begin(PathSearch* s, PathPoint start, i32 first_waypoint);
// A search from the start tile that cannot end at the goal: the regions part
// them, or no neighbour of the goal tile may step into it, so no walk ever
// arrives. Such a search is kept to HOPELESS_SEARCH_NODES, enough to find the
// nearest the unit can get; the solver answers its request at once.
constexpr i32 HOPELESS_SEARCH_NODES = 64;
bool path_search_hopeless(PathSearch* s, PathPoint start);
// Readies the immediate search's working tables for the grid as it stands
// (its guide's region tables, the remembered walks' tile tables).
void path_search_prepare();
// Faults in the pages of a table the program holds from its start, leaving
// every byte as it is, so that the first search to reach them does not pay
// for the operating system mapping them.
void path_touch_pages(void* table, std::size_t bytes);
// Straight walks toward the goal are remembered while a search runs; the
// grid may change between a solver's slices, so each slice starts afresh.
void path_search_forget_walks();
// Expands one node; 1 when it added a waypoint hop.
i32 path_search_expand(PathSearch* s, i32 current);
// The next open node to expand (a waypoint node after a hop), or -1.
i32 path_search_next(PathSearch* s, i32 hop_added);
// The node an incomplete search falls back on (node 0's parent), chosen as
// the nearest to the goal that does not point back from the start; -1 none.
i32 path_search_fallback(const PathSearch* s, PathPoint start);
// Follows the parents from node 0 to node 1 into working_path, the moved start
// first when there is one. The count, or -1 when the chain is broken or does
// not fit the working path.
i32 path_build_working_path(PathSearch* s, const PathPoint* moved_start);
// Drops the working-path points that the point before them (the start point
// first) can pass by: it walks and sees straight to the point after. Each
// corner left then slides a few tiles back along the leg into it while both
// its neighbours still walk and see straight to it, and the points passed by
// after that go too. With keep_first the first point (a moved start) stays.
void path_straighten(i32 sx, i32 sy, i32 keep_first);
// Pulls each working-path point forward along its leg while the previous point
// still sees it; returns the last point (from 1 on) that the start reaches both
// by the straight walk and in sight, 0 when none.
i32 path_pull_forward(i32 sx, i32 sy);
// The best-first part of path_find_best: from the tile of a start point to a
// goal tile (its world point beside it), in the search's own pool under the
// current budget. The pool's nodes stay for the caller to read.
void path_search_immediate(PathSearch* s, PathPoint start_point, PathPoint goal_point, PathPoint goal, i32 category);
// Tile centre and tile index on the grid.
i32 path_tile_centre(i32 t);
i32 path_tile_index(PathPoint tile);
