// Carriers and launchers: boarding and leaving, the exit point, aircraft
// parked on deck, walking up to the HQ vehicle, the launcher's raise and
// reload, break turns and the reactions other code applies to a unit.
#include <gtest/gtest.h>

#include <cstring>

#include "ai/auto_engage.h"
#include "ai/behaviour_wait.h"
#include "ai/behaviour_transport.h"
#include "ai/carrier_links.h"
#include "ai/display_smoothing.h"
#include "ai/launchers.h"
#include "ai/manoeuvres.h"
#include "ai/pad_claims.h"
#include "ai/state_codes.h"
#include "map/terrain_classes.h"
#include "net/net_state.h"
#include "platform/input.h"
#include "sim/armour_classes.h"
#include "sim/command_classes.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/rotation.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "sim/weapons.h"
#include "support/scenario.h"
#include "ui/selection.h"

namespace carriers_test_cpp {

namespace {

// Checks how units are tied to carriers and launchers, and how aircraft pick a manoeuvre, mostly
// by calling one function on rows set up by hand and reading the tables afterwards. A link from a
// passenger to its carrier is the carrier's row plus one, with 0 for none, while the carrier's
// passenger list holds plain rows. Boarding has to come before placing, releasing or leaving,
// since those work from these links. The last two tests use no fixture: they load the demo mission
// and run whole simulation steps.
class Carriers : public ::testing::Test {
protected:
    Scenario world{5};
    i32 ship_def = 0, jet_def = 0, soldier_def = 0, launcher_def = 0, arm_def = 0, scud_def = 0, hq_def = 0;

    void SetUp() override {
        world.flat_map(8, 8, TERRAIN_HARD_DIRT);
        // The last argument decides where the door lies: the ship's 100 puts it at x = 1100 for a
        // ship standing at 1000.
        ship_def = world.add_def(1, "Carrier", DEF_TYPE_SEA, 2.0f, ARMOR_DECK_CARRIER, 100.0f);
        jet_def = world.add_def(2, "Jet", DEF_TYPE_AIR, 8.0f, 0, 10.0f);
        soldier_def = world.add_def(3, "Engineer", DEF_TYPE_LAND, 1.0f, ARMOR_INFANTRY, 4.0f);
        launcher_def = world.add_def(4, "Launcher", DEF_TYPE_LAND, 1.0f, ARMOR_LAUNCHER, 20.0f);
        arm_def = world.add_def(5, "Arm", DEF_TYPE_GENERIC, 0.0f);
        scud_def = world.add_def(6, "ScudShooter", DEF_TYPE_LARGEMISSILE, 0.0f);
        hq_def = world.add_def(7, "HQEngineers", DEF_TYPE_LAND, 1.0f, ARMOR_LANDING_CRAFT, 40.0f);
        // These two are not kept in fields. The smoke test finds the puff by its name, so the
        // spelling must stay as it is.
        world.add_def(8, "SmokePuf", DEF_TYPE_GENERIC, 0.0f);
        world.add_def(9, "Bullet", DEF_TYPE_SMALLBULLET, 0.0f);
    }
    // net_state is a global and would otherwise carry over into the next test.
    void TearDown() override { net_state = NET_STATE_OFF; }

    i32 jet(i32 altitude = 0) {
        const i32 r = world.spawn(jet_def, 1000, 1000, 0, SIDE_OWN, altitude);
        object_table[r].mode_byte = MODE_PLANE;
        return r;
    }
    i32 launcher(i32 side) {
        const i32 r = world.spawn(launcher_def, 800, 800, 0, side, 0);
        const i32 arm = world.spawn(arm_def, 800, 800, 0, SIDE_NEUTRAL, 0);
        // The arm is a neutral object in a row of its own, tied to the launcher only by this count
        // and part_rows[0]. The raise and reload functions move that row and not the launcher's.
        object_table[r].part_count = 1;
        object_table[r].part_rows[0] = arm;
        return r;
    }
    static i32 passengers_of(i32 carrier) { return object_table[carrier].passenger_count; }
};

TEST_F(Carriers, ACarrierTakesEightAndLeavingClosesTheGap) {
    const i32 ship = world.spawn(ship_def, 1000, 1000);
    i32 riders[9];
    for (i32& r : riders) r = world.spawn(soldier_def, 900, 900);
    // All nine try to board, and the ninth finds the eight places taken. It keeps a link of 0 and
    // the count stays at 8.
    for (const i32 r : riders) ai_board_carrier(r, ship);
    EXPECT_EQ(passengers_of(ship), 8);
    EXPECT_EQ(object_table[riders[8]].carrier, 0) << "the ninth is refused";
    // Adding one lets 0 stand for "no carrier" although row 0 is a valid row.
    EXPECT_EQ(object_table[riders[0]].carrier, ship + 1);
    EXPECT_EQ(object_table[riders[0]].boarding_carrier, ship + 1);
    EXPECT_EQ(object_table[riders[0]].parent_id, object_table[ship].id);

    ai_leave_carrier(riders[2]);
    EXPECT_EQ(passengers_of(ship), 7);
    EXPECT_EQ(object_table[ship].passengers[2], riders[3]) << "later passengers move up";
    // The riders behind the gap each move down one slot and the last slot is cleared. Since the
    // list holds plain rows, the count and not a 0 in a slot tells where the list ends.
    EXPECT_EQ(object_table[ship].passengers[7], 0);
    EXPECT_EQ(object_table[riders[2]].carrier, 0);
    EXPECT_EQ(object_table[riders[2]].boarding_carrier, 0);
}

TEST_F(Carriers, ALoadedCarrierLeftWithPassengersBecomesATransportAgain) {
    const struct {
        u8 carry_state;
        i32 riders;
        u8 state_after;
        bool transport;
    } cases[] = {{1, 2, 0, true}, {1, 1, 1, false}, {2, 2, 2, false}};
    // Only a carrier in state 1 that still has someone aboard goes back to state 0 and the
    // transport command. With one rider nobody is left, so state 1 stays, and state 2 stays even
    // with a rider remaining.
    for (const auto& c : cases) {
        const i32 ship = world.spawn(ship_def, 1000, 1000);
        i32 first = 0;
        for (i32 k = 0; k < c.riders; ++k) {
            const i32 r = world.spawn(soldier_def, 900, 900);
            if (k == 0) first = r;
            ai_board_carrier(r, ship);
        }
        // Set after boarding, so nothing that boarding writes can disturb the starting state of
        // the case.
        object_table[ship].carry_state = c.carry_state;
        // Any command other than transport will do here; it makes the switch visible.
        object_table[ship].primary_command = CMD_ATTACK;
        ai_leave_carrier(first);
        EXPECT_EQ(object_table[ship].carry_state, c.state_after) << int(c.carry_state) << " " << c.riders;
        EXPECT_EQ(object_table[ship].primary_command == CMD_TRANSPORT, c.transport) << c.riders;
    }
}

TEST_F(Carriers, LinksFromSavesAndPeersAreHeldToTheTable) {
    const i32 ship = world.spawn(ship_def, 1000, 1000);
    const i32 rider = world.spawn(soldier_def, 900, 900);
    ai_board_carrier(rider, ship);
    // Only one rider is really aboard. Leaving first cuts the 200 down to 8 and then takes one
    // off, which gives 7.
    object_table[ship].passenger_count = 200;  // a damaged save
    ai_leave_carrier(rider);
    EXPECT_EQ(passengers_of(ship), 7) << "a count above 8 reads 8";
    object_table[ship].passenger_count = 250;
    ai_board_carrier(world.spawn(soldier_def, 900, 900), ship);
    // Refusing a passenger does not repair the count: 250 is treated as full and left as it was.
    EXPECT_EQ(passengers_of(ship), 250) << "a full carrier takes nobody";

    const struct {
        i32 link;
    } links[] = {{OBJ_TABLE_ROWS + 5}, {-7}, {3000}};
    // The first link lies beyond the end of the table and the second is negative. Leaving has to
    // clear such a link to 0 without using it to reach a row.
    for (const auto& l : links) {
        const i32 r = world.spawn(soldier_def, 900, 900);
        object_table[r].carrier = l.link;
        ai_leave_carrier(r);
        EXPECT_EQ(object_table[r].carrier, 0) << l.link;
    }
}

TEST_F(Carriers, AircraftParkOnTheDeckSlotsInPassengerOrder) {
    const i32 ship = world.spawn(ship_def, 1000, 1000);
    ObjectRecord& c = object_table[ship];
    // Parked aircraft follow the position and attitude the carrier is drawn with, so the test sets
    // the drawn fields itself.
    c.drawn_x = 1000;
    c.drawn_y = 1000;
    c.drawn_heading = 512;
    c.drawn_roll = 0;
    c.drawn_pitch = 0;
    i32 jets[8];
    for (i32& j : jets) {
        j = jet();
        ai_board_carrier(j, ship);
    }
    ai_place_carried_units(ship);
    for (i32 k = 0; k < 8; ++k) {
        f32 x = deck_slot_table[k][0], y = deck_slot_table[k][1], z = deck_slot_table[k][2];
        // The slot offset is turned by the carrier's heading before it is added, with roll and
        // pitch at zero. Half a unit is added to the drawn position too, hence 1000.5.
        r3d_transform_object_point(&x, &y, &z, 0, 512, 0);
        EXPECT_FLOAT_EQ(placement_table[jets[k]].x, 1000.5f + x) << k;
        EXPECT_FLOAT_EQ(placement_table[jets[k]].y, 1000.5f + y) << k;
        EXPECT_EQ(placement_table[jets[k]].altitude, 1) << k;
        EXPECT_EQ(placement_table[jets[k]].heading, 512) << k;
        EXPECT_FLOAT_EQ(object_table[jets[k]].zoom, 0.225f) << k;
    }
    // The loop above reads its expected values from the same table the code uses, so it would not
    // notice a changed entry. These three lines pin one slot to fixed numbers.
    EXPECT_EQ(deck_slot_table[3][0], 105.0f);
    EXPECT_EQ(deck_slot_table[3][1], 7.0f);
    EXPECT_EQ(deck_slot_table[3][2], -30.0f);

    // A jet taking off stays parked until its claim on the deck is granted,
    // then it is left to fly.
    object_table[jets[0]].process = ai_state_handler_of(STATE_PLANE_TAKE_OFF);
    // An x of 50 is a marker far from the deck: if the jet is parked again it is overwritten, and
    // if the jet is left alone it survives.
    placement_table[jets[0]].x = 50.0f;
    ai_place_carried_units(ship);
    EXPECT_NE(placement_table[jets[0]].x, 50.0f);
    // The order matters here. The call before this line makes the claim, the clock then passes the
    // grant delay, and the next call finds the claim granted and leaves the jet at 50.
    simulation_tick += PAD_CLAIM_GRANT_DELAY;
    placement_table[jets[0]].x = 50.0f;
    ai_place_carried_units(ship);
    EXPECT_EQ(placement_table[jets[0]].x, 50.0f);
}

TEST_F(Carriers, AUnitLeavesAtTheCarriersDoor) {
    const struct {
        const char* what;
        bool blocked;
        f32 want_x;
    } cases[] = {{"open ground ahead", false, 1100.0f}, {"impassable ahead", true, 1000.0f}};
    for (const auto& c : cases) {
        // The map is laid afresh for each case, so ground painted impassable does not spread to a
        // later one.
        world.flat_map(8, 8, TERRAIN_HARD_DIRT);
        // This covers the ground ahead of the ship where the rider would step out, so the rider is
        // put down at the carrier's own x of 1000 instead of 1100.
        if (c.blocked) world.paint_rect(33, 30, 35, 32, TERRAIN_NOPASS);
        const i32 ship = world.spawn(ship_def, 1000, 1000);
        const i32 rider = world.spawn(soldier_def, 1000, 1000);
        ai_board_carrier(rider, ship);
        object_table[rider].speed = 0.0f;
        EXPECT_EQ(ai_release_from_carrier(rider), 0) << c.what;
        EXPECT_EQ(object_table[rider].carrier, 0) << c.what;
        EXPECT_FLOAT_EQ(placement_table[rider].x, c.want_x) << c.what;
        EXPECT_EQ(object_table[rider].process, ai_state_wait_and_defend) << c.what;
        // The stored initial state has to agree with the running process, so both are checked for
        // wait and defend.
        EXPECT_EQ(placement_table[rider].initial_state, STATE_WAIT_AND_DEFEND) << c.what;
        EXPECT_EQ(object_table[rider].resume_state, 15) << c.what;
        // The door is on the +x side, so backing away means an aim point below the ship's 1000.
        EXPECT_LT(object_table[ship].aim_x, 1000) << c.what << ": the carrier backs away";
        obj_kill(ship);
        obj_kill(rider);
        world.run(1);
    }
}

TEST_F(Carriers, EngineersWalkingToTheirHQVehicleSendItUp) {
    const i32 hq = world.spawn(hq_def, 1000, 1000);
    // The builder command, together with the HQEngineers definition, sets this vehicle apart from
    // the ship further down, which is not sent up.
    object_table[hq].primary_command = CMD_BUILDER;
    object_table[hq].selection = 1;
    const i32 engineer = world.spawn(soldier_def, 800, 800);
    // Only the boarding link is set and the carrier link stays 0: the engineer is on its way and
    // not yet aboard.
    object_table[engineer].boarding_carrier = hq + 1;
    hud_selected_unit = engineer;
    EXPECT_EQ(ai_assign_hq_engineers(engineer), 1);
    // Both the selected unit and the vehicle's own selection mark are dropped, with -1 standing
    // for no unit.
    EXPECT_EQ(hud_selected_unit, -1);
    EXPECT_EQ(object_table[hq].selection, 0);
    EXPECT_EQ(object_table[hq].process, ai_state_handler_of(STATE_HELI_TAKE_OFF)) << "it starts at once";
    EXPECT_EQ(object_table[hq].order_list[1], STATE_ANIMATE_ALWAYS);
    EXPECT_EQ(placement_table[hq].kind, PLACE_KIND_LIFTED);
    EXPECT_EQ(object_table[engineer].dest_x, 1072) << "40 + 32 ahead of the vehicle";
    EXPECT_EQ(object_table[engineer].home_x, 1072);
    EXPECT_EQ(object_table[engineer].aim_y, 1000);

    // Any other carrier only gives its door.
    const i32 ship = world.spawn(ship_def, 2000, 1000);
    const i32 walker = world.spawn(soldier_def, 1800, 800);
    object_table[walker].boarding_carrier = ship + 1;
    ai_assign_hq_engineers(walker);
    // The ship's door follows the same sum as the vehicle's: 2000 + 100 + 32 = 2132.
    EXPECT_EQ(object_table[walker].dest_x, 2132);
    EXPECT_EQ(object_table[ship].order_list[0], 0);
}

TEST_F(Carriers, ALauncherRaisesItsMissileAndPuffsSmoke) {
    const i32 row = launcher(SIDE_OTHER);
    const i32 arm = object_table[row].part_rows[0];
    const i32 puff_def = def_find_by_name("SmokePuf");
    const struct {
        i32 countdown;
        bool raises;
        bool puffs;
    } cases[] = {{24, true, true}, {23, true, false}, {22, false, false}, {8, false, true}};
    // The arm rises at 23 and above and is left alone at 22. Smoke is separate from this: 24 and 8
    // give a puff, while 23 and 22 do not.
    for (const auto& c : cases) {
        // A raise adds to what the arm already has, so the arm is laid flat again before each
        // case. The checks then see the effect of one call, 20 up and -136 of roll.
        placement_table[arm].altitude = 0;
        placement_table[arm].roll = 0;
        object_table[arm].vel_x = 0.0f;
        object_table[row].launch_countdown = c.countdown;
        i32 puffs = 0;
        // Puffs that exist beforehand are subtracted and those present afterwards are added, so
        // the result is the number this call made, even with smoke left from earlier cases.
        for (i32 r = 0; r < object_count; ++r) puffs -= obj_live_row(r) && object_table[r].def == puff_def;
        ai_spawn_launch_smoke(row);
        for (i32 r = 0; r < object_count; ++r) puffs += obj_live_row(r) && object_table[r].def == puff_def;
        EXPECT_EQ(placement_table[arm].altitude, c.raises ? 20 : 0) << c.countdown;
        EXPECT_EQ(placement_table[arm].roll, c.raises ? -136 : 0) << c.countdown;
        EXPECT_EQ(object_table[arm].vel_x < 0.0f, c.raises) << c.countdown;
        EXPECT_EQ(puffs, c.puffs ? 1 : 0) << c.countdown;
    }
}

TEST_F(Carriers, OnlyTheComputersLauncherReloadsItselfInSinglePlay) {
    const struct {
        const char* what;
        u8 side;
        i32 net;
        i32 loaded;
    } cases[] = {
        {"computer side", SIDE_OTHER, NET_STATE_OFF, 1},
        {"player's side", SIDE_OWN, NET_STATE_OFF, 0},
        {"network game", SIDE_OTHER, NET_STATE_HOST, 0},
    };
    for (const auto& c : cases) {
        const i32 row = launcher(c.side);
        const i32 arm = object_table[row].part_rows[0];
        // The arm is put well out of place so that its return to altitude 90 and roll 0 can be
        // seen. That reset is expected in all three cases, also where no missile is loaded.
        placement_table[arm].altitude = 300;
        placement_table[arm].roll = 50;
        net_state = c.net;
        ai_spawn_launcher_projectile(row);
        EXPECT_EQ(passengers_of(row), c.loaded) << c.what;
        if (c.loaded) EXPECT_EQ(object_table[object_table[row].passengers[0]].def, scud_def) << c.what;
        EXPECT_EQ(placement_table[arm].altitude, 90) << c.what;
        EXPECT_EQ(placement_table[arm].roll, 0) << c.what;
        // The second call meets a launcher that is already loaded in the computer's case and must
        // leave its count at 1. In the other two cases the count stays 0.
        ai_spawn_launcher_projectile(row);
        net_state = NET_STATE_OFF;
        EXPECT_EQ(passengers_of(row), c.loaded) << c.what << ": a loaded launcher takes no second";
    }
}

TEST_F(Carriers, ABreakTurnGoesTheWayTheTargetsFlightSuggests) {
    const struct {
        const char* what;
        i32 target_heading;
        i32 target_altitude;
        ObjectProcess target_process;
        bool odd_row;
        ObjectProcess want;
    } cases[] = {
        {"head-on target", 2048, 200, nullptr, false, ai_state_plane_veer_left},
        {"head-on, target veering right", 2048, 200, ai_state_plane_veer_right, false, ai_state_plane_veer_right},
        {"target flying away", 0, 200, nullptr, true, ai_state_plane_veer_right},
        {"away, target veering right", 0, 200, ai_state_plane_veer_right, true, ai_state_plane_veer_left},
        {"crossing: odd row", 2800, 200, nullptr, true, ai_state_plane_veer_left},
        {"crossing: even row", 2800, 200, nullptr, false, ai_state_plane_veer_right},
        {"ground target: odd row", 2048, 9, nullptr, true, ai_state_plane_veer_left},
        {"ground target: even row", 2048, 9, nullptr, false, ai_state_plane_veer_right},
    };
    for (const auto& c : cases) {
        i32 row = jet(200);
        // The row number matters to some cases, so a second jet is spawned when the first has the
        // wrong parity. This relies on the next free row having the other parity, which the ASSERT
        // confirms.
        if (((row & 1) != 0) != c.odd_row) row = jet(200);
        ASSERT_EQ((row & 1) != 0, c.odd_row);
        const i32 target = world.spawn(jet_def, 1200, 1000, c.target_heading, SIDE_OTHER, c.target_altitude);
        if (c.target_process) object_table[target].process = c.target_process;
        object_table[row].target = target;
        // The jet starts in a state that none of the cases expects, so a call that chose nothing
        // would show.
        object_table[row].process = ai_state_wait_for_orders;
        ai_choose_break_turn(row);
        EXPECT_EQ(object_table[row].process, c.want) << c.what;
    }
}

TEST_F(Carriers, ReactionsEngageDiveLoopOrDoNothing) {
    const struct {
        i32 reaction;
        ObjectProcess want;
        i32 cooldown;
    } cases[] = {
        {REACTION_ENGAGE, ai_auto_engage, 0},       {REACTION_DEFEND, ai_auto_engage, 0},
        {REACTION_ENGAGE_2, ai_auto_engage_2, 0},   {REACTION_NONE, ai_state_wait_for_orders, 0},
        {REACTION_DIVE, ai_state_looping, 10},      {REACTION_LOOP, ai_state_loop_and_follow, 10},
    };
    for (const auto& c : cases) {
        const i32 row = jet(200);
        const i32 old_target = jet(200);
        const i32 enemy = world.spawn(jet_def, 1200, 1000, 0, SIDE_OTHER, 200);
        ObjectRecord& o = object_table[row];
        // This process, the old target and the aim point are what an engagement has to store away,
        // so they get recognisable values before the call.
        o.process = ai_state_wait_for_orders;
        o.target = old_target;
        o.aim_x = 321;
        o.engage_timer = 4;
        ai_apply_unit_reaction(row, enemy, c.reaction);
        EXPECT_EQ(o.process, c.want) << c.reaction;
        EXPECT_EQ(o.engage_data, c.cooldown) << c.reaction;
        // This relies on the order of the codes: the three engaging reactions are the lowest ones,
        // and none, dive and loop come after them.
        if (c.reaction <= REACTION_ENGAGE_2) {
            EXPECT_EQ(o.target, enemy) << c.reaction;
            // The former target and aim point are kept in the engage fields when the enemy takes
            // over the target.
            EXPECT_EQ(o.engage_target, old_target) << c.reaction;
            EXPECT_EQ(o.engage_x, 321) << c.reaction;
            // The interrupted state is stored as its code plus one.
            EXPECT_EQ(o.reaction, STATE_WAIT_FOR_ORDERS + 1) << c.reaction;
            EXPECT_EQ(object_table[enemy].engage_timer, 1) << c.reaction;
            EXPECT_EQ(o.state_data_1, 10) << c.reaction;
            // Already engaging: a second call changes nothing.
            o.target = old_target;
            ai_apply_unit_reaction(row, enemy, c.reaction);
            EXPECT_EQ(o.target, old_target) << c.reaction;
        }
        if (c.cooldown) {
            // Dive and loop keep the interrupted process itself, not a state code. They also clear
            // the timer that was set to 4 and start a cooldown of 10.
            EXPECT_EQ(o.saved_process, ai_state_wait_for_orders) << c.reaction;
            EXPECT_EQ(o.engage_timer, 0) << c.reaction;
            EXPECT_EQ(o.state_counter, 0) << c.reaction;
        }
    }
}

// --- The demo mission -----------------------------------------------------------------

// The demo's carrier holds its two fighters, the I.L.A. launcher has its arm
// and its missile aboard, and the HQ vehicle is there.
TEST(DemoCarriers, TheCarrierParksItsFightersAndTheLauncherHoldsItsMissile) {
    Scenario world{3};
    ASSERT_TRUE(world.load_demo_mission());
    const i32 carrier = Scenario::row_named("Resolute");
    const i32 planes[2] = {Scenario::row_named("Deck One"), Scenario::row_named("Deck Two")};
    ASSERT_GE(carrier, 0);
    EXPECT_EQ(def_armor_of_row(carrier), ARMOR_DECK_CARRIER);
    world.run(3);
    ai_smooth_all_display_positions();
    const ObjectRecord& c = object_table[carrier];
    // This has to be an ASSERT, because the loop below uses the passenger slots as rows and they
    // mean nothing if the count is wrong.
    ASSERT_EQ(c.passenger_count, 2);
    for (i32 k = 0; k < 2; ++k) {
        ASSERT_GE(planes[k], 0);
        EXPECT_EQ(c.passengers[k], planes[k]);
        EXPECT_EQ(object_table[planes[k]].carrier, carrier + 1);
    }

    const i32 launcher = Scenario::row_named("Scud Site");
    ASSERT_GE(launcher, 0);
    EXPECT_EQ(def_armor_of_row(launcher), ARMOR_LAUNCHER);
    EXPECT_EQ(object_table[launcher].part_count, 1);
    ASSERT_EQ(object_table[launcher].passenger_count, 1);
    EXPECT_EQ(object_table[object_table[launcher].passengers[0]].def, def_find_by_name("ScudShooter"));
    // This is the same height the reload test expects of an arm that has been set back.
    EXPECT_EQ(placement_table[object_table[launcher].part_rows[0]].altitude, 90);

    const i32 hq = Scenario::row_named("HQ Crew");
    ASSERT_GE(hq, 0);
    EXPECT_STREQ(def_of_row(hq)->name, "HQEngineers");
    EXPECT_EQ(object_table[hq].primary_command, CMD_BUILDER) << "the engineers' vehicle is a construction unit";
}

// The demo's patrolling fighter dives when the player selects it and
// presses F2.
TEST(DemoCarriers, TheSelectedFighterDivesOnF2) {
    Scenario world{3};
    ASSERT_TRUE(world.load_demo_mission());
    const i32 falcon = Scenario::row_named("Falcon");
    ASSERT_GE(falcon, 0);
    world.run(20);
    // Aircraft parked on a deck sit at altitude 1, so anything above that means the fighter is
    // really flying before it is told to dive.
    ASSERT_GT(placement_table[falcon].altitude, 1);
    object_table[falcon].selection = 1;
    // The key is held by writing to the polled key table directly. The simulation steps in the
    // loop below have to pick it up there.
    keys_polled_held[0x71] = 1;
    bool dived = false;
    // The dive is looked for after every step and the loop stops at the first sight of it, so a
    // manoeuvre that ends early is not missed. Twenty steps is the limit.
    for (i32 n = 0; n < 20 && !dived; ++n) {
        world.run(1);
        dived = object_table[falcon].process == ai_state_looping;
    }
    // The key table is global, so the key is released before the check. No ASSERT stands between
    // pressing and releasing it, so the release is reached even if the fighter never dives.
    keys_polled_held[0x71] = 0;
    EXPECT_TRUE(dived);
}

}  // namespace

}  // namespace carriers_test_cpp
