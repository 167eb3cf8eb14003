// Whether a unit can reach a point to board a carrier lying on the water: the
// free water nearest the point must be close to the unit, and the unit must
// itself stand on closed ground (the water's edge, a river).
#include <gtest/gtest.h>

#include "ai/weapon_reach.h"
#include "map/passability.h"
#include "map/terrain_classes.h"
#include "media/draw_target.h"
#include "sim/objects.h"
#include "sim/type_codes.h"
#include "support/scenario.h"
#include "ui/hud_menu_bar.h"

namespace boarding_reach_test_cpp {

namespace {

class BoardingReach : public testing::Test {
protected:
    Scenario world{7};
    i32 tank = 0, ship = 0;

    void SetUp() override {
        world.flat_map(4, 4, TERRAIN_HARD_DIRT);
        tank = world.add_def(0, "Tank", DEF_TYPE_LAND, 2.0f);
        ship = world.add_def(1, "Ship", DEF_TYPE_SEA, 2.0f);
    }
    void TearDown() override { draw_target = {}; }
    // Land to tile 24, sea from tile 25 (x 800) to the map's edge.
    void sea() {
        world.paint_rect(25, 0, 39, 39, TERRAIN_OCEAN);
        path_create_grid();
    }
};

TEST_F(BoardingReach, NearWaterFromBlockedGroundOnlyIsReachable) {
    sea();
    // A river mouth at tile 24: closed ground at the water's edge.
    world.paint_rect(24, 10, 24, 14, TERRAIN_RIVER);
    path_create_grid();
    struct Case {
        const char* what;
        bool ship;
        f32 x, y;
        i32 to_x, to_y;
        i32 unreachable;
    };
    const Case cases[] = {
        {"at the water's edge, a point on the sea beside it", false, 784.0f, 400.0f, 850, 400, 0},
        {"at the water's edge, a point 128 away", false, 784.0f, 400.0f, 912, 400, 0},
        {"at the water's edge, a point 129 away", false, 784.0f, 400.0f, 913, 400, 1},
        {"on open ground beside the water", false, 750.0f, 400.0f, 820, 400, 1},
        {"far inland, a point on the sea", false, 300.0f, 400.0f, 900, 400, 1},
        {"a ship on the open sea, a point beside it", true, 880.0f, 400.0f, 940, 400, 1},
    };
    for (const Case& c : cases) {
        const i32 row = world.spawn(c.ship ? ship : tank, c.x, c.y);
        EXPECT_EQ(hud_point_unreachable(row, c.to_x, c.to_y), c.unreachable) << c.what;
        obj_clear_row(row);
    }
}

TEST_F(BoardingReach, NoWaterAndNoRowAreUnreachable) {
    path_create_grid();
    // The map's outer ring is blocked ground, so only the missing water
    // answers here.
    const i32 row = world.spawn(tank, 16.0f, 16.0f);
    EXPECT_TRUE(path_tile_blocked_at(16, 16));
    EXPECT_EQ(hud_point_unreachable(row, 40, 40), 1) << "a map without water";
    sea();
    EXPECT_EQ(hud_point_unreachable(-1, 900, 400), 1);
    EXPECT_EQ(hud_point_unreachable(OBJ_TABLE_ROWS, 900, 400), 1);
}

}  // namespace

}  // namespace boarding_reach_test_cpp
