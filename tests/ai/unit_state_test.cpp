/*
 * Exercises the unit state helpers one at a time: idleness, the names shown for objects, going
 * home, neutralising and the release of supply carriers. Each test spawns rows into the shared
 * object and placement tables, writes the relevant fields by hand, calls one helper and reads the
 * same records back. No world steps are run between setting up and checking, so whatever changed
 * was changed by that call. The fixtures build on each other, and because definitions, packages,
 * queues and counters are global, whatever a test alters has to be put back before the next one.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ai/behaviour_aircraft.h"
#include "ai/behaviour_mines.h"
#include "ai/behaviour_move.h"
#include "ai/behaviour_wait.h"
#include "ai/orders.h"
#include "ai/state_codes.h"
#include "ai/unit_state.h"
#include "map/path_requests.h"
#include "script/trigger_events.h"
#include "sim/armour_classes.h"
#include "sim/command_lists.h"
#include "sim/object_world.h"
#include "sim/queued_orders.h"
#include "sim/weapons.h"
#include "ui/package_table.h"

namespace unit_state_test_cpp {

namespace {

struct UnitState : ObjectWorld {
    i32 tank = 0;
    void SetUp() override {
        ObjectWorld::SetUp();
        tank = add_def("Tank", DEF_TYPE_LAND, 5, 2.0f);
        unit(tank);  // row 0 means "none"
        // Cleared before and after each test, because pairs worked out from one test's definitions
        // would be wrong for the next test's.
        secondary_building_pairs_ready = 0;
    }
    void TearDown() override {
        secondary_building_pairs_ready = 0;
        ObjectWorld::TearDown();
    }
    // Spawns at a fixed point on the ground with no process, so a test that depends on position or
    // handler has to set it afterwards. A failed spawn is reported by EXPECT_GE, but the negative
    // row is still returned and the test carries on.
    i32 unit(i32 def) {
        const i32 row = obj_spawn(def, 100, 100, 0, nullptr, 0, SIDE_OWN);
        EXPECT_GE(row, 0);
        return row;
    }
};

// Two questions are asked of the same record. ai_is_idle also accepts a unit that is standing
// still, while ai_is_idle_by_handler goes by what the unit is doing and gives no credit for zero
// speed.
TEST_F(UnitState, IdleAndIdleByHandler) {
    const struct {
        const char* what;
        ObjectProcess process;
        f32 vx;
        u8 mode, carry;
        i32 target;
        // The answers differ in just two rows, the stopped tank and the waiting helicopter. With
        // vel_x 2 instead of 0 the tank on its way is busy by both. A target of -1 means none,
        // which is why the silo becomes busy as soon as it is given row 3.
        i32 idle, by_handler;
    } cases[] = {
        {"waiting for orders", ai_state_wait_for_orders, 0, 0, 0, -1, 1, 1},
        {"no process", nullptr, 2, 0, 0, -1, 1, 1},
        {"aiming", wpn_state_fire_ordnance, 2, 0, 0, -1, 1, 1},
        {"a silo with nothing to fire at", ai_state_open_silo_fire, 2, 0, 0, -1, 1, 1},
        {"a silo with a target", ai_state_open_silo_fire, 2, 0, 0, 3, 0, 0},
        {"a stopped tank on its way", ai_state_move_to_target, 0, 0, 0, -1, 1, 0},
        {"a moving tank on its way", ai_state_move_to_target, 2, 0, 0, -1, 0, 0},
        {"set down by its carrier", ai_state_move_to_target, 2, 0, 4, -1, 1, 1},
        {"a waiting helicopter", ai_state_heli_waiting, 0, MODE_HELICOPTER, 0, -1, 1, 0},
        {"following a path, stopped", path_follow_handler, 0, 0, 0, -1, 0, 0},
    };
    for (const auto& c : cases) {
        // A fresh row for each case keeps one case's fields from leaking into the next; the
        // earlier rows simply stay in the table.
        const i32 row = unit(tank);
        ObjectRecord& o = object_table[row];
        o.process = c.process;
        o.vel_x = c.vx;
        o.mode_byte = c.mode;
        o.carry_state = c.carry;
        o.target = c.target;
        EXPECT_EQ(ai_is_idle(row), c.idle) << c.what;
        EXPECT_EQ(ai_is_idle_by_handler(row), c.by_handler) << c.what;
    }
}

// The mapping takes and returns definition numbers and is stable: a main building maps to itself,
// so passing a result through again changes nothing.
TEST_F(UnitState, SecondaryProductionBuildingsMapToTheirMainOnes) {
    const i32 barracks = add_def("US_Barracks", DEF_TYPE_BUILDING);
    const i32 second = add_def("US_Barracks2", DEF_TYPE_BUILDING);
    const i32 row = unit(tank);
    EXPECT_EQ(ai_map_secondary_production_building(second, row), barracks);
    EXPECT_EQ(ai_map_secondary_production_building(barracks, row), barracks);
    EXPECT_EQ(ai_map_secondary_production_building(tank, row), tank) << "an unknown one stays";
    // A yard whose main building is not loaded stays itself, whatever the
    // missing name looks up to.
    const i32 yard2 = add_def("ILA_Vehicle_Yard2", DEF_TYPE_BUILDING);
    // The calls above ran before this yard was defined. Clearing the flag makes the next call pair
    // the definitions again with the yard among them.
    secondary_building_pairs_ready = 0;
    EXPECT_EQ(ai_map_secondary_production_building(yard2, row), yard2);
}

TEST_F(UnitState, CoupledPairsAndTheSavedDestination) {
    // The rider's armour class is what makes this a coupled pair; the carrier is an ordinary tank.
    const i32 rider_def = add_def("Crew", DEF_TYPE_LAND, ARMOR_INFANTRY_COUPLED);
    const i32 carrier = unit(tank), rider = unit(rider_def), other = unit(tank);
    // Carrier links hold the row plus one, so that 0 can mean no carrier, while the passenger list
    // holds plain rows. Mixing up the two forms points at the neighbouring unit.
    object_table[rider].carrier = carrier + 1;
    object_table[carrier].passengers[0] = rider;
    object_table[carrier].passenger_count = 1;
    EXPECT_EQ(ai_is_coupled_kind47(rider), 1);
    EXPECT_EQ(ai_is_coupled_kind47(carrier), 1);
    object_table[carrier].passengers[1] = other;
    object_table[carrier].passenger_count = 2;
    // Nothing in the rider's own record has changed since it answered 1, so the answer must also
    // come from its carrier's passenger list: one more passenger ends the pairing for both ends.
    EXPECT_EQ(ai_is_coupled_kind47(rider), 0);
    EXPECT_EQ(ai_is_coupled_kind47(carrier), 0);
    EXPECT_EQ(ai_is_coupled_kind47(other), 0);

    // The saved destination is copied into the aim point, which is where the restored values are
    // looked for.
    object_table[other].dest_x = 40;
    object_table[other].dest_y = 50;
    ai_restore_saved_destination(other);
    EXPECT_EQ(object_table[other].aim_x, 40);
    EXPECT_EQ(object_table[other].aim_y, 50);
}

// --- Names --------------------------------------------------------------------------

struct Names : UnitState {
    // Only the jeep gets a description; the truck has none, so between them they cover both
    // sources of a definition's name.
    i32 jeep = 0, plain = 0;
    // A writable array rather than a literal, because one test cuts it down to an empty string.
    // The package entry points at this member.
    char short_name[16] = "Recon Team";
    void SetUp() override {
        UnitState::SetUp();
        jeep = add_def("Jeep", DEF_TYPE_LAND);
        std::strcpy(resource_def_table[jeep].desc, "Light Jeep");
        plain = add_def("Truck", DEF_TYPE_LAND);
        std::strcpy(package_table[5].name, "RECON_PACKAGE");
        package_table[5].short_name = short_name;
    }
    void TearDown() override {
        // The entry holds a pointer into this fixture, which is destroyed after the test, so it
        // must be emptied here or it would be left dangling.
        package_table[5] = Package{};
        UnitState::TearDown();
    }
    // Mark 2 stands for an ordinary member of the package; the tests on going home use 1 for its
    // lead.
    i32 in_package(i32 def, i32 package, i32 mark = 2) {
        const i32 row = unit(def);
        object_table[row].package_data = package;
        object_table[row].group_links[1] = mark;
        return row;
    }
    // Writes both halves of the link, the plain row in the passenger list and row plus one in the
    // passenger. It leaves carry_state alone, so a carrier that should count as loaded needs that
    // set separately.
    static void board(i32 passenger, i32 carrier) {
        ObjectRecord& c = object_table[carrier];
        c.passengers[c.passenger_count++] = passenger;
        object_table[passenger].carrier = carrier + 1;
    }
};

TEST_F(Names, WhatAnObjectIsCalled) {
    const i32 jeep_row = unit(jeep);
    EXPECT_STREQ(ai_object_name_record(jeep_row), "Light Jeep") << "the description first";
    // Compares the addresses, not the characters: the caller gets the very pointer that is kept in
    // the shared variable.
    EXPECT_EQ(object_name_text, ai_object_name_record(jeep_row)) << "and the shared pointer holds it";
    EXPECT_STREQ(ai_object_name_record(unit(plain)), "Truck") << "without one, the definition's name";

    // A unit's own group name from the mission does not name it; the map's
    // objects go by their own names.
    const i32 named = unit(plain);
    std::strcpy(object_table[named].name_flag, "Alpha");
    EXPECT_STREQ(ai_object_name_record(named), "Truck");
    // Rows below static_object_count are taken as the map's own objects, so named + 1 brings this
    // row in. The count goes back to 0 afterwards, or later lookups would still see map objects.
    static_object_count = named + 1;
    EXPECT_STREQ(ai_object_name_record(named), "Alpha");
    static_object_count = 0;

    EXPECT_STREQ(ai_object_name_record(in_package(plain, 5)), "Recon Team");
    EXPECT_STREQ(ai_object_name_record(in_package(plain, 2)), "Truck") << "2 is no package";
    EXPECT_STREQ(ai_object_name_record(in_package(plain, PACKAGE_MAX)), "Truck") << "past the table";
    package_table[5].short_name = nullptr;
    EXPECT_STREQ(ai_object_name_record(in_package(plain, 5)), "RECON_PACKAGE");
    // Rows just outside both ends of the table give an empty string rather than null, so callers
    // can print the result without a check.
    for (const i32 row : {-1, OBJ_TABLE_ROWS}) EXPECT_STREQ(ai_object_name_record(row), "") << row;
}

TEST_F(Names, ALoadedCarrierGoesByItsFirstPassenger) {
    // The rider is a jeep with a description of its own, yet the truck ends up as Recon Team: the
    // package is asked before the description, for a passenger as well.
    const i32 rider = in_package(jeep, 5), truck = unit(plain);
    board(rider, truck);
    EXPECT_STREQ(ai_object_name_record(truck), "Truck") << "not while it is not loaded";
    object_table[truck].carry_state = 1;
    EXPECT_STREQ(ai_object_name_record(truck), "Recon Team");
    // A map object aboard does not speak for it.
    static_object_count = rider + 1;
    EXPECT_STREQ(ai_object_name_record(truck), "Truck");
    static_object_count = 0;
    // Nor does a passenger word naming no row.
    object_table[truck].passengers[0] = OBJ_TABLE_ROWS + 40;
    EXPECT_STREQ(ai_object_name_record(truck), "Truck");
}

TEST_F(Names, TheRootOfACarrierChainNamesWhatRidesInIt) {
    // The links run rider, truck, ship, and only the ship is in a package. Since the other two
    // have different names, Recon Team can only come from walking all the way up.
    const i32 ship = in_package(plain, 5), truck = unit(jeep), rider = unit(plain);
    board(truck, ship);
    board(rider, truck);
    EXPECT_STREQ(ai_root_object_name_record(rider), "Recon Team");
    EXPECT_STREQ(ai_root_object_name_record(ship), "Recon Team");
    // Walking to a carrier counts as riding in it.
    const i32 walker = unit(plain);
    object_table[walker].boarding_carrier = truck + 1;
    EXPECT_STREQ(ai_root_object_name_record(walker), "Recon Team");
    // Here an empty short name counts as none; the plain lookup keeps it.
    short_name[0] = '\0';
    EXPECT_STREQ(ai_root_object_name_record(rider), "RECON_PACKAGE");
    EXPECT_STREQ(ai_object_name_record(ship), "");
    // A chain that runs in a circle (a damaged save) ends.
    object_table[ship].carrier = rider + 1;
    // The links now go from rider to truck to ship and back to the rider. Where the walk stops is
    // left open; it only has to end and return some text.
    EXPECT_NE(ai_root_object_name_record(rider), nullptr);
    object_table[ship].carrier = ship + 1;
    // With the ship as its own carrier there is just one possible root, so the exact name can be
    // checked. The short name is still empty, hence the long one.
    EXPECT_STREQ(ai_root_object_name_record(ship), "RECON_PACKAGE");
}

// --- Sent home, neutralised, carriers released ----------------------------------------

struct Services : UnitState {
    i32 jet = 0;
    void SetUp() override {
        UnitState::SetUp();
        obj_reset_command_lists();
        obj_clear_order_queue();
        // -1 means no command list has been started, so any index from 0 up shows that an order
        // went out.
        order_started_list = -1;
        jet = add_def("Jet", DEF_TYPE_AIR, 5, 6.0f);
        resource_def_table[jet].air_ammo = 4;
    }
    void TearDown() override {
        obj_reset_command_lists();
        obj_clear_order_queue();
        UnitState::TearDown();
    }
    // A jet in the air without ammunition, away from its home at 40, 60. The counter of 9 is a
    // marker: being sent home resets it to 0, so a 9 left standing shows the unit was not touched.
    i32 flying() {
        const i32 row = obj_spawn(jet, 900, 900, 0, ai_state_move_to_target, 200, SIDE_OWN);
        EXPECT_GE(row, 0);
        object_table[row].id = obj_next_object_id(0);
        object_table[row].ammo = 0;
        object_table[row].home_x = 40;
        object_table[row].home_y = 60;
        object_table[row].state_counter = 9;
        return row;
    }
};

TEST_F(Services, AnAircraftOutOfAmmunitionGoesHome) {
    const struct {
        const char* what;
        i16 altitude;
        i32 ammo, air_ammo, package, mark, net;
        u8 side;
        // sent covers what happens to the unit's own record and queue, ordered whether a command
        // list was started as well. They part only in the networked case.
        bool sent, ordered;
    } cases[] = {
        {"airborne and empty", 200, 0, 4, 0, 0, NET_STATE_OFF, SIDE_OWN, true, true},
        {"landed", 0, 0, 4, 0, 0, NET_STATE_OFF, SIDE_OWN, false, false},
        {"with ammunition left", 200, 1, 4, 0, 0, NET_STATE_OFF, SIDE_OWN, false, false},
        {"nothing to run out of", 200, 0, 0, 0, 0, NET_STATE_OFF, SIDE_OWN, false, false},
        {"a package member", 200, 0, 4, 5, 2, NET_STATE_OFF, SIDE_OWN, false, false},
        {"a package's lead", 200, 0, 4, 5, 1, NET_STATE_OFF, SIDE_OWN, true, true},
        {"the other army in single play", 200, 0, 4, 0, 0, NET_STATE_OFF, SIDE_OTHER, true, true},
        // Another machine's unit turns home there; here only its state is set.
        {"another player's, networked", 200, 0, 4, 0, 0, NET_STATE_HOST, SIDE_OTHER, true, false},
    };
    for (const auto& c : cases) {
        const i32 row = flying();
        ObjectRecord& o = object_table[row];
        placement_table[row].altitude = c.altitude;
        placement_table[row].side = c.side;
        o.ammo = c.ammo;
        resource_def_table[jet].air_ammo = c.air_ammo;
        o.package_data = c.package;
        o.group_links[1] = c.mark;
        net_state = c.net;
        obj_queue_order(row, ORDER_MOVE, 10, 10, 0);
        // Set back after the queueing, so that a list found further down can only come from the
        // call under test.
        order_started_list = -1;
        EXPECT_EQ(ai_return_unit_to_home(row), c.sent ? 1 : 0) << c.what;
        EXPECT_EQ(obj_has_queued_order(row), c.sent ? 0 : 1) << c.what;
        EXPECT_EQ(o.state_counter, c.sent ? 0 : 9) << c.what;
        EXPECT_EQ(o.aim_x == 40 && o.aim_y == 60, c.sent) << c.what;
        // This has to be an ASSERT: the index is used to read the table next, and -1 would read in
        // front of it.
        ASSERT_EQ(order_started_list >= 0, c.ordered) << c.what;
        if (c.ordered) {
            const CommandListEntry& e = command_list_table[order_started_list].entries[0][0];
            EXPECT_EQ(e.order_code, ORDER_RETURN_TO_BASE) << c.what;
            EXPECT_EQ(e.x, 40) << c.what;
            EXPECT_EQ(e.y, 60) << c.what;
        }
        net_state = NET_STATE_OFF;
        obj_clear_order_queue();
        obj_reset_command_lists();
        // The row is freed along with the queue, the lists and the network state, so every case
        // starts from the same position.
        obj_clear_row(row);
    }
}

TEST_F(Services, ANeutralisedUnitBelongsToNobody) {
    const i32 truck = unit(tank), rider = unit(tank), other = unit(tank);
    for (const i32 r : {truck, rider, other}) object_table[r].id = obj_next_object_id(0);
    ObjectRecord& o = object_table[rider];
    object_table[truck].passengers[0] = rider;
    object_table[truck].passengers[1] = other;
    object_table[truck].passenger_count = 2;
    o.carrier = truck + 1;
    // A countdown still running blocks the whole call, which the first attempt below shows; the
    // second is made with the step at 0.
    o.countdown_step = 1;
    o.army = 2;
    o.target = other;
    o.protect_target = other;
    o.task_force = 3;
    o.order_position = 2;
    o.order_list[0] = STATE_MOVE_TO_TARGET;
    o.speed = o.base_speed = o.max_speed = 2.0f;
    o.vel_x = o.vel_y = 1.0f;
    placement_table[rider].side = SIDE_OTHER;
    obj_queue_order(rider, ORDER_MOVE, 10, 10, 0);

    ai_neutralise_unit(rider);
    EXPECT_EQ(placement_table[rider].side, SIDE_OTHER) << "its countdown has not run out";
    EXPECT_EQ(o.army, 2);

    o.countdown_step = 0;
    // Zeroed first so that the write is visible. The call has to note the old side here before it
    // clears the side in the placement table.
    trigger_context_side = 0;
    ai_neutralise_unit(rider);
    EXPECT_EQ(trigger_context_side, SIDE_OTHER);
    EXPECT_EQ(placement_table[rider].side, 0);
    EXPECT_EQ(o.army, 0);
    EXPECT_EQ(o.carrier, 0);
    EXPECT_EQ(o.boarding_carrier, 0);
    EXPECT_EQ(object_table[truck].passenger_count, 1) << "its carrier lets it go";
    // The rider sat in slot 0, so its removal moves the other passenger down from slot 1 and
    // leaves no gap.
    EXPECT_EQ(object_table[truck].passengers[0], other);
    EXPECT_EQ(o.order_position, 0);
    EXPECT_EQ(o.order_list[0], 0);
    EXPECT_EQ(o.process, ai_state_wait_for_orders_2);
    EXPECT_EQ(o.task_force, 0);
    EXPECT_EQ(o.countdown_step, 4);
    EXPECT_EQ(o.protect_target, 0);
    // The two links have different empty values: protect_target goes to 0, target to -1.
    EXPECT_EQ(o.target, -1);
    EXPECT_EQ(o.speed + o.base_speed + o.max_speed, 0.0f);
    EXPECT_EQ(o.vel_x, 0.0f);
    EXPECT_EQ(o.vel_y, 0.0f);
    EXPECT_EQ(obj_has_queued_order(rider), 0);
    obj_clear_order_queue();
}

// Losing a carrier takes one from its source's count and sets the source's counter below zero by
// the distance between them. The figures fit one step per 64 units, rounded down: 640 gives -10,
// 639 gives -9 and 30 gives 0.
TEST_F(Services, ALostSupplyCarrierDelaysItsSource) {
    const i32 depot = add_def("Depot", DEF_TYPE_BUILDING);
    resource_def_table[depot].supply_line[0] = 3;
    const struct {
        const char* what;
        bool source_counts;
        i32 carriers;
        u32 flags;
        f32 distance;
        // A counter still at 7 means the source was not delayed. The count never drops below 0,
        // and a re-keyed carrier gives up its key without costing its source anything.
        i32 counter, left;
    } cases[] = {
        {"640 away", true, 2, 0, 640, -10, 1},
        {"639 away", true, 2, 0, 639, -9, 1},
        {"beside it", true, 1, 0, 30, 0, 0},
        {"its last carrier already gone", true, 0, 0, 640, 7, 0},
        {"a re-keyed carrier", true, 2, OBJF_REKEYED, 640, 7, 2},
        {"a source with no supply line", false, 2, 0, 640, 7, 2},
    };
    for (const auto& c : cases) {
        resource_def_table[depot].supply_line[0] = c.source_counts ? 3 : 0;
        const i32 source = unit(depot), carrier = unit(tank);
        object_table[source].id = obj_next_object_id(0);
        object_table[source].supply_source = c.carriers;
        object_table[source].state_counter = 7;
        placement_table[carrier].x = placement_table[source].x + c.distance;
        placement_table[carrier].y = placement_table[source].y;
        // The carrier finds its source through this key, which holds the source's object id and
        // not its row.
        object_table[carrier].group_key = object_table[source].id;
        object_table[carrier].flags = c.flags;
        ai_release_supply_carrier(carrier);
        EXPECT_EQ(object_table[carrier].group_key, c.source_counts ? 0 : object_table[source].id) << c.what;
        EXPECT_EQ(object_table[source].state_counter, c.counter) << c.what;
        EXPECT_EQ(object_table[source].supply_source, c.left) << c.what;
        obj_clear_row(source);
        obj_clear_row(carrier);
    }
    // A key naming nobody, or a row out of the table, changes nothing.
    const i32 stray = unit(tank);
    object_table[stray].group_key = 0x7654321;
    ai_release_supply_carrier(stray);
    EXPECT_EQ(object_table[stray].group_key, 0x7654321);
    // Nothing is checked after these two calls; the point is that they return for a row just
    // outside either end of the table.
    ai_release_supply_carrier(-1);
    ai_release_supply_carrier(OBJ_TABLE_ROWS);
}

}  // namespace

}  // namespace unit_state_test_cpp
