// The demo mission's producers in the deploy panel: the mission's barracks
// and the engineers offer entries of every kind the demo's units use, with a
// count limit and a building needed within reach, and the player can order
// from both at the start.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ai/arrival_queue.h"
#include "map/packages.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "support/scenario.h"
#include "sim/command_classes.h"
#include "ui/hud_deploy.h"
#include "ui/hud_panels.h"
#include "ui/selection.h"
#include "ui/view_requests.h"

namespace deploy_demo_test_cpp {

namespace {

struct Offer {
    const char* unit;
    i32 kind;
    bool allowed;
    i32 left;  // -1: no count limit
};

void expect_offers(i32 producer, const Offer* offers, i32 n) {
    const BuildList* list = hud_build_list_of(producer);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->row_count, n);
    hud_count_deployable(producer);
    for (i32 i = 0; i < n; ++i) {
        const i32 e = list->first_row + i;
        const BuildRow& row = build_row_table[e];
        EXPECT_STREQ(row.unit, offers[i].unit);
        EXPECT_EQ(row.kind, offers[i].kind) << row.unit;
        EXPECT_GT(row.resolved_unit, 0) << row.unit << " names nothing the mission holds";
        EXPECT_EQ(hud_deploy_type_allowed(e) != 0, offers[i].allowed) << row.unit;
        EXPECT_EQ(deploy_limit_left, offers[i].left) << row.unit;
    }
}

TEST(DeployDemo, TheBarracksAndTheEngineersOfferEveryKindTheDemoUses) {
    Scenario world;
    if (!world.load_demo_mission()) GTEST_SKIP() << "no demo data set";
    const i32 barracks = Scenario::row_named("West Barracks");
    const i32 engineers = Scenario::row_named("Sappers");
    ASSERT_GT(barracks, 0);
    ASSERT_GT(engineers, 0);
    const Offer barracks_offers[] = {
        {"Infantry", BUILD_KIND_SPAWNED, true, -1},
        {"Engineers", BUILD_KIND_SPAWNED, true, -1},
        {"Tank", BUILD_KIND_T_SPAWNED, true, -1},      // the West Dump stands within 1000
        {"Helicopter", BUILD_KIND_SPAWNED, true, 1},   // Hawk and Kite fly: one more
        {"Recon_Team", BUILD_KIND_SPAWNED, true, -1},  // a package
    };
    expect_offers(barracks, barracks_offers, 5);
    EXPECT_NE(build_row_table[hud_build_list_of(barracks)->first_row + 4].resolved_unit & BUILD_PACKAGE_BIT, 0);
    const Offer engineer_offers[] = {
        {"Barracks_Site", BUILD_KIND_BUILD, true, 2},
        {"SupplyDepot", BUILD_KIND_BUILD, true, -1},
        {"Helipad", BUILD_KIND_A_BUILD, true, -1},
        {"SplyStation", BUILD_KIND_REPLACE, true, -1},
        {"Barracks", BUILD_KIND_REPAIR, true, -1},
        {"Infantry", BUILD_KIND_SPAWNED, true, -1},
        {"Armour_Platoon", BUILD_KIND_SPAWNED, true, 1},
    };
    expect_offers(engineers, engineer_offers, 7);

    // Far from every supply dump the tank and the depot are refused.
    const i32 dumps[] = {Scenario::row_named("West Dump"), Scenario::row_named("East Dump")};
    for (i32 d : dumps) placement_table[d].x += 3000.0f;
    hud_count_deployable(barracks);
    EXPECT_FALSE(hud_deploy_type_allowed(hud_build_list_of(barracks)->first_row + 2));
    hud_count_deployable(engineers);
    EXPECT_FALSE(hud_deploy_type_allowed(hud_build_list_of(engineers)->first_row + 1));
    for (i32 d : dumps) placement_table[d].x -= 3000.0f;

    // An order from the barracks waits in the queue and comes out.
    object_table[barracks].build_slot = 2;
    side_supply_table[0] = 5000;
    ASSERT_EQ(hud_can_deploy_another(barracks), 1);
    ASSERT_EQ(hud_queue_deploy_entry(barracks, hud_current_deploy_entry(barracks)), 1);
    i32 queue[ARRIVAL_QUEUE_MAX];
    EXPECT_EQ(hud_list_deploy_queue(barracks, queue), 1);
    world.run(120);
    EXPECT_EQ(hud_list_deploy_queue(barracks, queue), 0) << "the tank came out";
}

// The engineers put up a helipad: the entry opens the placement, the ghost
// stands accepted on open ground west of the base, and a chosen location
// sends the engineers off to build there.
TEST(DeployDemo, TheEngineersAreSentToRaiseAHelipad) {
    Scenario world;
    if (!world.load_demo_mission()) GTEST_SKIP() << "no demo data set";
    const i32 engineers = Scenario::row_named("Sappers");
    ASSERT_GT(engineers, 0);
    ASSERT_EQ(object_table[engineers].primary_command, CMD_BUILDER);
    side_supply_table[0] = 5000;
    object_table[engineers].build_slot = 2;  // the helipad
    hud_command_mode = 9;
    location_chosen = 1;
    chosen_x = 600;
    chosen_y = 2250;
    hud_run_placement(engineers, 0);
    EXPECT_EQ(placement_preview.state, PREVIEW_ACCEPTED);
    EXPECT_EQ(hud_command_mode, 0) << "the order went out";
    // They stand off the site by the helipad's half size (its VISUAL_RANGE)
    // on both axes.
    const i32 half = def_at(build_row_table[hud_current_deploy_entry(engineers)].resolved_unit)->visual_range;
    const auto distance = [&] {
        const f32 dx = placement_table[engineers].x - (600.0f + half), dy = placement_table[engineers].y - (2250.0f + half);
        return dx * dx + dy * dy;
    };
    const f32 before = distance();
    world.run(100);
    EXPECT_LT(distance(), before) << "the engineers set off for the site";
    hud_command_mode = 0;
    location_chosen = 0;
}

}  // namespace

}  // namespace deploy_demo_test_cpp
