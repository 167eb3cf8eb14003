/*
 * Checks message boxes and file dialogs that are answered without a user. Tests queue answers or
 * file names, make the call the program would make, then read back what was recorded about it.
 * Answers and names wait in two separate queues, and these share global state with the counts and
 * last texts, so the fixture resets everything around each test.
 */
#include <gtest/gtest.h>

#include "host/dialog.h"

namespace dialog_test_cpp {

namespace {

struct Dialog : ::testing::Test {
    // Headless mode must be on before a test calls host_message_box, since nobody is there to
    // press a button.
    void SetUp() override {
        host_dialog_reset();
        host_dialog_force_headless(true);
    }
    void TearDown() override {
        // Leftover answers or names would otherwise be taken by whichever test runs next in the
        // same process.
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
    // The scripted answer differs from the default here, so a result of NO can only have come from
    // the queue.
    EXPECT_EQ(host_message_box("q", "b", HOST_DIALOG_YES_NO, HOST_ANSWER_YES), HOST_ANSWER_NO);
    // Both scripted answers are used up, so the default decides.
    EXPECT_EQ(host_message_box("q", "c", HOST_DIALOG_YES_NO, HOST_ANSWER_YES), HOST_ANSWER_YES);
    EXPECT_STREQ(host_dialog_last_title(), "q");
}

TEST_F(Dialog, NullTextsAreShownEmpty) {
    EXPECT_EQ(host_message_box(nullptr, nullptr, HOST_DIALOG_OK, HOST_ANSWER_OK), HOST_ANSWER_OK);
    EXPECT_STREQ(host_dialog_last_text(), "");
}

TEST_F(Dialog, FileNamesComeFromTheirOwnQueueInOrder) {
    char name[32] = "untouched";
    EXPECT_EQ(host_dialog_next_file_name(name, sizeof name), -1);  // nothing queued
    EXPECT_STREQ(name, "untouched");
    host_dialog_script_file_name("data\\maps\\a.mis");
    host_dialog_script_file_name(nullptr);
    host_dialog_script_file_name("data\\b.wav");
    // The boxes' answers are a queue of their own: a box between two dialogs
    // takes nothing from the names.
    host_dialog_script_answer(HOST_ANSWER_YES);
    EXPECT_EQ(host_dialog_next_file_name(name, sizeof name), 1);
    EXPECT_STREQ(name, "data\\maps\\a.mis");
    EXPECT_EQ(host_message_box("q", "between", HOST_DIALOG_YES_NO, HOST_ANSWER_NO), HOST_ANSWER_YES);
    // The queued null is a cancel: it returns 0 and uses up its turn, so the next call gets b.wav.
    // An empty queue gives -1 instead.
    EXPECT_EQ(host_dialog_next_file_name(name, sizeof name), 0);
    EXPECT_EQ(host_dialog_next_file_name(name, sizeof name), 1);
    EXPECT_STREQ(name, "data\\b.wav");
    EXPECT_EQ(host_dialog_next_file_name(name, sizeof name), -1);
}

TEST_F(Dialog, AFileNameTooLongForTheCallerCountsAsCancel) {
    host_dialog_script_file_name("data\\a-name-much-longer-than-the-buffer.mis");
    char name[16] = "untouched";
    // The name does not fit in 16 bytes, so the buffer is emptied rather than given a cut-off
    // path.
    EXPECT_EQ(host_dialog_next_file_name(name, sizeof name), 0);
    EXPECT_STREQ(name, "");
}

TEST_F(Dialog, ResetEmptiesTheFileNameQueue) {
    host_dialog_script_file_name("data\\a.mis");
    host_dialog_note_file_dialog("Wav Files: *.wav", "Play A Wave File.");
    EXPECT_EQ(host_dialog_file_dialog_count(), 1);
    EXPECT_STREQ(host_dialog_last_file_dialog_filter(), "Wav Files: *.wav");
    EXPECT_STREQ(host_dialog_last_file_dialog_title(), "Play A Wave File.");
    host_dialog_reset();
    char name[32];
    // a.mis was queued but never taken, so -1 shows that the reset dropped it.
    EXPECT_EQ(host_dialog_next_file_name(name, sizeof name), -1);
    EXPECT_EQ(host_dialog_file_dialog_count(), 0);
    EXPECT_STREQ(host_dialog_last_file_dialog_title(), "");
}

}  // namespace

}  // namespace dialog_test_cpp
