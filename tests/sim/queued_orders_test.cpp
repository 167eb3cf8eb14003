/*
 * Exercises the queue of orders that wait until a unit is free to take them. obj_queue_order()
 * appends an entry holding ids and a snapshot of the unit's build slot and order serial;
 * obj_run_queued_order() later takes the unit's oldest entry and restores that snapshot. It
 * returns 1 when an entry was used up, even if it was dropped, and 0 when nothing changed. The
 * queue and the object, supply and build tables are shared globals, so tests set the unit's fields
 * before queueing.
 */
#include <gtest/gtest.h>

#include "ai/orders.h"
#include "ai/state_codes.h"
#include "map/packages.h"
#include "order_world.h"
#include "sim/command_lists.h"
#include "sim/queued_orders.h"
#include "sim/sim_step.h"

namespace queued_orders_test_cpp {

namespace {

using QueuedOrders = OrderWorld;

TEST_F(QueuedOrders, TheQueueKeepsItsOrderAndHoldsExactlyItsEntries) {
    EXPECT_EQ(queued_order_list, nullptr);
    const i32 a = spawn(100, 100);
    const i32 t = spawn(200, 100, SIDE_OTHER);
    // Both values are copied into the entry when the order is queued, so they must be set first.
    object_table[a].build_slot = 2;
    object_table[a].order_serial = 9;
    obj_queue_order(a, ORDER_MOVE, 1, 2, 0);
    obj_queue_order(a, ORDER_ATTACK, 3, 4, t);
    obj_queue_order(a, ORDER_PATROL, 5, 6, 0);
    ASSERT_EQ(queued_order_count, 3);
    // The entry stores the target's id rather than its row, so a row that has been cleared can be
    // told from the target it once held.
    EXPECT_EQ(queued_order_list[1].target_id, object_table[t].id);
    EXPECT_EQ(queued_order_list[0].build_slot, 2);
    EXPECT_EQ(queued_order_list[0].order_serial, 9);
    obj_remove_queued_order(1);
    ASSERT_EQ(queued_order_count, 2);
    EXPECT_EQ(queued_order_list[0].order_code, ORDER_MOVE);
    EXPECT_EQ(queued_order_list[1].order_code, ORDER_PATROL);
    // With two entries left, -1 and 2 lie just outside the valid indexes 0 and 1; both are
    // ignored.
    obj_remove_queued_order(-1);
    obj_remove_queued_order(2);
    EXPECT_EQ(queued_order_count, 2);
    EXPECT_EQ(obj_has_queued_order(a), 1);
    EXPECT_EQ(obj_has_queued_order(t), 0);
    obj_clear_order_queue();
    EXPECT_EQ(queued_order_count, 0);
    // Emptying the queue releases the list and returns the pointer to null, as it was at the
    // start.
    EXPECT_EQ(queued_order_list, nullptr);
}

TEST_F(QueuedOrders, TwoQueuedOrdersRunOneAfterTheOther) {
    const i32 a = spawn(100, 100);
    object_table[a].order_serial = 1;
    // Each order is queued under its own serial, so the serial found on the unit later tells which
    // one was run.
    obj_queue_order(a, ORDER_MOVE, 500, 500, 0);
    object_table[a].order_serial = 2;
    obj_queue_order(a, ORDER_MOVE, 900, 900, 0);
    object_table[a].state_flags = 0x4;
    EXPECT_EQ(obj_run_queued_order(a), 1);
    EXPECT_EQ(object_table[a].order_serial, 1);
    // Starting a queued order clears the state flags left from before, here 0x4.
    EXPECT_EQ(object_table[a].state_flags, 0u);
    EXPECT_EQ(queued_order_count, 1);
    EXPECT_EQ(queued_order_list[0].x, 900);
    // The first order's list is still running.
    object_table[a].order_position = 2;
    EXPECT_EQ(obj_run_queued_order(a), 0);
    EXPECT_EQ(queued_order_count, 1);
    object_table[a].order_position = 0;
    object_table[a].flags |= OBJF_COMMANDED;
    // A unit under a command list keeps its queued order waiting; the entry is neither run nor
    // dropped.
    EXPECT_EQ(obj_run_queued_order(a), 0);
    object_table[a].flags &= ~OBJF_COMMANDED;
    EXPECT_EQ(obj_run_queued_order(a), 1);
    EXPECT_EQ(object_table[a].order_serial, 2);
    EXPECT_EQ(queued_order_count, 0);
    // The flag marks an order as coming from the queue only while it is being given. Left set, it
    // would affect the next one.
    EXPECT_EQ(ai_order_flag(ORDER_FLAG_QUEUED), 0);
}

TEST_F(QueuedOrders, AnAttackOnATargetThatDiedIsDropped) {
    const i32 a = spawn(100, 100);
    const i32 t = spawn(200, 100, SIDE_OTHER);
    object_table[a].order_serial = 5;
    obj_queue_order(a, ORDER_ATTACK, 0, 0, t);
    object_table[a].order_serial = 7;
    obj_clear_row(t);
    // Returns 1 because the entry was consumed, yet the serial stays 7 instead of going back to 5.
    EXPECT_EQ(obj_run_queued_order(a), 1);
    EXPECT_EQ(queued_order_count, 0);
    EXPECT_EQ(object_table[a].order_serial, 7);  // nothing was given
}

TEST_F(QueuedOrders, ADeadUnitsOrderIsDropped) {
    const i32 a = spawn(100, 100);
    obj_queue_order(a, ORDER_MOVE, 5, 5, 0);
    // A neutral side marks the unit as dead here, and its order is thrown away rather than kept
    // waiting.
    placement_table[a].side = SIDE_NEUTRAL;
    EXPECT_EQ(obj_run_queued_order(a), 1);
    EXPECT_EQ(queued_order_count, 0);
}

TEST_F(QueuedOrders, RowsThatTakeNoQueuedOrder) {
    const i32 a = spawn(100, 100);
    obj_queue_order(a, ORDER_MOVE, 5, 5, 0);
    // The rows just below and just above the table are refused before anything is read from them.
    EXPECT_EQ(obj_run_queued_order(-1), 0);
    EXPECT_EQ(obj_run_queued_order(OBJ_TABLE_ROWS), 0);
    placement_table[a].kind = PLACE_KIND_SMOKE;
    EXPECT_EQ(obj_run_queued_order(a), 0);
    placement_table[a].kind = PLACE_KIND_OBJECT;
    const i32 other = spawn(300, 300);
    EXPECT_EQ(obj_run_queued_order(other), 0);
    EXPECT_EQ(queued_order_count, 1);
}

TEST_F(QueuedOrders, ABuilderWaitsUntilItsSideCanPay) {
    const i32 a = spawn(100, 100);
    resource_def_table[def].building_list = 0;
    build_list_count = 1;
    build_list_table[0].first_row = 0;
    build_list_table[0].row_count = 2;
    build_row_count = 2;
    // Slot 1 of a list that starts at row 0 is build row 1, so the order costs 300: a supply of
    // 299 waits and 300 goes ahead.
    build_row_table[1].value = 300;
    build_row_table[1].resolved_unit = def;
    object_table[a].primary_command = CMD_BUILDER;
    object_table[a].build_slot = 1;
    obj_queue_order(a, ORDER_GO_BUILD, 400, 400, 0);
    // Changed after queueing, so the 1 seen later can only come from the entry.
    object_table[a].build_slot = 0;
    side_supply_table[0] = 299;
    EXPECT_EQ(obj_run_queued_order(a), 0);
    EXPECT_EQ(queued_order_count, 1);
    side_supply_table[0] = 300;
    EXPECT_EQ(obj_run_queued_order(a), 1);
    EXPECT_EQ(object_table[a].build_slot, 1);
    EXPECT_EQ(queued_order_count, 0);

    // A build slot from a saved game that names no row costs nothing to test.
    obj_queue_order(a, ORDER_GO_BUILD, 400, 400, 0);
    // 1048576 is far past the two build rows, so no price is found and the order runs with a
    // supply of 0.
    queued_order_list[0].build_slot = 1 << 20;
    side_supply_table[0] = 0;
    EXPECT_EQ(obj_run_queued_order(a), 1);
    // The build tables are global, so they are emptied again for the tests that follow.
    build_list_count = 0;
    build_row_count = 0;
    build_list_table[0] = BuildList{};
    build_row_table[1] = BuildRow{};
}

TEST_F(QueuedOrders, RemovingAUnitDropsItsOrdersAndThoseAimedAtIt) {
    const i32 a = spawn(100, 100);
    const i32 b = spawn(200, 100);
    const i32 t = spawn(300, 100, SIDE_OTHER);
    obj_queue_order(a, ORDER_MOVE, 1, 1, 0);
    obj_queue_order(b, ORDER_ATTACK, 0, 0, t);
    obj_queue_order(t, ORDER_MOVE, 2, 2, 0);
    obj_queue_order(a, ORDER_ATTACK, 0, 0, t);
    // Of the four entries, one belongs to t and two are aimed at it; only a's move remains.
    obj_drop_queued_orders_of(t);
    ASSERT_EQ(queued_order_count, 1);
    EXPECT_EQ(queued_order_list[0].actor_id, object_table[a].id);
    EXPECT_EQ(queued_order_list[0].order_code, ORDER_MOVE);
}

}  // namespace

namespace {

TEST_F(QueuedOrders, FreeingARowStrikesItFromListsAndQueue) {
    const i32 a = spawn(100, 100);
    const i32 t = spawn(300, 100, SIDE_OTHER);
    const i32 b = spawn(200, 100);
    // Kept as a reference, so the checks after the row is freed look at the same list entry.
    CommandListEntry& e = command_list_table[4].entries[2][7];
    e.actor_id = object_table[t].id;
    e.order_code = ORDER_MOVE;
    list_step[4] = 1;
    object_table[t].flags |= OBJF_COMMANDED;
    obj_queue_order(a, ORDER_ATTACK, 0, 0, t);
    obj_queue_order(t, ORDER_MOVE, 1, 1, 0);
    obj_queue_order(b, ORDER_MOVE, 2, 2, 0);
    // Freeing the row must clean both places by itself: the command list entry is zeroed, and both
    // t's own order and the attack on it leave the queue.
    obj_free_slot(t);
    EXPECT_EQ(e.actor_id, 0);
    EXPECT_EQ(e.order_code, 0);
    ASSERT_EQ(queued_order_count, 1);
    EXPECT_EQ(queued_order_list[0].actor_id, object_table[b].id);
}

}  // namespace

}  // namespace queued_orders_test_cpp
