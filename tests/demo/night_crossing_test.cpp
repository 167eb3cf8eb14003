// The demo's second network map: the map list offers it beside the skirmish
// map, with its title and picture; it loads by night without a message, with
// its four headquarters sites and nothing else of the players', and the
// trigger file's fog, objectives and phase plan. Played as a skirmish, the
// computer's scripts find their headquarters there and train their army's
// own units.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "map/mission_load.h"
#include "map/res_reader.h"
#include "net/map_list.h"
#include "script/script_slots.h"
#include "script/triggers.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/type_codes.h"
#include "skirmish_world.h"
#include "support/scenario.h"

namespace night_crossing_test_cpp {

namespace {

constexpr i32 NIGHT_CROSSING = 52;

struct ReadTriggers {
    ~ReadTriggers() {
        trig_free_objective_lines();
        trig_reset_mission_tables();
    }
};

TEST(DemoNightCrossing, TheMapListOffersBothNetworkMapsWithTheirPictures) {
    Scenario world(3);
    if (!world.load_demo_mission(1)) GTEST_SKIP() << "no demo data set";
    net_build_map_list(200, 120);
    ASSERT_EQ(net_map_list.count, 2);
    const struct {
        i32 number;
        const char* title;
    } expected[] = {{50, "Twin Banks"}, {NIGHT_CROSSING, "Night Crossing"}};
    for (i32 i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].title);
        const NetMapEntry& e = net_map_list.entries[i];
        EXPECT_EQ(e.number, expected[i].number);
        EXPECT_STREQ(e.title, expected[i].title);
        ASSERT_NE(e.picture.image.pixels, nullptr);
        EXPECT_GE(e.picture.image.width, 80);
        EXPECT_GE(e.picture.image.height, 70);
    }
    net_select_map_number(NIGHT_CROSSING);
    EXPECT_EQ(net_selected_map_number(), NIGHT_CROSSING);
    net_free_map_list();
}

TEST(DemoNightCrossing, LoadsByNightWithItsSitesAndTriggersAndNoUnitOfAFixedArmy) {
    ReadTriggers triggers;
    Scenario world(5);
    testing::internal::CaptureStderr();
    const bool loaded = world.load_demo_mission(NIGHT_CROSSING);
    const std::string messages = testing::internal::GetCapturedStderr();
    if (!loaded) GTEST_SKIP() << "no demo data set";
    EXPECT_EQ(messages, "");
    EXPECT_NE(std::strstr(mission_description, "\"Night Crossing\""), nullptr) << mission_description;
    EXPECT_EQ(night_mission, 1);

    // Four headquarters sites, and no unit placed for a side beside its
    // headquarters: a placed unit keeps the kind its line names, whichever
    // army its player takes, so the sides' units all come from their
    // headquarters.
    const i32 marker = def_find_by_name("HQ_Marker");
    i32 sites = 0, headquarters = 0, units = 0;
    for (i32 r = static_object_count; r < object_count; ++r) {
        if (!obj_live_row(r)) continue;
        const ResourceDef* d = def_of_row(r);
        if (object_table[r].def == marker) ++sites;
        else if (placement_table[r].side == 1 || placement_table[r].side == 2) ++(d && d->type == DEF_TYPE_LANDBASE ? headquarters : units);
    }
    EXPECT_EQ(sites, 4);
    EXPECT_EQ(headquarters, 2);
    EXPECT_EQ(units, 0);

    // The trigger file: fog on, the objectives, two phases and the bridge trigger.
    EXPECT_EQ(trigger_switches.fog_mode, 1);
    EXPECT_EQ(objective_line_count, 2);
    EXPECT_EQ(phase_plan.last_phase, 2);
    EXPECT_STREQ(phase_plan.names[1], "Reach the bridge");
    EXPECT_STREQ(phase_plan.names[2], "Take the far bank");
    EXPECT_EQ(phase_trigger_count, 1);
}

struct SkirmishOnTheMap {
    SkirmishOnTheMap() { skirmish_active = 1; }
    ~SkirmishOnTheMap() {
        skirmish_active = 0;
        scr_free_all_scripts();
        trig_free_objective_lines();
        trig_reset_mission_tables();
    }
};

// The side's land units other than its headquarters.
i32 units_of(i32 side) {
    i32 n = 0;
    for (i32 r = static_object_count; r < object_count; ++r) {
        const ResourceDef* d = def_of_row(r);
        if (obj_live_row(r) && d && placement_table[r].side == side && d->type != DEF_TYPE_LANDBASE) ++n;
    }
    return n;
}

TEST(DemoNightCrossing, AsASkirmishTheComputerFindsItsHeadquartersAndTrains) {
    SkirmishOnTheMap skirmish;
    Scenario world(17);
    skirmish_start_armies();
    testing::internal::CaptureStderr();
    const bool loaded = world.load_demo_mission(NIGHT_CROSSING);
    const std::string messages = testing::internal::GetCapturedStderr();
    if (!loaded) GTEST_SKIP() << "no demo data set";
    EXPECT_EQ(messages, "");
    for (const i32 side : {SIDE_OWN, SIDE_OTHER}) {
        SCOPED_TRACE(side);
        i32 headquarters = 0;
        for (i32 r = static_object_count; r < object_count; ++r) {
            const ResourceDef* d = def_of_row(r);
            if (obj_live_row(r) && d && placement_table[r].side == side && d->type == DEF_TYPE_LANDBASE) ++headquarters;
        }
        EXPECT_EQ(headquarters, 1);
    }
    EXPECT_EQ(def_side_has_scripted_objects(SIDE_OTHER), 1);
    const i32 before = units_of(SIDE_OTHER);
    world.run(1300);
    EXPECT_GT(units_of(SIDE_OTHER), before) << "the computer's headquarters trained nothing";
}

}  // namespace

}  // namespace night_crossing_test_cpp
