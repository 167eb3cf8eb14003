// A player deploys a tank from a factory: Shift and a click on the ground
// put the factory's rally point there, a click on the tank's slot orders it,
// the delivery's clock fills while it waits, and the tank comes out after its
// delay and drives to the rally point. The world steps on the fake clock;
// the mouse and keys are injected.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "ai/arrival_queue.h"
#include "host/keys.h"
#include "host/window.h"
#include "map/res_reader.h"
#include "map/terrain_classes.h"
#include "platform/input.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/type_codes.h"
#include "support/harness.h"
#include "support/scenario.h"
#include "ui/hot_rects.h"
#include "ui/hud_deploy.h"
#include "ui/hud_menu_bar.h"
#include "ui/hud_panels.h"
#include "ui/hud_view_input.h"
#include "deploy_input.h"
#include "ui/selection.h"
#include "ui/view_requests.h"

namespace deploy_delivery_test_cpp {

namespace {

struct DeployDelivery : ::testing::Test {
    Scenario world{11};
    ExitGuard exits;
    MainWindow window;
    i32 factory_def = 0, tank_def = 0, factory = 0;

    void SetUp() override {
        ASSERT_TRUE(window.ok());
        inject_focus(true);
        world.flat_map(8, 8, TERRAIN_HARD_DIRT);
        def_reset_build_lists();
        ai_reset_arrival_queue();
        hud_reset_selection();
        hud_reset_view_input();
        hud_reset_deploy_panel();
        ui_reset_hot_rects();
        view_width = 800;
        view_height = 600;
        hud_reset_side_panel();
        camera_zoom = 1.0f;
        factory_def = world.add_def(1, "Factory", DEF_TYPE_BUILDING, 0.0f, 0, 32.0f);
        tank_def = world.add_def(2, "Tank", DEF_TYPE_LAND, 4.0f);
        resource_def_table[factory_def].building_list = 0;
        resource_def_table[factory_def].deployment[DEPLOY_OFFSET_X] = 64;
        resource_def_table[factory_def].deployment[DEPLOY_OFFSET_Y] = 32;
        BuildRow& row = build_row_table[0];
        row = BuildRow{};
        std::snprintf(row.unit, sizeof row.unit, "Tank");
        row.kind = BUILD_KIND_T_SPAWNED;
        row.value = 100;
        row.resolved_unit = tank_def;
        build_row_count = 1;
        build_list_table[0] = BuildList{};
        build_list_table[0].row_count = 1;
        build_list_count = 1;
        factory = world.spawn(factory_def, 300.0f, 300.0f);
        side_supply_table[0] = 5000;
        hud_select_only(factory);
    }
    void TearDown() override {
        inject_key(VK_SHIFT, false);
        def_reset_build_lists();
        ai_reset_arrival_queue();
        hud_reset_selection();
        hud_reset_view_input();
        hud_reset_deploy_panel();
    }

    void frame() { deploy_panel_frame(); }
    void click(i32 x, i32 y) { deploy_panel_click(x, y); }
    std::vector<i32> tanks() const {
        std::vector<i32> rows;
        for (i32 r = 0; r < obj_used_rows(); ++r)
            if (!obj_row_is_free(r) && object_table[r].def == tank_def) rows.push_back(r);
        return rows;
    }
};

TEST_F(DeployDelivery, ATankComesOutAfterItsDelayAndDrivesToTheRallyPoint) {
    frame();
    inject_key(VK_SHIFT, true);
    click(600, 450);
    inject_key(VK_SHIFT, false);
    frame();
    EXPECT_EQ(object_table[factory].rally_x, 600);
    EXPECT_EQ(object_table[factory].rally_y, 450);
    EXPECT_EQ(deploy_marker_request.flag, 1) << "the marker stands on the rally point";
    EXPECT_EQ(deploy_marker_request.x, 600);
    EXPECT_EQ(deploy_marker_request.y, 450);

    click(hud_deploy_slot_x(0) + 24, hud_deploy_slot_y(0) + 24);
    inject_mouse_move(700, 100);
    i32 queue[ARRIVAL_QUEUE_MAX];
    ASSERT_EQ(hud_list_deploy_queue(factory, queue), 1);
    const i32 entry = queue[0];
    EXPECT_EQ(side_supply_table[0], 4900);
    EXPECT_EQ(hud_deploy_clock_step(entry), 0);

    // Cost 100 waits the shortest delay, 40 countdown units of two steps.
    i32 steps = 0, last_step = 0;
    while (tanks().empty() && steps < 200) {
        const i32 shown = hud_deploy_clock_step(entry);
        EXPECT_GE(shown, last_step) << "the clock runs back at step " << steps;
        last_step = shown;
        world.run(1);
        frame();
        ++steps;
    }
    ASSERT_EQ(tanks().size(), 1u) << "no tank after " << steps << " steps";
    EXPECT_GE(steps, 78);
    EXPECT_LE(steps, 81);
    EXPECT_GE(last_step, 16) << "the clock was nearly full when the tank came";
    EXPECT_EQ(hud_list_deploy_queue(factory, queue), 0);

    const i32 tank = tanks()[0];
    world.run(400);
    EXPECT_NEAR(placement_table[tank].x, 600.0f, 40.0f);
    EXPECT_NEAR(placement_table[tank].y, 450.0f, 40.0f);
}

TEST_F(DeployDelivery, TheRallyPointStaysOffBlockedGroundAndWater) {
    frame();
    world.paint_rect(20, 10, 22, 12, TERRAIN_OCEAN);  // 640..735 x 320..415
    const i32 before_x = object_table[factory].rally_x, before_y = object_table[factory].rally_y;
    inject_key(VK_SHIFT, true);
    click(680, 360);
    inject_key(VK_SHIFT, false);
    frame();
    EXPECT_EQ(object_table[factory].rally_x, before_x) << "water is no ground for a land producer's units";
    EXPECT_EQ(object_table[factory].rally_y, before_y);
    world.spawn(tank_def, 500.0f, 500.0f);
    inject_key(VK_SHIFT, true);
    click(505, 505);
    inject_key(VK_SHIFT, false);
    EXPECT_EQ(object_table[factory].rally_x, before_x) << "a unit stands there";
    // Without Shift the click is an order, not a rally point.
    click(200, 500);
    EXPECT_EQ(object_table[factory].rally_x, before_x);
}

// Engineers calling in a tank are a producer that walks: the marker stands
// beside them wherever they are, not where they were made, a Shift+click
// pins nothing, and the tank comes to them where they stand now.
TEST_F(DeployDelivery, TheMarkerOfAProducerThatMovesGoesWithIt) {
    const i32 sappers_def = world.add_def(3, "Sappers", DEF_TYPE_LAND, 2.0f, 0, 32.0f);
    resource_def_table[sappers_def].building_list = 0;
    const i32 sappers = world.spawn(sappers_def, 300.0f, 300.0f);
    hud_select_only(sappers);
    frame();
    ASSERT_EQ(deploy_marker_request.flag, 1);
    EXPECT_NEAR(deploy_marker_request.x, 300, 33);
    EXPECT_NEAR(deploy_marker_request.y, 300, 33);

    // They walk off; the marker goes with them.
    placement_table[sappers].x = 900.0f;
    placement_table[sappers].y = 700.0f;
    frame();
    ASSERT_EQ(deploy_marker_request.flag, 1);
    EXPECT_NEAR(deploy_marker_request.x, 900, 33) << "the marker stayed where they stood";
    EXPECT_NEAR(deploy_marker_request.y, 700, 33);
    inject_key(VK_SHIFT, true);
    click(600, 450);
    inject_key(VK_SHIFT, false);
    frame();
    EXPECT_NEAR(deploy_marker_request.x, 900, 33) << "a walking producer's marker was pinned to the ground";

    click(hud_deploy_slot_x(0) + 24, hud_deploy_slot_y(0) + 24);
    inject_mouse_move(700, 100);
    i32 queue[ARRIVAL_QUEUE_MAX];
    ASSERT_EQ(hud_list_deploy_queue(sappers, queue), 1);
    // Meanwhile they go on to another spot, and the tank finds them there.
    placement_table[sappers].x = 700.0f;
    placement_table[sappers].y = 800.0f;
    for (i32 steps = 0; tanks().empty() && steps < 200; ++steps) world.run(1);
    ASSERT_EQ(tanks().size(), 1u);
    // It is sent to the free ground nearest them (they stand on the spot
    // beside them themselves), far from where they were made.
    world.run(5);
    const ObjectRecord& t = object_table[tanks()[0]];
    EXPECT_LT(std::hypot(t.home_x - 700.0, t.home_y - 800.0), 360.0);
    EXPECT_GT(std::hypot(t.home_x - 300.0, t.home_y - 300.0), 400.0) << "the tank went where the engineers were made";
}

}  // namespace

}  // namespace deploy_delivery_test_cpp
