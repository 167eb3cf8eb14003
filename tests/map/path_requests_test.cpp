#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "ai/auto_engage.h"
#include "ai/behaviour_move.h"
#include "ai/weapon_reach.h"
#include "map/path_fixture.h"
#include "sim/object_flags.h"
#include "support/path_maps.h"

namespace path_requests_test_cpp {

namespace {

// The process a unit returns to: drive straight at the aim point and stop
// on it. Counts its calls so tests see when a unit is back in it.
i32 drive_calls = 0;
i32 drive_to_aim(i32 row) {
    ++drive_calls;
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    const f32 dx = static_cast<f32>(o.aim_x) - p.x, dy = static_cast<f32>(o.aim_y) - p.y;
    const f32 d = std::sqrt(dx * dx + dy * dy);
    if (d <= o.max_speed) {
        o.vel_x = dx;
        o.vel_y = dy;
        return 1;
    }
    o.vel_x = dx / d * o.max_speed;
    o.vel_y = dy / d * o.max_speed;
    return 1;
}

class PathRequests : public PathWorld {
protected:
    void SetUp() override {
        PathWorld::SetUp();
        drive_calls = 0;
    }

    // One simulation step as far as paths go: reference counts, the unit's
    // process, its movement along its velocity, then the request queue.
    void step(const std::vector<i32>& rows) {
        path_clear_refcounts();
        for (i32 row = 0; row < object_count; ++row) path_add_reference(row);
        for (i32 row : rows) {
            ObjectRecord& o = object_table[row];
            if (o.process) o.process(row);
            placement_table[row].x += o.vel_x;
            placement_table[row].y += o.vel_y;
            o.vel_x = o.vel_y = 0.0f;
        }
        path_process_requests();
        path_age_requests();
        ++simulation_tick;
        host_clock_advance(50);
    }

    // Sends the unit toward the goal; the number of steps until it stands
    // within 2 units of it, -1 when it does not arrive in `limit` steps. No
    // step may end on a closed tile.
    i32 drive(i32 row, i32 gx, i32 gy, i32 limit) {
        ObjectRecord& o = object_table[row];
        o.aim_x = o.dest_x = gx;
        o.aim_y = o.dest_y = gy;
        o.process = drive_to_aim;
        EXPECT_EQ(path_start_move(row, gx, gy), 1);
        EXPECT_EQ(o.process, path_follow_handler);
        for (i32 n = 1; n <= limit; ++n) {
            step({row});
            const PlacementRecord& p = placement_table[row];
            EXPECT_NE(path_tile_byte(static_cast<i32>(p.x) >> 5, static_cast<i32>(p.y) >> 5), 0)
                << "step " << n << " at " << p.x << ", " << p.y;
            if (std::fabs(p.x - gx) < 2.0f && std::fabs(p.y - gy) < 2.0f && o.process == drive_to_aim) return n;
        }
        return -1;
    }
};

// A wall down column 15 with a gap at the bottom.
std::vector<std::string> wall_map() {
    auto rows = blank_rows(3, 2);
    fill_tiles(rows, 15, 0, 15, 14, '#');
    return rows;
}

// Walls across a square map of `cells` cells every `spacing` rows, with their
// gap at alternate ends.
std::vector<std::string> serpentine_map(i32 cells = 4, i32 spacing = 8) {
    auto rows = blank_rows(cells, cells);
    const i32 side = cells * 10;
    for (i32 y = spacing, wall = 1; y < side - 2; y += spacing, ++wall) {
        const bool gap_left = wall % 2 == 1;
        for (i32 x = 0; x < side; ++x)
            if (gap_left ? x >= 5 : x < side - 5) rows[y][x] = '#';
    }
    return rows;
}

TEST_F(PathRequests, AUnitWhoseWayIsClearNeverStartsAPath) {
    build(wall_map());
    const i32 row = spawn_unit(land_def, centre(3), centre(3), drive_to_aim);
    EXPECT_EQ(path_start_move(row, centre(10), centre(8)), 0);
    EXPECT_EQ(object_table[row].process, drive_to_aim);
    EXPECT_EQ(object_table[row].path_id, 0);
}

TEST_F(PathRequests, PlanningRefusesWhatCannotFollowAPath) {
    build(wall_map());
    struct Case {
        const char* what;
        void (*setup)(i32 row);
    } cases[] = {
        {"aircraft", [](i32 row) { object_table[row].mode_byte = 1; }},
        {"helicopter", [](i32 row) { object_table[row].mode_byte = 2; }},
        {"in the air", [](i32 row) { placement_table[row].altitude = 5; }},
        {"standing", [](i32 row) { object_table[row].speed = 0.0f; }},
        {"not an object", [](i32 row) { placement_table[row].kind = PLACE_KIND_SMOKE; }},
        {"engaging", [](i32 row) { object_table[row].process = ai_auto_engage; }},
        {"a static row", [](i32 row) { static_object_count = row + 1; }},
    };
    for (const Case& c : cases) {
        const i32 row = spawn_unit(land_def, centre(5), centre(5), drive_to_aim);
        c.setup(row);
        f32 nx = -1.0f, ny = -1.0f;
        EXPECT_EQ(path_plan_move(row, placement_table[row].x, placement_table[row].y, centre(25),
                                 centre(5), &nx, &ny, 0),
                  0)
            << c.what;
        static_object_count = 0;
        obj_clear_row(row);
    }
    // A start off the map plans nothing either.
    const i32 row = spawn_unit(land_def, centre(5), centre(5), drive_to_aim);
    f32 nx = 0, ny = 0;
    EXPECT_EQ(path_plan_move(row, -40.0f, 100.0f, centre(25), centre(5), &nx, &ny, 0), 0);
    EXPECT_EQ(terrain_outside_is_nopass, 0);
}

TEST_F(PathRequests, AShipIsNotSentOntoLand) {
    auto rows = blank_rows(3, 2, '~');
    fill_tiles(rows, 15, 0, 15, 14, '#');
    fill_tiles(rows, 24, 0, 29, 19, '.');
    build(rows);
    const i32 row = spawn_unit(ship_def, centre(5), centre(5), drive_to_aim);
    f32 nx = 0, ny = 0;
    EXPECT_EQ(path_plan_move(row, placement_table[row].x, placement_table[row].y, centre(26),
                             centre(5), &nx, &ny, 0),
              0);
    EXPECT_EQ(path_call_kind, PATH_CALL_NAVAL);
    // Open water behind the wall is fine.
    EXPECT_GT(path_plan_move(row, placement_table[row].x, placement_table[row].y, centre(20),
                             centre(5), &nx, &ny, 0),
              0);
}

// A landing craft sent ashore makes for the open water beside the point and
// keeps the heading from there to the point, along which it lands.
TEST_F(PathRequests, ALandingCraftSentAshoreMakesForTheWaterBesideThePoint) {
    auto rows = blank_rows(3, 2, '~');
    fill_tiles(rows, 15, 0, 15, 14, '#');
    fill_tiles(rows, 24, 0, 29, 19, '.');
    build(rows);
    resource_def_table[ship_def].armor_class = ARMOR_LANDING_CRAFT;
    const i32 row = spawn_unit(ship_def, centre(5), centre(5), drive_to_aim);
    ObjectRecord& o = object_table[row];
    const i32 shore_x = centre(26), shore_y = centre(5);
    o.aim_x = o.dest_x = shore_x;
    o.aim_y = o.dest_y = shore_y;
    EXPECT_EQ(path_start_move(row, shore_x, shore_y), 1);
    EXPECT_EQ(o.process, path_follow_handler);
    // Aim and destination moved onto open water short of the land.
    EXPECT_EQ(o.aim_x, o.dest_x);
    EXPECT_EQ(o.aim_y, o.dest_y);
    EXPECT_LT(o.aim_x, 24 * 32);
    EXPECT_GT(o.aim_x, 15 * 32);
    EXPECT_EQ(map_terrain_class_at(o.aim_x, o.aim_y), TERRAIN_OCEAN);
    // Its landing heading points east, at the shore.
    const i32 h = o.build_row & 4095;
    EXPECT_TRUE(h <= 256 || h >= 4096 - 256) << h;
}

TEST_F(PathRequests, AGoalOnGroundTheUnitCannotEnterIsPulledBackTowardTheStart) {
    auto rows = blank_rows(3, 2);
    fill_tiles(rows, 14, 2, 27, 17, '#');
    build(rows);
    const i32 row = spawn_unit(land_def, centre(5), centre(10), drive_to_aim);
    const f32 sx = placement_table[row].x, sy = placement_table[row].y;
    // At the block's edge a free neighbour takes the goal (west first when
    // east is closed, east at the far side); deep inside it the goal walks
    // back toward the start to the second enterable point.
    struct Case {
        i32 tx, ty;
        i32 expected_tx;
    } cases[] = {{14, 10, 13}, {27, 10, 28}, {20, 10, 12}, {22, 4, -1}};
    for (const Case& c : cases) {
        f32 gx = static_cast<f32>(centre(c.tx)), gy = static_cast<f32>(centre(c.ty));
        EXPECT_EQ(path_slide_along_obstacle(row, sx, sy, &gx, &gy), 1) << c.tx;
        const i32 tx = static_cast<i32>(gx) >> 5, ty = static_cast<i32>(gy) >> 5;
        EXPECT_NE(path_tile_byte(tx, ty), 0) << c.tx << " -> " << tx << ", " << ty;
        if (c.expected_tx >= 0)
            EXPECT_EQ(tx, c.expected_tx) << c.tx;
        else
            EXPECT_LT(tx, 14) << c.tx;
    }
    // An open goal stays where it is.
    f32 gx = static_cast<f32>(centre(8)), gy = static_cast<f32>(centre(3));
    EXPECT_EQ(path_slide_along_obstacle(row, sx, sy, &gx, &gy), 1);
    EXPECT_EQ(gx, centre(8));
    EXPECT_EQ(gy, centre(3));
}

TEST_F(PathRequests, AGoalFarOffTheMapComesBackToItsEdge) {
    build(blank_rows(3, 2));  // 960 x 640
    const i32 row = spawn_unit(land_def, centre(5), centre(10), drive_to_aim);
    const f32 sx = placement_table[row].x, sy = placement_table[row].y;
    const i32 saved = terrain_outside_is_nopass;
    terrain_outside_is_nopass = 1;  // as for a land unit on the map
    const f32 far = 536870912.0f;   // 2^29
    struct Case {
        const char* name;
        f32 gx, gy;
        f32 want_x, want_y;  // where the goal lands (0: anywhere on the map)
    } const cases[] = {
        {"just past the east edge", 1060.0f, sy, 900.0f, sy},
        {"far to the east", far, sy, 0.0f, sy},
        {"far to the west", -far, sy, 0.0f, sy},
        {"far to the south-east", far, far, 0.0f, 0.0f},
        {"at the end of the range", 2147483647.0f, -2147483648.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f32 gx = c.gx, gy = c.gy;
        EXPECT_EQ(path_slide_along_obstacle(row, sx, sy, &gx, &gy), 1);
        EXPECT_TRUE(gx >= 0.0f && gx < 960.0f && gy >= 0.0f && gy < 640.0f) << gx << ", " << gy;
        if (c.want_x != 0.0f) EXPECT_EQ(gx, c.want_x);
        if (c.want_y != 0.0f) EXPECT_EQ(gy, c.want_y);
    }
    // A line that never crosses the map finds no ground to come back to.
    f32 gx = far, gy = -far;
    EXPECT_EQ(path_slide_along_obstacle(row, far, -far + 5000.0f, &gx, &gy), 0);
    terrain_outside_is_nopass = saved;
}

TEST_F(PathRequests, AUnitFollowsAPlannedPathAroundAWallToItsGoal) {
    build(wall_map());
    const i32 row = spawn_unit(land_def, centre(5), centre(5));
    const i32 gx = centre(25), gy = centre(5);
    const i32 steps = drive(row, gx, gy, 600);
    // Down to the gap, through it and back up: some 30 tiles at 3 units a
    // step, about 320 steps.
    EXPECT_GT(steps, 0);
    EXPECT_LT(steps, 400);
    EXPECT_EQ(object_table[row].path_id, 0);
    EXPECT_EQ(object_table[row].state_flags & STATEF_PATH_INCOMPLETE, 0u);
}

TEST_F(PathRequests, AnIncompleteSearchIsFinishedByTheSolverAndTheUnitArrives) {
    // A maze, where even a well steered search takes more than one slice.
    build(path_maps::maze_rows());
    path_node_budget = 30;
    path_node_cap = 10;
    path_call_kind = PATH_CALL_GROUND;
    const i32 row = spawn_unit(land_def, centre(2), centre(2));
    ObjectRecord& o = object_table[row];
    o.max_speed = 12.0f;  // some 600 tiles of maze
    const i32 gx = centre(81), gy = centre(21);
    o.aim_x = o.dest_x = gx;
    o.aim_y = o.dest_y = gy;
    o.process = drive_to_aim;
    ASSERT_EQ(path_start_move(row, gx, gy), 1);
    ASSERT_LT(o.path_id, 0);
    EXPECT_EQ(o.path_data, o.path_id);
    EXPECT_NE(o.state_flags & STATEF_PATH_INCOMPLETE, 0u);
    const i32 slot = -o.path_id;
    ASSERT_EQ(path_request_queue[slot].state, PATH_REQUEST_QUEUED);

    // Keep the immediate search from growing back while the solver works.
    path_node_budget = 30;
    path_node_cap = 10;
    i32 solver_steps = 0;
    while (path_request_queue[slot].state == PATH_REQUEST_QUEUED && solver_steps < 100) {
        step({row});
        ++solver_steps;
        EXPECT_EQ(o.vel_x, 0.0f);
        EXPECT_LE(path_request_search.count, PATH_REQUEST_NODE_POOL);
    }
    EXPECT_GT(solver_steps, 1) << "the request should take several steps";
    EXPECT_LT(solver_steps, 100);
    EXPECT_EQ(path_request_queue[slot].state, PATH_REQUEST_SOLVED - 1);
    step({row});  // the unit reads the answer in the next step
    EXPECT_GE(o.path_id, 1) << "the unit took the answer";
    EXPECT_EQ(o.path_data, 0);
    EXPECT_EQ(path_request_current, 0);

    i32 n = 0;
    for (; n < 5000; ++n) {
        step({row});
        if (std::fabs(placement_table[row].x - gx) < 2.0f && std::fabs(placement_table[row].y - gy) < 2.0f &&
            o.process == drive_to_aim)
            break;
    }
    // About 600 tiles at 12 units a step take some 1600 steps.
    EXPECT_LT(n, 2500) << placement_table[row].x << ", " << placement_table[row].y;
}

TEST_F(PathRequests, AUnitChasingATargetInSightLeavesThePath) {
    build(wall_map());
    const i32 target = spawn_unit(land_def, centre(12), centre(9));
    const i32 row = spawn_unit(land_def, centre(5), centre(5), path_follow_handler);
    ObjectRecord& o = object_table[row];
    o.saved_process = ai_state_move_to_target;
    o.target = target;
    // Armed against ground targets, and out of reach: the pursuit drives on
    // toward the target.
    o.slot_weapon[ENGAGE_GROUND_TO_GROUND] = land_def;
    o.slot_flags[ENGAGE_GROUND_TO_GROUND] = WEAPON_HITS_GROUND;
    o.slot_p4[ENGAGE_GROUND_TO_GROUND] = 100;
    o.avoid_x = centre(12);
    o.avoid_y = centre(16);
    // Only every fourth step of this unit looks at the target.
    simulation_tick = (row & 3) ^ 1;
    EXPECT_EQ(path_follow_handler(row), 1);
    EXPECT_EQ(o.process, path_follow_handler);
    simulation_tick = row & 3;
    EXPECT_EQ(path_follow_handler(row), 1);
    EXPECT_EQ(o.process, ai_state_move_to_target);
    EXPECT_EQ(o.path_id, 0);
    // It heads for the target, down and to the right.
    EXPECT_GT(o.vel_x, 0.0f);
    EXPECT_GT(o.vel_y, 0.0f);
}

TEST_F(PathRequests, UnitsWithMutuallyVisibleEndsShareOneRequest) {
    build(wall_map());
    const i32 a = path_attach_request(100, 100, 800, 100);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(path_attach_request(110, 130, 820, 120), a);
    // Across the wall from the queued start: a request of its own.
    const i32 b = path_attach_request(800, 120, 820, 200);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(path_request_queue[b].words[0], 800);
    EXPECT_EQ(path_request_queue[b].words[3], 200);
    // Answered requests are not shared; a counted-down slot is claimed again.
    path_request_queue[a].state = PATH_REQUEST_SOLVED;
    EXPECT_EQ(path_attach_request(100, 100, 800, 100), 3);
    path_request_queue[5].state = -2;
    path_request_queue[4].state = 1;
    path_request_queue[4].words[0] = path_request_queue[4].words[2] = 5000;
    EXPECT_EQ(path_attach_request(300, 300, 300, 600), 5);
    EXPECT_EQ(path_request_queue[0].state, PATH_REQUEST_FREE);
}

TEST_F(PathRequests, AFullQueueAnswersZero) {
    build(wall_map());
    for (i32 s = 1; s < PATH_REQUEST_SLOTS; ++s) {
        path_request_queue[s].state = PATH_REQUEST_QUEUED;
        path_request_queue[s].words[0] = 700;  // behind the wall
        path_request_queue[s].words[1] = 100;
        path_request_queue[s].words[2] = 700;
        path_request_queue[s].words[3] = 100;
    }
    EXPECT_EQ(path_attach_request(100, 100, 100, 300), 0);
}

TEST_F(PathRequests, AnswersStayReadableForTheirTimeAndThenFreeTheSlot) {
    struct Case {
        i32 state;
        i32 readable_steps;
    } cases[] = {{PATH_REQUEST_SOLVED, 1}, {PATH_REQUEST_REUSED_OR_FAILED, 5}};
    for (const Case& c : cases) {
        path_clear_requests();
        path_request_queue[3] = PathRequest{c.state, {7, 100, 200, 30}};
        path_request_queue[4].state = PATH_REQUEST_QUEUED;
        path_age_requests();  // the step that answered it
        for (i32 k = 0; k < c.readable_steps; ++k) {
            EXPECT_GT(path_request_queue[3].state, 1) << c.state << " " << k;
            path_age_requests();
        }
        EXPECT_EQ(path_request_queue[3].state, PATH_REQUEST_FREE) << c.state;
        EXPECT_EQ(path_request_queue[3].words[0], 0);
        EXPECT_EQ(path_request_queue[4].state, PATH_REQUEST_QUEUED);
    }
}

TEST_F(PathRequests, AnUnreachableGoalFailsTheRequest) {
    auto rows = blank_rows(3, 2);
    for (i32 y = 6; y <= 12; ++y)
        for (i32 x = 20; x <= 26; ++x)
            if (y == 6 || y == 12 || x == 20 || x == 26) rows[y][x] = '#';
    build(rows);
    const i32 slot = path_attach_request(centre(4), centre(9), centre(23), centre(9));
    ASSERT_EQ(slot, 1);
    for (i32 k = 0; k < 200 && path_request_queue[slot].state == PATH_REQUEST_QUEUED; ++k) path_process_requests();
    const PathRequest& r = path_request_queue[slot];
    EXPECT_EQ(r.state, PATH_REQUEST_REUSED_OR_FAILED);
    for (i32 w : r.words) EXPECT_EQ(w, -1);
    EXPECT_EQ(path_request_current, 0);
}

TEST_F(PathRequests, ASecondRequestReusesTheFirstOnesStoredPath) {
    build(serpentine_map());
    const i32 goal_x = centre(20), goal_y = centre(36);
    const i32 first = path_attach_request(centre(20), centre(4), goal_x, goal_y);
    for (i32 k = 0; k < 100 && path_request_queue[first].state == PATH_REQUEST_QUEUED; ++k) path_process_requests();
    ASSERT_EQ(path_request_queue[first].state, PATH_REQUEST_SOLVED);
    const i32 stored = path_request_queue[first].words[0];
    ASSERT_GE(stored, 0);
    const StoredPath* p = stored_path_table[stored];
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(stored_path_points(p)[p->count - 1].x, 20);
    EXPECT_EQ(stored_path_points(p)[p->count - 1].y, 36);
    // Answer: the centre of the path's first point and its tile index.
    const PathPoint first_point = stored_path_points(p)[0];
    EXPECT_EQ(path_request_queue[first].words[1], centre(first_point.x));
    EXPECT_EQ(path_request_queue[first].words[2], centre(first_point.y));
    EXPECT_EQ(path_request_queue[first].words[3], path_tile_index(first_point));

    const i32 second = path_attach_request(centre(12), centre(5), goal_x + 40, goal_y);
    ASSERT_NE(second, first);
    path_process_requests();
    EXPECT_EQ(path_request_queue[second].state, PATH_REQUEST_REUSED_OR_FAILED);
    EXPECT_EQ(path_request_queue[second].words[0], stored);
}

TEST_F(PathRequests, NoStepAddsANodePastTheSolversPool) {
    build(path_maps::maze_rows());
    const i32 slot = path_attach_request(centre(2), centre(2), centre(157), centre(157));
    path_process_requests();  // the request is begun and runs one slice
    ASSERT_EQ(path_request_current, slot);
    ASSERT_GE(path_request_next_node, 0);
    // Bring the pool to its last few nodes: pad it with expanded nodes on the
    // start tile, then hand the solver an open node with room for 8 rays.
    PathSearch& s = path_request_search;
    const PathNode pad = s.nodes[1];
    for (i32 i = s.count; i < PATH_REQUEST_NODE_POOL - 3; ++i) {
        s.nodes[i] = pad;
        s.nodes[i].state = PATH_NODE_EXPANDED;
        s.nodes[i].parent = 1;
    }
    s.count = PATH_REQUEST_NODE_POOL - 3;
    for (i32 k = 0; k < 50 && path_request_queue[slot].state == PATH_REQUEST_QUEUED; ++k) {
        path_process_requests();
        EXPECT_LE(s.count, PATH_REQUEST_NODE_POOL);
    }
    // The rays of the last expansion ran into the pool's end, and a full pool
    // ends the request.
    EXPECT_EQ(s.count, PATH_REQUEST_NODE_POOL);
    EXPECT_NE(path_request_queue[slot].state, PATH_REQUEST_QUEUED);
    EXPECT_EQ(path_request_current, 0);
}

// --- Waiting for a request -----------------------------------------------------------

class PathWaiting : public PathRequests {
protected:
    void SetUp() override {
        PathRequests::SetUp();
        build(wall_map());
        row = spawn_unit(land_def, centre(5), centre(5));
        ObjectRecord& o = object_table[row];
        o.process = path_follow_handler;
        o.saved_process = drive_to_aim;
        o.aim_x = o.dest_x = centre(25);
        o.aim_y = o.dest_y = centre(5);
        o.target = 7;
        o.path_id = -3;
        o.path_data = -3;
        o.avoid_count = 1;
        path_request_queue[3].state = PATH_REQUEST_QUEUED;
    }

    i32 row = 0;
};

TEST_F(PathWaiting, AWaitingUnitStandsStill) {
    object_table[row].vel_x = 2.0f;
    EXPECT_EQ(path_follow_handler(row), 1);
    EXPECT_EQ(object_table[row].process, path_follow_handler);
    EXPECT_EQ(object_table[row].vel_x, 0.0f);
    EXPECT_EQ(object_table[row].avoid_count, 2);
    EXPECT_EQ(object_table[row].state_flags & STATEF_FORCE_MOVE, 0u);
}

TEST_F(PathWaiting, AFailedRequestStopsTheUnitAndReturnsItToItsProcess) {
    path_request_queue[3] = PathRequest{PATH_REQUEST_REUSED_OR_FAILED, {-1, -1, -1, -1}};
    object_table[row].state_flags |= STATEF_FORCE_MOVE;
    path_follow_handler(row);
    const ObjectRecord& o = object_table[row];
    EXPECT_EQ(o.process, drive_to_aim);
    EXPECT_EQ(drive_calls, 1) << "the saved process runs at once";
    EXPECT_EQ(o.path_id, 0);
    EXPECT_EQ(o.path_data, 0);
    // The move order to its own position that follows leaves it without a target.
    EXPECT_EQ(o.target, 0);
    EXPECT_EQ(o.aim_x, static_cast<i32>(placement_table[row].x));
    EXPECT_EQ(o.dest_y, static_cast<i32>(placement_table[row].y));
    EXPECT_EQ(o.state_flags & STATEF_FORCE_MOVE, 0u);
}

TEST_F(PathWaiting, AnAnswerWithAStoredPathSetsTheUnitOnIt) {
    working_path_count = 3;
    working_path[0] = {6, 16};
    working_path[1] = {20, 16};
    working_path[2] = {25, 5};
    const i32 slot = path_store();
    path_request_queue[3] = PathRequest{PATH_REQUEST_SOLVED - 1, {slot, centre(6), centre(16), 0}};
    path_request_queue[3].words[3] = path_tile_index(working_path[0]);
    path_follow_handler(row);
    const ObjectRecord& o = object_table[row];
    EXPECT_EQ(o.path_id, slot + 1);
    EXPECT_EQ(o.path_data, 0);
    EXPECT_EQ(o.process, path_follow_handler);
    EXPECT_NE(o.state_flags & STATEF_FORCE_MOVE, 0u);
    EXPECT_TRUE(o.vel_x != 0.0f || o.vel_y != 0.0f);
}

TEST_F(PathWaiting, SinglePlayGivesUpAfterTheWaitLimitAndANetworkClientWaitsOn) {
    for (i32 k = 1; k < PATH_WAIT_LIMIT - 1; ++k) path_follow_handler(row);
    EXPECT_EQ(object_table[row].process, path_follow_handler);
    path_follow_handler(row);  // the counter reaches the limit
    EXPECT_EQ(object_table[row].process, drive_to_aim);
    EXPECT_EQ(object_table[row].path_id, 0);
    EXPECT_EQ(object_table[row].avoid_count, 0);

    ObjectRecord& o = object_table[row];
    o.process = path_follow_handler;
    o.path_id = -3;
    o.avoid_count = 1;
    net_state = NET_STATE_CLIENT;
    for (i32 k = 0; k < 2 * PATH_WAIT_LIMIT; ++k) path_follow_handler(row);
    EXPECT_EQ(o.process, path_follow_handler);
    EXPECT_EQ(o.path_id, -3);
    // However long: a count at its top stays there (one from a saved game, say).
    o.avoid_count = INT_MAX;
    path_follow_handler(row);
    EXPECT_EQ(o.avoid_count, INT_MAX);
    EXPECT_EQ(o.process, path_follow_handler);
}

TEST_F(PathWaiting, ARequestSlotOutsideTheQueueIsDropped) {
    for (i32 id : {-PATH_REQUEST_SLOTS, -500, INT_MIN, -PATH_REQUEST_SLOTS - 1}) {
        ObjectRecord& o = object_table[row];
        o.process = path_follow_handler;
        o.path_id = id;
        o.path_data = id;
        path_follow_handler(row);
        EXPECT_EQ(o.process, drive_to_aim) << id;
        EXPECT_EQ(o.path_id, 0) << id;
        EXPECT_EQ(o.path_data, 0) << id;
    }
}

TEST_F(PathWaiting, AnAnswerNamingNoStoredPathIsAFailure) {
    for (i32 slot : {PATH_STORE_SLOTS, 5, -7, INT_MAX}) {
        ObjectRecord& o = object_table[row];
        o.process = path_follow_handler;
        o.path_id = -3;
        path_request_queue[3] = PathRequest{PATH_REQUEST_SOLVED - 1, {slot, 100, 100, 3}};
        path_follow_handler(row);
        EXPECT_EQ(o.process, drive_to_aim) << slot;
        EXPECT_EQ(o.path_id, 0) << slot;
    }
}

TEST_F(PathWaiting, AdvancingIgnoresPathIdsOutsideTheStore) {
    for (i32 id : {0, PATH_STORE_SLOTS + 1, 12, -4}) {
        object_table[row].path_id = id;
        EXPECT_EQ(path_advance_unit(row, 0), 0) << id;
    }
    EXPECT_EQ(path_advance_unit(-1, 0), 0);
    EXPECT_EQ(path_advance_unit(OBJ_TABLE_ROWS, 0), 0);
}

}  // namespace

}  // namespace path_requests_test_cpp
