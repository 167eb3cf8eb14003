#include <gtest/gtest.h>

#include "ai/behaviour_aircraft.h"
#include "ai/behaviour_mines.h"
#include "ai/behaviour_move.h"
#include "ai/behaviour_wait.h"
#include "ai/state_codes.h"
#include "ai/unit_state.h"
#include "map/path_requests.h"
#include "sim/armour_classes.h"
#include "sim/object_world.h"
#include "sim/weapons.h"

namespace {

struct UnitState : ObjectWorld {
    i32 tank = 0;
    void SetUp() override {
        ObjectWorld::SetUp();
        tank = add_def("Tank", DEF_TYPE_LAND, 5, 2.0f);
        unit(tank);  // row 0 means "none"
        secondary_building_pairs_ready = 0;
    }
    void TearDown() override {
        secondary_building_pairs_ready = 0;
        ObjectWorld::TearDown();
    }
    i32 unit(i32 def) {
        const i32 row = obj_spawn(def, 100, 100, 0, nullptr, 0, SIDE_OWN);
        EXPECT_GE(row, 0);
        return row;
    }
};

TEST_F(UnitState, IdleAndIdleByHandler) {
    const struct {
        const char* what;
        ObjectProcess process;
        f32 vx;
        u8 mode, carry;
        i32 target;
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
    secondary_building_pairs_ready = 0;
    EXPECT_EQ(ai_map_secondary_production_building(yard2, row), yard2);
}

TEST_F(UnitState, CoupledPairsAndTheSavedDestination) {
    const i32 rider_def = add_def("Crew", DEF_TYPE_LAND, ARMOR_INFANTRY_COUPLED);
    const i32 carrier = unit(tank), rider = unit(rider_def), other = unit(tank);
    object_table[rider].carrier = carrier + 1;
    object_table[carrier].passengers[0] = rider;
    object_table[carrier].passenger_count = 1;
    EXPECT_EQ(ai_is_coupled_kind47(rider), 1);
    EXPECT_EQ(ai_is_coupled_kind47(carrier), 1);
    object_table[carrier].passengers[1] = other;
    object_table[carrier].passenger_count = 2;
    EXPECT_EQ(ai_is_coupled_kind47(rider), 0);
    EXPECT_EQ(ai_is_coupled_kind47(carrier), 0);
    EXPECT_EQ(ai_is_coupled_kind47(other), 0);

    object_table[other].dest_x = 40;
    object_table[other].dest_y = 50;
    ai_restore_saved_destination(other);
    EXPECT_EQ(object_table[other].aim_x, 40);
    EXPECT_EQ(object_table[other].aim_y, 50);
}

}  // namespace
