// A unit sent along a planned path around a wall reaches its goal, moved by
// the simulation step alone.
#include <gtest/gtest.h>

#include <cmath>

#include "map/passability.h"
#include "map/path_requests.h"
#include "map/terrain_query.h"
#include "map/terrain_classes.h"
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
