// The demo mission's airfield and transport: the plane by the runway and the
// helicopter on its pad take off to their cruising heights, the plane flying
// in lands on the runway through its approach once the first has left it and
// parks there, and the troop truck's squad gets out, all in the first minute
// of play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "ai/behaviour_aircraft.h"
#include "ai/state_codes.h"
#include "sim/map_bounds.h"
#include "sim/object_flags.h"
#include "sim/objects.h"
#include "support/scenario.h"

namespace demo_airfield_test_cpp {

namespace {

TEST(DemoAirfield, AircraftTakeOffAndLandAndTheSquadGetsOut) {
    Scenario world{3};
    if (!world.load_demo_mission()) GTEST_SKIP() << "no demo data set";
    const i32 swallow = Scenario::row_named("Swallow"), kite = Scenario::row_named("Kite"),
              wren = Scenario::row_named("Wren"), riders = Scenario::row_named("Riders"),
              lift = Scenario::row_named("Lift"), strip = Scenario::row_named("Home Strip");
    for (i32 r : {swallow, kite, wren, riders, lift, strip}) ASSERT_GE(r, 0);
    ASSERT_EQ(object_table[riders].carrier, lift + 1) << "the squad starts aboard";
    ASSERT_GT(placement_table[wren].altitude, 0) << "the second plane starts in the air";
    const f32 runway_x = placement_table[strip].x, runway_y = placement_table[strip].y;
    i32 swallow_highest = 0, kite_highest = 0, swallow_off = -1, wren_down = -1;
    f32 rolled_from = 0.0f;
    std::set<i32> wren_phases;
    for (i32 n = 0; n < 1200; ++n) {
        world.run(1);
        const PlacementRecord& s = placement_table[swallow];
        if (rolled_from == 0.0f && s.altitude == 2) rolled_from = s.x;
        if (swallow_off < 0 && s.altitude >= 20) swallow_off = n;
        swallow_highest = std::max<i32>(swallow_highest, s.altitude);
        kite_highest = std::max<i32>(kite_highest, placement_table[kite].altitude);
        if (object_table[wren].process == ai_state_land_at_base) wren_phases.insert(object_table[wren].state_step);
        if (wren_down < 0 && placement_table[wren].altitude == 0) wren_down = n;
    }
    EXPECT_GE(swallow_highest, object_table[swallow].alt_delta * 64) << "the plane never climbed to its height";
    EXPECT_GT(rolled_from, runway_x) << "the plane did not roll from the runway's start";
    EXPECT_GT(object_table[kite].alt_delta, 0);
    EXPECT_GE(kite_highest, object_table[kite].alt_delta * 64) << "the helicopter never climbed to its height";

    ASSERT_GE(wren_down, 0) << "the second plane never came down";
    EXPECT_GT(wren_down, swallow_off) << "it landed before the runway was free";
    EXPECT_TRUE(wren_phases.count(-2) && wren_phases.count(-1) && wren_phases.count(0)) << "it skipped an approach point";
    EXPECT_EQ(object_table[wren].process, ai_state_plane_waiting);
    EXPECT_TRUE(object_table[wren].flags & OBJF_PARKED) << "it did not park";
    EXPECT_LT(std::hypot(placement_table[wren].x - runway_x, placement_table[wren].y - runway_y), 256.0f)
        << "it parked away from the runway";

    EXPECT_EQ(object_table[riders].carrier, 0) << "the squad stayed aboard";
    EXPECT_GT(std::hypot(placement_table[riders].x - placement_table[lift].x,
                         placement_table[riders].y - placement_table[lift].y),
              object_table[lift].size)
        << "the squad never left the truck's side";
}

}  // namespace

namespace {

// Neither aircraft taking off has an order after it. The helicopter belongs
// to its pad: up at its height it goes home and comes down onto the pad
// through its approach. The plane belongs nowhere: it patrols round the
// point over the field where it levelled out instead of flying on off the
// map. Veering clear of another plane at its height may carry it over the
// edge for a moment; it comes straight back.
TEST(DemoAirfield, AircraftWithNoOrderAfterTakingOffGoHomeOrPatrol) {
    Scenario world{3};
    if (!world.load_demo_mission()) GTEST_SKIP() << "no demo data set";
    const i32 kite = Scenario::row_named("Kite"), pad = Scenario::row_named("West Pad"),
              swallow = Scenario::row_named("Swallow");
    for (i32 r : {kite, pad, swallow}) ASSERT_GE(r, 0);
    ASSERT_EQ(object_table[kite].carrier, pad + 1) << "the helicopter starts on its pad";
    i32 kite_highest = 0, swallow_highest = 0;
    bool kite_approached = false;
    i32 swallow_outside = 0, swallow_longest_outside = 0;
    for (i32 n = 0; n < 1500; ++n) {
        world.run(1);
        kite_highest = std::max<i32>(kite_highest, placement_table[kite].altitude);
        swallow_highest = std::max<i32>(swallow_highest, placement_table[swallow].altitude);
        kite_approached = kite_approached || object_table[kite].process == ai_state_land_at_base;
        swallow_outside = obj_is_outside_map(swallow, 0) ? swallow_outside + 1 : 0;
        swallow_longest_outside = std::max(swallow_longest_outside, swallow_outside);
    }
    EXPECT_GE(kite_highest, object_table[kite].alt_delta * 64) << "the helicopter never climbed to its height";
    EXPECT_TRUE(kite_approached) << "it never made its approach";
    EXPECT_EQ(object_table[kite].process, ai_state_heli_waiting);
    EXPECT_EQ(placement_table[kite].altitude, 0);
    EXPECT_EQ(object_table[kite].carrier, pad + 1) << "it is not back on its pad";
    EXPECT_LT(std::hypot(placement_table[kite].x - placement_table[pad].x, placement_table[kite].y - placement_table[pad].y),
              16.0f);

    EXPECT_GE(swallow_highest, object_table[swallow].alt_delta * 64);
    EXPECT_LT(swallow_longest_outside, 40) << "the plane flew off the map";
    EXPECT_EQ(ai_state_index_or_minus_one(object_table[swallow].process), STATE_PATROL_AROUND);
    const ObjectRecord& so = object_table[swallow];
    EXPECT_EQ(so.patrol_route, 0) << "it took a drawn patrol path";
    EXPECT_TRUE(so.state_flags & STATEF_CIRCLE);
    EXPECT_TRUE(obj_point_inside_map(so.patrol_2_x, so.patrol_2_y)) << so.patrol_2_x << ", " << so.patrol_2_y;
    EXPECT_GT(placement_table[swallow].altitude, 1) << "it came down with nowhere to land";
}

}  // namespace

}  // namespace demo_airfield_test_cpp
