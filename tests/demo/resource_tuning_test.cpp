// The demo's tuning file: the mission's tanks and barracks come out as the
// file says, and every other value its records carry is what the resource
// files gave (a record replaces all of its fields).
#include <gtest/gtest.h>

#include <cstring>

#include "script/resource_tuning.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "support/scenario.h"

namespace resource_tuning_test_cpp {

namespace {

TEST(DemoResourceTuning, TanksAndBarracksAreTunedAndKeepTheRest) {
    Scenario world(3);
    if (!world.load_demo_mission()) GTEST_SKIP() << "no demo data set";
    const i32 tank = def_find_by_name("Tank");
    const i32 barracks = def_find_by_name("Barracks");
    ASSERT_GT(tank, 0);
    ASSERT_GT(barracks, 0);
    const ResourceDef before = resource_def_table[tank];
    EXPECT_EQ(before.shield[0], 30);
    trig_load_resource_tuning();
    const ResourceDef& after = resource_def_table[tank];
    EXPECT_EQ(after.shield[0], 40);
    EXPECT_EQ(after.shield[1], before.shield[1]);
    EXPECT_EQ(after.armor_class, before.armor_class);
    EXPECT_EQ(after.max_children, before.max_children);
    EXPECT_STREQ(after.counter_unit_name, before.counter_unit_name);
    EXPECT_EQ(std::memcmp(after.slot_p2, before.slot_p2, sizeof after.slot_p2), 0);
    EXPECT_EQ(std::memcmp(after.slot_p4, before.slot_p4, sizeof after.slot_p4), 0);
    EXPECT_EQ(std::memcmp(after.slot_flags, before.slot_flags, sizeof after.slot_flags), 0);
    EXPECT_EQ(std::memcmp(after.shot_count, before.shot_count, sizeof after.shot_count), 0);
    EXPECT_EQ(resource_def_table[barracks].shield[0], 20);
    EXPECT_EQ(resource_def_table[barracks].armor_class, 5);
    i32 tanks = 0, barracks_seen = 0;
    for (i32 r = 0; r < obj_used_rows(); ++r) {
        const ObjectRecord& o = object_table[r];
        if (o.def == tank) {
            ++tanks;
            EXPECT_EQ(o.unit_health, 50);
        } else if (o.def == barracks) {
            ++barracks_seen;
            EXPECT_EQ(o.unit_health, 300);
        }
    }
    EXPECT_GT(tanks, 0);
    EXPECT_GT(barracks_seen, 0);
}

}  // namespace

}  // namespace resource_tuning_test_cpp
