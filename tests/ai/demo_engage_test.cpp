// The demo mission's units that fight on their own: the field gun and the
// light tank on the slope, the flak gun the jamming truck blinds, the drone
// launcher; and a battle that plays the same twice from the same seed.
#include <gtest/gtest.h>

#include <cstring>

#include "ai/auto_engage.h"
#include "ai/behaviour_wait.h"
#include "ai/orders.h"
#include "ai/state_codes.h"
#include "net/net_state.h"
#include "ai/wrecks_drones.h"
#include "sim/order_codes.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "support/scenario.h"

namespace demo_engage_test_cpp {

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

// A computer tank beside the player's headquarters, ordered to attack it,
// turns and fires on it: the headquarters takes damage within a few shots
// and falls. A building's damage steps are ten times a vehicle's, so its
// health shows the hits only once a whole step is lost.
TEST(DemoEngage, ATankOrderedAgainstTheHeadquartersFiresOnIt) {
    Scenario world{5};
    ASSERT_TRUE(world.load_demo_mission());
    i32 hq = 0;
    for (i32 r = static_object_count; r < obj_used_rows() && !hq; ++r) {
        const ResourceDef* d = def_of_row(r);
        if (obj_live_row(r) && d && d->type == DEF_TYPE_LANDBASE && placement_table[r].side == SIDE_OWN) hq = r;
    }
    ASSERT_GT(hq, 0);
    const i32 tank_def = def_find_by_name("Tank");
    ASSERT_GT(tank_def, 0);
    const PlacementRecord& hp = placement_table[hq];
    const i32 tank = world.spawn(tank_def, hp.x + 150, hp.y, 0, SIDE_OTHER);
    ASSERT_GT(tank, 0);
    const i32 hq_id = object_table[hq].id;
    const i32 hq_def = object_table[hq].def;
    world.run(5);
    ai_give_order(tank, static_cast<i32>(hp.x), static_cast<i32>(hp.y), hq, ORDER_ATTACK, ORDER_NOW);
    const auto hq_hit = [&] {
        const ObjectRecord& h = object_table[hq];
        return obj_find_by_id(hq_id) != hq || placement_table[hq].side != SIDE_OWN || h.unit_damage > 0 ||
               h.units_lost > 0;
    };
    i32 first_hit = -1;
    for (i32 step = 0; step < 150 && first_hit < 0; ++step) {
        world.run(1);
        if (hq_hit()) first_hit = step;
    }
    EXPECT_GE(first_hit, 0) << "no shot reached the headquarters";
    bool fell = false;
    for (i32 step = 0; step < 400 && !fell; ++step) {
        world.run(1);
        fell = obj_find_by_id(hq_id) != hq || placement_table[hq].side != SIDE_OWN || object_table[hq].def != hq_def;
    }
    EXPECT_TRUE(fell) << "the tank stays on the headquarters until it has fallen; damage "
                      << object_table[hq].unit_damage << ", steps lost " << object_table[hq].units_lost;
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

// Two tanks of opposing players a tank's length apart, as a player leaves
// them where they were made: waiting for orders, they hold their fire (an
// idle unit that can move never starts a fight of its own, so that it does
// not chase off after whatever comes into sight); one told to wait and defend
// opens the fight. Single play and the host of a network game, where the
// players' armies differ by owner, play it alike.
TEST(DemoEngage, WaitingTanksHoldTheirFireAndADefendingOneOpensTheFight) {
    struct Case {
        const char* what;
        i32 net;
        bool defends;
    };
    const Case cases[] = {
        {"single play, both waiting", NET_STATE_OFF, false},
        {"network host, both waiting", NET_STATE_HOST, false},
        {"single play, one defending", NET_STATE_OFF, true},
        {"network host, one defending", NET_STATE_HOST, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario world{7};
        ASSERT_TRUE(world.load_demo_mission());
        const i32 tank_def = def_find_by_name("Tank");
        ASSERT_GT(tank_def, 0);
        const i32 a = world.spawn(tank_def, 300.0f, 300.0f, 0, SIDE_OWN);
        const i32 b = world.spawn(tank_def, 420.0f, 300.0f, 0, SIDE_OTHER);
        ASSERT_GT(a, 0);
        ASSERT_GT(b, 0);
        net_state = c.net;
        object_table[b].owner = object_table[a].owner + 1;
        if (c.defends) object_table[a].process = ai_state_wait_and_defend;
        const i32 ida = object_table[a].id, idb = object_table[b].id;
        const auto hit = [&] {
            return obj_find_by_id(ida) != a || obj_find_by_id(idb) != b || object_table[a].unit_damage > 0 ||
                   object_table[b].unit_damage > 0;
        };
        bool fought = false;
        for (i32 step = 0; step < 600 && !fought; ++step) {
            world.run(1);
            fought = hit();
        }
        net_state = NET_STATE_OFF;
        EXPECT_EQ(fought, c.defends);
        if (!c.defends) {
            EXPECT_EQ(object_table[a].process, ai_state_wait_for_orders);
            EXPECT_EQ(object_table[b].process, ai_state_wait_for_orders);
        }
    }
}

}  // namespace demo_engage_test_cpp
