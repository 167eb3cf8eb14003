#include <gtest/gtest.h>

#include "host/dialog.h"

namespace {

struct Dialog : ::testing::Test {
    void SetUp() override {
        host_dialog_reset();
        host_dialog_force_headless(true);
    }
    void TearDown() override {
        host_dialog_reset();
        host_dialog_force_headless(false);
    }
};

TEST_F(Dialog, HeadlessTakesTheDefaultButton) {
    EXPECT_EQ(host_message_box("t", "one", HOST_DIALOG_OK, HOST_ANSWER_OK), HOST_ANSWER_OK);
    EXPECT_EQ(host_message_box("t", "two", HOST_DIALOG_YES_NO, HOST_ANSWER_NO), HOST_ANSWER_NO);
    EXPECT_EQ(host_message_box("t", "three", HOST_DIALOG_YES_NO, HOST_ANSWER_YES), HOST_ANSWER_YES);
    EXPECT_EQ(host_dialog_count(), 3);
    EXPECT_STREQ(host_dialog_last_text(), "three");
}

TEST_F(Dialog, ScriptedAnswersAreUsedInOrderThenTheDefault) {
    host_dialog_script_answer(HOST_ANSWER_YES);
    host_dialog_script_answer(HOST_ANSWER_NO);
    EXPECT_EQ(host_message_box("q", "a", HOST_DIALOG_YES_NO, HOST_ANSWER_NO), HOST_ANSWER_YES);
    EXPECT_EQ(host_message_box("q", "b", HOST_DIALOG_YES_NO, HOST_ANSWER_YES), HOST_ANSWER_NO);
    EXPECT_EQ(host_message_box("q", "c", HOST_DIALOG_YES_NO, HOST_ANSWER_YES), HOST_ANSWER_YES);
    EXPECT_STREQ(host_dialog_last_title(), "q");
}

TEST_F(Dialog, NullTextsAreShownEmpty) {
    EXPECT_EQ(host_message_box(nullptr, nullptr, HOST_DIALOG_OK, HOST_ANSWER_OK), HOST_ANSWER_OK);
    EXPECT_STREQ(host_dialog_last_text(), "");
}

}  // namespace
