#include "map/path_search.h"

#include <climits>
#include <algorithm>
#include <cmath>
#include <vector>

#include "host/clock.h"
#include "map/passability.h"
#include "map/path_regions.h"
#include "map/path_requests.h"
#include "map/path_store.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "map/terrain_query.h"
#include "map/waypoints.h"
#include "net/net_state.h"
#include "platform/timers.h"
#include "sim/rotation.h"

i32 path_node_budget = PATH_NODE_BUDGET;
i32 path_node_cap = PATH_NODE_BUDGET - PATH_NODE_CAP_MARGIN;
i32 path_call_kind = PATH_CALL_GROUND;

PathPoint working_path[PATH_WORKING_POINTS];
i32 working_path_count = 0;
PathPoint path_next_target = {0, 0};
i32 path_next_tile = -1;
i32 path_result_slot = -1;
i32 path_request_result = 0;
i32 path_result_incomplete = 0;
PathPoint path_walk_blocked_tile = {0, 0};
i32 path_reuse_radius = 5;
i32 path_wide_reuse = 0;
i32 path_no_request = 0;

namespace {

constexpr i32 TIMER_WALK = 4;
constexpr i32 TIMER_SEARCH = 9;
constexpr i32 REUSE_RADIUS = 5;
constexpr i32 REUSE_RADIUS_WIDE = 40;
constexpr i32 NEAREST_WAYPOINT_RANGE = 150;  // tiles
constexpr i32 STRAIGHT_NODES_ENOUGH = 3;
// How far a path's corner may slide into its bend: enough to round a
// corridor a few tiles wide; each tile costs line tests.
constexpr i32 CORNER_SLIDE_TILES = 4;
// Bearings from the start (4096ths of a turn, relative to the way to the goal)
// that point back; an incomplete search does not fall back on such a node.
constexpr i32 BACKWARD_FROM = 1281;
constexpr i32 BACKWARD_TO = 2815;

PathNode node_pool[PATH_NODE_POOL];
i32 open_heap[PATH_NODE_POOL];
i32 waypoint_heap[PATH_NODE_POOL];
PathGuide immediate_guide;

i32 tile_distance(i32 dx, i32 dy) { return static_cast<i32>(std::sqrt(static_cast<f64>(dx) * dx + static_cast<f64>(dy) * dy)); }

bool same_tile(PathPoint a, PathPoint b) { return a.x == b.x && a.y == b.y; }

PathPoint centre_of(PathPoint tile) { return {path_tile_centre(tile.x), path_tile_centre(tile.y)}; }

i32 sight_blocked(i32 sx, i32 sy, PathPoint tile) {
    return path_line_blocked(static_cast<f32>(sx), static_cast<f32>(sy), static_cast<f32>(path_tile_centre(tile.x)),
                             static_cast<f32>(path_tile_centre(tile.y)));
}

// The waypoint table as the search may read it: an index outside the count is none.
const Waypoint* waypoint_at(i32 index) {
    if (index < 0 || index >= waypoint_count || index >= WAYPOINT_MAX) return nullptr;
    return &waypoint_table[index];
}

// Index + 1 of the first waypoint of the table on the tile; 0 for none or a disabled one.
i32 waypoint_on_tile(PathPoint tile) {
    const i32 n = waypoint_count < WAYPOINT_MAX ? waypoint_count : WAYPOINT_MAX;
    for (i32 i = 0; i < n; ++i)
        if (waypoint_table[i].tx == tile.x && waypoint_table[i].ty == tile.y)
            return waypoint_table[i].kind == WAYPOINT_DISABLED ? 0 : i + 1;
    return 0;
}

// How far the tile still is from the goal, in tiles: round what stands
// between when the search has a guide.
i32 remaining_from(PathSearch* s, PathPoint tile) {
    return s->guide ? s->guide->estimate(tile.x, tile.y) : tile_distance(s->goal.x - tile.x, s->goal.y - tile.y);
}

// Adds an open node unless the pool is full; its index or -1.
i32 add_node(PathSearch* s, PathPoint tile, i32 cost, i32 parent, i32 direction, i32 waypoint) {
    if (s->count >= s->capacity) return -1;
    const i32 remaining = remaining_from(s, tile);
    const i32 i = s->count++;
    s->nodes[i] = {tile.x, tile.y, parent, -1, direction, cost, PATH_NODE_OPEN, waypoint, remaining};
    path_bit_set(s->visited, tile.x, tile.y);
    ++s->added;
    return i;
}

i32 clamp_inside(i32 v, i32 extent) { return v < 1 ? 1 : v > extent - 2 ? extent - 2 : v; }

i32 walk_limit(i32 w, i32 h) { return static_cast<i32>(std::sqrt(static_cast<f64>(h) * h + static_cast<f64>(w) * w)); }

// One step of the straight walk from (x, y) toward the goal: false when the
// step is not allowed, else (x, y) moves on. Even a straight step needs the
// diagonals beside it, so a walk never grazes a corner.
bool walk_step(i32* x, i32* y, i32 gx, i32 gy) {
    const i32 w = passability_grid_width, h = passability_grid_rows;
    const i32 d = path_direction_of(gx - *x, gy - *y);
    const i32 nx = *x + direction_dx_table[d], ny = *y + direction_dy_table[d];
    const u8 bits = passability_grid[*y * w + *x];
    const bool allowed = nx >= 1 && nx <= w - 2 && ny >= 1 && ny <= h - 2 && (bits >> d & 1) &&
                         (bits >> ((d + 1) & 7) & 1) && (bits >> ((d + 7) & 7) & 1);
    if (!allowed) return false;
    *x = nx;
    *y = ny;
    return true;
}

// The walk of path_walk_straight without its profiling timer, for the loops
// of the search that ask it many times over.
i32 walk_untimed(i32 sx, i32 sy, i32 gx, i32 gy) {
    if (!passability_grid) return 0;
    const i32 w = passability_grid_width, h = passability_grid_rows;
    if (w < 3 || h < 3) return 0;
    i32 x = clamp_inside(sx, w), y = clamp_inside(sy, h);
    gx = clamp_inside(gx, w);
    gy = clamp_inside(gy, h);
    const i32 limit = walk_limit(w, h);
    for (i32 steps = 0; steps < limit; ++steps) {
        if (x == gx && y == gy) return 0;
        const i32 bx = x, by = y;
        if (!walk_step(&x, &y, gx, gy)) {
            path_walk_blocked_tile = {bx, by};
            return steps + 1;
        }
    }
    return 0;
}

bool walks_straight(PathPoint from, PathPoint to) { return walk_untimed(from.x, from.y, to.x, to.y) == 0; }

// Straight walks toward one goal, remembered per tile. The walk from a tile
// depends only on the tile, the goal and the grid, and every tile it passes
// walks on the same way, so one walk answers for all the tiles it crossed. A
// search asks this for most tiles its rays cross; without the memory each
// answer was a fresh walk. Valid while the grid stays as it is: searches
// start it afresh (path_search_forget_walks).
class GoalWalks {
public:
    void forget() { valid_ = false; }

    // Tables for every tile of the grid.
    void fit(i32 w, i32 h) {
        const std::size_t tiles = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        if (stamp_.size() < tiles) {
            stamp_.assign(tiles, 0);
            blocked_.assign(tiles, 0);
            steps_.assign(tiles, 0);
            generation_ = 0;
        }
        trail_.reserve(static_cast<std::size_t>(walk_limit(w, h)));
    }

    // The same answer, and the same blocked tile, as path_walk_straight.
    // Most questions are about a tile some walk toward this goal already
    // crossed, on the grid the memory was made for: answered here at once.
    bool walks_straight(PathPoint from, PathPoint goal) {
        const i32 w = width_, h = rows_;
        if (valid_ && grid_ == passability_grid && w == passability_grid_width && h == passability_grid_rows &&
            clamp_inside(goal.x, w) == goal_.x && clamp_inside(goal.y, h) == goal_.y) {
            const auto first = static_cast<std::size_t>(clamp_inside(from.y, h) * w + clamp_inside(from.x, w));
            if (stamp_[first] == generation_) return answer(blocked_[first], steps_[first]);
        }
        return walk_and_remember(from, goal);
    }

private:
    // The full question: the memory started afresh where it is not for this
    // goal and grid, and a walk made from a tile no walk has crossed yet.
    [[gnu::noinline]] bool walk_and_remember(PathPoint from, PathPoint goal) {
        if (!passability_grid) return true;
        const i32 w = passability_grid_width, h = passability_grid_rows;
        if (w < 3 || h < 3) return true;
        // A tile is kept in a word of two 16-bit halves.
        if (w > 0xFFFF || h > 0xFFFF) return walk_untimed(from.x, from.y, goal.x, goal.y) == 0;
        const PathPoint g = {clamp_inside(goal.x, w), clamp_inside(goal.y, h)};
        if (!valid_ || g.x != goal_.x || g.y != goal_.y || grid_ != passability_grid || w != width_ || h != rows_)
            restart(g, w, h);
        i32 x = clamp_inside(from.x, w), y = clamp_inside(from.y, h);
        // Walk until the goal, a blocked step or a tile already known; the
        // tiles passed wait in trail_. `outcome` is the blocked tile (y in the
        // high half, x in the low) + 1, 0 for the goal, reached `total` steps
        // from the first tile.
        trail_.clear();
        u32 outcome = 0;
        i32 total = 0;
        for (i32 steps = 0;; ++steps) {
            const i32 at = y * w + x;
            if (stamp_[static_cast<std::size_t>(at)] == generation_) {
                outcome = blocked_[static_cast<std::size_t>(at)];
                total = steps + steps_[static_cast<std::size_t>(at)];
                break;
            }
            // The walk gives up as if it arrived; nothing is learnt from it.
            if (steps >= limit_) return true;
            trail_.push_back(at);
            total = steps;
            if (x == g.x && y == g.y) break;
            if (!walk_step(&x, &y, g.x, g.y)) {
                outcome = (static_cast<u32>(y) << 16 | static_cast<u32>(x)) + 1;
                break;
            }
        }
        for (std::size_t k = 0; k < trail_.size(); ++k) {
            const auto at = static_cast<std::size_t>(trail_[k]);
            stamp_[at] = generation_;
            blocked_[at] = outcome;
            steps_[at] = total - static_cast<i32>(k);
        }
        return answer(outcome, total);
    }

    // An outcome beyond the limit is one the walk from here never reaches.
    bool answer(u32 outcome, i32 total) const {
        if (total >= limit_ || outcome == 0) return true;
        path_walk_blocked_tile = {static_cast<i32>((outcome - 1) & 0xFFFF), static_cast<i32>((outcome - 1) >> 16)};
        return false;
    }

    void restart(PathPoint goal, i32 w, i32 h) {
        fit(w, h);
        if (++generation_ == 0) {
            std::fill(stamp_.begin(), stamp_.end(), 0);
            generation_ = 1;
        }
        goal_ = goal;
        grid_ = passability_grid;
        width_ = w;
        rows_ = h;
        limit_ = walk_limit(w, h);
        valid_ = true;
    }

    bool valid_ = false;
    PathPoint goal_ = {0, 0};
    const u8* grid_ = nullptr;
    i32 width_ = 0, rows_ = 0;
    i32 limit_ = 0;  // steps before a walk gives up
    u32 generation_ = 0;
    std::vector<u32> stamp_;
    std::vector<u32> blocked_;  // blocked tile + 1 (y << 16 | x), 0 when the walk arrives
    std::vector<i32> steps_;    // steps from the tile to that outcome
    std::vector<i32> trail_;
};

GoalWalks goal_walks;

// Waypoint hops along the links of the node's waypoint; 1 when one was added.
i32 add_hops(PathSearch* s, i32 current) {
    const PathNode node = s->nodes[current];
    const Waypoint* w = waypoint_at(node.waypoint - 1);
    if (!w) return 0;
    const i32 links = w->link_count < 0 ? 0 : w->link_count > WAYPOINT_LINKS ? WAYPOINT_LINKS : w->link_count;
    i32 hops = 0;
    for (i32 l = 0; l < links; ++l) {
        if (s->count >= s->limit || s->added >= s->add_cap) break;
        const i32 index = w->links[l];
        const Waypoint* to = waypoint_at(index);
        if (!to || to->kind == WAYPOINT_DISABLED) continue;
        const PathPoint tile = {to->tx, to->ty};
        if (path_bit_test(s->visited, tile.x, tile.y) || !walks_straight({node.x, node.y}, tile)) continue;
        const f64 dx = tile.x - node.x, dy = tile.y - node.y;
        const i32 cost = static_cast<i32>(std::sqrt(dx * dx + dy * dy) * s->hop_cost + node.cost);
        if (cost > s->best) continue;
        if (add_node(s, tile, cost, current, path_direction_of(node.x - tile.x, node.y - tile.y), index + 1) >= 0) hops = 1;
    }
    return hops;
}

// The directions beside d, those a side passage opens toward.
u8 side_bits(i32 d) {
    return static_cast<u8>((1u << ((d + 1) & 7)) | (1u << ((d + 2) & 7)) | (1u << ((d + 6) & 7)) | (1u << ((d + 7) & 7)));
}

// One ray from the node in direction d; 1 when its end landed on a waypoint.
i32 cast_ray(PathSearch* s, i32 current, i32 d) {
    const PathNode node = s->nodes[current];
    const i32 dx = direction_dx_table[d], dy = direction_dy_table[d];
    PathPoint at = {node.x, node.y};
    i32 cost = node.cost;
    // The coarse distance of the tile the ray stands on, once asked (a < 0:
    // not yet), and the region it is that of: the next tile in the same
    // region has the same distance.
    f64 at_distance = -1.0;
    i32 at_region = -1;
    while (cost <= s->best) {
        const PathPoint next = {at.x + dx, at.y + dy};
        if (next.x < 0 || next.y < 0 || next.x >= passability_grid_width || next.y >= passability_grid_rows) break;
        // A diagonal step needs both tiles beside it open, or the unit going
        // straight along the ray would clip the corner between them.
        const u8 here = path_tile_byte(at.x, at.y);
        if ((d & 1) && here != 0 && (!(here >> ((d + 1) & 7) & 1) || !(here >> ((d + 7) & 7) & 1))) break;
        const bool may_continue = (path_tile_byte(next.x, next.y) >> d & 1) && !goal_walks.walks_straight(at, s->goal);
        if (path_bit_test(waypoint_tile_bits, next.x, next.y)) {
            at = next;
            cost += PATH_RAY_JUMP_COST;
            break;
        }
        if (!may_continue) break;
        // Open country: jump to the cell's centre waypoint when it is in reach.
        const PathPoint centre = {(next.x / MAP_SECTOR_SIDE) * MAP_SECTOR_SIDE + MAP_SECTOR_SIDE / 2,
                                  (next.y / MAP_SECTOR_SIDE) * MAP_SECTOR_SIDE + MAP_SECTOR_SIDE / 2};
        if (path_bit_test(waypoint_tile_bits, centre.x, centre.y) && !path_bit_test(s->visited, centre.x, centre.y)) {
            const PathPoint p = centre_of(centre);
            const i32 c = map_terrain_class_at(p.x, p.y);
            const i32 k = c >= 0 && c < TERRAIN_CLASS_COUNT ? terrain_category_table[c] : TERRAIN_CAT_NONE;
            if (k == s->category && walks_straight({node.x, node.y}, centre)) {
                at = centre;
                cost += PATH_RAY_JUMP_COST;
                break;
            }
        }
        // Leaving for a region farther from the goal: the ray ends short of
        // it, where the search may turn toward the way round.
        f64 next_distance = -1.0;
        i32 next_region = -1;
        if (s->guide && (at.x != node.x || at.y != node.y)) {
            next_region = s->guide->region_at(next.x, next.y);
            const bool same_region = at_distance >= 0.0 && next_region == at_region;
            next_distance = same_region ? at_distance : s->guide->region_distance_of(next_region);
            if (at_distance < 0.0) {
                at_region = s->guide->region_at(at.x, at.y);
                at_distance = s->guide->region_distance_of(at_region);
            }
            if (next_distance > at_distance) break;
        }
        const u8 behind = path_tile_byte(at.x, at.y);
        at = next;
        at_distance = next_distance;
        at_region = next_region;
        cost += PATH_RAY_STEP_COST;
        // A way opens beside a straight ray (a side passage, the end of a
        // wall): a node here lets the search turn into it.
        if (s->guide && !(d & 1) && (path_tile_byte(at.x, at.y) & ~behind & side_bits(d))) break;
    }
    if (path_bit_test(s->visited, at.x, at.y)) return 0;
    const i32 waypoint = path_bit_test(waypoint_tile_bits, at.x, at.y) ? waypoint_on_tile(at) : 0;
    if (add_node(s, at, cost, current, (d + 4) & 7, waypoint) < 0) return 0;
    return waypoint > 0;
}

i32 bearing_from(PathPoint from, PathPoint to) { return r3d_angle_of_vector(to.x - from.x, to.y - from.y); }

void use_network_budget() {
    switch (path_call_kind) {
    case PATH_CALL_NAVAL: path_node_budget = PATH_NET_BUDGET_NAVAL; break;
    case PATH_CALL_NAVAL_TO_PARENT: path_node_budget = PATH_NET_BUDGET_NAVAL_TO_PARENT; break;
    default: path_node_budget = PATH_NET_BUDGET_GROUND; break;
    }
    path_node_cap = path_node_budget - PATH_NODE_CAP_MARGIN;
}

// The goal may sit on the map's edge tiles; the start is kept off them.
i32 clamp_goal(i32 t, i32 extent) { return t < 0 ? 1 : t >= extent ? extent - 2 : t; }
i32 clamp_start(i32 t, i32 extent) { return t < 1 ? 1 : t >= extent - 1 ? extent - 2 : t; }

// A world coordinate whose tile was clamped becomes that tile's centre.
i32 world_in_tile(i32 v, i32 tile) { return (v >> 5) == tile ? v : path_tile_centre(tile); }

}  // namespace

i32 path_tile_centre(i32 t) { return t * MAP_TILE_SIZE + MAP_TILE_SIZE / 2; }
i32 path_tile_index(PathPoint tile) { return tile.y * passability_grid_width + tile.x; }

i32 path_walk_straight(i32 sx, i32 sy, i32 gx, i32 gy) {
    if (!passability_grid || passability_grid_width < 3 || passability_grid_rows < 3) return 0;
    PlatScopedTimer timer(TIMER_WALK, "Map Blocked....");
    return walk_untimed(sx, sy, gx, gy);
}

void path_adapt_budget(u32 elapsed_ms, i32 incomplete) {
    if (incomplete) {
        if (elapsed_ms > PATH_SLOW_SEARCH_MS && path_node_budget > 639) path_node_budget /= 2;
        if (elapsed_ms < PATH_QUICK_SEARCH_MS && path_node_budget * 2 < PATH_NODE_BUDGET) path_node_budget *= 2;
        path_node_cap = path_node_budget - PATH_NODE_CAP_MARGIN;
        return;
    }
    if (elapsed_ms > PATH_SLOW_SEARCH_MS && path_node_budget > 399) {
        path_node_budget = static_cast<i32>(path_node_budget * 0.75);
        path_node_cap = path_node_budget - PATH_NODE_CAP_MARGIN;
    }
    if (elapsed_ms < PATH_QUICK_SEARCH_MS && path_node_budget * 2 < PATH_NODE_BUDGET) {
        path_node_budget *= 2;
        path_node_cap = path_node_budget - PATH_NODE_CAP_MARGIN;
    }
}

// --- The expansion -------------------------------------------------------------------

namespace {

// Heap order: the lower remaining first, the lower index on a tie (the node
// the scan of the pool would find first).
struct LaterNode {
    const PathNode* nodes;
    bool operator()(i32 a, i32 b) const {
        return nodes[a].remaining != nodes[b].remaining ? nodes[a].remaining > nodes[b].remaining : a > b;
    }
};

// The open node at the top of a heap, dropping those expanded since.
i32 top_open(const PathSearch* s, i32* heap, i32* size) {
    const LaterNode later{s->nodes};
    while (*size > 0 && s->nodes[heap[0]].state != PATH_NODE_OPEN) {
        std::pop_heap(heap, heap + *size, later);
        --*size;
    }
    return *size > 0 ? heap[0] : -1;
}

// The same choice as the scan, from the heaps: nodes only ever leave the
// open state, and their remaining never changes once the heaps hold them.
i32 next_from_heaps(PathSearch* s, i32 hop_added) {
    const LaterNode later{s->nodes};
    for (i32 i = std::max(s->queued, 2); i < s->count; ++i) {
        if (s->nodes[i].state != PATH_NODE_OPEN) continue;
        s->open_heap[s->open_count++] = i;
        std::push_heap(s->open_heap, s->open_heap + s->open_count, later);
        if (s->nodes[i].waypoint == 0) continue;
        s->waypoint_heap[s->waypoint_count++] = i;
        std::push_heap(s->waypoint_heap, s->waypoint_heap + s->waypoint_count, later);
    }
    s->queued = std::max(s->queued, s->count);
    const i32 after_hop = hop_added ? top_open(s, s->waypoint_heap, &s->waypoint_count) : -1;
    return after_hop >= 0 ? after_hop : top_open(s, s->open_heap, &s->open_count);
}

}  // namespace

void path_search_forget_walks() { goal_walks.forget(); }

void path_touch_pages(void* table, std::size_t bytes) {
    constexpr std::size_t PAGE = 4096;
    auto* at = static_cast<volatile u8*>(table);
    for (std::size_t i = 0; i < bytes; i += PAGE) at[i] = at[i];
    if (bytes > 0) at[bytes - 1] = at[bytes - 1];
}

void path_search_prepare() {
    immediate_guide.prepare();
    if (passability_grid) goal_walks.fit(passability_grid_width, passability_grid_rows);
    path_touch_pages(node_pool, sizeof node_pool);
    path_touch_pages(open_heap, sizeof open_heap);
    path_touch_pages(waypoint_heap, sizeof waypoint_heap);
}

i32 path_search_begin(PathSearch* s, PathPoint start, i32 first_waypoint) {
    goal_walks.forget();
    s->best = INT_MAX;
    s->straight = 0;
    s->added = 0;
    s->open_count = s->waypoint_count = 0;
    s->queued = 2;
    if (s->capacity < 3) {
        s->count = 0;
        return -1;
    }
    s->nodes[0] = {s->goal.x, s->goal.y, 1, -1, -1, 0, PATH_NODE_EXPANDED, 0, 0};
    if (s->guide) s->guide->aim(start, s->goal);
    const i32 remaining = remaining_from(s, start);
    s->nodes[1] = {start.x, start.y, -1, -1, -1, 0, PATH_NODE_OPEN, 0, remaining};
    s->count = 2;
    const Waypoint* w = waypoint_at(first_waypoint - 1);
    if (!w) return 1;
    s->nodes[2] = {w->tx, w->ty, 1, -1, -1, 0, PATH_NODE_OPEN, first_waypoint, remaining};
    s->count = 3;
    return 2;
}

bool path_search_hopeless(PathSearch* s, PathPoint start) {
    const i32 w = passability_grid_width, h = passability_grid_rows;
    if (!passability_grid || w < 3 || h < 3) return false;
    const PathPoint goal = {clamp_inside(s->goal.x, w), clamp_inside(s->goal.y, h)};
    if (same_tile(start, goal)) return false;
    // A walk's last step comes from a neighbour, in the neighbour's direction
    // to the goal, and needs the two directions beside it as well.
    bool enterable = false;
    for (i32 d = 0; d < PATH_DIRECTIONS && !enterable; ++d) {
        const PathPoint n = {goal.x - direction_dx_table[d], goal.y - direction_dy_table[d]};
        if (n.x < 1 || n.y < 1 || n.x > w - 2 || n.y > h - 2) continue;
        const u8 bits = passability_grid[n.y * w + n.x];
        enterable = (bits >> d & 1) && (bits >> ((d + 1) & 7) & 1) && (bits >> ((d + 7) & 7) & 1);
    }
    if (!enterable) return true;
    return s->guide && !s->guide->may_reach(start.x, start.y);
}

i32 path_search_expand(PathSearch* s, i32 current) {
    if (current < 1 || current >= s->count) return 0;
    PathNode& node = s->nodes[current];
    if (goal_walks.walks_straight({node.x, node.y}, s->goal)) {
        if (node.state != PATH_NODE_STRAIGHT) {
            const f64 dx = path_tile_centre(node.x) - s->goal_point.x, dy = path_tile_centre(node.y) - s->goal_point.y;
            const i32 total = node.cost + static_cast<i32>(std::sqrt(dx * dx + dy * dy));
            if (total < s->best) {
                s->nodes[0].parent = current;
                s->best = total;
            }
            node.state = PATH_NODE_STRAIGHT;
            ++s->straight;
        }
        return 0;
    }
    node.state = PATH_NODE_EXPANDED;
    // Once a way is known, a node that cannot beat it even at the cheapest
    // cost per tile of distance (a waypoint hop's, or the straight walk's)
    // adds nothing: no ray or hop of it is cast.
    if (s->best != INT_MAX) {
        const i32 per_tile = std::min(s->hop_cost, MAP_TILE_SIZE);
        const i32 tiles = std::max(0, tile_distance(s->goal.x - node.x, s->goal.y - node.y) - 1);
        if (static_cast<i64>(node.cost) + static_cast<i64>(per_tile) * tiles >= s->best) return 0;
    }
    const i32 toward_goal = bearing_from({node.x, node.y}, s->goal) / 512;
    if (add_hops(s, current)) return 1;
    static constexpr i32 ray_order[PATH_DIRECTIONS] = {0, 1, 7, 2, 6, 3, 5, 4};
    i32 landed_on_waypoint = 0;
    for (i32 offset : ray_order) {
        const i32 d = (toward_goal + offset) & 7;
        if (d == node.direction || node.cost >= s->best) continue;
        const u8 bits = path_tile_byte(node.x, node.y);
        if (!(bits >> d & 1) && !(current == 1 && bits == 0)) continue;
        landed_on_waypoint |= cast_ray(s, current, d);
    }
    return landed_on_waypoint;
}

i32 path_search_next(PathSearch* s, i32 hop_added) {
    if (s->straight >= s->straight_goal) return -1;
    if (s->open_heap && s->waypoint_heap) return next_from_heaps(s, hop_added);
    auto nearest_open = [s](bool waypoint_only) {
        i32 found = -1;
        for (i32 i = 2; i < s->count; ++i) {
            const PathNode& n = s->nodes[i];
            if (n.state != PATH_NODE_OPEN || (waypoint_only && n.waypoint == 0)) continue;
            if (found < 0 || n.remaining < s->nodes[found].remaining) found = i;
        }
        return found;
    };
    const i32 after_hop = hop_added ? nearest_open(true) : -1;
    return after_hop >= 0 ? after_hop : nearest_open(false);
}

i32 path_search_fallback(const PathSearch* s, PathPoint start) {
    // Measured against the way to the goal, so the fallback never leads back.
    const i32 reference = bearing_from(start, s->goal);
    i32 found = -1;
    for (i32 i = 2; i < s->count; ++i) {
        const PathNode& n = s->nodes[i];
        const i32 relative = (bearing_from(start, {n.x, n.y}) - reference) & 4095;
        if (relative >= BACKWARD_FROM && relative <= BACKWARD_TO) continue;
        if (found < 0 || n.remaining < s->nodes[found].remaining) found = i;
    }
    return found;
}

i32 path_build_working_path(PathSearch* s, const PathPoint* moved_start) {
    // Parents always point to earlier nodes, so the chain ends at node 1 within count steps.
    i32 length = 0;
    for (i32 i = 0; i != 1; i = s->nodes[i].parent) {
        const i32 parent = s->nodes[i].parent;
        if (parent < 1 || parent >= s->count || ++length > s->count) return -1;
        s->nodes[parent].next = i;
    }
    const i32 total = length + (moved_start ? 1 : 0);
    if (total > PATH_WORKING_POINTS) return -1;
    i32 n = 0;
    if (moved_start) working_path[n++] = *moved_start;
    for (i32 i = s->nodes[1].next; n < total; i = s->nodes[i].next) {
        working_path[n++] = {s->nodes[i].x, s->nodes[i].y};
        if (i == 0) break;
    }
    working_path_count = n;
    return n;
}

namespace {

void drop_passed_points(i32 sx, i32 sy, i32 keep_first) {
    // A point goes when the one kept before it (the start at first) both
    // walks and sees straight to the point after it; the goal always stays.
    PathPoint anchor = {sx >> 5, sy >> 5};
    i32 kept = 0;
    for (i32 i = 0; i < working_path_count; ++i) {
        const bool needed = i + 1 == working_path_count || (i == 0 && keep_first) ||
                            !walks_straight(anchor, working_path[i + 1]) ||
                            sight_blocked(path_tile_centre(anchor.x), path_tile_centre(anchor.y), working_path[i + 1]);
        if (!needed) continue;
        working_path[kept++] = working_path[i];
        anchor = working_path[i];
    }
    working_path_count = kept;
}

// Slides each corner back along the leg that comes into it, as long as the
// point before it and the point after it both still walk and see straight to
// it: the corner moves to the inside of the bend, which never lengthens the
// way (the new corner lies on the old leg).
void slide_corners_back(i32 sx, i32 sy, i32 keep_first) {
    const PathPoint start_tile = {sx >> 5, sy >> 5};
    for (i32 i = working_path_count - 2; i >= 0; --i) {
        if (i == 0 && keep_first) continue;
        PathPoint& p = working_path[i];
        const PathPoint before = i > 0 ? working_path[i - 1] : start_tile;
        const PathPoint after = working_path[i + 1];
        for (i32 slid = 0; slid < CORNER_SLIDE_TILES && !same_tile(p, before); ++slid) {
            const i32 d = path_direction_of(before.x - p.x, before.y - p.y);
            const PathPoint step = {p.x + direction_dx_table[d], p.y + direction_dy_table[d]};
            if (!walks_straight(before, step) || !walks_straight(step, after) ||
                sight_blocked(path_tile_centre(before.x), path_tile_centre(before.y), step) ||
                sight_blocked(path_tile_centre(step.x), path_tile_centre(step.y), after))
                break;
            p = step;
        }
    }
}

}  // namespace

void path_straighten(i32 sx, i32 sy, i32 keep_first) {
    drop_passed_points(sx, sy, keep_first);
    slide_corners_back(sx, sy, keep_first);
    drop_passed_points(sx, sy, keep_first);
}

i32 path_pull_forward(i32 sx, i32 sy) {
    const PathPoint start_tile = {sx >> 5, sy >> 5};
    PathPoint prev = {sx, sy};
    for (i32 i = 0; i + 1 < working_path_count; ++i) {
        PathPoint& p = working_path[i];
        const PathPoint to = working_path[i + 1];
        while (!same_tile(p, to)) {
            const i32 d = path_direction_of(to.x - p.x, to.y - p.y);
            const PathPoint step = {p.x + direction_dx_table[d], p.y + direction_dy_table[d]};
            if (sight_blocked(prev.x, prev.y, step)) break;
            p = step;
        }
        prev = centre_of(p);
    }
    // The last point that passes both tests, looked for from the end. The
    // blocked tile left behind is that of the last point whose walk stops,
    // so the walks go on past the cut until one does.
    i32 cut = 0;
    bool stopped = false;
    PathPoint last_stop = path_walk_blocked_tile;
    for (i32 i = working_path_count - 1; i >= 1 && !(cut && stopped); --i) {
        if (!walks_straight(start_tile, working_path[i])) {
            if (!stopped) last_stop = path_walk_blocked_tile;
            stopped = true;
        } else if (!cut && !sight_blocked(sx, sy, working_path[i])) {
            cut = i;
        }
    }
    path_walk_blocked_tile = last_stop;
    return cut;
}

// --- The search --------------------------------------------------------------------

void path_step_to_visible(i32 sx, i32 sy, i32 ax, i32 ay, i32 bx, i32 by, i32* x, i32* y) {
    PathPoint result = {ax, ay};
    const PathPoint b = {bx, by};
    if (!same_tile(result, b)) {
        i32 accepted = 0, last = 0;
        PathPoint at = result;
        for (;;) {
            last = path_direction_of(b.x - at.x, b.y - at.y);
            at = {at.x + direction_dx_table[last], at.y + direction_dy_table[last]};
            if (same_tile(at, b) || sight_blocked(sx, sy, at)) break;
            result = at;
            ++accepted;
        }
        if (accepted >= 2) result = {result.x - direction_dx_table[last], result.y - direction_dy_table[last]};
    }
    *x = result.x;
    *y = result.y;
}

i32 path_reuse_nearby(i32 sx, i32 sy, i32 gx, i32 gy) {
    const PathPoint start_tile = {sx >> 5, sy >> 5}, goal_tile = {gx >> 5, gy >> 5};
    i32 slot = -1;
    for (i32 i = 0; i < PATH_STORE_SLOTS && slot < 0; ++i) {
        const StoredPath* p = stored_path_table[i];
        if (!p || p->count < 2 || p->count > PATH_WORKING_POINTS) continue;
        const PathPoint last = stored_path_points(p)[p->count - 1];
        if (tile_distance(last.x - goal_tile.x, last.y - goal_tile.y) >= path_reuse_radius) continue;
        if (sight_blocked(gx, gy, last)) continue;
        for (i32 k = 0; k < p->count - 1; ++k)
            if (!same_tile(stored_path_points(p)[k], start_tile) && !sight_blocked(sx, sy, stored_path_points(p)[k])) {
                slot = i;
                break;
            }
    }
    if (slot < 0) return -1;
    StoredPath* p = stored_path_table[slot];
    i32 from = p->count - 1;
    while (from > 0 && sight_blocked(sx, sy, stored_path_points(p)[from])) --from;
    working_path_count = p->count - from;
    for (i32 k = 0; k < working_path_count; ++k) working_path[k] = stored_path_points(p)[from + k];
    PathPoint t = working_path[0];
    if (working_path_count >= 2)
        path_step_to_visible(sx, sy, working_path[0].x, working_path[0].y, working_path[1].x, working_path[1].y, &t.x,
                             &t.y);
    ++p->refcount;
    path_result_slot = slot;
    path_next_target = centre_of(t);
    path_next_tile = path_tile_index(working_path[0]);
    return slot;
}

i32 path_nearest_waypoint(i32 sx, i32 sy, i32 gx, i32 gy) {
    PathPoint from = {sx >> 5, sy >> 5};
    if (!walks_straight(from, {gx >> 5, gy >> 5}) && (gx != 0 || gy != 0)) from = path_walk_blocked_tile;
    const i32 n = waypoint_count < WAYPOINT_MAX ? waypoint_count : WAYPOINT_MAX;
    i32 best = NEAREST_WAYPOINT_RANGE, found = 0;
    for (i32 i = 0; i < n; ++i) {
        const Waypoint& w = waypoint_table[i];
        if (w.kind != WAYPOINT_ROAD) continue;
        const i32 d = tile_distance(w.tx - from.x, w.ty - from.y);
        if (d >= best || !walks_straight(from, {w.tx, w.ty})) continue;
        best = d;
        found = i + 1;
    }
    return found;
}

void path_search_immediate(PathSearch* s, PathPoint start_point, PathPoint goal_point, PathPoint goal, i32 category) {
    *s = PathSearch{};
    goal_walks.forget();
    s->nodes = node_pool;
    s->capacity = PATH_NODE_POOL;
    s->limit = path_node_budget;
    s->add_cap = path_node_cap;
    s->visited = path_visited_bits;
    s->hop_cost = PATH_HOP_COST;
    s->category = category;
    s->straight_goal = STRAIGHT_NODES_ENOUGH;
    s->guide = &immediate_guide;
    s->open_heap = open_heap;
    s->waypoint_heap = waypoint_heap;
    s->goal = goal;
    s->goal_point = goal_point;
    // Ships find no road waypoints to start from.
    const i32 first_waypoint = category == TERRAIN_CAT_WATER
                                   ? 0
                                   : path_nearest_waypoint(start_point.x, start_point.y, goal_point.x, goal_point.y);
    i32 current = path_search_begin(s, {start_point.x >> 5, start_point.y >> 5}, first_waypoint);
    if (path_search_hopeless(s, {start_point.x >> 5, start_point.y >> 5})) {
        s->limit = std::min(s->limit, HOPELESS_SEARCH_NODES);
        s->add_cap = std::min(s->add_cap, HOPELESS_SEARCH_NODES);
    }
    while (current >= 0 && s->count < s->limit && current < s->count && s->added < s->add_cap)
        current = path_search_next(s, path_search_expand(s, current));
    path_bits_clear(path_visited_bits);
}

i32 path_find_best(i32 sx, i32 sy, i32 gx, i32 gy) {
    if (!passability_grid) return 0;
    PlatScopedTimer timer(TIMER_SEARCH, "Best path....");
    // Nothing moves while the search runs: its many line tests share what
    // they read of the terrain.
    TerrainLineScope line;
    const bool network = net_state != NET_STATE_OFF;
    if (network) use_network_budget();
    const u32 started = host_tick_ms();

    const i32 w = passability_grid_width, h = passability_grid_rows;
    const PathPoint goal = {clamp_goal(gx >> 5, w), clamp_goal(gy >> 5, h)};
    gx = world_in_tile(gx, goal.x);
    gy = world_in_tile(gy, goal.y);
    PathPoint start = {clamp_start(sx >> 5, w), clamp_start(sy >> 5, h)};
    sx = world_in_tile(sx, start.x);
    sy = world_in_tile(sy, start.y);
    const i32 unmoved_x = sx, unmoved_y = sy;
    const i32 start_class = map_terrain_class_at(sx, sy);
    const i32 category =
        start_class >= 0 && start_class < TERRAIN_CLASS_COUNT ? terrain_category_table[start_class] : TERRAIN_CAT_NONE;

    bool moved = false;
    if (path_tile_byte(start.x, start.y) == 0 && path_find_free_neighbour(sx, sy, &sx, &sy)) {
        moved = true;
        start = {sx >> 5, sy >> 5};
    }
    if (walks_straight(start, goal)) return 0;

    path_result_incomplete = 0;
    path_next_tile = -1;
    path_reuse_radius = path_wide_reuse ? REUSE_RADIUS_WIDE : REUSE_RADIUS;
    if (path_reuse_nearby(sx, sy, gx, gy) >= 0) return path_next_tile + 1;

    PathSearch s{};
    path_search_immediate(&s, {sx, sy}, {gx, gy}, goal, category);

    const bool complete = s.best != INT_MAX;
    if (!complete) {
        const i32 fallback = path_search_fallback(&s, start);
        if (fallback >= 0) node_pool[0].parent = fallback;
    }
    if (path_build_working_path(&s, moved ? &start : nullptr) <= 0) return 0;
    path_straighten(sx, sy, moved);
    const i32 points = working_path_count;
    const i32 cut = path_pull_forward(sx, sy);
    path_next_target = centre_of(working_path[cut]);
    path_next_tile = path_tile_index(working_path[cut]);

    if (points >= 2 && complete) {
        PathPoint t = working_path[cut];
        if (cut + 1 < points)
            path_step_to_visible(sx, sy, t.x, t.y, working_path[cut + 1].x, working_path[cut + 1].y, &t.x, &t.y);
        path_next_target = centre_of(t);
        path_next_tile = path_tile_index(working_path[0]);
        path_store_reversed();
        path_result_slot = path_store();
        path_request_result = 0;
    } else if (points >= 2) {
        path_result_incomplete = 1;
        path_next_tile = -1;
        path_reuse_radius = REUSE_RADIUS_WIDE;
        if (path_reuse_nearby(sx, sy, gx, gy) >= 0) {
            path_request_result = 0;
            return path_next_tile + 1;
        }
        if (path_no_request) return 0;
        if (!walks_straight(start, goal)) {
            path_next_target = centre_of(path_walk_blocked_tile);
            path_next_tile = path_tile_index(path_walk_blocked_tile);
        }
        if (moved) {
            path_next_target = {sx, sy};
            path_next_tile = path_tile_index(start);
        }
        path_result_slot = -1;
        path_request_result = path_attach_request(unmoved_x, unmoved_y, gx, gy);
        if (!network) path_adapt_budget(host_tick_ms() - started, 1);
        return path_next_tile + 1;
    } else {
        path_result_incomplete = 1;
        path_next_tile = -1;
        path_reuse_radius = REUSE_RADIUS_WIDE;
        if (path_reuse_nearby(sx, sy, gx, gy) >= 0) path_request_result = 0;
    }
    if (!network) path_adapt_budget(host_tick_ms() - started, 0);
    return path_next_tile + 1;
}
