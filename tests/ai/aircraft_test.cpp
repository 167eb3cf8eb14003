// Aircraft on runways, helipads and open fields: the claim table that keeps
// one aircraft at a time on a site, take-off, the landing approach and
// parking, run through the simulation step on a small painted map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "ai/air_parks.h"
#include "ai/behaviour_aircraft.h"
#include "ai/behaviour_move.h"
#include "ai/behaviour_patrol.h"
#include "ai/pad_claims.h"
#include "map/terrain_classes.h"
#include "net/net_state.h"
#include "sim/object_flags.h"
#include "sim/objects.h"
#include "sim/order_codes.h"
#include "sim/queued_orders.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "sim/weapons.h"
#include "support/scenario.h"
#include "ui/patrol_paths.h"

namespace aircraft_test_cpp {

namespace {

constexpr i32 ALT_STEP = 2;
constexpr i32 CRUISE = ALT_STEP * 64;
constexpr i32 FULL_BANK = 350;

class Aircraft : public ::testing::Test {
protected:
    Scenario world{11};
    i32 plane_def = 0, heli_def = 0, runway_def = 0, helipad_def = 0;

    void SetUp() override {
        world.flat_map(8, 8, TERRAIN_HARD_DIRT);
        plane_def = world.add_def(1, "Fighter", DEF_TYPE_AIR, 8.0f, 0, 10.0f);
        heli_def = world.add_def(2, "Gunship", DEF_TYPE_AIR, 4.0f, 0, 10.0f);
        runway_def = world.add_def(3, "Runway", DEF_TYPE_BUILDING, 0.0f, 0, 20.0f);
        helipad_def = world.add_def(4, "Helipad", DEF_TYPE_BUILDING, 0.0f, 0, 20.0f);
        resource_def_table[runway_def].frag_flags = DEF_FRAG_RUNWAY;
        resource_def_table[helipad_def].frag_flags = DEF_FRAG_HELIPAD;
        for (i32 d : {plane_def, heli_def}) resource_def_table[d].alt_delta_2 = ALT_STEP;
        // The search answers 1 for "no site needed", so row 1 holds a
        // marker, as the map's own objects fill the low rows of a mission.
        const i32 marker = world.spawn(world.add_def(5, "Marker", DEF_TYPE_GENERIC, 0.0f), 40.0f, 40.0f);
        object_table[marker].process = nullptr;
    }

    i32 aircraft(i32 def, i32 mode, f32 x, f32 y, i32 altitude, ObjectProcess process) {
        const i32 row = world.spawn(def, x, y, 0, SIDE_OWN, altitude);
        ObjectRecord& o = object_table[row];
        o.mode_byte = static_cast<u8>(mode);
        o.alt_delta = ALT_STEP;
        o.max_speed = resource_def_table[def].speed;
        o.speed = altitude > 1 ? o.max_speed : 0.0f;
        // Aloft at the altitude its take-off climbed to, which stays its
        // goal while it flies.
        o.state_data_4 = altitude > 1 ? altitude : 0;
        o.process = process;
        o.state_counter = 0;
        o.dest_x = static_cast<i32>(x);
        o.dest_y = static_cast<i32>(y);
        placement_table[row].initial_state = mode;
        return row;
    }

    i32 plane(f32 x, f32 y, i32 altitude, ObjectProcess process) {
        return aircraft(plane_def, MODE_PLANE, x, y, altitude, process);
    }

    // A plane flying home to (x, y): the move step brings it down when it gets there.
    i32 plane_heading_for(f32 x0, f32 y0, i32 x, i32 y) {
        const i32 row = plane(x0, y0, CRUISE, ai_move_to_point_step);
        ObjectRecord& o = object_table[row];
        o.dest_x = o.aim_x = o.home_x = x;
        o.dest_y = o.aim_y = o.home_y = y;
        o.order_list[0] = 0;
        return row;
    }

    i32 runway(f32 x, f32 y, i32 heading = 0) {
        const i32 row = world.spawn(runway_def, x, y, heading);
        object_table[row].process = nullptr;
        return row;
    }

    bool parked(i32 row) const {
        return object_table[row].process == ai_state_plane_waiting && (object_table[row].flags & OBJF_PARKED) &&
               placement_table[row].altitude == 0;
    }
};

TEST_F(Aircraft, ClaimsAreGrantedAfterTenStepsAndTakenOverOnlyWhenStale) {
    const i32 site = runway(1000.0f, 1000.0f);
    const i32 first = plane(600.0f, 600.0f, 0, ai_state_plane_waiting);
    const i32 second = plane(700.0f, 600.0f, 0, ai_state_plane_waiting);
    simulation_tick = 100;
    EXPECT_EQ(ai_claim_pad(first, site), 0) << "a new claim is not granted at once";
    simulation_tick = 109;
    EXPECT_EQ(ai_claim_pad(first, site), 0);
    EXPECT_EQ(ai_claim_pad(second, site), 0);
    simulation_tick = 110;
    EXPECT_EQ(ai_claim_pad(first, site), 1) << "granted ten steps after it was made";
    EXPECT_EQ(ai_claim_pad(second, site), 0) << "the second waits";

    struct Case {
        const char* name;
        ObjectProcess first_runs;
        i32 now;
        bool second_takes_over;
    } const cases[] = {
        {"a fresh claim stays", ai_state_plane_waiting, 150, false},
        {"taking off keeps it however old", ai_state_plane_take_off, 500, false},
        {"landing keeps it however old", ai_state_land_at_base, 500, false},
        {"one step short of stale", ai_state_plane_waiting, 209, false},
        {"stale and no longer using the site", ai_state_plane_waiting, 210, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pad_claim_table = PadClaimTable{};
        simulation_tick = 100;
        ai_claim_pad(first, site);
        object_table[first].process = c.first_runs;
        simulation_tick = c.now;
        EXPECT_EQ(ai_claim_pad(second, site), 0) << "a claim taken over still waits ten steps";
        EXPECT_EQ(pad_claim_table.claimer[0] == second, c.second_takes_over);
        simulation_tick = c.now + 10;
        EXPECT_EQ(ai_claim_pad(second, site), c.second_takes_over ? 1 : 0);
    }
}

TEST_F(Aircraft, AFullClaimTableRefusesTheNextClaimAndKeepsEveryLiveOne) {
    const i32 site = runway(1000.0f, 1000.0f);
    const i32 late = plane(600.0f, 600.0f, 0, ai_state_plane_waiting);
    simulation_tick = 50;
    for (i32 k = 0; k < PAD_CLAIM_MAX; ++k) {
        pad_claim_table.site[k] = 2000 + k;
        pad_claim_table.claimer[k] = 1000 + k;
        pad_claim_table.tick[k] = 40;
    }
    const PadClaimTable before = pad_claim_table;
    EXPECT_EQ(ai_claim_pad(late, site), 0);
    for (i32 k = 0; k < PAD_CLAIM_MAX; ++k) {
        ASSERT_EQ(pad_claim_table.site[k], before.site[k]) << "entry " << k;
        ASSERT_EQ(pad_claim_table.claimer[k], before.claimer[k]) << "entry " << k;
    }
    // Once an entry is released the aircraft gets one.
    pad_claim_table.claimer[300] = 0;
    EXPECT_EQ(ai_claim_pad(late, site), 0);
    EXPECT_EQ(pad_claim_table.site[300], site);
    EXPECT_EQ(pad_claim_table.claimer[300], late);
}

TEST_F(Aircraft, ReleasingAPlanesClaimsLeavesOthersAlone) {
    const i32 a = runway(1000.0f, 1000.0f), b = runway(1400.0f, 1000.0f);
    const i32 p1 = plane(600.0f, 600.0f, 0, ai_state_plane_waiting);
    const i32 p2 = plane(700.0f, 600.0f, 0, ai_state_plane_waiting);
    ai_claim_pad(p1, a);
    ai_claim_pad(p2, b);
    ai_release_claims_of_row(p1);
    EXPECT_EQ(pad_claim_table.claimer[0], 0);
    EXPECT_EQ(pad_claim_table.claimer[1], p2);
}

TEST_F(Aircraft, ClaimsFromAnotherMachineCountOnlyForItsOwnAircraft) {
    const i32 site = runway(1000.0f, 1000.0f);
    const i32 theirs = plane(600.0f, 600.0f, 0, ai_state_plane_waiting);
    const i32 ours = plane(700.0f, 600.0f, 0, ai_state_plane_waiting);
    object_table[site].unit_health = 10;
    object_table[theirs].id = static_cast<i32>(OBJ_ID_BASE | (OBJ_ID_BASE << 2) | 5);  // made by player 2
    object_table[ours].id = static_cast<i32>(OBJ_ID_BASE | 6);           // made here in single play
    struct Case {
        const char* name;
        i32 claimer, sender;
        i32 taken;
    } const cases[] = {
        {"a claim for the sender's own aircraft", theirs, 2, 1},
        {"a claim naming another player's aircraft", ours, 2, 0},
        {"a claim naming an aircraft of a third player", theirs, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pad_claim_table = PadClaimTable{};
        EXPECT_EQ(ai_take_peer_claim(site, c.claimer, c.sender), c.taken);
        EXPECT_EQ(pad_claim_table.claimer[0] == c.claimer, c.taken == 1);
    }
    // The same pair twice is one claim; a full table drops it.
    pad_claim_table = PadClaimTable{};
    EXPECT_EQ(ai_take_peer_claim(site, theirs, 2), 1);
    EXPECT_EQ(ai_take_peer_claim(site, theirs, 2), 0);
    EXPECT_EQ(pad_claim_table.claimer[1], 0);
    for (i32 k = 0; k < PAD_CLAIM_MAX; ++k) {
        pad_claim_table.site[k] = 2000 + k;
        pad_claim_table.claimer[k] = 1000 + k;
    }
    EXPECT_EQ(ai_take_peer_claim(site, theirs, 2), 0);
    EXPECT_EQ(pad_claim_table.site[PAD_CLAIM_MAX - 1], 2000 + PAD_CLAIM_MAX - 1);
}

TEST_F(Aircraft, AnotherMachinesAircraftOnlyAsksAboutItsClaim) {
    const i32 site = runway(1000.0f, 1000.0f);
    const i32 theirs = plane(600.0f, 600.0f, 0, ai_state_plane_waiting);
    placement_table[theirs].side = SIDE_OTHER;
    net_state = NET_STATE_CLIENT;
    simulation_tick = 10;
    EXPECT_EQ(ai_claim_pad(theirs, site), 0);
    EXPECT_EQ(pad_claim_table.claimer[0], 0) << "the owner claims, not this machine";
    pad_claim_table.site[0] = site;
    pad_claim_table.claimer[0] = theirs;
    pad_claim_table.tick[0] = 12;
    EXPECT_EQ(ai_claim_pad(theirs, site), 0);
    simulation_tick = 12;
    EXPECT_EQ(ai_claim_pad(theirs, site), 1);
    net_state = NET_STATE_OFF;
}

TEST_F(Aircraft, APlaneWithARunwayTaxisToItsStartAndClimbsToItsAltitude) {
    const i32 site = runway(1200.0f, 1200.0f);
    const i32 row = plane(1300.0f, 1350.0f, 0, ai_state_plane_take_off);
    const f32 start_x = 1200.0f + 204.0f, start_y = 1200.0f;
    f32 nearest_start = 1e9f;
    i32 steps = 0, lowest_roll = 0;

    for (; steps < 800 && object_table[row].process == ai_state_plane_take_off; ++steps) {
        world.run(1);
        const PlacementRecord& p = placement_table[row];
        if (p.altitude <= 2)
            nearest_start = std::fmin(nearest_start, std::hypot(p.x - start_x, p.y - start_y));
        lowest_roll = std::min<i32>(lowest_roll, p.roll);
    }
    EXPECT_LT(steps, 800) << "it never finished taking off";
    EXPECT_GE(placement_table[row].altitude, CRUISE);
    EXPECT_LE(lowest_roll, -200) << "the nose never came up on the runway";
    EXPECT_EQ(placement_table[row].roll, 0) << "level once it has climbed away";
    EXPECT_LE(nearest_start, 8.0f) << "it did not roll from the runway's start";
    for (i32 k = 0; k < PAD_CLAIM_MAX; ++k) EXPECT_NE(pad_claim_table.claimer[k], row) << "its claim was kept";
    (void)site;
}

// A plane turning banks, and the steeper its bank the faster it turns: a
// quarter turn takes a few dozen steps, not a thousand, and the plane holds
// its height through it and levels out once it flies straight again.
// A helicopter lifting off from the ground climbs its step straight up for
// 64 steps, which brings it to its cruise height, then flies 32 steps
// forward before it takes up its orders; one that starts higher up reaches
// its height sooner and goes on with its orders at once.
TEST_F(Aircraft, AHelicopterClimbsStraightUpThenFliesOffBeforeItsOrders) {
    struct Case {
        const char* what;
        i32 altitude;
        i32 climb_steps, forward_steps;
    };
    for (const Case c : {Case{"from the ground", 0, 64, 32}, Case{"from 10 up", 10, 59, 0}}) {
        const i32 row = aircraft(heli_def, MODE_HELICOPTER, 800.0f, 800.0f, c.altitude, ai_state_heli_take_off);
        ObjectRecord& o = object_table[row];
        PlacementRecord& p = placement_table[row];
        o.speed = o.max_speed;
        o.order_list[0] = 0;
        i32 climbed = 0, forward = 0;
        for (i32 i = 0; i < 200 && o.process == ai_state_heli_take_off; ++i) {
            const i32 before = p.altitude;
            ai_state_heli_take_off(row);
            if (p.altitude > before) {
                ++climbed;
                EXPECT_EQ(o.vel_x, 0.0f) << c.what << ": no way on while it climbs";
                EXPECT_EQ(o.vel_y, 0.0f) << c.what;
            } else if (o.process == ai_state_heli_take_off && (o.vel_x != 0.0f || o.vel_y != 0.0f)) {
                ++forward;
                EXPECT_FLOAT_EQ(std::hypot(o.vel_x, o.vel_y), o.max_speed) << c.what;
            }
        }
        EXPECT_EQ(p.altitude, CRUISE) << c.what;
        EXPECT_EQ(climbed, c.climb_steps) << c.what;
        EXPECT_EQ(forward, c.forward_steps) << c.what;
        EXPECT_NE(o.process, ai_state_heli_take_off) << c.what;
        EXPECT_EQ(o.state_counter, 0) << c.what;
        obj_clear_row(row);
    }
}

TEST_F(Aircraft, APlaneBanksIntoATurnAndLevelsOutAfterIt) {
    const i32 row = plane_heading_for(300.0f, 2200.0f, 300, 300);
    const PlacementRecord& p = placement_table[row];
    i32 steepest = 0, steps = 0;
    world.run(1);
    for (; steps < 200 && p.heading != p.target_heading; ++steps) {
        world.run(1);
        steepest = std::max<i32>(steepest, std::abs(p.roll));
    }
    EXPECT_LT(steps, 60) << "a quarter turn took " << steps << " steps";
    EXPECT_GE(steepest, FULL_BANK);
    EXPECT_NEAR(p.heading, 1024, 64) << "it turned toward its destination";
    world.run(3);
    EXPECT_EQ(p.roll, 0) << "still banked after the turn";
    EXPECT_EQ(p.altitude, CRUISE);
}

TEST_F(Aircraft, APlaneLandsThroughItsApproachAndEndsParkedOnTheRunway) {
    // Home lies short of the runway, so the approach runs straight on; the
    // plane has waited its turn on the runway while it flew in.
    const i32 site = runway(1200.0f, 1200.0f);
    const i32 row = plane_heading_for(100.0f, 1200.0f, 650, 1200);
    ai_claim_pad(row, site);
    std::set<i32> phases;
    i32 steps = 0;
    for (; steps < 3000 && !parked(row); ++steps) {
        world.run(1);
        if (object_table[row].process == ai_state_land_at_base) phases.insert(object_table[row].state_step);
    }
    ASSERT_LT(steps, 3000) << "it never parked";
    EXPECT_TRUE(phases.count(-2) && phases.count(-1) && phases.count(0)) << "it skipped an approach point";
    EXPECT_LT(std::hypot(placement_table[row].x - 1200.0f, placement_table[row].y - 1200.0f), 700.0f);
    EXPECT_EQ(placement_table[row].heading, placement_table[site].target_heading) << "parked along the runway";
}

TEST_F(Aircraft, TwoPlanesAndOneRunwayAreServedOneAfterTheOther) {
    runway(1200.0f, 1200.0f);
    const i32 a = plane(1300.0f, 1350.0f, 0, ai_state_plane_take_off);
    const i32 b = plane(1350.0f, 1400.0f, 0, ai_state_plane_take_off);
    i32 a_rolled = -1, b_rolled = -1;
    for (i32 n = 0; n < 1500 && (a_rolled < 0 || b_rolled < 0); ++n) {
        world.run(1);
        if (a_rolled < 0 && placement_table[a].altitude >= 2) a_rolled = n;
        if (b_rolled < 0 && placement_table[b].altitude >= 2) b_rolled = n;
    }
    ASSERT_GE(a_rolled, 0);
    ASSERT_GE(b_rolled, 0);
    EXPECT_GT(b_rolled, a_rolled) << "the second rolled before the first";
    EXPECT_GE(placement_table[a].altitude, CRUISE);
    EXPECT_GE(placement_table[b].altitude, 2);
}

// A plane over a point off the map needs no landing site when its home (its
// second point) lies off the map too. A home on the map's far edge itself is
// still on the map, so a site is searched for there (and none is found).
TEST_F(Aircraft, APlaneNeedsNoLandingSiteOnlyWhenItsHomeIsOffTheMapToo) {
    const i32 edge = 8 * 320;
    struct Case {
        const char* what;
        i32 home_x;
        i32 expected;
    } const cases[] = {
        {"a home beyond the far edge", edge + 1, LANDING_SITE_NOT_NEEDED},
        {"a home on the far edge", edge, LANDING_SITE_NONE},
        {"a home on the map", 1000, LANDING_SITE_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const i32 row = plane(2500.0f, 1000.0f, CRUISE, ai_move_to_point_step);
        ObjectRecord& o = object_table[row];
        o.order_list[0] = 0;
        o.home_x = c.home_x;
        o.home_y = 1000;
        EXPECT_EQ(ai_find_landing_site_near(row, edge + 10, 1000, LANDING_SEARCH_RADIUS), c.expected);
        obj_delete_row(row);
    }
}

// Near the point it was told to go to, a helicopter looks for somewhere to
// come down on every step, even while it still circles from an earlier
// search; with an order waiting it looks for none and flies on.
TEST_F(Aircraft, AHelicopterToldToGoSomewhereLooksForALandingEvenWhileCircling) {
    struct Case {
        const char* what;
        i32 circling;
        bool queued;
        bool comes_down;
    } const cases[] = {
        {"not circling", 0, false, true},
        {"still circling", 20, false, true},
        {"with an order waiting", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const i32 row = aircraft(heli_def, MODE_HELICOPTER, 1000.0f, 1000.0f, CRUISE, ai_state_go_to_location);
        ObjectRecord& o = object_table[row];
        o.speed = o.max_speed;
        o.dest_x = o.aim_x = 1030;
        o.dest_y = o.aim_y = 1000;
        o.state_flags = 0;
        o.order_list[0] = 0;
        o.turn_delta = static_cast<i16>(c.circling);
        if (c.queued) obj_queue_order(row, ORDER_MOVE, 1500, 1500, 0);
        ai_state_go_to_location(row);
        EXPECT_EQ((o.state_flags & STATEF_HOLD) != 0, c.comes_down);
        EXPECT_EQ(o.turn_delta, 0);
        obj_clear_row(row);
        world.run(1);
    }
}

TEST_F(Aircraft, AHelicopterSentToAnOpenFieldComesDownThere) {
    const i32 row = aircraft(heli_def, MODE_HELICOPTER, 400.0f, 400.0f, CRUISE, ai_move_to_point_step);
    ObjectRecord& o = object_table[row];
    o.dest_x = o.aim_x = 1000;
    o.dest_y = o.aim_y = 900;
    o.order_list[0] = 0;
    i32 steps = 0;
    for (; steps < 1500 && !(placement_table[row].altitude == 0 && o.process == ai_state_heli_waiting); ++steps)
        world.run(1);
    EXPECT_LT(steps, 1500) << "it never came down";
    EXPECT_LT(std::hypot(placement_table[row].x - 1000.0f, placement_table[row].y - 900.0f), 16.0f);
}

TEST_F(Aircraft, AHelicopterOverWaterWithNoPadKeepsCircling) {
    world.paint_rect(25, 25, 45, 45, TERRAIN_OCEAN);
    const i32 row = aircraft(heli_def, MODE_HELICOPTER, 400.0f, 400.0f, CRUISE, ai_move_to_point_step);
    ObjectRecord& o = object_table[row];
    o.dest_x = o.aim_x = 1100;
    o.dest_y = o.aim_y = 1100;
    o.order_list[0] = 0;
    bool circled = false;
    for (i32 n = 0; n < 800; ++n) {
        world.run(1);
        circled = circled || o.turn_delta != 0;
    }
    EXPECT_TRUE(circled);
    EXPECT_GT(placement_table[row].altitude, 1) << "it came down over the water";
}

TEST_F(Aircraft, ALandedPlaneRegainsLostUnitsOnlyInSinglePlay) {
    struct Case {
        const char* name;
        i32 net;
        bool regains;
    } const cases[] = {{"single play", NET_STATE_OFF, true}, {"network game", NET_STATE_HOST, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        net_state = c.net;
        const i32 row = plane(600.0f, 600.0f, 0, ai_state_plane_waiting);
        ObjectRecord& o = object_table[row];
        o.unit_health = 40;
        o.unit_damage = 12;
        o.units_lost = 3;
        ai_state_plane_waiting(row);
        EXPECT_EQ(o.units_lost < 3, c.regains);
        EXPECT_EQ(o.unit_damage != 12, c.regains);
        net_state = NET_STATE_OFF;
        obj_clear_row(row);
    }
}

// A plane waiting at its destination parks; one not listed as a unit of its
// own stops there without parking, and still gets its lost units back.
TEST_F(Aircraft, APlaneNotListedOnItsOwnStopsAtItsPointWithoutParking) {
    struct Case {
        const char* name;
        u8 carry_state;
        bool parks;
    } const cases[] = {{"an ordinary plane", 0, true}, {"a plane not listed on its own", CARRY_NOT_LISTED, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const i32 row = plane(600.0f, 600.0f, 0, ai_state_plane_waiting);
        ObjectRecord& o = object_table[row];
        o.carry_state = c.carry_state;
        o.dest_x = 602;
        o.unit_health = 40;
        o.unit_damage = 12;
        o.units_lost = 3;
        ai_state_plane_waiting(row);
        EXPECT_EQ(parked(row), c.parks);
        EXPECT_LT(o.units_lost, 3);
        EXPECT_EQ(o.vel_x, 0.0f);
        obj_clear_row(row);
    }
}

// A plane that touches down off any runway and rolls out into the water is
// lost there, at whichever phase of its roll-out it reaches the water.
TEST_F(Aircraft, APlaneRollingOutIntoTheWaterSinks) {
    world.paint_rect(30, 30, 40, 40, TERRAIN_OCEAN);
    struct Case {
        const char* name;
        f32 x;
        i32 phase;
        bool sinks;
    } const cases[] = {
        {"rolling on land", 600.0f, 6, false},
        {"rolled into the water", 1100.0f, 6, true},
        {"rolled out to a stop on land", 600.0f, 64, false},
        {"rolled out to a stop in the water", 1100.0f, 64, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const i32 row = plane(c.x, 1100.0f, 0, ai_state_land_at_base);
        ObjectRecord& o = object_table[row];
        o.speed = 6.0f;
        o.state_step = c.phase;
        o.dest_x = static_cast<i32>(c.x) + 400;
        o.dest_y = 1100;
        ai_state_land_at_base(row);
        EXPECT_EQ(o.process == obj_state_end, c.sinks);
        obj_clear_row(row);
        world.run(1);
    }
}

// Touching down on a runway that takes no one aboard, a plane rolls out
// along it while a helicopter sets down where it is and waits at once.
TEST_F(Aircraft, OnlyAPlaneRollsOutAfterTouchingDown) {
    const i32 site = runway(1000.0f, 1000.0f);
    struct Case {
        const char* what;
        i32 def, mode;
        bool rolls;
    } const cases[] = {
        {"a plane", plane_def, MODE_PLANE, true},
        {"a helicopter", heli_def, MODE_HELICOPTER, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const i32 row = aircraft(c.def, c.mode, 1080.0f, 1000.0f, 0, ai_state_land_at_base);
        ObjectRecord& o = object_table[row];
        o.speed = 4.0f;
        o.pad = site + 1;
        o.state_step = 0;
        ai_state_land_at_base(row);
        EXPECT_EQ(o.process == ai_state_land_at_base, c.rolls);
        EXPECT_EQ(o.vel_x != 0.0f || o.vel_y != 0.0f, c.rolls);
        if (!c.rolls) EXPECT_EQ(o.process, ai_state_heli_waiting);
        obj_clear_row(row);
        world.run(1);
    }
}

// Rolling out, a plane takes the heading of a runway it finds about itself
// (the search of its own cells, whichever runway it claimed), at every step
// of the roll-out, and aims at a point 640 along it.
TEST_F(Aircraft, ARollingOutPlaneTakesTheHeadingOfARunwayAboutIt) {
    struct Case {
        const char* what;
        f32 runway_x, runway_y;
        bool claimed;
        i32 phase;
        bool lines_up;
    } const cases[] = {
        {"beside the runway it claimed", 1000.0f, 1000.0f, true, 0, true},
        {"beside a runway it did not claim", 1000.0f, 1000.0f, false, 0, true},
        {"its runway two cells off, out of the search", 1330.0f, 1000.0f, true, 0, false},
        {"coming onto a runway later in the roll-out", 1000.0f, 1000.0f, false, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const i32 site = runway(c.runway_x, c.runway_y);
        placement_table[site].target_heading = 1024;
        const i32 elsewhere = runway(3000.0f, 3000.0f);
        const i32 row = plane(1080.0f, 1000.0f, 0, ai_state_land_at_base);
        ObjectRecord& o = object_table[row];
        PlacementRecord& p = placement_table[row];
        o.speed = 4.0f;
        o.pad = (c.claimed ? site : elsewhere) + 1;
        o.state_step = c.phase;
        ai_state_land_at_base(row);
        EXPECT_EQ(o.state_step, c.phase + 2) << "rolling out";
        if (c.lines_up) {
            EXPECT_EQ(p.heading, 1024);
            EXPECT_EQ(p.target_heading, 1024);
            i32 x = 0, y = 0;
            ai_point_along(1080.0f, 1000.0f, 1024, 640.0f, &x, &y);
            EXPECT_EQ(o.dest_x, x);
            EXPECT_EQ(o.dest_y, y);
        } else {
            EXPECT_EQ(p.heading, 0);
        }
        obj_clear_row(row);
        obj_clear_row(site);
        obj_clear_row(elsewhere);
        world.run(1);
    }
}

// Waiting for its roll, a plane standing on a carrier turns with the deck
// and keeps above it, and one on the ground at its own base's pad keeps to
// the pad.
TEST_F(Aircraft, APlaneWaitingToRollKeepsToItsDeckOrItsPad) {
    const i32 base = runway(700.0f, 700.0f);
    const i32 on_pad = plane(730.0f, 700.0f, 0, ai_state_plane_take_off);
    object_table[on_pad].boarding_carrier = base + 1;
    object_table[on_pad].pad = base + 1;
    object_table[on_pad].state_counter = 5;
    ai_state_plane_take_off(on_pad);
    EXPECT_EQ(placement_table[on_pad].x, 700.0f);
    EXPECT_EQ(placement_table[on_pad].y, 700.0f);
    EXPECT_EQ(object_table[on_pad].state_counter, 6) << "still waiting for its roll";

    const i32 deck = runway(1500.0f, 1500.0f);
    object_table[deck].drawn_heading = 1000;
    const i32 aboard = plane(1500.0f, 1500.0f, 0, ai_state_plane_take_off);
    object_table[aboard].carrier = deck + 1;
    object_table[aboard].state_counter = 5;
    ai_state_plane_take_off(aboard);
    EXPECT_EQ(placement_table[aboard].heading, 1000);
    EXPECT_GE(placement_table[aboard].altitude, 1);
}

TEST_F(Aircraft, APlaneAtAStandstillComesDownAtOnce) {
    const i32 row = plane(600.0f, 600.0f, 60, ai_state_land_at_base);
    ObjectRecord& o = object_table[row];
    o.speed = 0.0f;
    o.state_step = 0;
    placement_table[row].target_heading = placement_table[row].heading;
    ai_seek_landing_site(row, 500);
    EXPECT_EQ(placement_table[row].altitude, 0);
}

// An aircraft that orders itself to patrol where it is circles the point it
// stopped at. Every drawn patrol path leads far off to the east, so one that
// took its own x for a path number would fly away along it.
TEST_F(Aircraft, AnAircraftThatPatrolsWhereItIsCirclesThereAndFollowsNoDrawnPath) {
    for (i32 n = 0; n < PATROL_PATH_COUNT; ++n) {
        hud_patrol_path_table[n][0][0] = hud_patrol_path_table[n][1][0] = 2400;
        hud_patrol_path_table[n][0][1] = 200;
        hud_patrol_path_table[n][1][1] = 700;
    }
    struct Case {
        const char* name;
        i32 altitude;  // high enough for its goal to count as near while it circles
        void (*set_up)(ObjectRecord&);
    } const cases[] = {
        {"nowhere to land at its goal", 3 * CRUISE,
         [](ObjectRecord& o) {
             o.process = ai_move_to_point_step;
             o.dest_x = o.aim_x = o.home_x = 700;
             o.dest_y = o.aim_y = o.home_y = 1800;
         }},
        {"lost its target while circling", CRUISE,
         [](ObjectRecord& o) {
             o.process = ai_state_move_to_target;
             o.state_flags |= STATEF_CIRCLE;
         }},
        {"lost its target with a home of (1, 1)", CRUISE,
         [](ObjectRecord& o) {
             o.process = ai_state_move_to_target;
             o.home_x = o.home_y = 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const i32 row = plane(600.0f, 1800.0f, c.altitude, ai_move_to_point_step);
        ObjectRecord& o = object_table[row];
        o.order_list[0] = 0;
        o.target = -1;
        c.set_up(o);
        i32 steps = 0;
        for (; steps < 1500 && o.process != ai_state_patrol_around; ++steps) world.run(1);
        ASSERT_LT(steps, 1500) << "it never patrolled";
        EXPECT_EQ(o.patrol_route, 0);
        EXPECT_TRUE(o.state_flags & STATEF_CIRCLE);
        const f32 cx = static_cast<f32>(o.patrol_2_x), cy = static_cast<f32>(o.patrol_2_y);
        EXPECT_LT(std::hypot(cx - 650.0f, cy - 1800.0f), 200.0f) << "it circles " << cx << ", " << cy;
        f32 farthest = 0.0f;
        const PlacementRecord& p = placement_table[row];
        for (i32 n = 0; n < 600; ++n) {
            world.run(1);
            farthest = std::max(farthest, std::hypot(p.x - cx, p.y - cy));
        }
        EXPECT_LT(farthest, 600.0f);
        obj_clear_row(row);
        world.run(1);
    }
}

}  // namespace

}  // namespace aircraft_test_cpp
