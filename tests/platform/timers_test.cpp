/*
 * Exercises the numbered profile timers on a fake host clock, so that elapsed times are exact
 * figures. The fixture sets the clock to 1000 and empties the global timer_table; a test then
 * starts a timer, moves the clock by hand, stops the timer and checks both the returned time and
 * the table slot. Other tests fill slots directly to check resets, the averaging window and the
 * formatted line.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/clock.h"
#include "platform/timers.h"

namespace timers_test_cpp {

namespace {

class ProfileTimers : public ::testing::Test {
  protected:
    void SetUp() override {
        host_clock_use_fake(true, 1000);
        // The slots are global and outlive a test, so a total left by one test would be added to
        // in the next.
        for (ProfileTimer& t : timer_table)
            t = ProfileTimer{};
    }
    void TearDown() override { host_clock_use_fake(false); }
};

TEST_F(ProfileTimers, RunsAccumulateAndStartHoldsTheLastRun) {
    plat_timer_start(20, "Compression");
    host_clock_advance(7);
    EXPECT_EQ(plat_timer_stop(20), 7u);
    // After a stop, start holds the length of that run, 1007 - 1000 = 7, while the value keeps the
    // total, 7 + 5 = 12 after the second run.
    EXPECT_EQ(timer_table[20].start, 7);
    plat_timer_start(20, "Compression");
    host_clock_advance(5);
    EXPECT_EQ(plat_timer_stop(20), 5u);
    EXPECT_EQ(plat_get_timer_value(20), 12);
    EXPECT_STREQ(timer_table[20].label, "Compression");
}

TEST_F(ProfileTimers, ElapsedTimeSurvivesTheTickWrap) {
    // Six ticks before the wrap: 0xFFFFFFFA + 10 wraps to 4, and in unsigned 32-bit arithmetic 4 -
    // 0xFFFFFFFA is 10 again.
    host_clock_use_fake(true, 0xFFFFFFFAu);
    plat_timer_start(3, "Show Multi-Com");
    host_clock_advance(10);
    EXPECT_EQ(plat_timer_stop(3), 10u);
    EXPECT_EQ(plat_get_timer_value(3), 10);
}

TEST_F(ProfileTimers, LabelsAreCutTo127Characters) {
    const std::string long_label(300, 'x');
    plat_timer_start(5, long_label.c_str());
    EXPECT_EQ(std::strlen(timer_table[5].label), 127u);
    plat_set_timer_label(5, "Other Menu Stuff");
    EXPECT_STREQ(timer_table[5].label, "Other Menu Stuff");
}

TEST_F(ProfileTimers, ResetsAndInit) {
    for (i32 i = 0; i < PLAT_TIMER_COUNT; ++i) {
        // Slot i gets i + 1, so that slot 0 is non-zero too and a reset shows.
        plat_set_timer_value(i, i + 1);
        timer_table[i].start = 99;
        timer_table[i].average_count = 3;
        timer_table[i].average_sum = 30;
    }
    plat_reset_timer(4);
    EXPECT_EQ(plat_get_timer_value(4), 0);
    EXPECT_EQ(timer_table[4].start, 0);

    plat_reset_timers(); // 32 and 33 are the overlay's own and survive
    EXPECT_EQ(plat_get_timer_value(31), 0);
    EXPECT_EQ(plat_get_timer_value(32), 33);
    EXPECT_EQ(timer_table[33].start, 99);
    // Resetting the values leaves the averages alone; they have their own call, which covers slots
    // 32 and 33 as well.
    EXPECT_EQ(timer_table[31].average_count, 3u);

    plat_clear_timer_averages();
    for (const ProfileTimer& t : timer_table) {
        EXPECT_EQ(t.average_count, 0u);
        EXPECT_EQ(t.average_sum, 0u);
    }

    plat_init_timers();
    EXPECT_STREQ(timer_table[32].label, "Resolution Per Frame");
    EXPECT_STREQ(timer_table[33].label, "Clockers");
    EXPECT_EQ(plat_get_timer_value(32), 16);
    EXPECT_EQ(timer_table[32].start, 0);
    EXPECT_EQ(timer_table[33].start, 0);
}

TEST_F(ProfileTimers, OutOfRangeNumbersAreIgnored) {
    plat_timer_start(-1, "x");
    plat_timer_start(PLAT_TIMER_COUNT, "x");
    EXPECT_EQ(plat_timer_stop(PLAT_TIMER_COUNT), 0u);
    plat_set_timer_value(99, 5);
    EXPECT_EQ(plat_get_timer_value(99), 0);
    EXPECT_EQ(plat_timer_average(-3), 0u);
    EXPECT_STREQ(plat_format_timer_line(34), "");
}

TEST_F(ProfileTimers, AverageWindowRestartsEveryEightSteps) {
    EXPECT_EQ(plat_timer_average(10), 0u); // never ran: not shown
    EXPECT_EQ(timer_table[10].average_count, 0u);

    plat_set_timer_value(10, 6);
    for (u32 step = 1; step <= 8; ++step)
        EXPECT_EQ(plat_timer_average(10), step);
    EXPECT_EQ(timer_table[10].average_sum, 48u);
    // The ninth step opens a new window with a count of 1 and a sum of 7, the same figure as sum /
    // count + 1 for the full window: 48 / 8 + 1.
    EXPECT_EQ(plat_timer_average(10), 1u);
    EXPECT_EQ(timer_table[10].average_sum, 7u);

    // Once averaging has begun, a value of 0 still counts.
    plat_set_timer_value(10, 0);
    EXPECT_EQ(plat_timer_average(10), 2u);
    EXPECT_EQ(timer_table[10].average_sum, 7u);
}

TEST_F(ProfileTimers, LineFormatting) {
    struct Case {
        i32 value;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {1005, "1,005"},
        {999999, "999,999"},
        {1000000, "1,000,000"},
        {1234567, "1,234,567"},
        {20003004, "20,003,004"},
        {-42, "-42"},
    };
    plat_set_timer_label(12, "Fow Display");
    for (const Case& c : cases) {
        plat_set_timer_value(12, c.value);
        // The label is right-aligned in 24 columns, here 13 spaces and 11 letters, and one space
        // follows. Inner groups need their zeros, or 1005 would read "1,5".
        EXPECT_EQ(std::string(plat_format_timer_line(12)), std::string("             Fow Display ") + c.text)
            << c.value;
    }

    // With averages, the line shows sum / count + 1.
    timer_table[12].average_sum = 2999;
    // Integer division: 2999 / 3 is 999, plus 1 gives 1,000. The slot's own value, still -42, is
    // not shown.
    timer_table[12].average_count = 3;
    EXPECT_STREQ(plat_format_timer_line(12), "             Fow Display 1,000");

    // Labels longer than 24 columns are not cut.
    plat_timer_start(16, "3D Objects+Animation and more");
    plat_set_timer_value(16, 5);
    EXPECT_STREQ(plat_format_timer_line(16), "3D Objects+Animation and more 5");
}

} // namespace

}  // namespace timers_test_cpp
