// The path search on four generated maps (open ground with rocks, a maze, a
// river with one bridge, an island in the ocean) over a fixed, seeded suite
// of start and goal pairs, with the node budgets of network games, so that
// every run expands the same nodes. Per map: time per search (p50, p99),
// nodes held, the share left incomplete, and for those the request solver's
// steps (counted and timed, each step and the whole solve) and the path it
// finds. Beside it, the same pairs through Boost.Graph's A* on the same grid
// and the same step rule (a step in direction d needs the tile's bits d,
// d - 1 and d + 1), which is optimal; its graph and maps are built once per
// map and reused by every query. Counters: "x_cost" (path length over the
// optimal one, octile tiles, over every pair that got a path, from the
// search or from the solver), "found_pct" (pairs that got a path at all) and
// "x_time" (search time over A* time, p50). The search is greedy by design;
// this measures, it asserts nothing. Times are wall time with CPU time
// beside them ("cpu_p50_us", "cpu_p99_us"): the machine may be shared.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include "map/passability.h"
#include "map/path_requests.h"
#include "map/path_search.h"
#include "map/path_store.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "map/waypoints.h"
#include "net/net_state.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr i32 CELLS = 16;
constexpr i32 TILES = CELLS * MAP_SECTOR_SIDE;
constexpr i32 PAIRS = 300;
constexpr i32 SOLVER_STEP_LIMIT = 2000;

enum : i32 { LAND = 6, NOPASS = 1, ROAD = 3, OCEAN = 10, RIVER = 11 };

struct Lcg {
    u32 state;
    i32 next(i32 range) {
        state = state * 214013u + 2531011u;
        return static_cast<i32>((state >> 16) & 0x7FFF) % range;
    }
};

// Paints the map tile by tile from a class per tile and builds the grid.
void build_map(const std::function<i32(i32, i32)>& class_at) {
    path_free_grid();
    map_reset_terrain_store();
    map_set_size(CELLS, CELLS);
    map_reset_tiles(1);
    map_reset_sectors(1);
    i32 tile_of[16] = {};
    for (i32 cy = 0; cy < CELLS; ++cy)
        for (i32 cx = 0; cx < CELLS; ++cx) {
            u16 tiles[MAP_SECTOR_TILES];
            for (i32 y = 0; y < MAP_SECTOR_SIDE; ++y)
                for (i32 x = 0; x < MAP_SECTOR_SIDE; ++x) {
                    const i32 c = class_at(cx * MAP_SECTOR_SIDE + x, cy * MAP_SECTOR_SIDE + y);
                    if (!tile_of[c]) {
                        std::vector<u16> picture(TILE_PIXELS, static_cast<u16>(c * 1111 + 7));
                        tile_of[c] = map_add_tile(picture.data());
                        terrain_tile_table[tile_of[c]].class_word = static_cast<u16>(c);
                    }
                    tiles[y * MAP_SECTOR_SIDE + x] = static_cast<u16>(tile_of[c]);
                }
            map_cell_grid[cy * CELLS + cx] = map_add_sector(tiles);
        }
    path_create_grid();
}

// Open ground with clumps of rock.
void open_map() {
    std::vector<u8> rock(TILES * TILES, 0);
    Lcg r{11};
    for (i32 i = 0; i < 260; ++i) {
        const i32 x = r.next(TILES), y = r.next(TILES), w = 1 + r.next(4), h = 1 + r.next(4);
        for (i32 v = y; v < std::min(TILES, y + h); ++v)
            for (i32 u = x; u < std::min(TILES, x + w); ++u) rock[v * TILES + u] = 1;
    }
    build_map([&](i32 x, i32 y) { return rock[y * TILES + x] ? NOPASS : LAND; });
}

// A perfect maze of 3-tile corridors and 1-tile walls, carved depth first.
void maze_map() {
    constexpr i32 CELL = 4, N = TILES / CELL;
    std::vector<u8> open(TILES * TILES, 0), seen(N * N, 0);
    auto carve = [&](i32 x0, i32 y0, i32 w, i32 h) {
        for (i32 y = y0; y < y0 + h; ++y)
            for (i32 x = x0; x < x0 + w; ++x) open[y * TILES + x] = 1;
    };
    Lcg r{7};
    std::vector<i32> stack = {0};
    seen[0] = 1;
    carve(1, 1, 3, 3);
    while (!stack.empty()) {
        const i32 c = stack.back(), cx = c % N, cy = c / N;
        i32 options[4], n = 0;
        const i32 dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
        for (i32 k = 0; k < 4; ++k) {
            const i32 nx = cx + dx[k], ny = cy + dy[k];
            if (nx >= 0 && ny >= 0 && nx < N && ny < N && !seen[ny * N + nx]) options[n++] = k;
        }
        if (!n) {
            stack.pop_back();
            continue;
        }
        const i32 k = options[r.next(n)], nx = cx + dx[k], ny = cy + dy[k];
        seen[ny * N + nx] = 1;
        carve(nx * CELL + 1, ny * CELL + 1, 3, 3);
        // The wall between the two cells opens over the corridor's width.
        carve(std::min(cx, nx) * CELL + 1 + (dx[k] ? 3 : 0), std::min(cy, ny) * CELL + 1 + (dy[k] ? 3 : 0), dx[k] ? 1 : 3,
              dy[k] ? 1 : 3);
        stack.push_back(ny * N + nx);
    }
    build_map([&](i32 x, i32 y) { return open[y * TILES + x] ? LAND : NOPASS; });
}

// A river three tiles wide from top to bottom, one road bridge across it.
void river_map() {
    build_map([](i32 x, i32 y) {
        if (x >= 78 && x <= 80) return (y == 40 || y == 41) ? static_cast<i32>(ROAD) : static_cast<i32>(RIVER);
        return static_cast<i32>(LAND);
    });
}

// Ocean with a round island in the middle and a few islets: ships go round.
void island_map() {
    build_map([](i32 x, i32 y) {
        auto in = [&](i32 cx, i32 cy, i32 r) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
        return (in(80, 80, 38) || in(30, 120, 9) || in(130, 35, 12)) ? static_cast<i32>(LAND) : static_cast<i32>(OCEAN);
    });
}

// --- The optimal reference --------------------------------------------------------

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, f64>>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;

bool step_allowed(i32 x, i32 y, i32 d) {
    const i32 nx = x + direction_dx_table[d], ny = y + direction_dy_table[d];
    const u8 bits = path_tile_byte(x, y);
    return nx >= 1 && ny >= 1 && nx <= TILES - 2 && ny <= TILES - 2 && (bits >> d & 1) && (bits >> ((d + 1) & 7) & 1) &&
           (bits >> ((d + 7) & 7) & 1);
}

Graph grid_graph() {
    Graph g(TILES * TILES);
    for (i32 y = 1; y < TILES - 1; ++y)
        for (i32 x = 1; x < TILES - 1; ++x)
            for (i32 d = 0; d < PATH_DIRECTIONS; ++d)
                if (step_allowed(x, y, d))
                    boost::add_edge(static_cast<Vertex>(y * TILES + x),
                                    static_cast<Vertex>((y + direction_dy_table[d]) * TILES + x + direction_dx_table[d]),
                                    (d & 1) ? std::sqrt(2.0) : 1.0, g);
    return g;
}

f64 octile(i32 dx, i32 dy) {
    dx = std::abs(dx);
    dy = std::abs(dy);
    return std::max(dx, dy) + (std::sqrt(2.0) - 1.0) * std::min(dx, dy);
}

struct Octile : boost::astar_heuristic<Graph, f64> {
    Vertex goal;
    explicit Octile(Vertex g) : goal(g) {}
    f64 operator()(Vertex v) const {
        return octile(static_cast<i32>(v % TILES) - static_cast<i32>(goal % TILES),
                      static_cast<i32>(v / TILES) - static_cast<i32>(goal / TILES));
    }
};

struct FoundGoal {};
struct GoalVisitor : boost::default_astar_visitor {
    Vertex goal;
    explicit GoalVisitor(Vertex g) : goal(g) {}
    void examine_vertex(Vertex v, const Graph&) {
        if (v == goal) throw FoundGoal{};
    }
};

// Optimal length in tiles, or -1 when the goal cannot be reached.
f64 astar_length(const Graph& g, Vertex start, Vertex goal, std::vector<f64>& dist, std::vector<Vertex>& pred) {
    std::fill(dist.begin(), dist.end(), 1e30);
    try {
        boost::astar_search(g, start, Octile(goal),
                            boost::visitor(GoalVisitor(goal))
                                .predecessor_map(boost::make_iterator_property_map(pred.begin(),
                                                                                   boost::get(boost::vertex_index, g)))
                                .distance_map(boost::make_iterator_property_map(dist.begin(),
                                                                                boost::get(boost::vertex_index, g))));
    } catch (const FoundGoal&) {
        return dist[goal];
    }
    return -1.0;
}

// --- The suite ---------------------------------------------------------------------

struct Pair {
    i32 sx, sy, gx, gy;  // tiles
};

// Pairs of open tiles of the unit's category that cannot see each other
// straight (those never reach the search).
std::vector<Pair> make_pairs(u32 seed, i32 category) {
    std::vector<Pair> pairs;
    Lcg r{seed};
    auto pick = [&](i32* x, i32* y) {
        for (;;) {
            *x = 2 + r.next(TILES - 4);
            *y = 2 + r.next(TILES - 4);
            const i32 c = map_terrain_class_at(path_tile_centre(*x), path_tile_centre(*y));
            if (path_tile_byte(*x, *y) != 0 && terrain_category_table[c] == category) return;
        }
    };
    while (static_cast<i32>(pairs.size()) < PAIRS) {
        Pair p{};
        pick(&p.sx, &p.sy);
        pick(&p.gx, &p.gy);
        if (path_walk_straight(p.sx, p.sy, p.gx, p.gy) != 0) pairs.push_back(p);
    }
    return pairs;
}

// Nodes the search held for the pair: the same search run again.
i32 nodes_used(const Pair& p, i32 category) {
    PathSearch s{};
    path_search_immediate(&s, {path_tile_centre(p.sx), path_tile_centre(p.sy)},
                          {path_tile_centre(p.gx), path_tile_centre(p.gy)}, {p.gx, p.gy}, category);
    return s.count;
}

// Octile length from the start tile through the points in turn.
f64 points_length(const Pair& p, const PathPoint* points, i32 count) {
    f64 length = 0;
    i32 x = p.sx, y = p.sy;
    for (i32 i = 0; i < count; ++i) {
        length += octile(points[i].x - x, points[i].y - y);
        x = points[i].x;
        y = points[i].y;
    }
    return length;
}

f64 percentile(std::vector<f64> v, f64 q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<f64>(v.size())))];
}

f64 mean(const std::vector<f64>& v) {
    f64 sum = 0;
    for (f64 x : v) sum += x;
    return v.empty() ? 0 : sum / static_cast<f64>(v.size());
}

void run_suite(benchmark::State& state, const char* name, void (*make_map)(), i32 category, i32 call_kind, u32 seed) {
    make_map();
    const std::vector<Pair> pairs = make_pairs(seed, category);
    const Graph g = grid_graph();
    std::vector<f64> dist(TILES * TILES);
    std::vector<Vertex> pred(TILES * TILES);
    net_state = NET_STATE_HOST;  // the fixed budgets of a network game
    path_call_kind = call_kind;

    std::vector<f64> search_us, search_cpu_us, astar_us, nodes, cost_ratio, solver_steps, solver_step_us, solver_us;
    i32 incomplete = 0, unreachable = 0, solver_found = 0, found = 0;
    for (auto _ : state) {
        search_us.clear();
        search_cpu_us.clear();
        astar_us.clear();
        nodes.clear();
        cost_ratio.clear();
        solver_steps.clear();
        solver_step_us.clear();
        solver_us.clear();
        incomplete = unreachable = solver_found = found = 0;
        for (const Pair& p : pairs) {
            path_free_all();  // no stored path to reuse: every pair searches
            path_clear_requests();
            const i32 sx = path_tile_centre(p.sx), sy = path_tile_centre(p.sy);
            const i32 gx = path_tile_centre(p.gx), gy = path_tile_centre(p.gy);
            auto t0 = Clock::now();
            const std::clock_t c0 = std::clock();
            path_find_best(sx, sy, gx, gy);
            search_cpu_us.push_back(1e6 * static_cast<f64>(std::clock() - c0) / CLOCKS_PER_SEC);
            search_us.push_back(std::chrono::duration<f64, std::micro>(Clock::now() - t0).count());
            const bool complete = !path_result_incomplete;
            const f64 search_length = points_length(p, working_path, working_path_count);
            nodes.push_back(nodes_used(p, category));

            t0 = Clock::now();
            const f64 best = astar_length(g, static_cast<Vertex>(p.sy * TILES + p.sx),
                                          static_cast<Vertex>(p.gy * TILES + p.gx), dist, pred);
            astar_us.push_back(std::chrono::duration<f64, std::micro>(Clock::now() - t0).count());
            if (best < 0) ++unreachable;

            if (complete) {
                ++found;
                if (best > 0) cost_ratio.push_back(search_length / best);
                continue;
            }
            ++incomplete;
            // The request solver takes it from here, a time slice per step.
            const i32 slot = path_request_result;
            if (slot <= 0) continue;
            i32 steps = 0;
            f64 solve = 0;
            while (steps < SOLVER_STEP_LIMIT && path_request_queue[slot].state <= PATH_REQUEST_QUEUED) {
                t0 = Clock::now();
                path_age_requests();
                path_process_requests();
                const f64 us = std::chrono::duration<f64, std::micro>(Clock::now() - t0).count();
                solver_step_us.push_back(us);
                solve += us;
                ++steps;
            }
            solver_steps.push_back(steps);
            solver_us.push_back(solve);
            const PathRequest& answer = path_request_queue[slot];
            const i32 stored = answer.words[0];
            if (answer.state != PATH_REQUEST_SOLVED || stored < 0 || stored >= PATH_STORE_SLOTS ||
                !stored_path_table[stored])
                continue;
            ++solver_found;
            ++found;
            const StoredPath* sp = stored_path_table[stored];
            if (best > 0) cost_ratio.push_back(points_length(p, stored_path_points(sp), sp->count) / best);
        }
    }
    net_state = NET_STATE_OFF;

    const f64 n = static_cast<f64>(pairs.size());
    state.counters["p50_us"] = percentile(search_us, 0.5);
    state.counters["p99_us"] = percentile(search_us, 0.99);
    state.counters["cpu_p50_us"] = percentile(search_cpu_us, 0.5);
    state.counters["cpu_p99_us"] = percentile(search_cpu_us, 0.99);
    state.counters["nodes"] = mean(nodes);
    state.counters["incomplete_pct"] = 100.0 * incomplete / n;
    state.counters["solver_steps"] = mean(solver_steps);
    state.counters["solver_step_p99_us"] = percentile(solver_step_us, 0.99);
    state.counters["solver_solve_p99_us"] = percentile(solver_us, 0.99);
    state.counters["found_pct"] = 100.0 * found / n;
    state.counters["x_cost"] = mean(cost_ratio);
    state.counters["x_time"] = percentile(search_us, 0.5) / std::max(1e-9, percentile(astar_us, 0.5));
    std::printf("%-6s budget %4d | search p50 %7.1f us p99 %8.1f us, CPU p50 %7.1f us p99 %8.1f us | nodes mean %6.1f max %5.0f | incomplete %5.1f%% "
                "(solver: %d of %d found, steps mean %.1f p50 %.0f max %.0f, step p99 %.1f us, solve p99 %.1f us) | "
                "found %5.1f%% | A* p50 %7.1f us p99 %8.1f us, "
                "unreachable %d | cost ratio mean %.3f p50 %.3f p99 %.3f | time ratio p50 %.2f\n",
                name, path_node_budget, percentile(search_us, 0.5), percentile(search_us, 0.99),
                percentile(search_cpu_us, 0.5), percentile(search_cpu_us, 0.99), mean(nodes),
                percentile(nodes, 1.0), 100.0 * incomplete / n, solver_found, static_cast<i32>(solver_steps.size()),
                mean(solver_steps), percentile(solver_steps, 0.5), percentile(solver_steps, 1.0),
                percentile(solver_step_us, 0.99), percentile(solver_us, 0.99), 100.0 * found / n,
                percentile(astar_us, 0.5), percentile(astar_us, 0.99), unreachable, mean(cost_ratio),
                percentile(cost_ratio, 0.5), percentile(cost_ratio, 0.99),
                percentile(search_us, 0.5) / std::max(1e-9, percentile(astar_us, 0.5)));
    path_free_grid();
    map_reset_terrain_store();
}

void BM_PathOpen(benchmark::State& s) { run_suite(s, "open", open_map, TERRAIN_CAT_LAND, PATH_CALL_GROUND, 101); }
void BM_PathMaze(benchmark::State& s) { run_suite(s, "maze", maze_map, TERRAIN_CAT_LAND, PATH_CALL_GROUND, 202); }
void BM_PathRiver(benchmark::State& s) { run_suite(s, "river", river_map, TERRAIN_CAT_LAND, PATH_CALL_GROUND, 303); }
void BM_PathIsland(benchmark::State& s) { run_suite(s, "island", island_map, TERRAIN_CAT_WATER, PATH_CALL_NAVAL, 404); }
void BM_PathIslandToParent(benchmark::State& s) {
    run_suite(s, "island", island_map, TERRAIN_CAT_WATER, PATH_CALL_NAVAL_TO_PARENT, 404);
}

BENCHMARK(BM_PathOpen)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathMaze)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathRiver)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathIsland)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathIslandToParent)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
