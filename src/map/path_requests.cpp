#include "map/path_requests.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>

#include "ai/auto_engage.h"
#include "ai/behaviour_move.h"
#include "ai/orders.h"
#include "ai/weapon_reach.h"
#include "host/clock.h"
#include "map/passability.h"
#include "map/path_regions.h"
#include "map/path_store.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "net/net_state.h"
#include "sim/motion.h"
#include "sim/objects.h"
#include "sim/object_flags.h"
#include "sim/resource_defs.h"
#include "sim/rotation.h"
#include "sim/sim_step.h"

PathRequest path_request_queue[PATH_REQUEST_SLOTS];
i32 path_request_current = 0;
i32 path_request_cursor = 0;
PathNode path_request_nodes[PATH_REQUEST_NODE_POOL];
PathSearch path_request_search;
namespace {
PathGuide path_request_guide;
i32 path_request_open_heap[PATH_REQUEST_NODE_POOL];
i32 path_request_waypoint_heap[PATH_REQUEST_NODE_POOL];
}  // namespace
i32 path_request_next_node = -1;

namespace {

// The solver's slice of one step.
constexpr i32 SLICE_MS = 3;
constexpr i32 SLICE_MIN_ADDED = 32;
constexpr i32 SLICE_MAX_ADDED = 256;
// A request still short of the goal is given up once its pool is this full.
constexpr i32 SOLVER_FULL = PATH_REQUEST_NODE_POOL - 2;
constexpr i32 SOLVER_STRAIGHT_LIMIT = 2;
constexpr i32 SOLVER_REUSE_RADIUS = 40;

// A goal the unit cannot enter is pulled back onto ground whose factor is above this.
constexpr f32 ENTERABLE_FACTOR = 0.15f;
constexpr i32 SLIDE_STEP = 32;

// The solver's request beyond what the search keeps.
i32 solver_moved = 0;
PathPoint solver_moved_tile{0, 0};

bool row_ok(i32 row) { return row >= 0 && row < OBJ_TABLE_ROWS; }

bool is_naval(const ObjectRecord& o) {
    return o.move_mode == MOVE_MODE_NAVAL;
}

i32 map_extent_x() { return map_width_cells * MAP_CELL_SIZE; }
i32 map_extent_y() { return map_height_cells * MAP_CELL_SIZE; }

bool on_map(f32 x, f32 y) {
    return x >= 0.0f && y >= 0.0f && x < static_cast<f32>(map_extent_x()) && y < static_cast<f32>(map_extent_y());
}

i32 clamp_i32(i32 v, i32 lo, i32 hi) { return v < lo ? lo : (v > hi ? hi : v); }

i32 category_at(i32 x, i32 y) {
    const i32 c = map_terrain_class_at(x, y);
    return (c >= 0 && c < TERRAIN_CLASS_COUNT) ? terrain_category_table[c] : TERRAIN_CAT_NONE;
}

// A coordinate truncated to a whole unit; one far past any map (a goal from
// a script, a save or a peer) stays far past it instead of being undefined.
i32 unit_of(f32 v) {
    if (std::isnan(v)) return INT32_MIN;
    if (v >= 2147483520.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<i32>(v);
}

f32 factor_at(const ResourceDef* d, f32 x, f32 y) {
    const i32 c = map_terrain_class_at(unit_of(x), unit_of(y));
    return (c >= 0 && c < DEF_TERRAIN_CLASSES) ? d->terrain_speed[c] : 0.0f;
}

i32 tile_of(f32 v) { return unit_of(v) >> 5; }

// The samples k of the walk from (gx, gy) along (ux, uy) that can lie on
// the map: everything off it is one class, and when that class does not
// count neither does any sample there. False when the line misses the map.
bool samples_over_map(f32 gx, f32 gy, f32 ux, f32 uy, f32 length, i64* first, i64* last) {
    f64 lo = 0.0, hi = length;
    const f64 from[2] = {gx, gy}, dir[2] = {ux, uy};
    const f64 size[2] = {static_cast<f64>(map_extent_x()), static_cast<f64>(map_extent_y())};
    for (i32 a = 0; a < 2; ++a) {
        // One unit of slack each side: samples are truncated to whole units.
        const f64 min = -1.0, max = size[a] + 1.0;
        if (dir[a] == 0.0) {
            if (from[a] < min || from[a] > max) return false;
            continue;
        }
        f64 t0 = (min - from[a]) / dir[a], t1 = (max - from[a]) / dir[a];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > lo) lo = t0;
        if (t1 < hi) hi = t1;
    }
    if (lo > hi) return false;
    *first = static_cast<i64>(std::floor(lo / SLIDE_STEP)) - 1;
    *last = static_cast<i64>(std::ceil(hi / SLIDE_STEP)) + 1;
    return true;
}

bool sees(f32 x0, f32 y0, f32 x1, f32 y1) { return path_line_blocked(x0, y0, x1, y1) == 0; }

bool sees_tile(const PlacementRecord& p, const PathPoint& t) {
    return sees(p.x, p.y, static_cast<f32>(path_tile_centre(t.x)), static_cast<f32>(path_tile_centre(t.y)));
}

// The path id lives in path_id; path_data mirrors it while it names a request,
// which is how the movement step knows a unit is waiting for one.
void set_path_id(ObjectRecord& o, i32 id) {
    o.path_id = id;
    o.path_data = id < 0 ? id : 0;
}

StoredPath* stored_path_of(const ObjectRecord& o) {
    if (o.path_id < 1 || o.path_id > PATH_STORE_SLOTS) return nullptr;
    return stored_path_table[o.path_id - 1];
}

// Aims the unit: sets the heading it turns toward. The heading itself moves
// only by the turn step (turn_toward), and the movement step slows the unit
// while the two differ.
void face(i32 row, f32 dx, f32 dy) {
    if (dx == 0.0f && dy == 0.0f) return;
    obj_turn_toward_vector(row, dx, dy);
}

// One step of turning toward (dx, dy): aim, turn the hull (infantry and slow
// units take the heading at once), bring the turret along, and leave the
// heading in the shared angle scratch.
void turn_toward(i32 row, f32 dx, f32 dy) {
    face(row, dx, dy);
    obj_heading_error(row);
    obj_turn_step(row);
    ai_turn_turret(row, 0);
    obj_set_angle(placement_table[row].heading);
}

void face_point(i32 row, i32 x, i32 y) {
    const PlacementRecord& p = placement_table[row];
    face(row, static_cast<f32>(x) - p.x, static_cast<f32>(y) - p.y);
}

void velocity_along_heading(i32 row) {
    ObjectRecord& o = object_table[row];
    const i32 a = placement_table[row].heading & (ANGLE_UNITS - 1);
    const f32 rad = static_cast<f32>(a) * 0.001533980787841797f;
    o.vel_x = o.speed * std::cos(rad);
    o.vel_y = -o.speed * std::sin(rad);
}

void take_next_target(ObjectRecord& o) {
    o.avoid_x = path_next_target.x;
    o.avoid_y = path_next_target.y;
    o.path_step = path_next_tile + 1;
}

// The unit keeps to the ground it may cross: outside the map counts as
// no-pass for a land unit that has come onto the map.
class OutsideRule {
public:
    OutsideRule() : saved_(terrain_outside_is_nopass) { terrain_outside_is_nopass = 0; }
    ~OutsideRule() { terrain_outside_is_nopass = saved_; }
    OutsideRule(const OutsideRule&) = delete;
    OutsideRule& operator=(const OutsideRule&) = delete;

private:
    i32 saved_;
};

// No target, or one farther off than the unit's current weapon reaches.
bool beyond_weapon_reach(const ObjectRecord& o, const PlacementRecord& p) {
    if (o.target <= 0 || o.target >= OBJ_TABLE_ROWS) return true;
    const PlacementRecord& t = placement_table[o.target];
    const i32 dx = static_cast<i32>(t.x) - static_cast<i32>(p.x);
    const i32 dy = static_cast<i32>(t.y) - static_cast<i32>(p.y);
    const i32 d = static_cast<i32>(std::sqrt(static_cast<f64>(dx) * dx + static_cast<f64>(dy) * dy));
    return d > o.weapon_p4;
}

bool has_target(const ObjectRecord& o) { return o.target > 0 && o.target < OBJ_TABLE_ROWS; }

void answer(PathRequest& r, i32 state, i32 slot, i32 x, i32 y, i32 tile) {
    r.state = state;
    r.words[0] = slot;
    r.words[1] = x;
    r.words[2] = y;
    r.words[3] = tile;
}

// The unit gives up on its path: it stops where it is and goes back to what
// it was doing.
void stop_and_return(i32 row) {
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    o.process = o.saved_process;
    o.state_flags &= ~STATEF_FORCE_MOVE;
    ai_give_order(row, static_cast<i32>(p.x), static_cast<i32>(p.y), 0, ORDER_MOVE, ORDER_NOW);
}

// Waiting for request -path_id.
void wait_for_request(i32 row) {
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    // Negated with care: a damaged id can be the most negative i32.
    const i32 s = o.path_id < -PATH_REQUEST_SLOTS ? 0 : -o.path_id;
    // A network client waits without limit; the count stops at its top.
    if (o.avoid_count < INT_MAX) o.avoid_count += 1;
    const bool to_parent = def_is_moving_to_parent(row) != 0;
    if (s < 1 || s >= PATH_REQUEST_SLOTS) {
        // A request slot the queue does not have (a damaged save or message):
        // nothing will ever answer it.
        o.avoid_count = 0;
        set_path_id(o, 0);
        stop_and_return(row);
        return;
    }
    if (o.avoid_count >= PATH_WAIT_LIMIT && !to_parent && net_state != NET_STATE_CLIENT) {
        o.avoid_count = 0;
        stop_and_return(row);
        return;
    }
    const PathRequest& r = path_request_queue[s];
    if (r.state <= PATH_REQUEST_QUEUED) return;
    const i32 slot = r.words[0];
    const bool stored = slot >= 0 && slot < PATH_STORE_SLOTS && stored_path_table[slot];
    if (!stored) {
        if (to_parent) return;
        o.aim_x = o.dest_x = static_cast<i32>(p.x);
        o.aim_y = o.dest_y = static_cast<i32>(p.y);
        set_path_id(o, 0);
        o.target = -1;
        stop_and_return(row);
        return;
    }
    o.avoid_x = r.words[1];
    o.avoid_y = r.words[2];
    const bool on_grid = r.words[3] >= 0 && r.words[3] < passability_grid_width * passability_grid_rows;
    o.path_step = on_grid ? r.words[3] + 1 : 0;
    set_path_id(o, slot + 1);
    if (path_advance_unit(row, 0) == 1) take_next_target(o);
}

void follow_moving(i32 row) {
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    const f32 dx = static_cast<f32>(o.avoid_x) - p.x;
    const f32 dy = static_cast<f32>(o.avoid_y) - p.y;
    turn_toward(row, dx, dy);
    o.speed = o.max_speed;
    o.goal_distance = std::sqrt(dx * dx + dy * dy);

    const bool fourth = ((simulation_tick ^ row) & 3) == 0;
    const ResourceDef* d = def_of_row(row);
    const bool steers_by_path = !is_naval(o) || (d && d->armor_class == ARMOR_LANDING_CRAFT);
    if (fourth && stored_path_of(o) && steers_by_path && path_advance_unit(row, 0) == 1) {
        take_next_target(o);
        return;
    }
    if (fourth && o.saved_process == ai_state_move_to_target && has_target(o)) {
        const PlacementRecord& t = placement_table[o.target];
        if (sees(p.x, p.y, t.x, t.y)) {
            face(row, t.x - p.x, t.y - p.y);
            velocity_along_heading(row);
            o.process = o.saved_process;
            return;
        }
    }
    if (o.goal_distance > o.speed) return;

    // The next target is reached.
    face(row, dx, dy);
    velocity_along_heading(row);
    o.process = o.saved_process;
    if (o.path_id < 0) return;
    if (has_target(o) && !beyond_weapon_reach(o, p)) return;
    if (sees(p.x, p.y, static_cast<f32>(o.aim_x), static_cast<f32>(o.aim_y))) return;
    if (path_advance_unit(row, 1) == 1) {
        o.process = path_follow_handler;
        take_next_target(o);
        return;
    }
    f32 nx = 0.0f, ny = 0.0f;
    const i32 r = path_plan_move(row, p.x, p.y, static_cast<f32>(o.aim_x), static_cast<f32>(o.aim_y), &nx, &ny, 0);
    if (r > 0) {
        o.process = path_follow_handler;
        o.avoid_x = static_cast<i32>(nx);
        o.avoid_y = static_cast<i32>(ny);
        o.path_step = r;
        o.turn_delta = 0;
        o.turn_boost = 0.0f;
    }
}

// Clamps a world point into the map for the solver.
PathPoint clamp_to_map(i32 x, i32 y) {
    return PathPoint{clamp_i32(x, 0, map_extent_x() - 1), clamp_i32(y, 0, map_extent_y() - 1)};
}

void reset_solver() {
    std::memset(&path_request_search, 0, sizeof(path_request_search));
    path_request_search.nodes = path_request_nodes;
    path_request_search.capacity = PATH_REQUEST_NODE_POOL;
    path_request_search.limit = PATH_REQUEST_NODE_POOL;
    path_request_search.add_cap = SLICE_MAX_ADDED;
    path_request_search.visited = path_request_visited_bits;
    path_request_search.hop_cost = PATH_REQUEST_HOP_COST;
    path_request_search.straight_goal = SOLVER_STRAIGHT_LIMIT;
    path_request_search.guide = &path_request_guide;
    path_request_search.open_heap = path_request_open_heap;
    path_request_search.waypoint_heap = path_request_waypoint_heap;
    path_request_search.best = INT_MAX;
    path_request_next_node = -1;
    solver_moved = 0;
}

// Starts the current request's search: node 0 the goal, node 1 the start,
// and a first road waypoint unless the start is on water.
void begin_request(PathRequest& r) {
    PathSearch& s = path_request_search;
    PathPoint start = clamp_to_map(r.words[0], r.words[1]);
    const PathPoint goal = clamp_to_map(r.words[2], r.words[3]);
    if (path_tile_byte(start.x >> 5, start.y >> 5) == 0) {
        i32 x = start.x, y = start.y;
        if (path_find_free_neighbour(start.x, start.y, &x, &y)) {
            start = PathPoint{x, y};
            r.words[0] = x;
            r.words[1] = y;
            solver_moved = 1;
            solver_moved_tile = PathPoint{x >> 5, y >> 5};
        }
    }
    path_bits_clear(path_request_visited_bits);
    s.category = category_at(start.x, start.y);
    s.goal = PathPoint{goal.x >> 5, goal.y >> 5};
    s.goal_point = goal;
    const PathPoint start_tile{start.x >> 5, start.y >> 5};
    const i32 w = s.category == TERRAIN_CAT_WATER ? 0 : path_nearest_waypoint(start.x, start.y, goal.x, goal.y);
    path_request_next_node = path_search_begin(&s, start_tile, w);
    // A way that does not exist is not looked for: the request fails now.
    if (path_search_hopeless(&s, start_tile)) path_request_next_node = -1;
    if (s.count > 2) {
        // The solver measures its first waypoint from the start, not the goal.
        const i32 dx = s.nodes[2].x - start_tile.x, dy = s.nodes[2].y - start_tile.y;
        s.nodes[2].remaining = static_cast<i32>(std::sqrt(static_cast<f64>(dx) * dx + static_cast<f64>(dy) * dy));
    }
}

// Expands nodes until the request is done or this step's slice is spent.
void expand_slice() {
    PathSearch& s = path_request_search;
    s.added = 0;
    path_search_forget_walks();
    u32 first_ms = 0;
    bool started = false;
    const bool network = net_state != NET_STATE_OFF;
    while (path_request_next_node >= 0 && path_request_next_node < s.count && s.count < s.capacity) {
        if (s.added >= SLICE_MAX_ADDED) return;
        // The time limit keeps a slow machine's frame short in single play; in a
        // network game the answer must come at the same step on every machine.
        if (!network && started && host_tick_ms() - first_ms > static_cast<u32>(SLICE_MS) &&
            s.added >= SLICE_MIN_ADDED)
            return;
        if (!started) {
            first_ms = host_tick_ms();
            started = true;
        }
        const i32 hop = path_search_expand(&s, path_request_next_node);
        path_request_next_node = path_search_next(&s, hop);
    }
    path_request_next_node = -1;
}

void finish_request(PathRequest& r) {
    PathSearch& s = path_request_search;
    path_bits_clear(path_request_visited_bits);
    path_request_current = 0;
    if (s.straight <= 0) {
        answer(r, PATH_REQUEST_REUSED_OR_FAILED, -1, -1, -1, -1);
        return;
    }
    const i32 count = path_build_working_path(&s, solver_moved ? &solver_moved_tile : nullptr);
    if (count <= 0) {
        // The chain does not fit the working path: no answer is better than a
        // cut one that ends short of the goal.
        answer(r, PATH_REQUEST_REUSED_OR_FAILED, -1, -1, -1, -1);
        return;
    }
    const PathPoint start = clamp_to_map(r.words[0], r.words[1]);
    path_straighten(start.x, start.y, solver_moved);
    path_pull_forward(start.x, start.y);
    i32 slot = -1;
    if (working_path_count >= 2) {
        path_store_reversed();
        slot = path_store();
        path_result_slot = slot;
    }
    const PathPoint first = working_path[0];
    answer(r, PATH_REQUEST_SOLVED, slot, path_tile_centre(first.x), path_tile_centre(first.y), path_tile_index(first));
}

}  // namespace

i32 path_start_move(i32 row, i32 gx, i32 gy) {
    if (!row_ok(row)) return 0;
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    if (p.altitude > 1 || o.mode_byte == MODE_PLANE || o.mode_byte == MODE_HELICOPTER || p.side == SIDE_NEUTRAL)
        return 0;
    const f32 fx = static_cast<f32>(gx), fy = static_cast<f32>(gy);
    const i32 blocked = is_naval(o) ? path_unit_line_blocked(row, p.x, p.y, fx, fy) : path_line_blocked(p.x, p.y, fx, fy);
    if (!blocked) return 0;
    f32 nx = 0.0f, ny = 0.0f;
    const i32 r = path_plan_move(row, p.x, p.y, fx, fy, &nx, &ny, 0);
    if (r == 0) return 0;
    o.path_step = r;
    o.avoid_x = static_cast<i32>(nx);
    o.avoid_y = static_cast<i32>(ny);
    if (o.process != path_follow_handler) {
        o.saved_process = o.process;
        o.process = path_follow_handler;
    }
    return 1;
}

i32 path_plan_move(i32 row, f32 sx, f32 sy, f32 gx, f32 gy, f32* nx, f32* ny, i32 mode) {
    (void)mode;
    path_call_kind = PATH_CALL_GROUND;
    if (!row_ok(row) || row < static_object_count) return 0;
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    if (p.kind != PLACE_KIND_OBJECT || o.speed <= 0.0f || p.altitude > 1) return 0;
    if (o.mode_byte == MODE_PLANE || o.mode_byte == MODE_HELICOPTER) return 0;
    const ResourceDef* d = def_of_row(row);
    const bool naval = is_naval(o);

    // A land unit that has come onto the map keeps to it: beyond the edge is
    // no-pass for it. It has come on once the step counts it among its
    // side's units, which it does from its first step strictly inside.
    OutsideRule outside;
    if (o.counted != 0 && !naval && !(d && d->type == DEF_TYPE_SUPPLY)) terrain_outside_is_nopass = 1;

    if (o.process == ai_auto_engage || !on_map(sx, sy)) return 0;
    if (!path_plan_skip_line_test && path_unit_line_blocked(row, sx, sy, gx, gy) == 0) return 0;
    set_path_id(o, 0);
    if (d && d->armor_class == ARMOR_INFANTRY_WADER) {
        const i32 c = category_at(unit_of(gx), unit_of(gy));
        if (c == TERRAIN_CAT_WATER || c == TERRAIN_CAT_CLIFF) return 0;
    }
    // A moved goal takes the aim point and destination along where they
    // named the old one.
    const auto follow_goal = [&](i32 old_x, i32 old_y) {
        const i32 new_x = unit_of(gx), new_y = unit_of(gy);
        if (o.aim_x == old_x && o.aim_y == old_y) {
            o.aim_x = new_x;
            o.aim_y = new_y;
        }
        if (o.dest_x == old_x && o.dest_y == old_y) {
            o.dest_x = new_x;
            o.dest_y = new_y;
        }
    };
    if (naval) {
        path_call_kind = def_is_moving_to_parent(row) ? PATH_CALL_NAVAL_TO_PARENT : PATH_CALL_NAVAL;
        const i32 c = map_terrain_class_at(unit_of(gx), unit_of(gy));
        if (c != TERRAIN_PASSABLE && c != TERRAIN_OCEAN) {
            // Ships only go to open water. A landing craft sent ashore makes
            // for the free water nearest the point instead, and keeps the
            // heading from there to the shore to land along.
            if (!d || d->armor_class != ARMOR_LANDING_CRAFT) return 0;
            const i32 old_x = unit_of(gx), old_y = unit_of(gy);
            i32 wx = 0, wy = 0;
            if (!ai_find_free_water_near(old_x, old_y, &wx, &wy)) return 0;
            o.build_row = r3d_angle_of_vector(old_x - wx, old_y - wy);
            gx = static_cast<f32>(wx);
            gy = static_cast<f32>(wy);
            follow_goal(old_x, old_y);
        }
    }
    const i32 old_x = unit_of(gx), old_y = unit_of(gy);
    if (path_slide_along_obstacle(row, sx, sy, &gx, &gy) == 1) follow_goal(old_x, old_y);
    path_wide_reuse = (o.state_flags & STATEF_PATH_INCOMPLETE) ? 1 : 0;
    const i32 r = path_find_best(unit_of(sx), unit_of(sy), unit_of(gx), unit_of(gy));
    path_wide_reuse = 0;
    if (r <= 0) return r;
    *nx = static_cast<f32>(path_next_target.x);
    *ny = static_cast<f32>(path_next_target.y);
    if (path_result_incomplete)
        o.state_flags |= STATEF_PATH_INCOMPLETE;
    else
        o.state_flags &= ~STATEF_PATH_INCOMPLETE;
    o.avoid_count = 0;
    if (path_result_slot < 0 && path_request_result > 0) {
        o.avoid_count = 1;
        set_path_id(o, -path_request_result);
    } else {
        set_path_id(o, path_result_slot + 1);
    }
    return r;
}

i32 path_slide_along_obstacle(i32 row, f32 sx, f32 sy, f32* gx, f32* gy) {
    if (!passability_grid) return 1;
    const ResourceDef* d = def_of_row(row);
    if (!d) return 0;
    if (path_tile_byte(tile_of(*gx), tile_of(*gy)) == 0) {
        i32 x = unit_of(*gx), y = unit_of(*gy);
        if (path_find_free_neighbour(unit_of(sx), unit_of(sy), &x, &y)) {
            *gx = static_cast<f32>(x);
            *gy = static_cast<f32>(y);
            return 1;
        }
    }
    const bool enterable_goal = factor_at(d, *gx, *gy) > ENTERABLE_FACTOR;
    if (enterable_goal) {
        sx = static_cast<f32>(clamp_i32(unit_of(sx), 0, map_extent_x() - 1));
        sy = static_cast<f32>(clamp_i32(unit_of(sy), 0, map_extent_y() - 1));
        *gx = static_cast<f32>(clamp_i32(unit_of(*gx), 0, map_extent_x() - 1));
        *gy = static_cast<f32>(clamp_i32(unit_of(*gy), 0, map_extent_y() - 1));
        if (path_tile_byte(tile_of(sx), tile_of(sy)) == 0) return 0;
        if (path_tile_byte(tile_of(*gx), tile_of(*gy)) != 0) return 1;
    }
    // Walk from the goal toward the start a tile at a time; the second
    // enterable sample (on a goal the unit could enter, the second whose
    // previous sample stood on an open tile) becomes the goal.
    const f32 dx = sx - *gx, dy = sy - *gy;
    const f32 length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.0f) || !std::isfinite(length)) return enterable_goal ? 1 : 0;
    const f32 ux = dx / length, uy = dy / length;
    // A goal far off the map would otherwise be walked back unit by unit
    // over ground that never counts (and past where a float still steps).
    i64 first = 1, last = INT64_MAX;
    if (!enterable_goal && factor_at(d, -1.0f, -1.0f) <= ENTERABLE_FACTOR &&
        !samples_over_map(*gx, *gy, ux, uy, length, &first, &last))
        return 0;
    if (first < 1) first = 1;
    f32 prev_x = *gx, prev_y = *gy;
    i32 counted = 0;
    for (i64 k = first; k <= last; ++k) {
        const f32 t = static_cast<f32>(k) * static_cast<f32>(SLIDE_STEP);
        if (!(t <= length)) break;
        const f32 x = *gx + ux * t, y = *gy + uy * t;
        bool counts = factor_at(d, x, y) > ENTERABLE_FACTOR;
        if (enterable_goal) counts = counts && path_tile_byte(tile_of(prev_x), tile_of(prev_y)) != 0;
        prev_x = x;
        prev_y = y;
        if (counts && ++counted == 2) {
            *gx = x;
            *gy = y;
            return 1;
        }
    }
    return enterable_goal ? 1 : 0;
}

i32 path_advance_unit(i32 row, i32 flag) {
    if (!row_ok(row)) return 0;
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    StoredPath* sp = stored_path_of(o);
    if (!sp || sp->count < 2) return 0;
    const i32 count = sp->count;
    const PathPoint* points = stored_path_points(sp);
    i32 i = 0;
    while (i < count - 1 && path_tile_index(points[i]) + 1 != o.path_step) ++i;
    if (i >= count - 1) return 0;
    i32 j = i + 1;
    const i32 on_blocked = path_tile_blocked_at(static_cast<i32>(p.x), static_cast<i32>(p.y));
    while (j < count - 1) {
        if (flag && !on_blocked) break;
        if (sees_tile(p, points[j])) break;
        ++j;
    }
    if (j >= count - 1) return 0;
    working_path_count = count - j;
    std::memcpy(working_path, points + j, sizeof(PathPoint) * working_path_count);
    i32 h = working_path_count - 1;
    while (h > 0 && !sees_tile(p, working_path[h])) --h;
    PathPoint t = working_path[h];
    if (h < working_path_count - 1) {
        const PathPoint& a = working_path[h];
        const PathPoint& b = working_path[h + 1];
        path_step_to_visible(static_cast<i32>(p.x), static_cast<i32>(p.y), a.x, a.y, b.x, b.y, &t.x, &t.y);
    }
    sp->refcount += 1;
    path_result_slot = o.path_id - 1;
    path_next_target = PathPoint{path_tile_centre(t.x), path_tile_centre(t.y)};
    path_next_tile = path_tile_index(working_path[0]);
    return 1;
}

i32 path_follow_handler(i32 row) {
    if (!row_ok(row)) return 1;
    ObjectRecord& o = object_table[row];
    if (o.path_id < 0)
        wait_for_request(row);
    else
        follow_moving(row);

    if (o.process == path_follow_handler) {
        face_point(row, o.avoid_x, o.avoid_y);
        if (o.path_id < 0) {
            o.vel_x = 0.0f;
            o.vel_y = 0.0f;
        } else {
            velocity_along_heading(row);
            o.state_flags |= STATEF_FORCE_MOVE;
        }
        if (o.state_flags & STATEF_COUPLED) ai_auto_engage(row);
        return 1;
    }
    set_path_id(o, 0);
    if (!o.process) return 1;
    return o.process(row);
}

i32 path_attach_request(i32 sx, i32 sy, i32 gx, i32 gy) {
    for (i32 s = 1; s < PATH_REQUEST_SLOTS; ++s) {
        const PathRequest& r = path_request_queue[s];
        if (r.state != PATH_REQUEST_QUEUED) continue;
        if (sees(static_cast<f32>(sx), static_cast<f32>(sy), static_cast<f32>(r.words[0]), static_cast<f32>(r.words[1])) &&
            sees(static_cast<f32>(gx), static_cast<f32>(gy), static_cast<f32>(r.words[2]), static_cast<f32>(r.words[3])))
            return s;
    }
    for (i32 s = 1; s < PATH_REQUEST_SLOTS; ++s) {
        PathRequest& r = path_request_queue[s];
        if (r.state > PATH_REQUEST_FREE) continue;
        r.state = PATH_REQUEST_QUEUED;
        r.words[0] = sx;
        r.words[1] = sy;
        r.words[2] = gx;
        r.words[3] = gy;
        return s;
    }
    return 0;
}

void path_clear_requests() {
    std::memset(path_request_queue, 0, sizeof(path_request_queue));
    path_request_current = 0;
    path_request_cursor = 0;
    reset_solver();
    if (path_request_visited_bits) path_bits_clear(path_request_visited_bits);
}

void path_age_requests() {
    for (i32 s = 1; s < PATH_REQUEST_SLOTS; ++s) {
        PathRequest& r = path_request_queue[s];
        if (r.state <= PATH_REQUEST_QUEUED) continue;
        r.state -= 1;
        if (r.state <= 2) r = PathRequest{};
    }
}

void path_prepare_searches() {
    path_search_prepare();
    path_request_guide.prepare();
    path_touch_pages(path_request_nodes, sizeof path_request_nodes);
    path_touch_pages(path_request_open_heap, sizeof path_request_open_heap);
    path_touch_pages(path_request_waypoint_heap, sizeof path_request_waypoint_heap);
    // The line tests of the searches share a table of the map's tiles that
    // the first line scope sizes: sized here, with the grid, it does not
    // stall the first step of play.
    TerrainLineScope line;
}

void path_process_requests() {
    if (!path_request_visited_bits) return;
    // Nothing moves while the solver runs: its line tests share what they
    // read of the terrain.
    TerrainLineScope line;
    bool fresh = false;
    if (path_request_current <= 0 || path_request_current >= PATH_REQUEST_SLOTS ||
        path_request_queue[path_request_current].state != PATH_REQUEST_QUEUED) {
        path_request_current = 0;
        const i32 from = ((path_request_cursor % PATH_REQUEST_SLOTS) + PATH_REQUEST_SLOTS) % PATH_REQUEST_SLOTS;
        for (i32 k = 0; k < PATH_REQUEST_SLOTS; ++k) {
            const i32 s = (from + k) % PATH_REQUEST_SLOTS;
            if (s != 0 && path_request_queue[s].state == PATH_REQUEST_QUEUED) {
                path_request_current = s;
                break;
            }
        }
        if (path_request_current == 0) return;
        path_request_cursor = path_request_current;
        reset_solver();
        fresh = true;
    }
    PathRequest& r = path_request_queue[path_request_current];
    // The grid (and its bitsets) may have been built anew since the last step.
    path_request_search.visited = path_request_visited_bits;
    if (fresh) begin_request(r);

    const PathPoint start = clamp_to_map(r.words[0], r.words[1]);
    const PathPoint goal = clamp_to_map(r.words[2], r.words[3]);
    path_next_tile = -1;
    path_reuse_radius = SOLVER_REUSE_RADIUS;
    const i32 reused = path_reuse_nearby(start.x, start.y, goal.x, goal.y);
    if (reused >= 0) {
        answer(r, PATH_REQUEST_REUSED_OR_FAILED, reused, path_next_target.x, path_next_target.y, path_next_tile);
        path_bits_clear(path_request_visited_bits);
        path_request_current = 0;
        return;
    }
    expand_slice();
    const PathSearch& s = path_request_search;
    if (s.straight <= 0 && path_request_next_node >= 0 && s.count < SOLVER_FULL) return;
    finish_request(r);
}
