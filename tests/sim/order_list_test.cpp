/*
 * Checks how a unit works through its order list, by calling the stepping functions directly and
 * reading back the unit's record. The fixture spawns one tank and give() loads its list and start
 * position. A step reads the entry at order_position, puts that state's handler into process and
 * moves the position on by one. An end mark sends the unit back to the initial state in its
 * placement row, with the position at 0, while a restart mark goes on at the first entry.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "ai/state_codes.h"
#include "object_world.h"
#include "sim/weapons.h"

namespace order_list_test_cpp {

namespace {

struct OrderList : ObjectWorld {
    i32 row = 0;
    void SetUp() override {
        ObjectWorld::SetUp();
        const i32 def = add_def("Tank", DEF_TYPE_LAND, 0, 2.0f);
        obj_spawn(def, 0, 0, 0, nullptr, 0, SIDE_OWN);  // row 0 means "none"
        row = obj_spawn(def, 100, 100, 0, ai_state_handler_of(STATE_WAIT_FOR_ORDERS), 0, SIDE_OWN);
        ASSERT_GT(row, 0);
        // Differs from the state the unit is spawned with, so a return to the initial state can be
        // told from a process that was left alone.
        placement_table[row].initial_state = STATE_PATROL_AROUND;
    }
    // Replaces the whole list. Slots beyond the given entries hold the end mark, so {999} is
    // followed by an end and nothing is left from an earlier case. The entries must fit in
    // order_list, and position must fit in a u8.
    void give(std::initializer_list<i32> entries, i32 position = 0) {
        ObjectRecord& o = object_table[row];
        for (i32& e : o.order_list) e = OBJ_ORDER_LIST_END;
        i32 i = 0;
        for (i32 e : entries) o.order_list[i++] = e;
        o.order_position = static_cast<u8>(position);
    }
    ObjectRecord& obj() const { return object_table[row]; }
};

TEST_F(OrderList, RunsItsEntriesInOrderThenReturnsToTheInitialState) {
    give({STATE_GO_TO_LOCATION, STATE_WAIT_AND_DEFEND, OBJ_ORDER_LIST_END});
    const struct {
        i32 state;
        i32 position;
    } steps[] = {{STATE_GO_TO_LOCATION, 1}, {STATE_WAIT_AND_DEFEND, 2}, {STATE_PATROL_AROUND, 0},
                 {STATE_GO_TO_LOCATION, 1}};
    for (const auto& s : steps) {
        // A nonzero value, so that the reset to 0 below is seen to come from the step.
        obj().state_counter = 17;
        EXPECT_EQ(wpn_next_order_from_list(row), 1);
        EXPECT_EQ(obj().process, ai_state_handler_of(s.state)) << s.state;
        EXPECT_EQ(obj().order_position, s.position) << s.state;
        EXPECT_EQ(obj().state_counter, 0) << "every new entry starts its state afresh";
    }
    // Ordinary entries stay in the list for the next round.
    EXPECT_EQ(obj().order_list[0], STATE_GO_TO_LOCATION);
    EXPECT_EQ(obj().order_list[1], STATE_WAIT_AND_DEFEND);
}

// Taking off overwrites its own slot with the skip mark. The third call meets the restart at
// position 2, wraps to slot 0, finds the skip and stops at position 1.
TEST_F(OrderList, AOneShotEntryIsUsedUpAndSkippedOnTheNextRound) {
    give({STATE_PLANE_TAKE_OFF, STATE_GO_TO_LOCATION, OBJ_ORDER_LIST_RESTART});
    wpn_next_order_from_list(row);
    EXPECT_EQ(obj().process, ai_state_handler_of(STATE_PLANE_TAKE_OFF));
    EXPECT_EQ(obj().order_list[0], OBJ_ORDER_LIST_SKIP);
    EXPECT_EQ(obj().order_position, 1);
    wpn_next_order_from_list(row);
    EXPECT_EQ(obj().process, ai_state_handler_of(STATE_GO_TO_LOCATION));
    // The restart finds the used-up take-off first: it only steps past it.
    wpn_next_order_from_list(row);
    // The second call left this same handler, so the position tells the two apart: 1 means the
    // skip was passed, 2 would mean the entry was started.
    EXPECT_EQ(obj().process, ai_state_handler_of(STATE_GO_TO_LOCATION));
    EXPECT_EQ(obj().order_position, 1);
    wpn_next_order_from_list(row);
    EXPECT_EQ(obj().process, ai_state_handler_of(STATE_GO_TO_LOCATION));
    EXPECT_EQ(obj().order_position, 2);
}

TEST_F(OrderList, MarksAndPositions) {
    const ObjectProcess before = ai_state_handler_of(STATE_WAIT_FOR_ORDERS);
    const struct {
        const char* what;
        std::initializer_list<i32> list;
        i32 position;
        i32 want_state;  // -1: the process stays as it was
        i32 want_position;
    } cases[] = {
        {"a used-up entry is stepped over", {OBJ_ORDER_LIST_SKIP, STATE_GO_TO_LOCATION}, 0, -1, 1},
        {"restart starts the first entry", {STATE_GO_TO_LOCATION, OBJ_ORDER_LIST_RESTART}, 1, STATE_GO_TO_LOCATION, 1},
        {"restart onto a used-up first entry", {OBJ_ORDER_LIST_SKIP, OBJ_ORDER_LIST_RESTART}, 1, -1, 1},
        {"restart onto an empty list", {OBJ_ORDER_LIST_END, OBJ_ORDER_LIST_RESTART}, 1, STATE_PATROL_AROUND, 0},
        {"the end mark", {STATE_GO_TO_LOCATION, OBJ_ORDER_LIST_END}, 1, STATE_PATROL_AROUND, 0},
        {"a code outside the table runs state 0", {999}, 0, STATE_WAIT_FOR_ORDERS, 1},
        {"a position past a full list is its end", {STATE_GO_TO_LOCATION}, OBJ_ORDER_LIST_SIZE, STATE_PATROL_AROUND, 0},
        {"a position far past the list is its end", {STATE_GO_TO_LOCATION}, 255, STATE_PATROL_AROUND, 0},
    };
    for (const auto& c : cases) {
        give(c.list, c.position);
        // Rows with want_state -1 compare against this handler, so the result of the row before
        // must not linger.
        obj().process = before;
        EXPECT_EQ(wpn_next_order_from_list(row), 1) << c.what;
        EXPECT_EQ(obj().process, c.want_state < 0 ? before : ai_state_handler_of(c.want_state)) << c.what;
        EXPECT_EQ(obj().order_position, c.want_position) << c.what;
    }
}

TEST_F(OrderList, TheRunnerStartsTheNextEntryOfAUnitThatIsNotManoeuvring) {
    give({STATE_GO_TO_LOCATION});
    // Another state than the one in the list, which shows that the runner takes the list entry and
    // not the saved process.
    obj().saved_process = ai_state_handler_of(STATE_WAIT_AND_DEFEND);
    EXPECT_EQ(wpn_run_next_order(row), 1);
    EXPECT_EQ(obj().process, ai_state_handler_of(STATE_GO_TO_LOCATION));
    EXPECT_EQ(obj().order_position, 1);
}

}  // namespace

}  // namespace order_list_test_cpp
