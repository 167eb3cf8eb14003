#pragma once
// An object world for the command-list and order-queue tests: idle lists, an
// empty queue, one kind of tank, and row 0 taken (it doubles as "none").
#include "ai/state_codes.h"
#include "object_world.h"
#include "sim/command_lists.h"
#include "sim/queued_orders.h"
#include "sim/sim_step.h"

struct OrderWorld : ObjectWorld {
    i32 def = 0;
    void SetUp() override {
        ObjectWorld::SetUp();
        obj_reset_command_lists();
        obj_clear_order_queue();
        def = add_def("Tank", DEF_TYPE_LAND, 5, 4.0f);
        spawn(0, 0);
    }
    void TearDown() override {
        obj_reset_command_lists();
        obj_clear_order_queue();
        side_supply_table[0] = side_supply_table[1] = 0;
        ObjectWorld::TearDown();
    }
    // A unit with an object id.
    i32 spawn(i32 x, i32 y, i32 side = SIDE_OWN, i16 altitude = 0) {
        const i32 row = obj_spawn(def, x, y, 0, ai_state_handler_of(STATE_WAIT_FOR_ORDERS), altitude, side);
        EXPECT_LT(row, OBJ_TABLE_ROWS);
        object_table[row].id = obj_next_object_id(0);
        return row;
    }
};
