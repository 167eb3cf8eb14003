// The path search on four generated maps (open ground with rocks, a maze, a
// river with one bridge, an island in the ocean; the maps the path tests pin
// results on) over a fixed, seeded suite of start and goal pairs, with the
// node budgets of network games, so that every run expands the same nodes.
// Per map: time per search (p50, p99, wall and CPU) beside the goal, nodes
// held, and every pair counted: searches that completed, those left
// incomplete, and of those the ones the request solver then solved and the
// ones that got no path at all. The solver's steps after an incomplete search
// are counted and timed, each step and the whole solve, as the game runs
// them: one slice per simulation step.
// Beside it, the same pairs through Boost.Graph's A* on the same grid and the
// same step rule (a step in direction d needs the tile's bits d, d - 1 and
// d + 1), which is optimal. The A* gets fair conditions: its graph and every
// map it works in are made once per map and reused by each query, it stops by
// a flag its visitor sets on reaching the goal (the graph then offers no more
// edges), and its queries run in their own pass so that neither side cools
// the other's caches. Counters: "x_cost" (path length over the optimal one,
// octile tiles, over the pairs that got a path, from the search or from the
// solver; "found_pct" says how many did), "x_time" and "x_time_p99" (search
// time over A* time, wall; "_cpu" the same in CPU time). The search is greedy
// by design; this measures, it asserts nothing. The machine may be shared:
// the CPU figures are the steadier ones.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#include <boost/graph/filtered_graph.hpp>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "map/passability.h"
#include "map/path_requests.h"
#include "map/path_search.h"
#include "map/path_store.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "map/waypoints.h"
#include "net/net_state.h"
#include "support/path_maps.h"

namespace {

using Clock = std::chrono::steady_clock;
using path_maps::CELLS;
using path_maps::TILES;

constexpr i32 PAIRS = 300;
constexpr i32 SOLVER_STEP_LIMIT = 2000;

// Terrain classes of the maps' letters.
i32 class_of(char c) {
    switch (c) {
    case '#': return 1;   // no-pass
    case '=': return 3;   // road
    case '~': return 10;  // ocean
    case 'r': return 11;  // river
    default: return 6;    // hard dirt
    }
}

// Paints the map tile by tile and builds the grid.
void build_map(const path_maps::Rows& rows) {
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
                    const i32 c = class_of(rows[cy * MAP_SECTOR_SIDE + y][cx * MAP_SECTOR_SIDE + x]);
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

// --- The optimal reference --------------------------------------------------------

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, f64>>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;
using Edge = boost::graph_traits<Graph>::edge_descriptor;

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

// The graph as the A* sees it: every edge until the goal is reached, none after,
// so the search winds down without expanding anything more.
struct UntilGoal {
    const bool* reached = nullptr;
    bool operator()(const Edge&) const { return !*reached; }
};
using SearchGraph = boost::filtered_graph<Graph, UntilGoal>;

struct Octile : boost::astar_heuristic<SearchGraph, f64> {
    Vertex goal;
    explicit Octile(Vertex g) : goal(g) {}
    f64 operator()(Vertex v) const {
        return octile(static_cast<i32>(v % TILES) - static_cast<i32>(goal % TILES),
                      static_cast<i32>(v / TILES) - static_cast<i32>(goal / TILES));
    }
};

struct GoalVisitor : boost::default_astar_visitor {
    Vertex goal;
    bool* reached;
    GoalVisitor(Vertex g, bool* r) : goal(g), reached(r) {}
    void examine_vertex(Vertex v, const SearchGraph&) const {
        if (v == goal) *reached = true;
    }
};

// The A* with its graph and working maps made once per map.
class Reference {
public:
    Reference()
        : graph_(grid_graph()), view_(graph_, UntilGoal{&reached_}), dist_(num_vertices(graph_)),
          cost_(num_vertices(graph_)), pred_(num_vertices(graph_)), colour_(num_vertices(graph_)) {}

    // Optimal length in tiles, or -1 when the goal cannot be reached.
    f64 length(Vertex start, Vertex goal) {
        reached_ = false;
        const auto index = boost::get(boost::vertex_index, graph_);
        boost::astar_search(
            view_, start, Octile(goal),
            boost::visitor(GoalVisitor(goal, &reached_))
                .predecessor_map(boost::make_iterator_property_map(pred_.begin(), index))
                .distance_map(boost::make_iterator_property_map(dist_.begin(), index))
                .rank_map(boost::make_iterator_property_map(cost_.begin(), index))
                .color_map(boost::make_iterator_property_map(colour_.begin(), index)));
        return reached_ ? dist_[goal] : -1.0;
    }

private:
    Graph graph_;
    bool reached_ = false;
    SearchGraph view_;
    std::vector<f64> dist_, cost_;
    std::vector<Vertex> pred_;
    std::vector<boost::default_color_type> colour_;
};

// --- The suite ---------------------------------------------------------------------

struct Pair {
    i32 sx, sy, gx, gy;  // tiles
};

// Pairs of open tiles of the unit's category that cannot see each other
// straight (those never reach the search).
std::vector<Pair> make_pairs(u32 seed, i32 category) {
    std::vector<Pair> pairs;
    path_maps::Lcg r{seed};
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

f64 cpu_us() { return 1e6 * static_cast<f64>(std::clock()) / CLOCKS_PER_SEC; }

// Wall and CPU microseconds of a run of something, one list each.
struct Timings {
    std::vector<f64> wall, cpu;
    void clear() {
        wall.clear();
        cpu.clear();
    }
    template <class F>
    void time(F&& f) {
        const auto t0 = Clock::now();
        const f64 c0 = cpu_us();
        f();
        cpu.push_back(cpu_us() - c0);
        wall.push_back(std::chrono::duration<f64, std::micro>(Clock::now() - t0).count());
    }
};

// How each pair ended.
struct Outcomes {
    i32 complete = 0;       // the search found the way
    i32 incomplete = 0;     // it ran out of nodes and queued a request...
    i32 solver_solved = 0;  // ...that the solver then solved
    i32 no_path = 0;        // neither found a way
    i32 unreachable = 0;    // A* says there is none
};

void run_suite(benchmark::State& state, const char* name, path_maps::Rows (*rows)(), i32 category, i32 call_kind,
               u32 seed, f64 goal_p99_us) {
    build_map(rows());
    const std::vector<Pair> pairs = make_pairs(seed, category);
    Reference reference;  // on the grid just built
    net_state = NET_STATE_HOST;  // the fixed budgets of a network game
    path_call_kind = call_kind;

    Timings search, astar, solver_step, solve;
    std::vector<f64> nodes, cost_ratio, solver_steps, optimal(pairs.size());
    Outcomes out;
    for (auto _ : state) {
        search.clear();
        astar.clear();
        solver_step.clear();
        solve.clear();
        nodes.clear();
        cost_ratio.clear();
        solver_steps.clear();
        out = Outcomes{};
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            const Vertex start = static_cast<Vertex>(pairs[k].sy * TILES + pairs[k].sx);
            const Vertex goal = static_cast<Vertex>(pairs[k].gy * TILES + pairs[k].gx);
            astar.time([&] { optimal[k] = reference.length(start, goal); });
            if (optimal[k] < 0) ++out.unreachable;
        }
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            const Pair& p = pairs[k];
            path_free_all();  // no stored path to reuse: every pair searches
            path_clear_requests();
            search.time([&] {
                path_find_best(path_tile_centre(p.sx), path_tile_centre(p.sy), path_tile_centre(p.gx),
                               path_tile_centre(p.gy));
            });
            const bool complete = !path_result_incomplete;
            const f64 search_length = points_length(p, working_path, working_path_count);
            const i32 slot = path_request_result;
            nodes.push_back(nodes_used(p, category));
            if (complete) {
                ++out.complete;
                if (optimal[k] > 0) cost_ratio.push_back(search_length / optimal[k]);
                continue;
            }
            ++out.incomplete;
            // The request solver takes it from here, a time slice per step.
            if (slot <= 0) {
                ++out.no_path;
                continue;
            }
            i32 steps = 0;
            const std::size_t first_step = solver_step.wall.size();
            while (steps < SOLVER_STEP_LIMIT && path_request_queue[slot].state <= PATH_REQUEST_QUEUED) {
                solver_step.time([] {
                    path_age_requests();
                    path_process_requests();
                });
                ++steps;
            }
            f64 wall = 0, cpu = 0;
            for (std::size_t i = first_step; i < solver_step.wall.size(); ++i) {
                wall += solver_step.wall[i];
                cpu += solver_step.cpu[i];
            }
            solve.wall.push_back(wall);
            solve.cpu.push_back(cpu);
            solver_steps.push_back(steps);
            const PathRequest& answer = path_request_queue[slot];
            const i32 stored = answer.words[0];
            if (answer.state != PATH_REQUEST_SOLVED || stored < 0 || stored >= PATH_STORE_SLOTS ||
                !stored_path_table[stored]) {
                ++out.no_path;
                continue;
            }
            ++out.solver_solved;
            const StoredPath* sp = stored_path_table[stored];
            if (optimal[k] > 0) cost_ratio.push_back(points_length(p, stored_path_points(sp), sp->count) / optimal[k]);
        }
    }
    net_state = NET_STATE_OFF;

    const f64 n = static_cast<f64>(pairs.size());
    const i32 found = out.complete + out.solver_solved;
    const f64 p50 = percentile(search.wall, 0.5), p99 = percentile(search.wall, 0.99);
    const f64 cpu_p50 = percentile(search.cpu, 0.5), cpu_p99 = percentile(search.cpu, 0.99);
    const f64 a_p50 = std::max(1e-9, percentile(astar.wall, 0.5)), a_p99 = std::max(1e-9, percentile(astar.wall, 0.99));
    const f64 a_cpu_p50 = std::max(1e-9, percentile(astar.cpu, 0.5));
    state.counters["p50_us"] = p50;
    state.counters["p99_us"] = p99;
    state.counters["cpu_p50_us"] = cpu_p50;
    state.counters["cpu_p99_us"] = cpu_p99;
    state.counters["goal_p99_us"] = goal_p99_us;
    state.counters["nodes"] = mean(nodes);
    state.counters["complete"] = out.complete;
    state.counters["incomplete"] = out.incomplete;
    state.counters["solver_solved"] = out.solver_solved;
    state.counters["no_path"] = out.no_path;
    state.counters["found_pct"] = 100.0 * found / n;
    state.counters["solver_steps"] = mean(solver_steps);
    state.counters["solver_step_p50_us"] = percentile(solver_step.wall, 0.5);
    state.counters["solver_step_p99_us"] = percentile(solver_step.wall, 0.99);
    state.counters["solver_step_cpu_p99_us"] = percentile(solver_step.cpu, 0.99);
    state.counters["solve_p99_us"] = percentile(solve.wall, 0.99);
    state.counters["x_cost"] = mean(cost_ratio);
    state.counters["x_time"] = p50 / a_p50;
    state.counters["x_time_p99"] = p99 / a_p99;
    state.counters["x_time_cpu"] = cpu_p50 / a_cpu_p50;
    std::printf("%-6s budget %4d | search p50 %7.1f us p99 %7.1f us, CPU p50 %7.1f us p99 %7.1f us (goal p99 %.0f us) | "
                "nodes mean %6.1f max %4.0f\n",
                name, path_node_budget, p50, p99, cpu_p50, cpu_p99, goal_p99_us, mean(nodes), percentile(nodes, 1.0));
    std::printf("       pairs %d: complete %d, incomplete %d (solver solved %d), no path %d, A* unreachable %d; "
                "found %.1f%%\n",
                static_cast<i32>(pairs.size()), out.complete, out.incomplete, out.solver_solved, out.no_path,
                out.unreachable, 100.0 * found / n);
    std::printf("       solver after an incomplete search: steps mean %.1f p50 %.0f max %.0f; step p50 %.1f us p99 %.1f "
                "us (CPU p99 %.1f us); whole solve p50 %.1f us p99 %.1f us (CPU p99 %.1f us)\n",
                mean(solver_steps), percentile(solver_steps, 0.5), percentile(solver_steps, 1.0),
                percentile(solver_step.wall, 0.5), percentile(solver_step.wall, 0.99),
                percentile(solver_step.cpu, 0.99), percentile(solve.wall, 0.5), percentile(solve.wall, 0.99),
                percentile(solve.cpu, 0.99));
    std::printf("       A* p50 %7.1f us p99 %7.1f us (CPU p50 %.1f us) | cost ratio over the %d found: mean %.3f p50 %.3f "
                "p99 %.3f | time ratio p50 %.2f p99 %.2f (CPU p50 %.2f)\n",
                a_p50, a_p99, a_cpu_p50, found, mean(cost_ratio), percentile(cost_ratio, 0.5),
                percentile(cost_ratio, 0.99), p50 / a_p50, p99 / a_p99, cpu_p50 / a_cpu_p50);
    path_free_grid();
    map_reset_terrain_store();
}

constexpr f64 GOAL_US = 1000.0;
constexpr f64 RIVER_GOAL_US = 5000.0;

void BM_PathOpen(benchmark::State& s) {
    run_suite(s, "open", path_maps::open_rows, TERRAIN_CAT_LAND, PATH_CALL_GROUND, 101, GOAL_US);
}
void BM_PathMaze(benchmark::State& s) {
    run_suite(s, "maze", path_maps::maze_rows, TERRAIN_CAT_LAND, PATH_CALL_GROUND, 202, GOAL_US);
}
void BM_PathRiver(benchmark::State& s) {
    run_suite(s, "river", path_maps::river_rows, TERRAIN_CAT_LAND, PATH_CALL_GROUND, 303, RIVER_GOAL_US);
}
void BM_PathIsland(benchmark::State& s) {
    run_suite(s, "island", path_maps::island_rows, TERRAIN_CAT_WATER, PATH_CALL_NAVAL, 404, GOAL_US);
}
void BM_PathIslandToParent(benchmark::State& s) {
    run_suite(s, "island", path_maps::island_rows, TERRAIN_CAT_WATER, PATH_CALL_NAVAL_TO_PARENT, 404, GOAL_US);
}

BENCHMARK(BM_PathOpen)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathMaze)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathRiver)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathIsland)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathIslandToParent)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
