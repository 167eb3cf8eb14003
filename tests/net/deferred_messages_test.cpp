// Messages received while a simulation step runs wait for its end: a modal
// popup inside the step keeps the network serviced, and nothing it receives
// may change the world under the step.
#include "net/net_state.h"

#include <gtest/gtest.h>

namespace deferred_messages_test_cpp {

namespace {

TEST(DeferredMessages, WaitUntilTheStepEndsAndNestedStepsWaitForTheOutermost) {
    const u8 message[] = {6, 0, 0, 0, 1, 2, 3};
    ASSERT_EQ(net_in_step(), 0);
    // Outside a step a message is applied at once.
    net_take_message(message, sizeof message, 1);
    EXPECT_EQ(net_deferred_count(), 0);

    net_begin_step();
    EXPECT_EQ(net_in_step(), 1);
    net_take_message(message, sizeof message, 1);
    net_take_message(message, 3, 2);
    EXPECT_EQ(net_deferred_count(), 2);
    // A step inside the step (a catch-up the popup's frame ran) ends first:
    // the messages still wait.
    net_begin_step();
    net_end_step();
    EXPECT_EQ(net_deferred_count(), 2);
    net_end_step();
    EXPECT_EQ(net_in_step(), 0);
    EXPECT_EQ(net_deferred_count(), 0);

    // Nothing to keep: an empty or missing message.
    net_begin_step();
    net_take_message(nullptr, 4, 1);
    net_take_message(message, 0, 1);
    EXPECT_EQ(net_deferred_count(), 0);
    net_end_step();
    // An end without a beginning does not go below none.
    net_end_step();
    EXPECT_EQ(net_in_step(), 0);
}

}  // namespace

}  // namespace deferred_messages_test_cpp
