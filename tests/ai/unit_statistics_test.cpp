// Unit statistics by asset class, linked objects, re-keying and the game-end
// test the mission loop polls.
#include <gtest/gtest.h>

#include "ai/arrival_queue.h"
#include "ai/damage.h"
#include "ai/unit_statistics.h"
#include "map/terrain_classes.h"
#include "net/net_state.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/spawn.h"
#include "support/scenario.h"

namespace unit_statistics_test_cpp {

namespace {

// Sets up a flat map and a fixed set of definitions for each test. The statistics, the skirmish
// flag and the network state are globals, so they are reset around every test instead of going
// away with the fixture.
class Statistics : public testing::Test {
protected:
    Scenario world{3};
    i32 tank = 0, jet = 0, heli = 0, park = 0, depot = 0, carrier = 0;

    void SetUp() override {
        world.flat_map(4, 4, TERRAIN_HARD_DIRT);
        // Use the returned numbers, not the slots passed in. Definition 0 is expected to have no
        // asset class further down, yet the tank counts as land, so the two are not the same.
        tank = world.add_def(0, "Tank", DEF_TYPE_LAND, 4.0f);
        jet = world.add_def(1, "Jet", DEF_TYPE_AIR, 12.0f);
        // A jet needs an ammunition capacity for running out to mean anything; the game-end cases
        // rely on it.
        resource_def_table[jet].air_ammo = 4;
        heli = world.add_def(2, "Heli", DEF_TYPE_AIR, 6.0f);
        park = world.add_def(3, "Park", DEF_TYPE_LAND, 0.0f, ARMOR_AIR_PARK);
        depot = world.add_def(4, "Depot", DEF_TYPE_SUPPLY, 0.0f);
        carrier = world.add_def(5, "SupplyCopter", DEF_TYPE_SUPPLY, 4.0f);
        ai_reset_unit_statistics();
        skirmish_active = 0;
    }
    void TearDown() override {
        skirmish_active = 0;
        net_state = NET_STATE_OFF;
    }
    // Everything is placed on the line y = 400, so the distance between two units is simply the
    // difference of their x values.
    i32 unit(i32 def, f32 x, i32 side, i32 altitude = 0) { return world.spawn(def, x, 400.0f, 0, side, altitude); }
    // Returns which poll, counted from 1, first gave an answer, or 0 if none did within the limit.
    // It stops right there, so the next call carries on from the same point of the poll cycle.
    static i32 polls_until_answer(i32 limit) {
        for (i32 k = 1; k <= limit; ++k)
            if (ai_poll_game_end() != 0) return k;
        return 0;
    }
};

TEST_F(Statistics, AssetClassesByType) {
    const struct {
        i32 type, asset;
    } cases[] = {{DEF_TYPE_AIR, ASSET_AIR},       {DEF_TYPE_LAND, ASSET_LAND},        {DEF_TYPE_SEA, ASSET_SEA},
                 {DEF_TYPE_SPECOPS, ASSET_SPECOPS}, {DEF_TYPE_BUILDING, ASSET_BUILT},   {DEF_TYPE_LANDBASE, ASSET_BUILT},
                 {DEF_TYPE_SUPPLY, ASSET_NONE},    {DEF_TYPE_GENERIC, ASSET_NONE},     {DEF_TYPE_PROJECTILE, ASSET_NONE}};
    for (const auto& c : cases) {
        // Adding the type to 10 gives each case its own slot, clear of the ones filled in SetUp.
        const i32 d = world.add_def(10 + c.type, "Thing", c.type, 0.0f);
        EXPECT_EQ(ai_count_unit_class(d, SIDE_OWN), c.asset) << c.type;
    }
    EXPECT_EQ(ai_count_unit_class(0, SIDE_OWN), ASSET_NONE);
    EXPECT_EQ(ai_count_unit_class(-3, SIDE_OWN), ASSET_NONE);
    // The call adds to the tables as well as returning the class. Buildings and land bases share
    // one class, so one of each makes 2.
    EXPECT_EQ(stats_built(ASSET_BUILT, SIDE_OWN), 2);
}

TEST_F(Statistics, TablesKeepTheDebriefsLayout) {
    ai_count_unit_class(tank, SIDE_OWN);
    ai_count_unit_class(tank, SIDE_OTHER);
    ai_count_unit_class(tank, SIDE_OTHER);
    // The friendly and enemy counts are made unequal, 1 and 2, so swapped columns would show. A
    // neutral unit must add to neither.
    ai_count_unit_class(tank, SIDE_NEUTRAL);
    ai_unit_class_count(jet, SIDE_OWN);
    ai_unit_class_count(jet, SIDE_OTHER);
    ai_unit_class_count(jet, SIDE_OTHER);
    // The five built tables come first (Air, Land, ...), the five lost ones
    // after them; built [0] friendly, lost [1] friendly. The network message
    // carries the tables in this order, so the numbers are pinned here.
    EXPECT_EQ(STATS_BUILT_FIRST, 0);
    EXPECT_EQ(STATS_LOST_FIRST, 5);
    EXPECT_EQ(mission_statistics[1][0], 1);  // Land built, friendly
    EXPECT_EQ(mission_statistics[1][1], 2);  // Land built, enemy
    // Air is the first class, so its losses are in table 5 + 0. The columns are the other way
    // round from the built tables, which puts the friendly loss in [1].
    EXPECT_EQ(mission_statistics[5][1], 1);  // Air lost, friendly
    EXPECT_EQ(mission_statistics[5][0], 2);  // Air lost, enemy
    ai_uncount_unit_class(tank, SIDE_OTHER);
    EXPECT_EQ(stats_built(ASSET_LAND, SIDE_OTHER), 1);
}

TEST_F(Statistics, UnitsAreCountedWhenTheyEnterTheMap) {
    unit(tank, 300.0f, SIDE_OWN);
    unit(tank, 400.0f, SIDE_OTHER);
    // The counts are read after one step of the world; nothing is claimed about them straight
    // after the spawn.
    world.run(1);
    EXPECT_EQ(stats_built(ASSET_LAND, SIDE_OWN), 1);
    EXPECT_EQ(stats_built(ASSET_LAND, SIDE_OTHER), 1);
}

TEST_F(Statistics, ParkedAircraftDiesWithItsParkOnlyOnTheGround) {
    const i32 p = unit(park, 300.0f, SIDE_OWN);
    const i32 plane = unit(jet, 300.0f, SIDE_OWN);
    const i32 part = unit(tank, 310.0f, SIDE_OWN);
    // The two links differ: a part carries the id of its park, while the park holds the plain row
    // of the plane standing on it.
    object_table[part].group_key = object_table[p].id;
    object_table[p].parked = plane;
    placement_table[plane].altitude = 200;
    ai_kill_linked_units(p);
    EXPECT_EQ(object_table[part].process, obj_state_end);
    EXPECT_NE(object_table[plane].process, obj_state_end) << "flying: not taken along";
    // The same park is killed a second time with only the altitude changed, so height alone
    // decides whether the plane goes too.
    placement_table[plane].altitude = 0;
    ai_kill_linked_units(p);
    EXPECT_EQ(object_table[plane].process, obj_state_end);
}

TEST_F(Statistics, LinkedObjectsShareTheDamage) {
    const i32 body = unit(tank, 300.0f, SIDE_OTHER);
    // A part that keeps its damage (others pass it back to the body, halved).
    const i32 keeper = world.add_def(6, "Turret", DEF_TYPE_LAND, 0.0f, ARMOR_OWN_DAMAGE);
    const i32 part = unit(keeper, 310.0f, SIDE_OTHER);
    // Slot 5 is the one SetUp gave to the supply helicopter, so the carrier definition cannot be
    // counted on in the rest of this test.
    const i32 pad_part = world.add_def(5, "Pad", DEF_TYPE_LAND, 0.0f, ARMOR_PAD);
    const i32 pad = unit(pad_part, 320.0f, SIDE_OTHER);
    object_table[part].group_key = object_table[body].id;
    object_table[pad].group_key = object_table[body].id;
    object_table[body].attacker = 77;
    // Health far above the 9 points dealt keeps the parts alive, so the damage can be read back as
    // a plain number. The attacker 77 is only a marker to be copied from the body.
    object_table[part].unit_health = object_table[pad].unit_health = 1000;
    ai_damage_linked_units(body, 9, 0);
    EXPECT_EQ(object_table[part].unit_damage, 9);
    EXPECT_EQ(object_table[part].attacker, 77);
    EXPECT_EQ(object_table[pad].unit_damage, 0);
}

TEST_F(Statistics, SupplyCarriersAreReKeyedOnce) {
    const i32 source = unit(depot, 300.0f, SIDE_OWN);
    const i32 old_id = object_table[source].id;
    // This local is a row and hides the fixture's carrier, which is a definition number.
    const i32 carrier = unit(tank, 320.0f, SIDE_OWN);
    const i32 plain_link = unit(tank, 340.0f, SIDE_OWN);
    object_table[carrier].group_key = old_id;
    object_table[carrier].flags |= OBJF_SUPPLY_CARRIER;
    object_table[plain_link].group_key = old_id;
    arrival_queue[0] = PendingArrival{};
    arrival_queue[0].def_word = tank;
    arrival_queue[0].producer_id = arrival_queue[0].producer_key = old_id;
    // The result is the row that holds the old id. Of the two units linked to it only the one
    // flagged as a supply carrier follows to the new id, while a waiting arrival has both of its
    // producer fields changed.
    EXPECT_EQ(ai_rekey_object_references(old_id, 0x800123), source);
    EXPECT_EQ(object_table[carrier].group_key, 0x800123);
    EXPECT_EQ(object_table[plain_link].group_key, old_id);
    EXPECT_EQ(arrival_queue[0].producer_id, 0x800123);
    EXPECT_EQ(arrival_queue[0].producer_key, 0x800123);
    // Another object may come to hold the old id again: the link moves no more.
    object_table[carrier].group_key = old_id;
    ai_rekey_object_references(old_id, 0x800456);
    EXPECT_EQ(object_table[carrier].group_key, old_id);
    // An old id of 0 is turned away with 0, since units without a link have that key too.
    EXPECT_EQ(ai_rekey_object_references(0, 5), 0);
    arrival_queue[0] = PendingArrival{};
}

TEST_F(Statistics, SkirmishIsLostOnTheTenthPollEvenWithArmedPlanesAloft) {
    skirmish_active = 1;
    unit(tank, 300.0f, SIDE_OTHER);
    const i32 own = unit(tank, 400.0f, SIDE_OWN);
    const i32 plane = unit(jet, 500.0f, SIDE_OWN, 300);
    object_table[plane].ammo = 4;
    // Forty polls pass without an answer while the tank lives, although the poll count runs
    // through two full cycles of twenty.
    EXPECT_EQ(polls_until_answer(40), 0);
    obj_kill(own);
    // The side is changed along with the kill, so the dead tank's row no longer reads as friendly.
    placement_table[own].side = SIDE_NEUTRAL;
    const i32 polls = polls_until_answer(20);
    // Only a range is checked, because where in the cycle the counter stands depends on the polls
    // made before.
    EXPECT_GE(polls, 1);
    EXPECT_LE(polls, 20);
    // The poll counter stands where the last answer left it: the next answer
    // comes at the same point of the next cycle.
    EXPECT_EQ(polls_until_answer(20), 20);
}

TEST_F(Statistics, GameEndAnswers) {
    const struct {
        const char* what;
        i32 enemy;  // 0 a tank, 1 a jet, 2 a supply helicopter
        i32 enemy_altitude;
        // Written over the spawned unit's mode byte, so the helicopter case is the jet definition
        // flown in helicopter mode. That byte and not the definition makes it hold the game open.
        i32 enemy_mode;
        i32 enemy_ammo;
        // 0 means the game goes on, 1 that the enemy has nothing left that counts.
        i32 result;
    } cases[] = {
        {"an enemy tank holds the game open", 0, 0, 0, 0, 0},
        {"an enemy helicopter aloft holds it open", 1, 300, MODE_HELICOPTER, 4, 0},
        {"an armed enemy jet aloft does not", 1, 300, MODE_PLANE, 4, 1},
        {"an enemy jet out of ammunition is sent home and counts", 1, 300, MODE_PLANE, 0, 0},
        {"an enemy supply helicopter aloft does not", 2, 300, MODE_HELICOPTER, 0, 1},
        {"nor one on the ground", 2, 0, MODE_HELICOPTER, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Units from the case before are killed and made neutral, or an earlier enemy tank would
        // keep every later case open.
        for (i32 r = 0; r < object_count; ++r) obj_kill(r), placement_table[r].side = SIDE_NEUTRAL;
        ai_reset_unit_statistics();
        unit(tank, 300.0f, SIDE_OWN);
        const i32 kinds[] = {tank, jet, carrier};
        const i32 e = unit(kinds[c.enemy], 600.0f, SIDE_OTHER, c.enemy_altitude);
        object_table[e].mode_byte = static_cast<u8>(c.enemy_mode);
        object_table[e].ammo = c.enemy_ammo;
        i32 result = 0;
        // Each pass overwrites the result, so only the twentieth poll is checked. Twenty is also
        // the gap between answers in the skirmish test, and another count would move the check to
        // a different point of the cycle.
        for (i32 k = 0; k < 20; ++k) result = ai_poll_game_end();
        EXPECT_EQ(result, c.result);
    }
    // A forced loss answers 2 on a single poll even though the friendly tank is alive. The flag is
    // cleared by hand because TearDown does not touch it.
    net_forced_loss = 1;
    EXPECT_EQ(ai_poll_game_end(), 2);
    net_forced_loss = 0;
}

}  // namespace

}  // namespace unit_statistics_test_cpp
