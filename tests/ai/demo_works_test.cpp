// The demo mission's builders and traps, played from the written demo data:
// the pioneers raise the airbase part by part and aircraft find its parks,
// the bridge layer's site spans the river and a tank drives across, the
// I.L.A. scout driving down the road sets off a mine (as the US sentry sets
// off one put on its round), the silo fires its missile on an attack order
// and runs its door cycle, and the dumps' carriers that fly are aircraft.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "ai/air_parks.h"
#include "ai/behaviour_mines.h"
#include "ai/construction.h"
#include "ai/orders.h"
#include "ai/state_codes.h"
#include "map/terrain_classes.h"
#include "sim/armour_classes.h"
#include "sim/object_flags.h"
#include "sim/objects.h"
#include "sim/order_codes.h"
#include "sim/resource_defs.h"
#include "sim/type_codes.h"
#include "support/scenario.h"

namespace demo_works_test_cpp {

namespace {

// Rows of the named definition, in row order.
std::vector<i32> rows_of(const char* def_name) {
    const i32 def = def_find_by_name(def_name);
    std::vector<i32> rows;
    for (i32 r = 0; r < obj_used_rows(); ++r)
        if (def > 0 && !obj_row_is_free(r) && object_table[r].def == def) rows.push_back(r);
    return rows;
}

// The live site of the named definition; -1 when none stands.
i32 site_of(const char* def_name) {
    for (i32 r : rows_of(def_name))
        if (object_table[r].process == ai_state_build_building) return r;
    return -1;
}

f32 distance(i32 row, f32 x, f32 y) {
    return std::hypot(placement_table[row].x - x, placement_table[row].y - y);
}

TEST(DemoWorks, ThePioneersRaiseTheAirbasePartByPartAndAircraftFindItsParks) {
    Scenario world{3};
    if (!world.load_demo_mission()) GTEST_SKIP() << "no demo data set";
    const i32 pioneers = Scenario::row_named("Pioneers");
    ASSERT_GE(pioneers, 0);
    const f32 plot_x = static_cast<f32>(object_table[pioneers].aim_x),
              plot_y = static_cast<f32>(object_table[pioneers].aim_y);
    ASSERT_GT(distance(pioneers, plot_x, plot_y), 100.0f) << "the pioneers start away from their plot";
    EXPECT_TRUE(rows_of("Airbase").empty());

    // The site goes down once the pioneers are there, counts its progress,
    // then raises one part a step: the hangar first, the parks after it.
    i32 site = -1, site_seen_at = -1, highest_progress = 0, hangar_at = -1, last_part_at = -1;
    for (i32 n = 0; n < 1500 && last_part_at < 0; ++n) {
        world.run(1);
        if (site < 0 && (site = site_of("Airbase")) >= 0) site_seen_at = n;
        if (site >= 0 && object_table[site].process == ai_state_build_building)
            highest_progress = std::max(highest_progress, object_table[site].state_counter);
        if (hangar_at < 0 && !rows_of("Airbase_Hangar").empty()) hangar_at = n;
        if (rows_of("AirPark").size() == 2 && !rows_of("AirParkMarker").empty()) last_part_at = n;
    }
    ASSERT_GE(site_seen_at, 0) << "the pioneers never put the site down";
    EXPECT_LT(distance(pioneers, plot_x, plot_y), 200.0f) << "they built it from afar";
    EXPECT_EQ(highest_progress, SITE_PROGRESS_DONE);
    ASSERT_GE(hangar_at, 0) << "no hangar was raised";
    EXPECT_GT(hangar_at, site_seen_at + 90) << "the parts came before the site was complete";
    ASSERT_GE(last_part_at, 0) << "not every part was raised";
    EXPECT_GT(last_part_at, hangar_at) << "the parts came all at once";
    // The site waits for its last part to appear (a check every 10 to 40
    // steps by its side's power), then goes.
    for (i32 n = 0; n < 100 && site_of("Airbase") >= 0; ++n) world.run(1);
    EXPECT_EQ(site_of("Airbase"), -1) << "the site stayed after its parts";

    const i32 hangar = rows_of("Airbase_Hangar")[0];
    EXPECT_EQ(placement_table[hangar].x, plot_x);
    EXPECT_EQ(placement_table[hangar].y, plot_y);
    EXPECT_EQ(placement_table[hangar].side, SIDE_OWN);
    ASSERT_EQ(rows_of("Airbase_Shelter").size(), 1u);
    std::set<i32> parks;
    for (const char* name : {"AirPark", "AirParkMarker"})
        for (i32 r : rows_of(name)) {
            EXPECT_LT(placement_table[r].altitude, 0) << name << " stands above the ground";
            EXPECT_LT(distance(r, plot_x, plot_y), 256.0f) << name << " far from the hangar";
            parks.insert(r);
        }
    ASSERT_EQ(parks.size(), 3u);

    // A US plane over the base finds the nearest park; with it taken, the
    // next; an I.L.A. plane finds only the two parks that belong to no side.
    const i32 jet = world.spawn(def_find_by_name("Plane"), plot_x, plot_y + 300.0f, 0, SIDE_OWN);
    const i32 first = ai_find_nearest_air_park(jet, static_cast<i32>(plot_x), static_cast<i32>(plot_y) + 300);
    ASSERT_TRUE(parks.count(first)) << "the plane found no park of the airbase";
    object_table[first].parked = jet + 100;
    const i32 second =
        ai_find_nearest_air_park(jet, static_cast<i32>(plot_x), static_cast<i32>(plot_y) + 300);
    EXPECT_TRUE(parks.count(second));
    EXPECT_NE(second, first);
    object_table[first].parked = 0;
    const i32 red = world.spawn(def_find_by_name("Plane"), plot_x, plot_y + 300.0f, 0, SIDE_OTHER);
    const i32 theirs =
        ai_find_nearest_air_park(red, static_cast<i32>(plot_x), static_cast<i32>(plot_y) + 300);
    ASSERT_TRUE(parks.count(theirs));
    EXPECT_EQ(placement_table[theirs].side, 0);
}

TEST(DemoWorks, TheBridgeLayersSiteSpansTheRiverAndATankDrivesAcross) {
    Scenario world{3};
    if (!world.load_demo_mission()) GTEST_SKIP() << "no demo data set";
    const i32 layer = Scenario::row_named("Bridge Layer");
    ASSERT_GE(layer, 0);
    const i32 ford_x = object_table[layer].aim_x, ford_y = object_table[layer].aim_y;
    for (i32 n = 0; n < 600 && rows_of("Bridge_Deck").empty(); ++n)
        world.run(1);
    const std::vector<i32> decks = rows_of("Bridge_Deck"), ramps = rows_of("Bridge_Ramp");
    ASSERT_FALSE(decks.empty()) << "no span was laid";
    EXPECT_EQ(ramps.size(), 2u);
    EXPECT_TRUE(rows_of("Bridge_Site").empty()) << "the site stayed after the span";
    for (i32 r : decks) {
        EXPECT_LT(distance(r, static_cast<f32>(ford_x), static_cast<f32>(ford_y)), 100.0f);
        EXPECT_EQ(def_type_of_row(r), DEF_TYPE_BRIDGE);
    }

    // The layer stands on its span; a tank on the west bank is sent to the
    // east bank straight across, and drives over the new span rather than
    // round by the road bridge far to the south.
    const f32 west = static_cast<f32>(ford_x) - 220.0f, east = static_cast<f32>(ford_x) + 220.0f;
    const f32 row_y = static_cast<f32>(ford_y);
    const i32 tank = world.spawn(def_find_by_name("Tank"), west, row_y + 40.0f, 0, SIDE_OWN);
    ASSERT_EQ(ai_give_order(tank, static_cast<i32>(east), ford_y, 0, ORDER_MOVE, ORDER_NOW), 1);
    f32 furthest_off = 0.0f;
    bool over_the_water = false;
    for (i32 n = 0; n < 1200 && placement_table[tank].x < east - 40.0f; ++n) {
        world.run(1);
        furthest_off = std::max(furthest_off, std::fabs(placement_table[tank].y - row_y));
        over_the_water =
            over_the_water || std::fabs(placement_table[tank].x - static_cast<f32>(ford_x)) < 16.0f;
    }
    EXPECT_GE(placement_table[tank].x, east - 40.0f) << "the tank never reached the east bank";
    EXPECT_TRUE(over_the_water);
    EXPECT_LT(furthest_off, 200.0f) << "it went round instead of over the span";
}

TEST(DemoWorks, AMineOnTheRoadGoesOffUnderTheILAScout) {
    Scenario world{3};
    if (!world.load_demo_mission()) GTEST_SKIP() << "no demo data set";
    const i32 scout = Scenario::row_named("Red Scout"), first = Scenario::row_named("Road Mine 1"),
              second = Scenario::row_named("Road Mine 2");
    for (i32 r : {scout, first, second})
        ASSERT_GE(r, 0);
    ASSERT_EQ(placement_table[scout].side, SIDE_OTHER);
    const i32 scout_id = object_table[scout].id, first_id = object_table[first].id;
    const f32 mine_x = placement_table[first].x, mine_y = placement_table[first].y;
    i32 went_off = -1;
    f32 scout_gap = 0.0f;
    for (i32 n = 0; n < 600 && went_off < 0; ++n) {
        world.run(1);
        if (obj_row_is_free(first) || object_table[first].id != first_id) {
            went_off = n;
            const i32 s = obj_find_by_id(scout_id);
            scout_gap = s > 0 ? distance(s, mine_x, mine_y) : 0.0f;
        }
    }
    ASSERT_GE(went_off, 0) << "the mine never went off";
    EXPECT_LT(scout_gap, 40.0f) << "it went off with the scout away from it";
    // The scout took the blast: destroyed, or dying, or hurt.
    const i32 s = obj_find_by_id(scout_id);
    EXPECT_TRUE(s <= 0 || placement_table[s].side == SIDE_NEUTRAL || object_table[s].unit_damage > 0)
        << "the scout drove on unhurt";
    // The second mine, off the scout's track, still lies in wait.
    EXPECT_EQ(object_table[second].process, ai_state_mine);
    EXPECT_LT(placement_table[second].altitude, 0);
}

// A mine the mission lays belongs to no one once it lies: whoever drives onto
// it sets it off, the player's own units too. One put on the US sentry's
// round goes off under the sentry when its patrol comes by.
TEST(DemoWorks, AMineOnTheSentrysRoundGoesOffUnderTheSentry) {
    Scenario world{3};
    if (!world.load_demo_mission()) GTEST_SKIP() << "no demo data set";
    const i32 sentry = Scenario::row_named("Sentry");
    ASSERT_GE(sentry, 0);
    const i32 sentry_id = object_table[sentry].id;
    // A point the patrol passes some 120 steps into the mission.
    const i32 mine = world.spawn(def_find_by_name("LandMine"), 1885.0f, 1193.0f, 0, SIDE_OWN);
    ASSERT_GT(mine, 0);
    object_table[mine].process = ai_state_mine;
    const i32 mine_id = object_table[mine].id;
    world.run(1);
    EXPECT_EQ(placement_table[mine].side, 0) << "a laid mine keeps a side";
    i32 went_off = -1;
    for (i32 n = 1; n < 300 && went_off < 0; ++n) {
        world.run(1);
        if (obj_row_is_free(mine) || object_table[mine].id != mine_id) went_off = n;
    }
    ASSERT_GE(went_off, 0) << "the patrol never set it off";
    const i32 s = obj_find_by_id(sentry_id);
    EXPECT_TRUE(s <= 0 || placement_table[s].side == SIDE_NEUTRAL || object_table[s].unit_damage > 0)
        << "it went off with the sentry unhurt";
    if (s > 0) EXPECT_LT(distance(s, 1885.0f, 1193.0f), 48.0f);
}

TEST(DemoWorks, TheSiloFiresOnAnAttackOrderAndRunsItsDoorCycle) {
    Scenario world{3};
    if (!world.load_demo_mission()) GTEST_SKIP() << "no demo data set";
    const i32 silo = Scenario::row_named("West Silo"), target = Scenario::row_named("Red Rifles");
    ASSERT_GE(silo, 0);
    ASSERT_GE(target, 0);
    ASSERT_EQ(object_table[silo].passenger_count, 1) << "the silo holds its missile";
    // Without a target the silo waits, its door shut.
    world.run(50);
    EXPECT_EQ(object_table[silo].process, ai_state_open_silo_fire);
    EXPECT_EQ(object_table[silo].state_counter, 0);
    ASSERT_EQ(ai_give_order(silo, static_cast<i32>(placement_table[target].x),
                            static_cast<i32>(placement_table[target].y), target, ORDER_ATTACK, ORDER_NOW),
              1);
    const i32 missile_def = def_find_by_name("SiloMissile");
    i32 door_widest = 0, fired_at = -1, shut_at = -1;
    bool missile_flew = false;
    const i32 puff_def = def_find_by_name(SILO_SMOKE_NAME);
    std::set<i32> puffs;
    for (i32 n = 0; n < 700; ++n) {
        world.run(1);
        const ObjectRecord& o = object_table[silo];
        door_widest = std::max(door_widest, o.seq_frame_2);
        if (fired_at < 0 && o.state_counter > SILO_FIRE) fired_at = n;
        if (fired_at >= 0 && shut_at < 0 && o.state_counter >= SILO_CLOSED) shut_at = n;
        for (i32 r = 0; r < obj_used_rows(); ++r) {
            if (obj_row_is_free(r)) continue;
            if (object_table[r].def == missile_def && object_table[r].carrier == 0 &&
                distance(r, placement_table[silo].x, placement_table[silo].y) > 30.0f)
                missile_flew = true;
            if (object_table[r].def == puff_def &&
                distance(r, placement_table[silo].x, placement_table[silo].y) < 4.0f)
                puffs.insert(r); // effects carry no id
        }
    }
    EXPECT_GT(door_widest, 0) << "the door never opened";
    ASSERT_GE(fired_at, 0) << "the silo never fired";
    EXPECT_TRUE(missile_flew) << "no missile left the silo";
    EXPECT_GE(puffs.size(), 2u) << "no smoke before the launch";
    ASSERT_GE(shut_at, 0) << "the door never closed";
    // Shut: the launch restarted the frame counter, and closing ran it down.
    EXPECT_LE(object_table[silo].seq_frame_2, 0) << "the door stayed open";
    EXPECT_EQ(object_table[silo].passenger_count, 0);
    // The cycle ends and the silo waits for its next order.
    EXPECT_EQ(object_table[silo].state_counter, 0);
    EXPECT_EQ(object_table[silo].target, -1);
}

// The dumps send their carriers from ARMOR class 80 depots, air depots whose
// carriers fly: a carrier that climbs must be an aircraft, never a land truck
// lifted to flying height (which no mine on a road could ever catch).
TEST(DemoWorks, TheDumpsCarriersThatFlyAreAircraft) {
    Scenario world{3};
    if (!world.load_demo_mission()) GTEST_SKIP() << "no demo data set";
    std::set<i32> flying;
    for (i32 n = 0; n < 400; ++n) {
        world.run(1);
        for (i32 r = 0; r < obj_used_rows(); ++r)
            if (!obj_row_is_free(r) && (object_table[r].flags & OBJF_SUPPLY_CARRIER) &&
                placement_table[r].altitude > 0)
                flying.insert(object_table[r].def);
    }
    ASSERT_FALSE(flying.empty()) << "no carrier took off";
    for (i32 def : flying) {
        const ResourceDef& d = resource_def_table[def];
        EXPECT_GT(d.alt_delta_1, 0) << d.name << " has no flying height";
        EXPECT_GT(d.terrain_speed[TERRAIN_RIVER], 0.0f) << d.name << " cannot pass over water";
    }
}

} // namespace

}  // namespace demo_works_test_cpp
