// The demo mission's units that fight on their own: the field gun and the
// light tank on the slope, the flak gun the jamming truck blinds, the drone
// launcher; and a battle that plays the same twice from the same seed.
#include <gtest/gtest.h>

#include <cstring>

#include "ai/auto_engage.h"
#include "ai/orders.h"
#include "ai/wrecks_drones.h"
#include "sim/spawn.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "support/scenario.h"

namespace {

i32 live_rows_of(const char* name) {
    const i32 def = def_find_by_name(name);
    i32 n = 0;
    for (i32 r = static_object_count; r < obj_used_rows(); ++r)
        if (!obj_row_is_free(r) && def > 0 && object_table[r].def == def) ++n;
    return n;
}

TEST(DemoEngage, TheFieldGunAndTheLightTankTakeEachOtherOnTheirOwn) {
    Scenario world{5};
    ASSERT_TRUE(world.load_demo_mission());
    const i32 gun = Scenario::row_named("Gun Pit");
    const i32 raider = Scenario::row_named("Red Raider");
    ASSERT_GE(gun, 0);
    ASSERT_GE(raider, 0);
    bool gun_engaged = false, raider_engaged = false;
    for (i32 step = 0; step < 600 && !(gun_engaged && raider_engaged); ++step) {
        world.run(1);
        gun_engaged |= object_table[gun].process == ai_auto_engage && object_table[gun].target == raider;
        raider_engaged |= object_table[raider].process == ai_auto_engage && object_table[raider].target == gun;
    }
    EXPECT_TRUE(gun_engaged);
    EXPECT_TRUE(raider_engaged);
    // The light tank loses; its wreck rolls over.
    bool rolled = false;
    for (i32 step = 0; step < 1200 && !rolled; ++step) {
        world.run(1);
        rolled = !obj_row_is_free(raider) && object_table[raider].process == ai_state_wreck;
    }
    EXPECT_TRUE(rolled);
}

TEST(DemoEngage, TheJammingTruckBlindsTheFlakGun) {
    Scenario world{5};
    ASSERT_TRUE(world.load_demo_mission());
    const i32 flak = Scenario::row_named("Red Flak");
    ASSERT_GE(flak, 0);
    const i32 sight = object_table[flak].sight;
    bool jammed = false;
    for (i32 step = 0; step < 600 && !jammed; ++step) {
        world.run(1);
        jammed = object_table[flak].jam_count > 0;
    }
    ASSERT_TRUE(jammed);
    EXPECT_GT(live_rows_of("JamDevice"), 0);
    world.run(1);
    EXPECT_EQ(object_table[flak].sight, sight / 4);
}

TEST(DemoEngage, TheLauncherSendsOutADrone) {
    Scenario world{5};
    ASSERT_TRUE(world.load_demo_mission());
    ASSERT_EQ(live_rows_of("Drone"), 0);
    world.run(660);
    EXPECT_EQ(live_rows_of("Drone"), 1);
}

TEST(DemoEngage, TheRamTruckDrivesIntoWhatItIsSentAgainst) {
    Scenario world{5};
    ASSERT_TRUE(world.load_demo_mission());
    const i32 ram = Scenario::row_named("Ram");
    const i32 raider = Scenario::row_named("Red Raider");
    ASSERT_GE(ram, 0);
    ASSERT_GE(raider, 0);
    world.run(60);
    const PlacementRecord& rp = placement_table[raider];
    ai_give_order(ram, static_cast<i32>(rp.x), static_cast<i32>(rp.y), raider, ORDER_ATTACK, ORDER_NOW);
    const i32 ram_id = object_table[ram].id;
    bool rammed = false, blew_up = false;
    for (i32 step = 0; step < 600 && !blew_up; ++step) {
        world.run(1);
        rammed |= object_table[ram].process == ai_state_travel_at_target;
        blew_up = obj_find_by_id(ram_id) == 0 || object_table[ram].process == obj_state_end;
    }
    EXPECT_TRUE(rammed);
    EXPECT_TRUE(blew_up);
}

TEST(DemoBattle, TheSameSeedPlaysTheSameSixHundredSteps) {
    u64 digest[2] = {};
    for (u64& d : digest) {
        Scenario world{9};
        ASSERT_TRUE(world.load_demo_mission());
        world.run(600);
        d = Scenario::digest();
    }
    EXPECT_EQ(digest[0], digest[1]);
}

}  // namespace
