// The path search: the straight walk, searches that find a way, that cannot,
// and that run out of nodes; reuse of stored paths; the node budget in single
// play (driven by the fake clock) and in network games.
#include <climits>
#include <algorithm>
#include <cmath>
#include <vector>

#include "path_map_fixture.h"
#include "project_fixture.h"
#include "host/clock.h"
#include "map/path_requests.h"
#include "map/path_store.h"
#include "map/terrain_classes.h"
#include "map/waypoints.h"
#include "support/harness.h"
#include "support/path_maps.h"

namespace path_search_test_cpp {

namespace {

using Search = PathMapTest;

i32 stored_paths() {
    i32 n = 0;
    for (const StoredPath* p : stored_path_table) n += p != nullptr;
    return n;
}

// Every leg of the working path, from the start point on, is in sight of the
// one before: a unit can drive it leg by leg.
void expect_drivable(i32 sx, i32 sy) {
    f32 px = static_cast<f32>(sx), py = static_cast<f32>(sy);
    for (i32 i = 0; i < working_path_count; ++i) {
        const f32 x = static_cast<f32>(working_path[i].x * 32 + 16), y = static_cast<f32>(working_path[i].y * 32 + 16);
        EXPECT_EQ(path_line_blocked(px, py, x, y), 0) << "leg " << i << " to " << working_path[i].x << ","
                                                        << working_path[i].y;
        px = x;
        py = y;
    }
}

// A wall down column 15 from row 1 to `gap_row` - 1 and from `gap_row` + 2 on.
std::vector<std::string> wall_with_gap(i32 gap_row) {
    std::vector<std::string> rows(30, std::string(30, '.'));
    for (i32 y = 1; y < 29; ++y)
        if (y < gap_row || y > gap_row + 1) rows[y][15] = '#';
    return rows;
}

// Corridors three tiles high between walls whose gap alternates sides, so
// the only way down snakes across the whole map.
std::vector<std::string> serpentine(i32 size) {
    std::vector<std::string> rows(size, std::string(size, '.'));
    bool gap_right = true;
    for (i32 y = 4; y < size - 2; y += 4) {
        for (i32 x = 1; x < size - 1; ++x) rows[y][x] = '#';
        const i32 gx = gap_right ? size - 4 : 2;
        rows[y][gx] = rows[y][gx + 1] = '.';
        gap_right = !gap_right;
    }
    return rows;
}

TEST_F(Search, WalkStraightStepsTileByTile) {
    EXPECT_EQ(path_walk_straight(2, 2, 9, 9), 0) << "no grid: go straight";
    std::vector<std::string> rows(20, std::string(20, '.'));
    rows[5][6] = '#';   // beside the diagonal from (5, 5)
    rows[10][8] = '#';  // on the row walked east from (3, 10)
    paint(2, 2, rows);
    struct Case {
        const char* what;
        i32 sx, sy, gx, gy, result, bx, by;
    } cases[] = {
        {"open diagonal", 2, 2, 4, 4, 0, 0, 0},
        {"diagonal needs both neighbouring bits", 5, 5, 8, 2, 1, 5, 5},
        {"straight step needs the diagonals beside it", 5, 4, 9, 4, 1, 5, 4},
        {"stops before a wall after four steps", 3, 10, 12, 10, 5, 7, 10},
        {"the goal in the outer ring is taken one tile in", 5, 12, 0, 12, 0, 0, 0},
        {"a start in the outer ring is taken one tile in", 19, 3, 14, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        path_walk_blocked_tile = {-1, -1};
        EXPECT_EQ(path_walk_straight(c.sx, c.sy, c.gx, c.gy), c.result) << c.what;
        if (c.result) {
            EXPECT_EQ(path_walk_blocked_tile.x, c.bx) << c.what;
            EXPECT_EQ(path_walk_blocked_tile.y, c.by) << c.what;
        }
    }
}

TEST_F(Search, StraightGoalStoresNothing) {
    paint(3, 3, wall_with_gap(20));
    EXPECT_EQ(path_find_best(centre(3), centre(3), centre(10), centre(12)), 0);
    EXPECT_EQ(stored_paths(), 0);
}

TEST_F(Search, FindsTheGapAndStoresThePathBothWays) {
    FakeClock clock(1000);
    paint(3, 3, wall_with_gap(20));
    const i32 sx = centre(5), sy = centre(5), gx = centre(25), gy = centre(5);
    const i32 r = path_find_best(sx, sy, gx, gy);
    ASSERT_GT(r, 0);
    EXPECT_EQ(path_result_incomplete, 0);
    EXPECT_EQ(path_request_result, 0);
    ASSERT_GE(path_result_slot, 0);
    EXPECT_EQ(stored_paths(), 2) << "reversed and forward";
    ASSERT_GE(working_path_count, 2);
    EXPECT_EQ(working_path[working_path_count - 1].x, 25);
    EXPECT_EQ(working_path[working_path_count - 1].y, 5);
    EXPECT_EQ(r, path_next_tile + 1);
    EXPECT_EQ(path_next_tile, working_path[0].y * passability_grid_width + working_path[0].x);
    expect_drivable(sx, sy);
    // The way leads through the gap.
    bool through_gap = false;
    for (i32 i = 0; i < working_path_count; ++i)
        through_gap |= working_path[i].y >= 19 && working_path[i].y <= 22 && working_path[i].x >= 13 &&
                       working_path[i].x <= 17;
    EXPECT_TRUE(through_gap);
    // The unit heads for a point it can see.
    EXPECT_EQ(path_line_blocked(static_cast<f32>(sx), static_cast<f32>(sy), static_cast<f32>(path_next_target.x),
                                static_cast<f32>(path_next_target.y)),
              0);
    const StoredPath* forward = stored_path_table[path_result_slot];
    ASSERT_NE(forward, nullptr);
    EXPECT_EQ(forward->count, working_path_count);
}

TEST_F(Search, ANearbySearchReusesTheStoredPath) {
    FakeClock clock(1000);
    paint(3, 3, wall_with_gap(20));
    ASSERT_GT(path_find_best(centre(5), centre(5), centre(25), centre(5)), 0);
    const i32 slot = path_result_slot;
    const i32 refs = stored_path_table[slot]->refcount;
    path_result_slot = -1;
    ASSERT_GT(path_find_best(centre(6), centre(4), centre(24), centre(6)), 0);
    EXPECT_EQ(path_result_slot, slot);
    EXPECT_EQ(stored_path_table[slot]->refcount, refs + 1);
    EXPECT_EQ(stored_paths(), 2) << "nothing new stored";
    EXPECT_EQ(path_next_tile, working_path[0].y * passability_grid_width + working_path[0].x);
}

TEST_F(Search, AnEnclosedGoalIsQueuedAsARequest) {
    FakeClock clock(1000);
    std::vector<std::string> rows(30, std::string(30, '.'));
    for (i32 i = 18; i <= 24; ++i) rows[18][i] = rows[24][i] = rows[i][18] = rows[i][24] = '#';
    paint(3, 3, rows);
    const i32 r = path_find_best(centre(5), centre(21), centre(21), centre(21));
    EXPECT_EQ(path_result_incomplete, 1);
    EXPECT_EQ(path_result_slot, -1);
    EXPECT_GE(path_request_result, 1);
    EXPECT_EQ(path_request_queue[path_request_result].state, PATH_REQUEST_QUEUED);
    // Toward where the straight walk stops, just short of the wall.
    EXPECT_EQ(r, path_next_tile + 1);
    EXPECT_EQ(path_next_tile, 21 * passability_grid_width + 17);
    EXPECT_EQ(stored_paths(), 0);

    path_no_request = 1;
    path_clear_requests();
    EXPECT_EQ(path_find_best(centre(5), centre(21), centre(21), centre(21)), 0);
    EXPECT_EQ(path_request_queue[1].state, PATH_REQUEST_FREE);
}

TEST_F(Search, ASmallBudgetRunsOutWhereTheFullOneFinds) {
    FakeClock clock(1000);
    paint(10, 10, serpentine(100));
    const i32 sx = centre(5), sy = centre(2), gx = centre(5), gy = centre(97);

    net_state = NET_STATE_HOST;
    path_call_kind = PATH_CALL_NAVAL;
    path_find_best(sx, sy, gx, gy);
    EXPECT_EQ(path_result_incomplete, 1) << "220 nodes are not enough";
    EXPECT_EQ(path_result_slot, -1);
    EXPECT_GE(path_request_result, 1);

    net_state = NET_STATE_OFF;
    path_clear_requests();
    path_node_budget = PATH_NODE_BUDGET;
    path_node_cap = PATH_NODE_BUDGET - PATH_NODE_CAP_MARGIN;
    ASSERT_GT(path_find_best(sx, sy, gx, gy), 0);
    EXPECT_EQ(path_result_incomplete, 0);
    EXPECT_GE(path_result_slot, 0);
    expect_drivable(sx, sy);
}

TEST_F(Search, ShipsGoRoundAnIslandOnWater) {
    FakeClock clock(1000);
    std::vector<std::string> rows(30, std::string(30, '~'));
    for (i32 y = 6; y <= 23; ++y)
        for (i32 x = 10; x <= 19; ++x) rows[y][x] = '.';
    paint(3, 3, rows);
    const i32 sx = centre(4), sy = centre(15), gx = centre(25), gy = centre(15);
    ASSERT_GT(path_find_best(sx, sy, gx, gy), 0);
    EXPECT_EQ(path_result_incomplete, 0);
    for (i32 i = 0; i < working_path_count; ++i)
        EXPECT_EQ(map_terrain_class_at(centre(working_path[i].x), centre(working_path[i].y)), 10) << "point " << i;
    expect_drivable(sx, sy);
}

TEST_F(Search, AStartOnBlockedGroundIsMovedFirst) {
    FakeClock clock(1000);
    // The start stands on the sand half of a beach tile, which is closed; the
    // free spot must be land like the sand.
    std::vector<std::string> rows = wall_with_gap(20);
    rows[5][5] = 'b';
    paint(3, 3, rows);
    const i32 sx = 5 * 32 + 4, sy = centre(5);
    ASSERT_GT(path_find_best(sx, sy, centre(25), centre(5)), 0);
    ASSERT_GE(working_path_count, 2);
    EXPECT_FALSE(working_path[0].x == 5 && working_path[0].y == 5);
    expect_drivable(sx + 32, sy);

    // Moved, but no way out of the enclosure: the unit is sent to the moved start.
    rows = std::vector<std::string>(30, std::string(30, '.'));
    for (i32 i = 2; i <= 9; ++i) rows[2][i] = rows[9][i] = rows[i][2] = rows[i][9] = '#';
    rows[5][5] = 'b';
    paint(3, 3, rows);
    const i32 r = path_find_best(sx, sy, centre(25), centre(5));
    EXPECT_EQ(path_result_incomplete, 1);
    EXPECT_EQ(path_next_target.x, sx + 32);
    EXPECT_EQ(path_next_target.y, sy);
    EXPECT_EQ(r, 5 * passability_grid_width + 6 + 1);
    ASSERT_GE(path_request_result, 1);
    EXPECT_EQ(path_request_queue[path_request_result].words[0], sx) << "the request keeps the unmoved start";
}

TEST_F(Search, NetworkGamesUseTheFixedBudgetOfTheCall) {
    FakeClock clock(1000);
    paint(3, 3, wall_with_gap(20));
    net_state = NET_STATE_CLIENT;
    struct Case {
        i32 kind, budget;
    } cases[] = {{PATH_CALL_NAVAL, 220}, {PATH_CALL_GROUND, 512}, {PATH_CALL_NAVAL_TO_PARENT, 1024}, {PATH_CALL_NAVAL, 220}};
    for (const Case& c : cases) {
        path_node_budget = 333;
        path_call_kind = c.kind;
        path_find_best(centre(5), centre(5), centre(25), centre(7));
        EXPECT_EQ(path_node_budget, c.budget) << "kind " << c.kind;
        EXPECT_EQ(path_node_cap, c.budget - 20) << "kind " << c.kind;
    }
}

TEST_F(Search, SinglePlayGrowsTheBudgetAfterAQuickSearch) {
    FakeClock clock(1000);  // the clock stands still: every search takes 0 ms
    paint(3, 3, wall_with_gap(20));
    path_node_budget = 600;
    path_node_cap = 580;
    ASSERT_GT(path_find_best(centre(5), centre(5), centre(25), centre(5)), 0);
    EXPECT_EQ(path_node_budget, 1200);
    EXPECT_EQ(path_node_cap, 1180);
    ASSERT_GT(path_find_best(centre(5), centre(25), centre(25), centre(25)), 0);
    EXPECT_EQ(path_node_budget, 1200) << "2400 is not below 2048";
}

TEST(PathBudget, AdaptsByTheRuleOfTheSearchsOutcome) {
    struct Case {
        i32 budget;
        u32 elapsed;
        i32 incomplete, expected;
    } cases[] = {
        // Complete searches (and those that found too little): a quarter off above 399.
        {2048, 7, 0, 1536},
        {1536, 2, 0, 1536},
        {1536, 7, 0, 1152},
        {400, 7, 0, 300},
        {399, 7, 0, 399},
        {1023, 2, 0, 2046},
        {1024, 2, 0, 1024},
        {700, 6, 0, 700},
        {700, 3, 0, 700},
        // Searches left to the solver: halved above 639.
        {2048, 7, 1, 1024},
        {640, 7, 1, 320},
        {639, 7, 1, 639},
        {500, 1, 1, 1000},
        {1200, 4, 1, 1200},
    };
    for (const Case& c : cases) {
        path_node_budget = c.budget;
        path_node_cap = 0;
        path_adapt_budget(c.elapsed, c.incomplete);
        EXPECT_EQ(path_node_budget, c.expected) << c.budget << " after " << c.elapsed << " ms, incomplete " << c.incomplete;
        if (c.expected != c.budget || c.incomplete) {
            EXPECT_EQ(path_node_cap, c.expected - 20);
        }
    }
    path_node_budget = PATH_NODE_BUDGET;
    path_node_cap = PATH_NODE_BUDGET - PATH_NODE_CAP_MARGIN;
}

// Drives the shared expansion directly, as the request solver does.
class Expansion : public PathMapTest {
protected:
    PathNode nodes[256];
    PathSearch s{};
    void start(PathPoint from, PathPoint to, i32 capacity) {
        s = PathSearch{};
        s.nodes = nodes;
        s.capacity = capacity;
        s.limit = capacity;
        s.add_cap = INT_MAX;
        s.visited = path_visited_bits;
        s.hop_cost = PATH_HOP_COST;
        s.category = TERRAIN_CAT_LAND;
        s.straight_goal = 3;
        s.goal = to;
        s.goal_point = {centre(to.x), centre(to.y)};
        i32 current = path_search_begin(&s, from, 0);
        while (current >= 0 && s.count < s.limit) current = path_search_next(&s, path_search_expand(&s, current));
        path_bits_clear(path_visited_bits);
    }
};

TEST_F(Expansion, EndsAtThreeStraightNodesTakingTheCheapest) {
    // A short wall: rays past either end see the goal.
    std::vector<std::string> rows(30, std::string(30, '.'));
    for (i32 y = 12; y <= 18; ++y) rows[y][15] = '#';
    paint(3, 3, rows);
    start({5, 15}, {25, 15}, 256);
    EXPECT_EQ(s.straight, 3);
    i32 best = -1, best_total = INT_MAX, straight = 0;
    for (i32 i = 1; i < s.count; ++i) {
        if (nodes[i].state != PATH_NODE_STRAIGHT) continue;
        ++straight;
        const f64 dx = centre(nodes[i].x) - s.goal_point.x, dy = centre(nodes[i].y) - s.goal_point.y;
        const i32 total = nodes[i].cost + static_cast<i32>(std::sqrt(dx * dx + dy * dy));
        if (total < best_total) {
            best_total = total;
            best = i;
        }
    }
    EXPECT_EQ(straight, 3);
    EXPECT_EQ(nodes[0].parent, best);
    EXPECT_EQ(s.best, best_total);
    // Parents always point back, so the chain reaches the start.
    ASSERT_GT(path_build_working_path(&s, nullptr), 1);
    EXPECT_EQ(working_path[working_path_count - 1].x, 25);
}

TEST_F(Expansion, NeverAddsPastThePool) {
    paint(3, 3, wall_with_gap(20));
    for (i32 capacity : {3, 4, 7, 12}) {
        nodes[capacity] = PathNode{-7, -7, -7, -7, -7, -7, -7, -7, -7};
        start({5, 5}, {25, 5}, capacity);
        EXPECT_LE(s.count, capacity);
        EXPECT_EQ(nodes[capacity].x, -7) << "the node past the pool is untouched";
    }
}

TEST_F(Search, StepToVisibleStopsOneShortOfWhereSightEnds) {
    std::vector<std::string> rows(20, std::string(20, '.'));
    rows[2][7] = '#';
    paint(2, 2, rows);
    struct Case {
        const char* what;
        i32 ax, ay, bx, by, x, y;
    } cases[] = {
        {"same tile", 2, 2, 2, 2, 2, 2},
        {"one tile accepted before b", 2, 2, 4, 2, 3, 2},
        {"sight ends at the wall, back one", 2, 2, 12, 2, 5, 2},
        {"all the way to b, back one", 2, 4, 9, 4, 7, 4},
    };
    for (const Case& c : cases) {
        i32 x = -1, y = -1;
        path_step_to_visible(centre(c.ax), centre(c.ay), c.ax, c.ay, c.bx, c.by, &x, &y);
        EXPECT_EQ(x, c.x) << c.what;
        EXPECT_EQ(y, c.y) << c.what;
    }
}

TEST_F(Search, NearestWaypointIsTheClosestRoadOneInReach) {
    std::vector<std::string> rows(40, std::string(40, '.'));
    for (i32 y = 0; y < 12; ++y) rows[y][12] = '#';
    paint(4, 4, rows);
    waypoint_count = 4;
    waypoint_table[0] = Waypoint{16, 5, WAYPOINT_ROAD, 0, {}};  // behind the wall
    waypoint_table[1] = Waypoint{5, 7, WAYPOINT_LAND, 0, {}};   // not a road
    waypoint_table[2] = Waypoint{9, 8, WAYPOINT_ROAD, 0, {}};
    waypoint_table[3] = Waypoint{3, 3, WAYPOINT_ROAD, 0, {}};
    EXPECT_EQ(path_nearest_waypoint(centre(5), centre(5), centre(5), centre(6)), 4);
    // A walk to the goal that stops at the wall looks from where it stopped.
    EXPECT_EQ(path_nearest_waypoint(centre(5), centre(5), centre(30), centre(5)), 3);
    waypoint_table[2].tx = 11 + 150;
    EXPECT_EQ(path_nearest_waypoint(centre(5), centre(5), centre(30), centre(5)), 4) << "150 tiles is out of range";
    waypoint_count = 0;
    EXPECT_EQ(path_nearest_waypoint(centre(5), centre(5), centre(5), centre(6)), 0);
}

// Searches over seeded maps, in network games (fixed budgets) and in single
// play (the fake clock keeps the budget's adaptation fixed), with the request
// solver finishing what did not complete. Every result a unit reads is folded
// into one digest, pinned so that a faster search must find the same paths.
struct ResultDigest {
    u64 value = 14695981039346656037ull;
    void add(i64 v) {
        for (i32 k = 0; k < 8; ++k)
            value = (value ^ static_cast<u8>(v >> (8 * k))) * 1099511628211ull;
    }
    void add_search(i32 result) {
        add(result);
        add(path_result_incomplete);
        add(path_next_target.x);
        add(path_next_target.y);
        add(path_next_tile);
        add(path_result_slot);
        add(path_request_result);
        add(path_walk_blocked_tile.x);
        add(path_walk_blocked_tile.y);
        add(working_path_count);
        for (i32 i = 0; i < working_path_count; ++i) {
            add(working_path[i].x);
            add(working_path[i].y);
        }
    }
};

std::vector<std::string> seeded_rocks(u32 seed, i32 size) {
    std::vector<std::string> rows(size, std::string(size, '.'));
    u32 state = seed;
    auto next = [&](i32 range) {
        state = state * 214013u + 2531011u;
        return static_cast<i32>((state >> 16) & 0x7FFF) % range;
    };
    for (i32 i = 0; i < size * 2; ++i) {
        const i32 x = next(size), y = next(size), w = 1 + next(5), h = 1 + next(5);
        for (i32 v = y; v < std::min(size, y + h); ++v)
            for (i32 u = x; u < std::min(size, x + w); ++u) rows[v][u] = '#';
    }
    return rows;
}

std::vector<std::string> river_with_bridge(i32 size) {
    std::vector<std::string> rows(size, std::string(size, '.'));
    for (i32 y = 0; y < size; ++y)
        for (i32 x = size / 2 - 1; x <= size / 2 + 1; ++x) rows[y][x] = (y == size / 4 || y == size / 4 + 1) ? '=' : 'r';
    return rows;
}

std::vector<std::string> islands(i32 size) {
    std::vector<std::string> rows(size, std::string(size, '~'));
    auto disc = [&](i32 cx, i32 cy, i32 r) {
        for (i32 y = 0; y < size; ++y)
            for (i32 x = 0; x < size; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) rows[y][x] = '.';
    };
    disc(size / 2, size / 2, size / 4);
    disc(size / 5, size * 3 / 4, size / 12);
    disc(size * 4 / 5, size / 5, size / 10);
    return rows;
}

TEST_F(Search, ResultsOverSeededMapsAreUnchanged) {
    FakeClock clock(1000);
    struct Case {
        std::vector<std::string> rows;
        char fill;
        char ground;  // the letter a start and goal stand on
    };
    const Case cases[] = {{seeded_rocks(99, 100), '.', '.'},
                          {serpentine(100), '.', '.'},
                          {river_with_bridge(100), '.', '.'},
                          {islands(100), '~', '~'},
                          {wall_with_gap(20), '.', '.'}};
    ResultDigest digest;
    u32 state = 5;
    auto next = [&](i32 range) {
        state = state * 214013u + 2531011u;
        return static_cast<i32>((state >> 16) & 0x7FFF) % range;
    };
    for (const Case& c : cases) {
        paint(10, 10, c.rows, c.fill);
        const i32 size = static_cast<i32>(c.rows.size());
        auto pick = [&](i32* x, i32* y) {
            do {
                *x = 1 + next(size - 2);
                *y = 1 + next(size - 2);
            } while (c.rows[*y][*x] != c.ground);
        };
        for (i32 network = 1; network >= 0; --network) {
            net_state = network ? NET_STATE_HOST : NET_STATE_OFF;
            path_call_kind = c.ground == '~' ? PATH_CALL_NAVAL : PATH_CALL_GROUND;
            reset_search_state();
            path_call_kind = c.ground == '~' ? PATH_CALL_NAVAL : PATH_CALL_GROUND;
            path_free_all();
            path_clear_requests();
            for (i32 q = 0; q < 40; ++q) {
                i32 sx, sy, gx, gy;
                pick(&sx, &sy);
                pick(&gx, &gy);
                path_wide_reuse = q % 3 == 0;
                // One draw a statement: the order of a call's arguments is the compiler's.
                const i32 jitter_y = next(9) - 4;
                const i32 jitter_x = next(9) - 4;
                digest.add_search(path_find_best(centre(sx) + jitter_x, centre(sy) + jitter_y, centre(gx), centre(gy)));
                digest.add(path_node_budget);
                clock.advance(static_cast<u32>(next(8)));
            }
            for (i32 step = 0; step < 60; ++step) {
                path_age_requests();
                path_process_requests();
                for (const PathRequest& r : path_request_queue) {
                    digest.add(r.state);
                    for (i32 w : r.words) digest.add(w);
                }
            }
        }
    }
    EXPECT_EQ(digest.value, 17533581911873609221ull);
}

// The four 160x160 maps the path benchmark measures, with the fixed budgets
// of network games: every search's result, and for one left incomplete every
// answer of the request solver that finishes it, folded into one digest per
// map. The digests were taken when the search was last taught to find other
// paths (corners slid to the inside of their bends); a faster search must
// find the very same.
TEST_F(Search, NetworkSearchesOnLargeMapsAreUnchanged) {
    FakeClock clock(1000);  // the solver's slices end by nodes added, never by a slow machine
    struct Case {
        const char* name;
        path_maps::Rows (*rows)();
        char fill;
        i32 category;
        i32 call_kind;
        u32 seed;
        u64 digest;
    };
    const Case cases[] = {
        {"open", path_maps::open_rows, '.', TERRAIN_CAT_LAND, PATH_CALL_GROUND, 101, 16378663533868266082ull},
        {"maze", path_maps::maze_rows, '#', TERRAIN_CAT_LAND, PATH_CALL_GROUND, 202, 12445168821931603658ull},
        {"river", path_maps::river_rows, '.', TERRAIN_CAT_LAND, PATH_CALL_GROUND, 303, 8615005367857883886ull},
        {"island", path_maps::island_rows, '~', TERRAIN_CAT_WATER, PATH_CALL_NAVAL, 404, 17542834894242238079ull},
        {"island to parent", path_maps::island_rows, '~', TERRAIN_CAT_WATER, PATH_CALL_NAVAL_TO_PARENT, 505, 643134857831417032ull},
    };
    constexpr i32 PAIRS = 300;
    constexpr i32 SOLVER_STEP_LIMIT = 400;
    for (const Case& c : cases) {
        paint(path_maps::CELLS, path_maps::CELLS, c.rows(), c.fill);
        net_state = NET_STATE_HOST;
        path_call_kind = c.call_kind;
        path_free_all();
        path_clear_requests();
        path_maps::Lcg r{c.seed};
        // A tile a unit of the category may stand on.
        auto pick = [&](i32* x, i32* y) {
            for (;;) {
                *x = 2 + r.next(path_maps::TILES - 4);
                *y = 2 + r.next(path_maps::TILES - 4);
                const i32 k = map_terrain_class_at(centre(*x), centre(*y));
                if (path_tile_byte(*x, *y) != 0 && terrain_category_table[k] == c.category) return;
            }
        };
        ResultDigest digest;
        i32 searched = 0;
        while (searched < PAIRS) {
            i32 sx, sy, gx, gy;
            pick(&sx, &sy);
            pick(&gx, &gy);
            if (path_walk_straight(sx, sy, gx, gy) == 0) continue;
            ++searched;
            // Mostly an empty store, so that the search runs; now and then the
            // paths found so far stay for the next pairs to reuse.
            if (searched % 4 != 0) {
                path_free_all();
                path_clear_requests();
            }
            path_wide_reuse = searched % 5 == 0;
            const i32 offset = r.next(9) - 4;
            digest.add_search(path_find_best(centre(sx) + offset, centre(sy), centre(gx), centre(gy)));
            const i32 slot = path_request_result;
            if (!path_result_incomplete || slot <= 0 || slot >= PATH_REQUEST_SLOTS) continue;
            i32 steps = 0;
            while (steps < SOLVER_STEP_LIMIT && path_request_queue[slot].state <= PATH_REQUEST_QUEUED) {
                path_age_requests();
                path_process_requests();
                ++steps;
            }
            const PathRequest& answer = path_request_queue[slot];
            digest.add(steps);
            digest.add(answer.state);
            for (i32 w : answer.words) digest.add(w);
            const i32 stored = answer.words[0];
            if (answer.state != PATH_REQUEST_SOLVED || stored < 0 || stored >= PATH_STORE_SLOTS) continue;
            if (const StoredPath* p = stored_path_table[stored]) {
                digest.add(p->count);
                for (i32 i = 0; i < p->count; ++i) {
                    digest.add(stored_path_points(p)[i].x);
                    digest.add(stored_path_points(p)[i].y);
                }
            }
        }
        EXPECT_EQ(digest.value, c.digest) << c.name;
        path_free_grid();
    }
}

// The maze of the benchmark with the budgets of network games: every leg of
// a path a search completes is in sight from its start, and with its corners on the inside of the bends the paths come within a fifth
// of the shortest way on average (measured against a search of every tile by
// the walk's own step rule).
TEST_F(Search, MazePathsKeepTheirLegsInSightAndComeNearTheShortest) {
    FakeClock clock(1000);
    paint(path_maps::CELLS, path_maps::CELLS, path_maps::maze_rows(), '#');
    net_state = NET_STATE_HOST;
    path_call_kind = PATH_CALL_GROUND;
    constexpr i32 T = path_maps::TILES;
    auto octile = [](i32 dx, i32 dy) {
        dx = std::abs(dx);
        dy = std::abs(dy);
        return std::max(dx, dy) + (std::sqrt(2.0) - 1.0) * std::min(dx, dy);
    };
    // Shortest lengths from one tile by the straight walk's step rule.
    auto shortest = [&](i32 sx, i32 sy, i32 gx, i32 gy) {
        std::vector<f64> dist(static_cast<size_t>(T * T), 1e18);
        std::vector<std::pair<f64, i32>> open{{0.0, sy * T + sx}};
        dist[static_cast<size_t>(sy * T + sx)] = 0;
        auto later = [](const std::pair<f64, i32>& a, const std::pair<f64, i32>& b) { return a.first > b.first; };
        while (!open.empty()) {
            std::pop_heap(open.begin(), open.end(), later);
            const auto [d, at] = open.back();
            open.pop_back();
            if (d > dist[static_cast<size_t>(at)]) continue;
            if (at == gy * T + gx) return d;
            const i32 x = at % T, y = at / T;
            const u8 bits = path_tile_byte(x, y);
            for (i32 k = 0; k < PATH_DIRECTIONS; ++k) {
                const i32 nx = x + direction_dx_table[k], ny = y + direction_dy_table[k];
                if (nx < 1 || ny < 1 || nx > T - 2 || ny > T - 2 || !(bits >> k & 1) || !(bits >> ((k + 1) & 7) & 1) ||
                    !(bits >> ((k + 7) & 7) & 1))
                    continue;
                const f64 nd = d + ((k & 1) ? std::sqrt(2.0) : 1.0);
                if (nd >= dist[static_cast<size_t>(ny * T + nx)]) continue;
                dist[static_cast<size_t>(ny * T + nx)] = nd;
                open.push_back({nd, ny * T + nx});
                std::push_heap(open.begin(), open.end(), later);
            }
        }
        return -1.0;
    };
    path_maps::Lcg r{606};
    auto pick = [&](i32* x, i32* y) {
        do {
            *x = 2 + r.next(T - 4);
            *y = 2 + r.next(T - 4);
        } while (path_tile_byte(*x, *y) == 0);
    };
    f64 ratio_sum = 0;
    i32 complete = 0;
    for (i32 pair = 0; pair < 60; ++pair) {
        i32 sx, sy, gx, gy;
        pick(&sx, &sy);
        pick(&gx, &gy);
        if (path_walk_straight(sx, sy, gx, gy) == 0) continue;
        path_free_all();
        path_clear_requests();
        path_find_best(centre(sx), centre(sy), centre(gx), centre(gy));
        if (path_result_incomplete) continue;
        ++complete;
        f64 length = 0;
        PathPoint at = {sx, sy};
        for (i32 i = 0; i < working_path_count; ++i) {
            const PathPoint next = working_path[i];
            SCOPED_TRACE(testing::Message() << "pair " << pair << " leg " << i << " (" << at.x << "," << at.y << ") to ("
                                            << next.x << "," << next.y << ")");
            if (i > 0)  // the start point's own leg is the mover's business
                EXPECT_EQ(path_line_blocked(static_cast<f32>(centre(at.x)), static_cast<f32>(centre(at.y)),
                                            static_cast<f32>(centre(next.x)), static_cast<f32>(centre(next.y))),
                          0);
            length += octile(next.x - at.x, next.y - at.y);
            at = next;
        }
        const f64 best = shortest(sx, sy, gx, gy);
        ASSERT_GT(best, 0.0);
        ratio_sum += length / best;
    }
    ASSERT_GT(complete, 20);
    EXPECT_LE(ratio_sum / complete, 1.2);
    net_state = NET_STATE_OFF;
    path_free_grid();
}

class DemoSearch : public ProjectTest {
protected:
    void TearDown() override {
        path_free_grid();
        ProjectTest::TearDown();
    }
};

TEST_F(DemoSearch, CrossesTheRiverByTheBridge) {
    FakeClock clock(1000);
    ASSERT_TRUE(copy_demo_data(folder.root()));
    map_load_project("data\\maps\\demo.prj");
    ASSERT_EQ(path_create_grid(), 1);
    const i32 sx = 40 * 32 + 16, sy = 40 * 32 + 16, gx = 80 * 32 + 16, gy = 40 * 32 + 16;
    ASSERT_GT(path_find_best(sx, sy, gx, gy), 0);
    EXPECT_EQ(path_result_incomplete, 0);
    ASSERT_GE(path_result_slot, 0);
    bool on_bridge = false;
    for (i32 i = 0; i < working_path_count; ++i)
        on_bridge |= working_path[i].y >= 78 && working_path[i].y <= 83 && working_path[i].x >= 58 && working_path[i].x <= 64;
    EXPECT_TRUE(on_bridge);
    expect_drivable(sx, sy);
}

}  // namespace

}  // namespace path_search_test_cpp
