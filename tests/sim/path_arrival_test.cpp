// A unit sent along a planned path around a wall reaches its goal, moved by
// the simulation step alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ai/orders.h"
#include "map/passability.h"
#include "map/path_requests.h"
#include "map/terrain_query.h"
#include "map/terrain_classes.h"
#include "sim/armour_classes.h"
#include "sim/weapons.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "support/scenario.h"

namespace path_arrival_test_cpp {

namespace {

// The behaviour the unit returns to on arrival: it stops there.
i32 halt(i32 row) {
    object_table[row].vel_x = object_table[row].vel_y = 0.0f;
    return 1;
}

TEST(PathArrival, AUnitGoesRoundAWallToItsGoal) {
    Scenario world(3);
    world.flat_map(2, 2, TERRAIN_HARD_DIRT);
    // A wall across the map with one gap near its top.
    world.paint_rect(10, 3, 10, 19, TERRAIN_NOPASS);
    path_rebuild_grid();
    const i32 def = world.add_def(0, "Tank", DEF_TYPE_LAND, 1.0f, 0, 8.0f);
    const i32 row = world.spawn(def, 5 * 32 + 16, 12 * 32 + 16);
    ASSERT_GT(row, 0);
    object_table[row].process = halt;
    object_table[row].counted = 1;
    const i32 gx = 15 * 32 + 16, gy = 12 * 32 + 16;
    object_table[row].aim_x = object_table[row].dest_x = gx;
    object_table[row].aim_y = object_table[row].dest_y = gy;
    ASSERT_EQ(path_start_move(row, gx, gy), 1) << "the wall is in the way";
    EXPECT_EQ(object_table[row].process, path_follow_handler);
    i32 steps = 0;
    while (object_table[row].process != halt && steps < 600) {
        world.run(1);
        ++steps;
        // Past the wall only through its gap (a corner may be cut).
        const f32 x = placement_table[row].x, y = placement_table[row].y;
        if (x >= 10 * 32 && x < 11 * 32) {
            EXPECT_LT(y, 4 * 32 + 8) << "step " << steps;
        }
    }
    world.run(2);
    const f32 dx = placement_table[row].x - gx, dy = placement_table[row].y - gy;
    EXPECT_LT(std::sqrt(dx * dx + dy * dy), 32.0f) << "after " << steps << " steps";
    EXPECT_LT(steps, 600);
    EXPECT_EQ(object_table[row].vel_x, 0.0f);
    path_free_grid();
}

// A wall across the map at tile column 10 with its gap in the top three rows.
// The unit stands east of it facing east; its goal lies west, behind it.
struct TurnTrace {
    i32 steps = -1;         // until it is back in its own process
    f32 arrival = 1e9f;     // its distance from the goal two steps later
    i32 turning_steps = 0;  // steps that ended with the heading short of its target
    i32 largest_turn = 0;   // the most the heading moved in one step
    f32 fastest_turning = 0.0f;  // the longest move of a step spent turning
    f32 fastest = 0.0f;          // the longest move of any step
    f32 top_speed = 0.0f;        // the unit's own
};

// Ordered like a player orders it: the move order, then the step alone.
bool arrived(i32 row) {
    const ObjectRecord& o = object_table[row];
    return o.process == wpn_run_next_order && o.vel_x == 0.0f && o.vel_y == 0.0f;
}

TurnTrace send_behind(i32 armor, f32 speed) {
    Scenario world(3);
    world.flat_map(2, 2, TERRAIN_HARD_DIRT);
    world.paint_rect(10, 3, 10, 19, TERRAIN_NOPASS);
    path_rebuild_grid();
    const i32 def = world.add_def(0, "Runner", DEF_TYPE_LAND, speed, armor, 8.0f);
    const i32 row = world.spawn(def, 15 * 32 + 16, 12 * 32 + 16, 0);
    TurnTrace t;
    if (row <= 0) {
        ADD_FAILURE() << "no row";
        return t;
    }
    const PlacementRecord& p = placement_table[row];
    t.top_speed = object_table[row].max_speed;
    const i32 gx = 5 * 32 + 16, gy = 12 * 32 + 16;
    world.run(1);
    EXPECT_EQ(ai_give_order(row, gx, gy, 0, ORDER_MOVE, ORDER_NOW), 1);
    bool followed = false;
    i32 n = 0;
    while (!arrived(row) && n < 1000) {
        const f32 x0 = p.x, y0 = p.y;
        const i32 h0 = p.heading & 4095;
        world.run(1);
        ++n;
        const bool following = object_table[row].process == path_follow_handler;
        followed = followed || following;
        const f32 moved = std::hypot(p.x - x0, p.y - y0);
        i32 turned = std::abs((p.heading & 4095) - h0);
        if (turned > 2048) turned = 4096 - turned;
        if (following) {
            t.largest_turn = std::max(t.largest_turn, turned);
            t.fastest = std::max(t.fastest, moved);
            if (p.heading != p.target_heading) {
                ++t.turning_steps;
                t.fastest_turning = std::max(t.fastest_turning, moved);
            }
        }
        // Past the wall only through its gap (a corner may be cut).
        if (p.x >= 10 * 32 && p.x < 11 * 32) EXPECT_LT(p.y, 4 * 32 + 8) << "step " << n;
    }
    EXPECT_TRUE(followed) << "the wall sends it along a path";
    if (arrived(row)) t.steps = n;
    t.arrival = std::hypot(p.x - gx, p.y - gy);
    path_free_grid();
    return t;
}

// A vehicle sent behind itself turns round over several steps, crawls while
// it turns, and still gets there.
TEST(PathArrival, AVehicleSentBehindItselfTurnsOverSeveralStepsAndSlowsWhileTurning) {
    const TurnTrace t = send_behind(0, 3.0f);
    const f32 speed = t.top_speed;
    ASSERT_GT(speed, 1.0f);
    EXPECT_GT(t.steps, 0) << "it arrives";
    EXPECT_LT(t.arrival, 32.0f);
    EXPECT_GE(t.turning_steps, 4) << "the half turn takes several steps";
    EXPECT_LT(t.largest_turn, 512) << "no step swings it round";
    EXPECT_LE(t.fastest_turning, speed * 0.25f + 0.01f) << "a quarter of its speed while it turns";
    EXPECT_GT(t.fastest, speed * 0.9f) << "full speed once it is on its heading";
}

// A foot soldier still faces each leg at once.
TEST(PathArrival, AFootSoldierSentBehindHimselfFacesEachLegAtOnce) {
    const TurnTrace t = send_behind(ARMOR_INFANTRY, 3.0f);
    EXPECT_GT(t.steps, 0) << "he arrives";
    EXPECT_LT(t.arrival, 32.0f);
    EXPECT_EQ(t.turning_steps, 0);
    EXPECT_GT(t.largest_turn, 1024) << "the about-turn is made in one step";
}

// Three walls with their gaps at alternate ends: a path that doubles back
// twice is followed to its end, without circling any of its points.
TEST(PathArrival, AVehicleFollowsAWindingPathToItsEnd) {
    Scenario world(3);
    world.flat_map(2, 2, TERRAIN_HARD_DIRT);  // 20 x 20 tiles
    world.paint_rect(0, 5, 16, 5, TERRAIN_NOPASS);
    world.paint_rect(3, 10, 19, 10, TERRAIN_NOPASS);
    world.paint_rect(0, 15, 16, 15, TERRAIN_NOPASS);
    path_rebuild_grid();
    const i32 def = world.add_def(0, "Tank", DEF_TYPE_LAND, 4.0f, 0, 8.0f);
    const i32 row = world.spawn(def, 2 * 32 + 16, 2 * 32 + 16, 0);
    ASSERT_GT(row, 0);
    const PlacementRecord& p = placement_table[row];
    const i32 gx = 2 * 32 + 16, gy = 18 * 32 + 16;
    world.run(1);
    ASSERT_EQ(ai_give_order(row, gx, gy, 0, ORDER_MOVE, ORDER_NOW), 1);
    i32 steps = 0;
    i32 turning = 0;
    while (!arrived(row) && steps < 1500) {
        world.run(1);
        ++steps;
        if (object_table[row].process == path_follow_handler && p.heading != p.target_heading) ++turning;
        const i32 ty = static_cast<i32>(p.y) / 32;
        const i32 tx = static_cast<i32>(p.x) / 32;
        // Through the walls only at their gaps (a corner may be cut).
        if (ty == 5 || ty == 15) EXPECT_GE(tx, 16) << "step " << steps;
        if (ty == 10) EXPECT_LE(tx, 3) << "step " << steps;
    }
    EXPECT_LT(std::hypot(p.x - gx, p.y - gy), 32.0f) << "after " << steps << " steps";
    // Some 60 tiles of way at 4 units a step: about 500 steps.
    EXPECT_LT(steps, 1000);
    EXPECT_GT(turning, 0) << "the bends are turned, not jumped";
    path_free_grid();
}

// Beyond the map's edge is no-pass only for a land unit that has come onto
// the map, which the step marks when it counts the unit. Before that a goal
// past the edge is left where it is; after it the goal comes back on.
TEST(PathArrival, OnlyAUnitTheStepHasCountedOnTheMapKeepsOffItsEdge) {
    Scenario world(3);
    world.flat_map(2, 2, TERRAIN_HARD_DIRT);  // 640 x 640
    path_rebuild_grid();
    const i32 def = world.add_def(0, "Tank", DEF_TYPE_LAND, 1.0f, 0, 8.0f);
    const f32 x = 17 * 32 + 16, y = 10 * 32 + 16;
    const i32 row = world.spawn(def, x, y);
    ASSERT_GT(row, 0);
    ObjectRecord& o = object_table[row];
    const i32 gx = 700, gy = static_cast<i32>(y);  // 60 past the east edge
    auto plan = [&] {
        o.process = halt;
        o.aim_x = o.dest_x = gx;
        o.aim_y = o.dest_y = gy;
        f32 nx = 0.0f, ny = 0.0f;
        path_plan_move(row, placement_table[row].x, placement_table[row].y, static_cast<f32>(gx),
                       static_cast<f32>(gy), &nx, &ny, 0);
        EXPECT_EQ(terrain_outside_is_nopass, 0) << "the rule is put back";
    };
    ASSERT_EQ(o.counted, 0);
    plan();
    EXPECT_EQ(o.aim_x, gx) << "not yet on the map: the goal stays past the edge";
    EXPECT_EQ(o.dest_x, gx);

    o.process = halt;
    world.run(1);
    ASSERT_NE(o.counted, 0) << "the step counts a unit standing inside the map";
    plan();
    EXPECT_LT(o.aim_x, 640) << "on the map: the goal comes back inside";
    EXPECT_LT(o.dest_x, 640);
    EXPECT_EQ(o.aim_y, gy);
    path_free_grid();
}

}  // namespace

}  // namespace path_arrival_test_cpp
