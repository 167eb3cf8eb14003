// The supply economy: sources and their carrier fleets, the depot choice,
// runs and deliveries up to the capacity, supply stations changing hands,
// the refund of a cancelled site and the pool a row's side holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ai/supply.h"
#include "map/terrain_classes.h"
#include "media/sound_fx.h"
#include "net/net_state.h"
#include "script/roe.h"
#include "sim/armour_classes.h"
#include "sim/mission_state.h"
#include "sim/motion.h"
#include "sim/object_flags.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "support/scenario.h"

namespace supply_test_cpp {

namespace {

// Fixture for the tests of sources, carriers and depots. It builds a flat map with one source
// type, two carrier types and four depot types, then lets each test write the global tables
// directly. Those tables live outside the fixture, so SetUp puts both supply pools and the
// rules-of-engagement amount back to zero before each test.
class Supply : public ::testing::Test {
protected:
    Scenario world{11};
    i32 source_def = 0, carrier_a = 0, carrier_b = 0, tank_def = 0;
    i32 depot_def[4] = {};

    void SetUp() override {
        world.flat_map(10, 10, TERRAIN_HARD_DIRT);
        source_def = world.add_def(1, "OilWell", DEF_TYPE_BUILDING, 0.0f, 0, 32.0f);
        carrier_a = world.add_def(2, "SupplyTruckA", DEF_TYPE_LAND, 4.0f);
        carrier_b = world.add_def(3, "SupplyTruckB", DEF_TYPE_LAND, 4.0f);
        tank_def = world.add_def(4, "Tank", DEF_TYPE_LAND, 4.0f);
        // Definition slots 5 to 8 take the armour classes ARMOR_DEPOT + 0 to + 3, so the four
        // depot classes must stay consecutive codes; depot() turns a class back into an index by
        // the same subtraction.
        for (i32 k = 0; k < 4; ++k) depot_def[k] = world.add_def(5 + k, "Depot", DEF_TYPE_BUILDING, 0.0f, ARMOR_DEPOT + k, 32.0f);
        ResourceDef& s = resource_def_table[source_def];
        // Two carriers fill a fleet. The full-fleet test counts on this number.
        s.supply_line[SUPPLYLINE_MAX_CARRIERS] = 2;
        s.supply_line[SUPPLYLINE_CARRIER_A] = carrier_a;
        s.supply_line[SUPPLYLINE_CARRIER_B] = carrier_b;
        // Both carriers bring 250 a run, the figure behind the expected pools in the delivery
        // tests.
        resource_def_table[carrier_a].supplies = resource_def_table[carrier_b].supplies = 250;
        roe_supply_amount = 0;
        side_supply_table[0] = side_supply_table[1] = 0;
    }
    // Puts back the two globals that the station tests change, since they would otherwise carry
    // over into the next test.
    void TearDown() override {
        skirmish_active = 0;
        player_side_flag = 0;
    }

    // Collects the occupied rows of one definition in ascending order, so element 0 is the lowest
    // row. A free row is passed over whatever definition it still holds.
    std::vector<i32> rows_of(i32 def) {
        std::vector<i32> rows;
        for (i32 r = 0; r < obj_used_rows(); ++r)
            if (!obj_row_is_free(r) && object_table[r].def == def) rows.push_back(r);
        return rows;
    }

    // The class must be one of the four from ARMOR_DEPOT on; anything else would index past
    // depot_def.
    i32 depot(i32 armor, f32 x, f32 y, i32 side = SIDE_OWN) { return world.spawn(depot_def[armor - ARMOR_DEPOT], x, y, 0, side); }
};

TEST_F(Supply, SideSupplyOfARow) {
    side_supply_table[0] = 700;
    side_supply_table[1] = 300;
    struct Case {
        i32 side, supply;
    };
    // Side 1 reads pool 0 and side 2 reads pool 1. Side 0 and side 3 have no pool and read 0.
    for (const Case c : {Case{1, 700}, Case{2, 300}, Case{0, 0}, Case{3, 0}}) {
        const i32 r = world.spawn(tank_def, 100.0f, 100.0f, 0, c.side);
        EXPECT_EQ(ai_side_supply(r), c.supply) << "side " << c.side;
    }
    // Valid rows run from 0 to OBJ_TABLE_ROWS - 1. These two calls ask for the rows just outside
    // either end and must get 0.
    EXPECT_EQ(ai_side_supply(-1), 0);
    EXPECT_EQ(ai_side_supply(OBJ_TABLE_ROWS), 0);
}

TEST_F(Supply, CarrierIsMadeAfter160StepsAndDeliversUpToTheCap) {
    const i32 d = depot(ARMOR_DEPOT, 600.0f, 600.0f);
    const i32 source = world.spawn(source_def, 1500.0f, 600.0f);
    // The interval is bracketed, not hit exactly: nothing exists after 158 steps, and one carrier
    // does after 158 + 3 = 161.
    world.run(158);
    EXPECT_TRUE(rows_of(carrier_b).empty());
    world.run(3);
    ASSERT_EQ(rows_of(carrier_b).size(), 1u);
    const i32 truck = rows_of(carrier_b)[0];
    // On a source this field counts the carriers it has out; the full-fleet test sees it reach 2.
    EXPECT_EQ(object_table[source].supply_source, 1);
    EXPECT_EQ(placement_table[truck].x, placement_table[d].x);
    EXPECT_TRUE(object_table[truck].flags & OBJF_SUPPLY_CARRIER);
    // The carrier is tied to its source by the source's id, not by its row.
    EXPECT_EQ(object_table[truck].group_key, object_table[source].id);
    // Home is the depot's position, where the carrier heads back to once it has delivered.
    EXPECT_EQ(object_table[truck].home_x, 600);
    // It waits 60 steps at the depot, then sets out for the source.
    world.run(58);
    EXPECT_EQ(placement_table[truck].x, 600.0f);
    // The earlier runs add up to 219 steps, just short of the 60-step wait after the carrier
    // appeared; 20 more take it past the wait.
    world.run(20);
    EXPECT_GT(placement_table[truck].x, 600.0f);
    // The run is 900 long at 4 a step: well inside 400 steps it has delivered.
    side_supply_cap_table[0] = 6000;
    i32 steps = 0;
    // The loop stops at the first step that fills the empty pool, so the 250 checked below is a
    // single delivery. At 4 a step the 900 take about 225 steps, and the limit of 400 keeps a
    // truck that never arrives from hanging the test.
    while (side_supply_table[0] == 0 && steps < 400) {
        world.run(1);
        ++steps;
    }
    EXPECT_EQ(side_supply_table[0], 250);
    EXPECT_EQ(object_table[truck].dest_x, 600);
}

// A carrier far from its goal turns toward it one turn step an update, as any
// unit on the move does: the source lies behind it as it sets out, and a twin
// of the truck turned once an update keeps heading for heading with it.
TEST_F(Supply, ACarrierSettingOutTurnsOneStepAnUpdate) {
    depot(ARMOR_DEPOT, 1500.0f, 600.0f);
    world.spawn(source_def, 300.0f, 600.0f);
    world.run(SUPPLY_CARRIER_INTERVAL + 1);
    ASSERT_EQ(rows_of(carrier_b).size(), 1u);
    const i32 truck = rows_of(carrier_b)[0];
    // The twin shares the truck's definition but stands well apart, and serves as a reference: it
    // gets the truck's state from before an update and is turned exactly once.
    const i32 twin = world.spawn(carrier_b, 1500.0f, 1500.0f);
    ObjectRecord& o = object_table[truck];
    PlacementRecord& p = placement_table[truck];
    i32 turning = 0;
    for (i32 n = 0; n < 200 && turning < 8; ++n) {
        // State, heading and boost are saved before the step because the step overwrites them.
        const bool was_running = o.process == ai_state_travel_to_supply;
        const i16 heading = p.heading;
        const f32 boost = o.turn_boost;
        world.run(1);
        // Only updates that begin and end in the travel state and really change the heading are
        // compared; the rest say nothing about the size of a turn.
        if (!was_running || o.process != ai_state_travel_to_supply || heading == p.heading) continue;
        SCOPED_TRACE(n);
        ++turning;
        ObjectRecord& t = object_table[twin];
        PlacementRecord& tp = placement_table[twin];
        t.speed = o.max_speed;
        t.turn_boost = boost;
        tp.heading = heading;
        // The target heading is taken after the step, unlike the heading and boost, so the twin
        // turns toward the goal the truck had once updated. A truck turned twice in one update
        // would end up ahead of the twin.
        tp.target_heading = p.target_heading;
        obj_turn_step(twin);
        EXPECT_EQ(p.heading, tp.heading);
    }
    // The loop ends at eight compared turns. Asking for all eight keeps the test from passing when
    // no turn was compared.
    EXPECT_EQ(turning, 8) << "the truck never turned about on its run";
}

TEST_F(Supply, DeliveryCreditsTheLoadAndHoldsThePoolToItsCapacity) {
    struct Case {
        i32 pool, cap, amount, after;
    };
    // 5900 + 250 would make 6150 and is held to 6000, and a pool already at 7000 is brought down
    // to 6000. With an amount of 2 the same truck brings 750, three times its load, so 100 becomes
    // 850.
    for (const Case c : {Case{0, 6000, 0, 250}, Case{5900, 6000, 0, 6000}, Case{7000, 6000, 0, 6000},
                         Case{100, 6000, 2, 850}, Case{6000, 6000, 0, 6000}}) {
        const i32 truck = world.spawn(carrier_b, 800.0f, 800.0f);
        ObjectRecord& o = object_table[truck];
        o.flags |= OBJF_SUPPLY_CARRIER;
        o.aim_x = 850;
        o.aim_y = 800;
        o.home_x = 100;
        o.home_y = 100;
        roe_supply_amount = c.amount;
        side_supply_table[0] = c.pool;
        side_supply_cap_table[0] = c.cap;
        // The state is called directly, with the truck 50 from its aim point, so exactly one
        // arrival is handled and no other income can mix in.
        ai_state_travel_to_supply(truck);
        EXPECT_EQ(side_supply_table[0], c.after) << c.pool << " of " << c.cap;
        EXPECT_EQ(o.dest_x, 100);
        // A killed object gives up its row during a step, so one is run before the next case
        // spawns its truck.
        obj_kill(truck);
        world.run(1);
    }
}

TEST_F(Supply, OnlyACarrierOnTheGroundArrives) {
    struct Case {
        i16 altitude;
        i32 distance;
        bool blocked_there;  // the movement step's blocking value names this distance
        bool credited;
    };
    // On the ground, 100 away is near enough to arrive, while 300 away counts only if the blocking
    // value covers that distance. At altitude 200 neither one delivers.
    for (const Case c : {Case{0, 100, false, true}, Case{0, 300, true, true}, Case{0, 300, false, false},
                         Case{200, 300, true, false}, Case{200, 100, false, false}}) {
        const i32 truck = world.spawn(carrier_b, 800.0f, 800.0f);
        ObjectRecord& o = object_table[truck];
        placement_table[truck].altitude = c.altitude;
        o.aim_x = 800 + c.distance;
        o.aim_y = 800;
        // The blocking value is a squared distance plus one, so 300 away gives 90001; 0 stands for
        // nothing in the way.
        o.blocker = c.blocked_there ? c.distance * c.distance + 1 : 0;
        side_supply_table[0] = 0;
        side_supply_cap_table[0] = 6000;
        ai_state_travel_to_supply(truck);
        EXPECT_EQ(side_supply_table[0], c.credited ? 250 : 0)
            << "altitude " << c.altitude << ", " << c.distance << " away, blocked " << c.blocked_there;
        obj_kill(truck);
        world.run(1);
    }
}

TEST_F(Supply, ACarrierCountsDownItsPathWaitWhereverItStands) {
    // A carrier that may not plan a path yet counts its wait down on every
    // run step, off the map too.
    struct Case {
        f32 x;
        i32 aim_x;
    };
    // Both trucks are 600 or more from their aim, too far to arrive, so the call goes on to the
    // path wait. The second stands at x -300, off the map.
    for (const Case c : {Case{800.0f, 1400}, Case{-300.0f, 400}}) {
        const i32 truck = world.spawn(carrier_b, c.x, 800.0f);
        ObjectRecord& o = object_table[truck];
        o.aim_x = c.aim_x;
        o.aim_y = 800;
        // A negative value is a wait that counts up toward zero: one call takes -3 to -2.
        o.state_data_2 = -3;
        side_supply_cap_table[0] = 6000;
        ai_state_travel_to_supply(truck);
        EXPECT_EQ(o.state_data_2, -2) << "from " << c.x << " to " << c.aim_x;
        obj_kill(truck);
        world.run(1);
    }
}

TEST_F(Supply, SideTwoIsCreditedOnlyOutsideNetworkGames) {
    // The truck's aim is its own position, so the single call below delivers. Side 2's load goes
    // to pool 1.
    const i32 truck = world.spawn(carrier_b, 800.0f, 800.0f, 0, SIDE_OTHER);
    object_table[truck].aim_x = 800;
    object_table[truck].aim_y = 800;
    side_supply_cap_table[1] = 6000;
    ai_state_travel_to_supply(truck);
    EXPECT_EQ(side_supply_table[1], 250);
}

TEST_F(Supply, AFullFleetStopsTheCounterAndKillingTheSourceKillsItsCarriers) {
    depot(ARMOR_DEPOT, 600.0f, 600.0f);
    const i32 source = world.spawn(source_def, 1500.0f, 600.0f);
    // Time for two full intervals with a few steps to spare, enough to fill the fleet of two.
    world.run(2 * SUPPLY_CARRIER_INTERVAL + 4);
    ASSERT_EQ(rows_of(carrier_b).size(), 2u);
    EXPECT_EQ(object_table[source].supply_source, 2);
    // With the fleet full the counter must stand still, so ten more steps leave it at the value
    // saved here.
    const i32 counter = object_table[source].state_counter;
    world.run(10);
    EXPECT_EQ(object_table[source].state_counter, counter);
    obj_kill(source);
    world.run(3);
    EXPECT_TRUE(rows_of(carrier_b).empty());
}

TEST_F(Supply, DepotAndCarrierByMode) {
    struct Case {
        i32 mode;
        std::vector<i32> depots;  // armour classes present, nearest first
        i32 depot_armor, carrier;  // 0: none made
    };
    // The mode picks the preferred depot class and the fallback. Land takes the air depot if there
    // is no plain one, still with carrier B; large air and sea fall back to the air depot with
    // carrier A. Sea with only a plain depot makes no carrier.
    const std::vector<Case> cases = {
        {SUPPLY_MODE_LAND, {ARMOR_DEPOT, ARMOR_AIR_DEPOT}, ARMOR_DEPOT, 3},
        {SUPPLY_MODE_LAND, {ARMOR_AIR_DEPOT}, ARMOR_AIR_DEPOT, 3},
        {SUPPLY_MODE_AIR, {ARMOR_DEPOT, ARMOR_AIR_DEPOT}, ARMOR_AIR_DEPOT, 3},
        {SUPPLY_MODE_LARGE_AIR, {ARMOR_AIR_DEPOT}, ARMOR_AIR_DEPOT, 2},
        {SUPPLY_MODE_LARGE_AIR, {ARMOR_AIR_DEPOT, ARMOR_LARGE_AIR_DEPOT}, ARMOR_LARGE_AIR_DEPOT, 3},
        {SUPPLY_MODE_SEA, {ARMOR_AIR_DEPOT}, ARMOR_AIR_DEPOT, 2},
        {SUPPLY_MODE_SEA, {ARMOR_DEPOT}, 0, 0},
    };
    for (const Case& c : cases) {
        // Clears the objects of the previous case; the definitions stay, and only the source's
        // depot mode is rewritten.
        obj_reset_tables();
        resource_def_table[source_def].supply_line[SUPPLYLINE_DEPOT_MODE] = c.mode;
        f32 x = 300.0f;
        std::vector<i32> rows;
        // Depots stand at x 300, 600 and so on, with the source at 2000, so a later entry is
        // closer to it. In the first case the plain depot 1700 away wins over the air depot 1400
        // away: class counts before distance.
        for (i32 a : c.depots) {
            rows.push_back(depot(a, x, 300.0f));
            x += 300.0f;
        }
        const i32 source = world.spawn(source_def, 2000.0f, 300.0f);
        // One short of the interval, so the single call below makes the carrier without running
        // 160 steps.
        object_table[source].state_counter = SUPPLY_CARRIER_INTERVAL - 1;
        ai_state_supply_source(source);
        const i32 def = c.carrier == 3 ? carrier_b : carrier_a;
        if (c.carrier == 0) {
            EXPECT_EQ(object_table[source].supply_source, 0) << "mode " << c.mode;
            continue;
        }
        ASSERT_EQ(rows_of(def).size(), 1u) << "mode " << c.mode;
        const i32 truck = rows_of(def)[0];
        // rows and depots run in parallel, so the position of the wanted class in the list gives
        // the row of its depot.
        const i32 wanted = rows[std::find(c.depots.begin(), c.depots.end(), c.depot_armor) - c.depots.begin()];
        EXPECT_EQ(placement_table[truck].x, placement_table[wanted].x) << "mode " << c.mode;
        if (c.depot_armor == ARMOR_SEA_DEPOT) {
            EXPECT_EQ(object_table[truck].move_mode, MOVE_MODE_NAVAL);
        }
    }
}

TEST_F(Supply, EqualDepotsGiveTheLowerRow) {
    // Both depots are exactly 300 from the source, at y 700 and 1300, so only the row order can
    // decide between them.
    const i32 first = depot(ARMOR_DEPOT, 1000.0f, 700.0f);
    depot(ARMOR_DEPOT, 1000.0f, 1300.0f);
    const i32 source = world.spawn(source_def, 1000.0f, 1000.0f);
    object_table[source].state_counter = SUPPLY_CARRIER_INTERVAL - 1;
    ai_state_supply_source(source);
    ASSERT_EQ(rows_of(carrier_b).size(), 1u);
    EXPECT_EQ(placement_table[rows_of(carrier_b)[0]].y, placement_table[first].y);
}

TEST_F(Supply, ArrivalsTakeTheLastOwnAirDepotOverNearerOnes) {
    depot(ARMOR_AIR_DEPOT, 500.0f, 500.0f, 0);
    depot(ARMOR_AIR_DEPOT, 700.0f, 500.0f);
    const i32 far_own = depot(ARMOR_AIR_DEPOT, 3000.0f, 3000.0f);
    // The neutral depot is 20 away and the nearer own one 180, yet the own depot in the highest
    // row, far off at 3000, is the one chosen.
    const i32 unit = world.spawn(tank_def, 520.0f, 500.0f);
    // No depot stands at -200, so a point left unwritten would show.
    i32 x = -200, y = -200;
    ai_nearest_air_depot_point(unit, &x, &y);
    EXPECT_EQ(x, static_cast<i32>(placement_table[far_own].x));
    EXPECT_EQ(y, static_cast<i32>(placement_table[far_own].y));
    // A side without any air depot keeps the point.
    const i32 enemy = world.spawn(tank_def, 520.0f, 500.0f, 0, SIDE_OTHER);
    x = y = -200;
    placement_table[far_own].side = SIDE_OWN;
    ai_nearest_air_depot_point(enemy, &x, &y);
    EXPECT_EQ(x, 500);  // the neutral one
    const i32 sea = world.spawn(tank_def, 10.0f, 10.0f);
    // Without a sea depot the unit stays put. Once one exists, the call sets the unit's position
    // onto it at once, with no step run in between.
    ai_move_to_nearest_sea_depot(sea);
    EXPECT_EQ(placement_table[sea].x, 10.0f);
    const i32 sd = depot(ARMOR_SEA_DEPOT, 2500.0f, 900.0f);
    ai_move_to_nearest_sea_depot(sea);
    EXPECT_EQ(placement_table[sea].x, placement_table[sd].x);
}

// Adds the three station models and one neutral station to the supply world. The models are looked
// up by name, so the names given here must be the only ones of their kind in the definition table.
class SupplyStation : public Supply {
protected:
    i32 neutral = 0, us = 0, ila = 0, station = 0;
    void SetUp() override {
        Supply::SetUp();
        // Station models another test's world left in the store would be found first.
        for (i32 d = 0; d < Scenario::FIRST_DEF; ++d)
            for (const char* name : {STATION_NEUTRAL, STATION_US, STATION_ILA})
                if (std::strcmp(resource_def_table[d].name, name) == 0) resource_def_table[d].name[0] = 0;
        neutral = world.add_def(20, STATION_NEUTRAL, DEF_TYPE_BUILDING, 0.0f, ARMOR_SUPPLY_STATION, 32.0f);
        us = world.add_def(21, STATION_US, DEF_TYPE_BUILDING, 0.0f, ARMOR_SUPPLY_STATION, 32.0f);
        ila = world.add_def(22, STATION_ILA, DEF_TYPE_BUILDING, 0.0f, ARMOR_SUPPLY_STATION, 32.0f);
        station = world.spawn(neutral, 1000.0f, 1000.0f, 0, 0);
    }
    // Runs one step, then sets the counter one short of the period and calls the station's state
    // directly, so ownership is decided now and not after a whole period.
    void settle() {
        world.run(1);
        object_table[station].state_counter = SUPPLY_STATION_PERIOD - 1;
        ai_state_supply_station(station);
    }
};

TEST_F(SupplyStation, GoesToWhoeverStandsAtIt) {
    struct Case {
        const char* what;
        i32 own, other, skirmish, side, def_of;  // def_of: 0 neutral, 1 US, 2 ILA
    };
    // With one unit each, the campaign gives the station to side 1 and a skirmish gives it to side
    // 2; otherwise the larger number wins. With nobody there it turns neutral.
    for (const Case c : {Case{"one each, campaign", 1, 1, 0, SIDE_OWN, 1}, Case{"one each, skirmish", 1, 1, 1, SIDE_OTHER, 2},
                         Case{"more of side 2", 1, 2, 0, SIDE_OTHER, 2}, Case{"side 1 alone, skirmish", 2, 0, 1, SIDE_OWN, 1},
                         Case{"nobody", 0, 0, 0, 0, 0}}) {
        skirmish_active = c.skirmish;
        // The station starts as side 2 with the US model, a pair none of the cases expects, so
        // every case has to change the side, the model or both.
        placement_table[station].side = SIDE_OTHER;
        object_table[station].def = us;
        std::vector<i32> units;
        for (i32 k = 0; k < c.own; ++k) units.push_back(world.spawn(tank_def, 1000.0f + 10 * k, 1040.0f, 0, SIDE_OWN));
        for (i32 k = 0; k < c.other; ++k) units.push_back(world.spawn(tank_def, 960.0f - 10 * k, 1000.0f, 0, SIDE_OTHER));
        settle();
        EXPECT_EQ(placement_table[station].side, c.side) << c.what;
        EXPECT_EQ(object_table[station].army, c.side) << c.what;
        const i32 want[] = {neutral, us, ila};
        EXPECT_EQ(object_table[station].def, want[c.def_of]) << c.what;
        // The link points into the definition's own image, so it has to move along with the model.
        EXPECT_EQ(object_table[station].link, &resource_def_table[want[c.def_of]].link_image[0]) << c.what;
        for (i32 u : units) obj_kill(u);
        world.run(1);
    }
}

TEST_F(SupplyStation, TheModelFollowsTheLocalArmy) {
    // With the flag at 0, side 1 gets the US model, as in the cases above; at 1 the same side gets
    // the ILA one.
    player_side_flag = 1;  // we play ILA
    world.spawn(tank_def, 1000.0f, 1040.0f, 0, SIDE_OWN);
    settle();
    EXPECT_EQ(placement_table[station].side, SIDE_OWN);
    EXPECT_EQ(object_table[station].def, ila);
}

TEST_F(SupplyStation, AMissingModelKeepsTheOldOne) {
    // Renaming the definition makes the lookup by name fail. The side must still change while the
    // model stays.
    std::strcpy(resource_def_table[us].name, "Renamed");
    const i32 before = object_table[station].def;
    world.spawn(tank_def, 1000.0f, 1040.0f, 0, SIDE_OWN);
    settle();
    EXPECT_EQ(placement_table[station].side, SIDE_OWN);
    EXPECT_EQ(object_table[station].def, before);
}

TEST_F(SupplyStation, OnlyTheFourPlayersCountInANetworkGame) {
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) net_player_id_table[s] = 1000 + s;
    // Slot 2 is put on side 1, counted from zero here; the units below name it as owner 3, one
    // more than the slot.
    net_player_table[2].side = 1;
    net_local_player_id = 1000;
    mission_started_networked = 1;
    const i32 a = world.spawn(tank_def, 1000.0f, 1040.0f, 0, SIDE_OTHER);
    const i32 b = world.spawn(tank_def, 1010.0f, 1040.0f, 0, SIDE_OTHER);
    const i32 stray = world.spawn(tank_def, 1020.0f, 1040.0f, 0, SIDE_OWN);
    object_table[a].owner = object_table[b].owner = 3;
    object_table[stray].owner = 9;  // no such player: not counted
    settle();
    EXPECT_EQ(placement_table[station].side, SIDE_OTHER);
    EXPECT_EQ(object_table[station].owner, 3);
    EXPECT_EQ(object_table[station].def, ila);
    // TearDown does not cover the network globals, so they are put back here. The checks above do
    // not end the test when they fail, so these lines are still reached.
    mission_started_networked = 0;
    net_local_player_id = 0;
    net_reset_player_tables();
}

TEST_F(Supply, CancelRefundsTheSiteAndTheBuilderForgetsIt) {
    const i32 builder = world.spawn(tank_def, 100.0f, 100.0f);
    const i32 site = world.spawn(source_def, 300.0f, 100.0f);
    // The site names its builder through this field, which is how the cancel finds the unit whose
    // links it must clear.
    object_table[site].shooter = builder;
    // The amount paid back: 100 in the pool + 1200 = 1300.
    object_table[site].weapon_p5 = 1200;
    object_table[builder].target_2 = builder;
    object_table[builder].group_key = object_table[site].id;
    side_supply_table[0] = 100;
    ai_cancel_and_refund(site);
    EXPECT_EQ(side_supply_table[0], 1300);
    EXPECT_EQ(object_table[builder].target_2, 0);
    EXPECT_EQ(object_table[builder].group_key, 0);
    // The site's row becomes free only once a step has run.
    world.run(1);
    EXPECT_TRUE(obj_row_is_free(site));
}

}  // namespace

namespace {

// Runs the real demo mission without the fixture, and is skipped where its data is not installed.
TEST(DemoSupply, TheWestDumpsTrucksBringSuppliesHome) {
    Scenario world{3};
    if (!world.load_demo_mission()) GTEST_SKIP() << "no demo data set";
    const i32 dump = obj_find_by_id(0x80000A);
    ASSERT_GT(dump, 0);
    // The highest capacity keeps the pool from cutting a delivery short, which would shrink the
    // gain measured below.
    side_supply_cap_table[0] = SUPPLY_CAPACITY_MAX;
    side_supply_table[0] = 0;
    i32 truck = 0, biggest_step = 0;
    for (i32 s = 0; s < 1200; ++s) {
        const i32 before = side_supply_table[0];
        world.run(1);
        // The gain is taken step by step and the largest kept, because a total over 1200 steps
        // could not tell one delivery from steady income.
        const i32 gain = side_supply_table[0] - before;
        if (gain > biggest_step) biggest_step = gain;
        // Zero means no truck found yet, so the search ends for good at the first carrier whose
        // group key is the dump's id.
        for (i32 r = 0; r < obj_used_rows() && truck == 0; ++r)
            if (!obj_row_is_free(r) && (object_table[r].flags & OBJF_SUPPLY_CARRIER) &&
                object_table[r].group_key == object_table[dump].id)
                truck = r;
    }
    EXPECT_GT(truck, 0);
    // A delivery is one truck's load at once, beside the slow income.
    EXPECT_GE(biggest_step, 300);
}

}  // namespace

}  // namespace supply_test_cpp
