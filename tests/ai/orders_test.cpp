/*
 * Checks how an order becomes work for a unit. ai_give_order may start a command list, put the
 * order in the queue, send it to the other machines or refuse it. The path depends on the unit's
 * primary_command, the order code, the network state and the context flags that an OrderScope sets
 * for the length of a block. A result of 0 does not by itself mean refusal, so the tests also
 * count busy lists, queued orders and sent messages. Lists, queue and flags are shared globals,
 * which is why cases reset them before giving the next order.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ai/arrival_queue.h"
#include "ai/orders.h"
#include "ai/state_codes.h"
#include "host/keys.h"
#include "map/packages.h"
#include "platform/input.h"
#include "sim/command_lists.h"
#include "sim/object_world.h"
#include "sim/queued_orders.h"
#include "support/harness.h"
#include "ui/alert.h"

namespace orders_test_cpp {

namespace {


// The tables and counters used here are globals that outlive a test, so SetUp empties them before
// any unit is made. order_started_list begins at -1, which means that no list has been started.
struct Orders : ObjectWorld {
    i32 tank_def = 0, man_def = 0;
    void SetUp() override {
        ObjectWorld::SetUp();
        obj_reset_command_lists();
        obj_clear_order_queue();
        std::memset(build_list_table, 0, sizeof build_list_table);
        std::memset(build_row_table, 0, sizeof build_row_table);
        build_list_count = build_row_count = 0;
        last_order_queued = 0;
        order_ack_voice = 0;
        order_started_list = -1;
        ai_reset_arrival_queue();
        hud_alert_text[0] = '\0';
        tank_def = add_def("Tank", DEF_TYPE_LAND, 3, 2.0f);
        man_def = add_def("Rifles", DEF_TYPE_LAND, ARMOR_INFANTRY, 1.0f);
        // Row 0 stands for "no target", so the units never take it.
        unit(tank_def, 0, 0, SIDE_OWN);
        static_object_count = 1;
    }
    void TearDown() override {
        obj_reset_command_lists();
        obj_clear_order_queue();
        ObjectWorld::TearDown();
    }
    // primary_command decides how ai_give_order treats the unit, so tests can pass it in.
    // max_speed is set because a networked move is not given to a unit whose speed is 0.
    i32 unit(i32 def, i32 x, i32 y, u8 side = SIDE_OWN, i32 command = CMD_MOVE) {
        const i32 row = obj_spawn(def, x, y, 0, nullptr, 0, side);
        EXPECT_GE(row, 0);
        object_table[row].primary_command = command;
        object_table[row].max_speed = 2.0f;
        return row;
    }
    // The entry that the last started list holds at step s.
    static const CommandListEntry& entry(i32 s = 0) {
        // Needs a started list: with order_started_list still at -1 this would index before the
        // table. It reads the first entry of the step.
        return command_list_table[order_started_list].entries[s][0];
    }
    static i32 busy_lists() {
        i32 n = 0;
        for (i32 l = 0; l < CMD_LIST_COUNT; ++l) n += list_step[l] < CMD_STEP_IDLE;
        return n;
    }
};

// --- Order codes ------------------------------------------------------------------

TEST_F(Orders, EachCodeFamilyBecomesItsEntry) {
    // result and entry_code are separate because they can disagree: a recon unit's recon fills a
    // list and still returns 0. For a supply unit, return, protect and recon turn into
    // ORDER_SUPPLY, and a transport told to protect infantry picks it up instead.
    struct Case {
        const char* name;
        i32 command;
        i32 code;
        bool with_target;
        i32 result;
        i32 entry_code;  // 0: no list started
    } cases[] = {
        {"move", 3, ORDER_MOVE, false, 1, ORDER_MOVE},
        {"attack with target", 3, ORDER_ATTACK, true, 1, ORDER_ATTACK},
        {"attack without target", 3, ORDER_ATTACK, false, 0, 0},
        {"patrol", 3, ORDER_PATROL, false, 1, ORDER_PATROL},
        {"stop", 3, ORDER_STOP, false, 1, ORDER_STOP},
        {"follow", 3, ORDER_FOLLOW, true, 1, ORDER_FOLLOW},
        {"return, supply unit", CMD_SUPPLY, ORDER_RETURN_TO_BASE, false, 1, ORDER_SUPPLY},
        {"protect, supply unit", CMD_SUPPLY, ORDER_PROTECT, true, 1, ORDER_SUPPLY},
        {"recon, supply unit", CMD_SUPPLY, ORDER_RECON, false, 1, ORDER_SUPPLY},
        {"recon, recon unit: filled, result 0", CMD_RECON, ORDER_RECON, false, 0, ORDER_RECON},
        {"protect infantry, transport", CMD_TRANSPORT, ORDER_PROTECT, true, 1, ORDER_PICK_UP},
        {"code 0", 3, 0, false, 0, 0},
        {"code 40", 3, 40, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both resets matter: busy_lists must count this case's list alone, and a list number left
        // from the case before would let the ASSERT_GE below pass for nothing.
        obj_reset_command_lists();
        order_started_list = -1;
        const i32 a = unit(tank_def, 100, 100, SIDE_OWN, c.command);
        const i32 t = unit(man_def, 300, 300, SIDE_OTHER);
        EXPECT_EQ(ai_give_order(a, 500, 600, c.with_target ? t : 0, c.code, ORDER_NOW), c.result);
        if (c.entry_code == 0) {
            EXPECT_EQ(busy_lists(), 0);
        } else {
            ASSERT_GE(order_started_list, 0);
            EXPECT_EQ(list_step[order_started_list], 0);
            // Entries name units by id, not by row, with 0 for no target.
            EXPECT_EQ(entry().actor_id, object_table[a].id);
            EXPECT_EQ(entry().order_code, c.entry_code);
            EXPECT_EQ(entry().target_id, c.with_target ? object_table[t].id : 0);
        }
        obj_clear_row(a);
        obj_clear_row(t);
    }
}

// The point passed in, 999, 999, is ignored in favour of the unit's own home point.
TEST_F(Orders, ReturnToBaseGoesToTheHomePoint) {
    const i32 a = unit(tank_def, 100, 100);
    object_table[a].home_x = 40;
    object_table[a].home_y = 60;
    EXPECT_EQ(ai_give_order(a, 999, 999, 0, ORDER_RETURN_TO_BASE, ORDER_NOW), 1);
    EXPECT_EQ(entry().x, 40);
    EXPECT_EQ(entry().y, 60);
}

TEST_F(Orders, TransportRefusesWhatItCannotCarry) {
    const i32 truck = unit(tank_def, 100, 100, SIDE_OWN, CMD_TRANSPORT);
    const i32 tank = unit(tank_def, 200, 200);
    EXPECT_EQ(ai_give_order(truck, 200, 200, tank, ORDER_PROTECT, ORDER_NOW), 0);  // not infantry, not ARMOR 4
    EXPECT_EQ(ai_give_order(truck, 0, 0, 0, ORDER_PROTECT, ORDER_NOW), 0);        // row 0 is a static row
    EXPECT_EQ(busy_lists(), 0);
}

// ai_give_order turns a neutral unit away without starting a list, while ai_give_order_locally
// lets the same order through.
TEST_F(Orders, NeutralUnitsTakeOrdersOnlyLocally) {
    const i32 a = unit(tank_def, 100, 100, SIDE_NEUTRAL);
    EXPECT_EQ(ai_give_order(a, 10, 10, 0, ORDER_MOVE, ORDER_NOW), 0);
    EXPECT_EQ(busy_lists(), 0);
    EXPECT_EQ(ai_give_order_locally(a, 10, 10, 0, ORDER_MOVE), 1);
}

TEST_F(Orders, ANewOrderReplacesTheUnitsListAndQueue) {
    const i32 a = unit(tank_def, 100, 100);
    ASSERT_EQ(ai_give_order(a, 10, 10, 0, ORDER_MOVE, ORDER_NOW), 1);
    const i32 first = order_started_list;
    // Queued after the first order so that the next plain one has something to clear: it must
    // strike the unit out of the first list, start another and empty the queue.
    obj_queue_order(a, ORDER_MOVE, 1, 1, 0);
    ASSERT_EQ(ai_give_order(a, 20, 20, 0, ORDER_MOVE, ORDER_NOW), 1);
    EXPECT_NE(order_started_list, first);
    EXPECT_EQ(command_list_table[first].entries[0][0].actor_id, 0);  // struck out of the old list
    EXPECT_EQ(obj_has_queued_order(a), 0);
    // Orders from the queue and a state's own re-orders keep what is queued.
    obj_queue_order(a, ORDER_MOVE, 1, 1, 0);
    {
        // The flag lasts until the closing brace, where the scope puts the old value back. Without
        // one of these two flags the order would clear the queue, as the plain one above did; the
        // single order queued must outlast both.
        OrderScope queued(ORDER_FLAG_QUEUED);
        ai_give_order(a, 30, 30, 0, ORDER_MOVE, ORDER_NOW);
    }
    {
        OrderScope keep(ORDER_FLAG_KEEP_QUEUE);
        ai_give_order(a, 40, 40, 0, ORDER_MOVE, ORDER_NOW);
    }
    EXPECT_EQ(obj_has_queued_order(a), 1);
}

TEST_F(Orders, NoIdleListDropsTheOrder) {
    // Lists 0 to 125 are made busy at step 3 and the rest left idle, so a search that ran on past
    // 125 would find a free list and the order would be taken.
    for (i32 l = 0; l < CMD_LIST_COUNT; ++l) list_step[l] = l < 126 ? 3 : CMD_STEP_IDLE;
    const i32 a = unit(tank_def, 100, 100);
    EXPECT_EQ(ai_give_order(a, 10, 10, 0, ORDER_MOVE, ORDER_NOW), 0);  // lists 126 and 127 are never used
    EXPECT_EQ(list_step[126], CMD_STEP_IDLE);
}

// Production starts no command list and returns 0 although it took effect. The product is found at
// the list's first row plus the build slot, 0 + 1 = 1, and that row's resolved_unit and value end
// up in weapon_def and weapon_p5.
TEST_F(Orders, ProduceSetsTheProductWithoutAList) {
    const i32 factory_def = add_def("Factory", DEF_TYPE_BUILDING);
    resource_def_table[factory_def].building_list = 0;
    build_list_table[0] = BuildList{"Yard", 0, 2};
    build_list_count = 1;
    build_row_table[1].resolved_unit = tank_def;
    build_row_table[1].value = 250;
    build_row_count = 2;
    const i32 f = unit(factory_def, 100, 100, SIDE_OWN, CMD_ATTACK);
    object_table[f].build_slot = 1;
    EXPECT_EQ(ai_give_order(f, 100, 100, 0, ORDER_PRODUCE, ORDER_NOW), 0);
    EXPECT_EQ(object_table[f].weapon_def, tank_def);
    EXPECT_EQ(object_table[f].weapon_p5, 250);
    EXPECT_EQ(busy_lists(), 0);
    // The deploy panel's button of the current item is marked started.
    EXPECT_EQ(deploy_button_flags[1], DEPLOY_FLAG_QUEUED);
    EXPECT_EQ(deploy_button_flags[0], 0);
    // Another side's producer leaves the local panel alone.
    deploy_button_flags[1] = 0;
    placement_table[f].side = SIDE_OTHER;
    ai_give_order(f, 100, 100, 0, ORDER_PRODUCE, ORDER_NOW);
    EXPECT_EQ(deploy_button_flags[1], 0);
}

// --- Context flags ----------------------------------------------------------------

TEST_F(Orders, ScopesRestoreWhatTheyFound) {
    EXPECT_EQ(ai_order_flag(ORDER_FLAG_LOCAL), 0);
    {
        OrderScope outer(ORDER_FLAG_LOCAL, 2);
        EXPECT_EQ(ai_order_flag(ORDER_FLAG_LOCAL), 2);
        {
            // The inner scope sets the flag to 0 so that restoring can be told from clearing: when
            // it ends the flag must be 2 again, the value it found.
            OrderScope inner(ORDER_FLAG_LOCAL, 0);
            EXPECT_EQ(ai_order_flag(ORDER_FLAG_LOCAL), 0);
        }
        EXPECT_EQ(ai_order_flag(ORDER_FLAG_LOCAL), 2);
    }
    EXPECT_EQ(ai_order_flag(ORDER_FLAG_LOCAL), 0);
}

TEST_F(Orders, WrappersPassOrStopOrders) {
    const i32 builder = unit(tank_def, 100, 100, SIDE_OWN, CMD_BUILDER);
    // Given through ai_give_order_checked, this builder's go-build order comes out as a patrol,
    // with x at 0 instead of 500.
    EXPECT_EQ(ai_give_order_checked(builder, 500, 500, 0, ORDER_GO_BUILD), 1);
    EXPECT_EQ(entry().order_code, ORDER_PATROL);
    EXPECT_EQ(entry().x, 0);
    const i32 theirs = unit(tank_def, 200, 200, SIDE_OTHER);
    EXPECT_EQ(ai_give_order_if_own(theirs, 10, 10, 0, ORDER_MOVE), 1);  // single play: any side
    start_network_game(0);
    {
        // Marked as received, an order runs here instead of being sent, so the 1 for the own unit
        // can be told from the 0 for the other side's. Unmarked, both would return 0 in a network
        // game.
        OrderScope received(ORDER_FLAG_RECEIVED);
        EXPECT_EQ(ai_give_order_if_own(theirs, 10, 10, 0, ORDER_MOVE), 0);
        EXPECT_EQ(ai_give_order_if_own(builder, 10, 10, 0, ORDER_MOVE), 1);
    }
}

// --- Network ----------------------------------------------------------------------

TEST_F(Orders, NetworkOrdersAreSentNotRun) {
    const i32 a = unit(tank_def, 100, 100);
    start_network_game(0);
    last_order_queued = 1;
    // The call sends; the sender's own copy runs here through the received path.
    EXPECT_EQ(ai_give_order(a, 10, 20, 0, ORDER_MOVE, ORDER_NOW), 0);
    EXPECT_EQ(last_order_queued, 0);
    // The 0 returned above means that the order was handed to the network, not that it failed: one
    // list is already running here with the point's y of 20.
    ASSERT_EQ(busy_lists(), 1);
    EXPECT_EQ(entry().y, 20);
    // An immobile unit is not moved.
    obj_reset_command_lists();
    object_table[a].max_speed = 0.0f;
    EXPECT_EQ(ai_give_order(a, 10, 10, 0, ORDER_MOVE, ORDER_NOW), 0);
    EXPECT_EQ(busy_lists(), 0);
}

// Follows orders of different origin by the messages they send and the lists they start here.
// Received, local and group-recorded orders run without a message; if a received one were sent on,
// the machines would keep passing it back and forth. A queued order does neither until its turn
// comes, and a production change does neither.
TEST_F(Orders, AnOrderLeavesForTheOtherMachinesOnceAndRunsHereOnce) {
    const i32 a = unit(tank_def, 100, 100);
    start_network_game(0);
    struct Case {
        const char* name;
        OrderFlag origin;  // ORDER_FLAG_COUNT: none marked
        OrderQueueing queueing;
        i32 code;
        i32 messages;
        i32 lists;  // command lists running here afterwards
    } cases[] = {
        {"player order", ORDER_FLAG_COUNT, ORDER_NOW, ORDER_MOVE, 1, 1},
        {"unit AI order", ORDER_FLAG_AI, ORDER_NOW, ORDER_MOVE, 1, 1},
        {"order the player queues", ORDER_FLAG_COUNT, ORDER_QUEUE, ORDER_MOVE, 0, 0},
        {"order received from another machine", ORDER_FLAG_RECEIVED, ORDER_NOW, ORDER_MOVE, 0, 1},
        {"order kept on this machine", ORDER_FLAG_LOCAL, ORDER_NOW, ORDER_MOVE, 0, 1},
        {"one unit's share of a group order", ORDER_FLAG_GROUP_RECORDING, ORDER_NOW, ORDER_MOVE, 0, 1},
        {"production change", ORDER_FLAG_COUNT, ORDER_NOW, ORDER_PRODUCE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        obj_reset_command_lists();
        obj_clear_order_queue();
        const i32 before = net_messages_sent;
        // ORDER_FLAG_COUNT is no real flag, so the unmarked cases must not open a scope with it.
        if (c.origin == ORDER_FLAG_COUNT) {
            ai_give_order(a, 500, 500, 0, c.code, c.queueing);
        } else {
            OrderScope origin(c.origin);
            ai_give_order(a, 500, 500, 0, c.code, c.queueing);
        }
        EXPECT_EQ(net_messages_sent - before, c.messages);
        EXPECT_EQ(busy_lists(), c.lists);
    }
    // The queued order sends its one message when the queue gives it.
    ASSERT_EQ(queued_order_count, 0);
    ai_give_order(a, 700, 700, 0, ORDER_MOVE, ORDER_QUEUE);
    ASSERT_EQ(queued_order_count, 1);
    obj_reset_command_lists();
    const i32 before = net_messages_sent;
    // Running the queue gives the order for real, and that is when its message goes out. The x of
    // 700 shows that it is the queued order, not one of the cases above at 500.
    EXPECT_EQ(obj_run_queued_order(a), 1);
    EXPECT_EQ(net_messages_sent - before, 1);
    ASSERT_EQ(busy_lists(), 1);
    EXPECT_EQ(entry().x, 700);
}

TEST_F(Orders, GroupOrdersRunHereWhileTheirMessageIsCollected) {
    const i32 a = unit(tank_def, 100, 100);
    const i32 b = unit(tank_def, 140, 100);
    for (const i32 state : {NET_STATE_OFF, NET_STATE_HOST}) {
        SCOPED_TRACE(state);
        obj_reset_command_lists();
        // The state is set directly to compare play without a network and play as host: while a
        // group order is being recorded both run the order and return 1, where a plain networked
        // order returns 0.
        net_state = state;
        OrderScope recording(ORDER_FLAG_GROUP_RECORDING);
        EXPECT_EQ(ai_give_order(a, 500, 500, 0, ORDER_MOVE, ORDER_NOW), 1);
        EXPECT_EQ(ai_give_order(b, 540, 500, 0, ORDER_MOVE, ORDER_NOW), 1);
        EXPECT_EQ(busy_lists(), 2);
        EXPECT_EQ(last_order_queued, 0);
    }
}

TEST_F(Orders, SameTargetAttackIsIgnoredInSkirmish) {
    const i32 a = unit(tank_def, 100, 100);
    const i32 t = unit(tank_def, 200, 200, SIDE_OTHER);
    skirmish_active = 1;
    // In a skirmish the order is dropped when the unit is already firing at this same target, so
    // both the target and the firing state are set by hand. target holds the plain row, unlike the
    // carrier links, which hold the row plus one.
    object_table[a].target = t;
    object_table[a].process = ai_state_handler_of(STATE_FIRE_ORDINANCE);
    EXPECT_EQ(ai_give_order(a, 200, 200, t, ORDER_ATTACK, ORDER_NOW), 0);
    EXPECT_EQ(busy_lists(), 0);
    skirmish_active = 0;
    EXPECT_EQ(ai_give_order(a, 200, 200, t, ORDER_ATTACK, ORDER_NOW), 1);
}

// --- Checked indexes --------------------------------------------------------------

TEST_F(Orders, RowsNamedFromOutsideAreChecked) {
    const i32 a = unit(tank_def, 100, 100);
    const i32 b = unit(tank_def, 200, 100);
    const i32 freed = unit(tank_def, 300, 100);
    obj_clear_row(freed);
    struct Case {
        const char* name;
        // The top bit says that a row is named, in the low 15 bits; without it the unit itself is
        // the taker. The last case also sets bit 16, which must be masked off to leave b. A named
        // row that is free or not in use gives -1 and does not fall back to the unit.
        u32 slot;
        i32 taker;
    } cases[] = {
        {"no row named", 2, a},
        {"live row", 0x80000000u | static_cast<u32>(b), b},
        {"beyond the rows in use", 0x80000000u | 3000u, -1},
        {"free row", 0x80000000u | static_cast<u32>(freed), -1},
        {"only the low 15 bits count", 0x80000000u | 0x10000u | static_cast<u32>(b), b},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        object_table[a].weapon_slot = static_cast<i32>(c.slot);
        EXPECT_EQ(ai_attack_taker_row(a), c.taker);
    }
    EXPECT_EQ(ai_attack_taker_row(-1), -1);
    EXPECT_EQ(ai_attack_taker_row(OBJ_TABLE_ROWS), -1);
    // Targets and actors outside the table are no target and no actor.
    EXPECT_EQ(ai_give_order(a, 0, 0, 5000, ORDER_ATTACK, ORDER_NOW), 0);
    EXPECT_EQ(ai_give_order(a, 0, 0, -7, ORDER_ATTACK, ORDER_NOW), 0);
    EXPECT_EQ(ai_give_order(-1, 0, 0, 0, ORDER_MOVE, ORDER_NOW), 0);
    EXPECT_EQ(ai_give_order(OBJ_TABLE_ROWS + 5, 0, 0, 0, ORDER_MOVE, ORDER_NOW), 0);
    EXPECT_EQ(busy_lists(), 0);
}

TEST_F(Orders, BuildRowsAreChecked) {
    const i32 builder = unit(tank_def, 100, 100, SIDE_OWN, CMD_BUILDER);
    // The numbers are the first row and the count of rows, so slots 0 to 2 of this list are rows 2
    // to 4. The second list starts at 8, and its slot 3 would be row 11, past the 10 rows in use.
    build_list_table[0] = BuildList{"Engineers", 2, 3};
    build_list_table[1] = BuildList{"Broken", 8, 4};  // runs past the rows read
    build_list_count = 2;
    build_row_count = 10;
    struct Case {
        const char* name;
        i32 list;
        i32 slot;
        i32 row;
    } cases[] = {
        {"first slot", 0, 0, 2},
        {"last slot", 0, 2, 4},
        {"slot past the list", 0, 3, -1},
        {"negative slot", 0, -1, -1},
        {"no list", -1, 0, -1},
        {"list past the count", 2, 0, -1},
        {"list past the table", 5000, 0, -1},
        {"list running past the rows", 1, 3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resource_def_table[tank_def].building_list = c.list;
        object_table[builder].build_slot = c.slot;
        EXPECT_EQ(ai_build_product_row(builder), c.row);
        obj_reset_command_lists();
        EXPECT_EQ(ai_give_order(builder, 900, 900, 0, ORDER_GO_BUILD, ORDER_NOW), c.row >= 0 ? 1 : 0);
        if (c.row >= 0) {
            // For a build order target_id carries the product's row instead of an object id.
            EXPECT_EQ(entry().target_id, c.row);
        } else {
            EXPECT_EQ(busy_lists(), 0);
        }
    }
    EXPECT_EQ(ai_build_row_valid(9), 1);
    EXPECT_EQ(ai_build_row_valid(10), 0);
    EXPECT_EQ(ai_build_row_valid(-1), 0);
    resource_def_table[tank_def].building_list = -1;
}

// --- Build sites ------------------------------------------------------------------

TEST_F(Orders, BlockedBuildSiteSendsTheBuilderToWhereItStands) {
    const i32 product = add_def("Bunker", DEF_TYPE_BUILDING);
    resource_def_table[product].visual_range = 40;
    const i32 builder = unit(tank_def, 100, 120, SIDE_OWN, CMD_BUILDER);
    resource_def_table[tank_def].building_list = 0;
    build_list_table[0] = BuildList{"Engineers", 0, 1};
    build_list_count = 1;
    build_row_table[0].resolved_unit = product;
    build_row_count = 1;
    const i32 rock = unit(man_def, 1000, 1000, SIDE_OTHER);
    // The site tried below, at x 1030, is 20 units from this box's right side at 1010, less than
    // the product's visual_range of 40. The site at 1200, 1200 is well clear of it.
    const f32 box[4] = {990, 990, 1010, 1010};
    std::memcpy(object_table[rock].bounds, box, sizeof box);
    // The bounds were copied in directly, so the write is reported afterwards.
    obj_hot_bounds_written(object_table[rock].bounds);

    deploy_button_flags[0] = DEPLOY_FLAG_QUEUED;  // the item was started on the panel
    EXPECT_EQ(ai_give_order(builder, 1030, 1000, 0, ORDER_GO_BUILD, ORDER_NOW), 0);
    EXPECT_EQ(deploy_button_flags[0], 0);  // and the refused site takes the mark off
    // A refused site still starts a list, a move to the builder's own position, which is why one
    // list is busy although the result was 0.
    ASSERT_EQ(busy_lists(), 1);
    EXPECT_EQ(entry().order_code, ORDER_MOVE);
    EXPECT_EQ(entry().x, 100);
    EXPECT_EQ(entry().y, 120);
    EXPECT_STREQ(hud_alert_text, "Couldn't Build\nin that Location.");

    // A free site: the entry names the product row and the helper.
    hud_alert_text[0] = '\0';
    const i32 pad = unit(tank_def, 2000, 2000);
    EXPECT_EQ(ai_give_order(builder, 1200, 1200, 0, ORDER_GO_BUILD, ORDER_NOW), 1);
    EXPECT_EQ(entry().order_code, ORDER_GO_BUILD);
    // Target 0 here is the product's row, first row 0 plus slot 0, and does not mean that there is
    // none; a helper_id of 0 does mean no helper.
    EXPECT_EQ(entry().target_id, 0);
    EXPECT_EQ(entry().helper_id, 0);
    // The pad is passed as the target but ends up as the helper, because target_id is taken by the
    // product row. The site is the pad's own position and is still accepted.
    EXPECT_EQ(ai_give_order(builder, 2000, 2000, pad, ORDER_GO_BUILD, ORDER_NOW), 1);
    EXPECT_EQ(entry().target_id, 0);
    EXPECT_EQ(entry().helper_id, object_table[pad].id);
    EXPECT_EQ(hud_alert_text[0], '\0');
    EXPECT_EQ(deploy_button_flags[0], DEPLOY_FLAG_QUEUED);  // building at a helper marks the item

    // Another side's builder in single play does not test the site.
    placement_table[builder].side = SIDE_OTHER;
    EXPECT_EQ(ai_give_order(builder, 1030, 1000, 0, ORDER_GO_BUILD, ORDER_NOW), 1);
    EXPECT_EQ(entry().order_code, ORDER_GO_BUILD);
    resource_def_table[tank_def].building_list = -1;
}

// --- Carrier plans ----------------------------------------------------------------

struct PlanStep {
    i32 who;  // 0 the unit, 1 the carrier
    i32 code;
};

// boarding_carrier is set in all cases and carrier only when the unit is aboard, which is the
// whole difference between walking and riding. The walking plans open with the step {0, 5}; the
// riding plans open with a step for the carrier, apart from the recon rebase. The carrier's own
// command matters too, as the transport's attack plan shows.
TEST_F(Orders, CarrierPlans) {
    struct Case {
        const char* name;
        bool riding;
        i32 carrier_command;
        i32 code;
        PlanStep steps[5];
        i32 count;
    } cases[] = {
        {"attack, riding", true, 3, ORDER_ATTACK, {{1, 10}, {0, 1}, {0, 5}, {1, 5}}, 4},
        {"attack, walking", false, 3, ORDER_ATTACK, {{0, 5}, {1, 10}, {0, 1}, {0, 5}, {1, 5}}, 5},
        {"attack, in a transport", true, CMD_TRANSPORT, ORDER_ATTACK, {{1, 10}, {0, 8}, {0, 1}, {1, 5}}, 4},
        {"move, riding", true, 3, ORDER_MOVE, {{1, 10}, {0, 20}}, 2},
        {"move, walking", false, 3, ORDER_MOVE, {{0, 5}, {1, 10}, {0, 3}}, 3},
        {"patrol, riding", true, 3, ORDER_PATROL, {{1, 2}}, 1},
        {"recon, walking", false, 3, ORDER_RECON, {{0, 5}, {1, 10}, {0, 4}, {1, 5}}, 4},
        {"recon rebase", true, 3, ORDER_RECON_REBASE, {{0, 16}, {1, 5}}, 2},
        {"return, riding", true, 3, ORDER_RETURN_TO_BASE, {{1, 5}}, 1},
        {"protect, walking", false, 3, ORDER_PROTECT, {{0, 5}, {1, 6}}, 2},
        {"close in, riding", true, 3, ORDER_CLOSE_IN, {{1, 10}, {0, 15}}, 2},
        {"follow: no plan", true, 3, ORDER_FOLLOW, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        obj_reset_command_lists();
        order_started_list = -1;
        const i32 ship = unit(tank_def, 1000, 1000, SIDE_OWN, c.carrier_command);
        // The two home points differ, so the x of a return step tells whose home was used: 1100
        // for the carrier, 50 for the unit.
        object_table[ship].home_x = 1100;
        object_table[ship].home_y = 1200;
        const i32 a = unit(man_def, 1000, 1000);
        object_table[a].home_x = 50;
        object_table[a].home_y = 60;
        object_table[a].boarding_carrier = ship + 1;
        if (c.riding) object_table[a].carrier = ship + 1;
        const i32 t = unit(tank_def, 700, 800, SIDE_OTHER);
        EXPECT_EQ(ai_plan_order_via_carrier(a, 700, 800, t, c.code), c.count ? 1 : 0);
        // The goal is recorded even when the order yields no plan, as with follow.
        EXPECT_EQ(object_table[a].carrier_goal_x, 700);
        if (c.count == 0) {
            EXPECT_EQ(busy_lists(), 0);
        } else {
            ASSERT_GE(order_started_list, 0);
            for (i32 s = 0; s < CMD_LIST_STEPS; ++s) {
                const CommandListEntry& e = entry(s);
                // Steps past the end of the plan must be empty, otherwise the list would hold
                // orders that do not belong to it.
                if (s >= c.count) {
                    EXPECT_EQ(e.actor_id, 0) << "step " << s;
                    continue;
                }
                const i32 actor = c.steps[s].who ? ship : a;
                EXPECT_EQ(e.actor_id, object_table[actor].id) << "step " << s;
                EXPECT_EQ(e.order_code, c.steps[s].code) << "step " << s;
                if (c.steps[s].code == ORDER_RETURN_TO_BASE) {
                    EXPECT_EQ(e.x, c.steps[s].who ? 1100 : 50) << "step " << s;
                } else if (c.steps[s].code != ORDER_STOP) {
                    EXPECT_EQ(e.x, 700) << "step " << s;
                }
            }
        }
        obj_clear_row(a);
        obj_clear_row(ship);
        obj_clear_row(t);
    }
}

// ai_give_order makes the carrier plan by itself when the unit is aboard a transport: the truck
// moves first, then comes the unloading, and the move that was asked for is the third step.
TEST_F(Orders, APassengerOfATransportIsOrderedThroughItsCarrier) {
    const i32 truck = unit(tank_def, 1000, 1000, SIDE_OWN, CMD_TRANSPORT);
    const i32 a = unit(man_def, 1000, 1000);
    object_table[a].boarding_carrier = object_table[a].carrier = truck + 1;
    EXPECT_EQ(ai_give_order(a, 300, 400, 0, ORDER_MOVE, ORDER_NOW), 1);
    EXPECT_EQ(entry(0).actor_id, object_table[truck].id);
    EXPECT_EQ(entry(0).order_code, ORDER_CARRIER_MOVE);
    EXPECT_EQ(entry(1).order_code, ORDER_UNLOAD);
    EXPECT_EQ(entry(2).order_code, ORDER_MOVE);
    // A carrier link that names no live row is no carrier.
    object_table[a].boarding_carrier = object_table[a].carrier = 3000;
    // Links hold the row plus one, so 3000 names row 2999, which no unit occupies.
    EXPECT_EQ(ai_plan_order_via_carrier(a, 300, 400, 0, ORDER_MOVE), 0);
}

// --- Queueing -----------------------------------------------------------------------

struct ShiftOrders : Orders {
    FakeClock clock;
    ExitGuard exits;
    MainWindow window;
    void SetUp() override {
        // A fatal failure in SetUp keeps gtest from running the test body, so the key tests do not
        // go on without a window.
        ASSERT_TRUE(window.ok());
        Orders::SetUp();
    }
    void hold_shift(bool down) {
        // The injected key is followed by one pumped frame, so that plat_key_down has the new
        // state when the test reads it.
        inject_key(VK_SHIFT, down);
        plat_pump_frame();
    }
};

TEST_F(ShiftOrders, OnlyTheCallersDecisionQueuesAnOrderNeverAHeldKey) {
    hold_shift(true);
    // If Shift did not register as held, the cases below could not show that it is ignored.
    ASSERT_NE(plat_key_down(VK_SHIFT), 0);
    const i32 a = unit(tank_def, 100, 100);
    const i32 t = unit(man_def, 200, 200, SIDE_OTHER);
    // In these cases an order is queued when no origin is marked, the caller passes ORDER_QUEUE
    // and the code is a move or an attack. Patrol and protect run at once even when the queue is
    // asked for, and so do orders from the AI, the network or the queue itself.
    struct Case {
        const char* name;
        OrderFlag origin;  // ORDER_FLAG_COUNT: none marked (the player, a script, production)
        OrderQueueing queueing;
        i32 code;
        bool queued;
    } cases[] = {
        {"player move with Shift", ORDER_FLAG_COUNT, ORDER_QUEUE, ORDER_MOVE, true},
        {"player attack with Shift", ORDER_FLAG_COUNT, ORDER_QUEUE, ORDER_ATTACK, true},
        {"player patrol with Shift", ORDER_FLAG_COUNT, ORDER_QUEUE, ORDER_PATROL, false},
        {"player protect with Shift", ORDER_FLAG_COUNT, ORDER_QUEUE, ORDER_PROTECT, false},
        {"script or production move", ORDER_FLAG_COUNT, ORDER_NOW, ORDER_MOVE, false},
        {"AI move", ORDER_FLAG_AI, ORDER_NOW, ORDER_MOVE, false},
        {"AI move asking for the queue", ORDER_FLAG_AI, ORDER_QUEUE, ORDER_MOVE, false},
        {"received move asking for the queue", ORDER_FLAG_RECEIVED, ORDER_QUEUE, ORDER_MOVE, false},
        {"move from the queue asking for it", ORDER_FLAG_QUEUED, ORDER_QUEUE, ORDER_MOVE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        obj_reset_command_lists();
        obj_clear_order_queue();
        i32 result = 0;
        if (c.origin == ORDER_FLAG_COUNT) {
            result = ai_give_order(a, 500, 500, t, c.code, c.queueing);
        } else {
            OrderScope origin(c.origin);
            result = ai_give_order(a, 500, 500, t, c.code, c.queueing);
        }
        EXPECT_EQ(result, c.queued ? 0 : 1);
        EXPECT_EQ(queued_order_count, c.queued ? 1 : 0);
        EXPECT_EQ(busy_lists(), c.queued ? 0 : 1);
        // A queued order and a refused one both return 0; last_order_queued tells them apart.
        EXPECT_EQ(last_order_queued, c.queued ? 1 : 0);
    }
    // A supply unit's Shift order is dropped, not queued.
    obj_clear_order_queue();
    const i32 lorry = unit(tank_def, 100, 100, SIDE_OWN, CMD_SUPPLY);
    EXPECT_EQ(ai_give_order(lorry, 500, 500, 0, ORDER_MOVE, ORDER_QUEUE), 0);
    EXPECT_EQ(queued_order_count, 0);
    // With Shift let go the player's plain order runs, and one the interface
    // queues still waits.
    hold_shift(false);
    EXPECT_EQ(ai_give_order(a, 500, 500, 0, ORDER_MOVE, ORDER_NOW), 1);
    EXPECT_EQ(ai_give_order(a, 600, 600, 0, ORDER_MOVE, ORDER_QUEUE), 0);
    EXPECT_EQ(queued_order_count, 1);
}

// A unit that is dropping has its order queued even through ai_give_order_unqueued, which brings
// the count from 1 to 2 with no list started. The two orders are identical and still count
// separately.
TEST_F(Orders, QueueNextAndDroppingQueueTheOrder) {
    const i32 a = unit(tank_def, 100, 100);
    EXPECT_EQ(ai_give_order(a, 500, 500, 0, ORDER_MOVE, ORDER_QUEUE), 0);
    EXPECT_EQ(queued_order_count, 1);
    object_table[a].dropping = 1;
    EXPECT_EQ(ai_give_order_unqueued(a, 500, 500, 0, ORDER_MOVE), 0);
    EXPECT_EQ(queued_order_count, 2);
    EXPECT_EQ(busy_lists(), 0);
}

}  // namespace

}  // namespace orders_test_cpp
