#include <gtest/gtest.h>

#include "host/clock.h"

namespace clock_test_cpp {

TEST(HostClock, FakeClockAdvancesAndWraps) {
    host_clock_use_fake(true, 0xFFFFFFF0u);
    EXPECT_EQ(host_tick_ms(), 0xFFFFFFF0u);
    host_sleep_ms(0x20);  // a wait on the fake clock moves it, across the wrap
    EXPECT_EQ(host_tick_ms(), 0x10u);
    host_clock_advance(5);
    EXPECT_EQ(host_tick_ms(), 0x15u);
    host_clock_use_fake(false);
    EXPECT_FALSE(host_clock_is_fake());
}

TEST(HostClock, SpeedSettingReadsAWholeNumberFromOneToSixteen) {
    const struct {
        const char* text;
        u32 speed;
    } cases[] = {
        {nullptr, 1}, {"", 1},  {"1", 1},   {"4", 4},  {"16", 16}, {"17", 1},  {"0", 1},
        {"-4", 1},    {"4x", 1}, {" 4", 4}, {"4.5", 1}, {"fast", 1}, {"99999999999999999999", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host_clock_speed_from_text(c.text), c.speed) << (c.text ? c.text : "(not set)");
}

TEST(HostClock, AFasterClockTicksFasterAndWaitsShorter) {
    host_clock_use_fake(true, 1000);
    host_clock_set_speed(4);
    EXPECT_EQ(host_clock_speed(), 4u);
    EXPECT_EQ(host_tick_ms(), 1000u) << "no jump when the speed changes";
    host_clock_advance(10);  // ten wall-clock milliseconds
    EXPECT_EQ(host_tick_ms(), 1040u);
    // A wait of 100 on the host clock lasts 25 on the wall clock; one that
    // does not divide evenly is rounded up, never to nothing.
    EXPECT_EQ(host_clock_wall_ms(100), 25u);
    EXPECT_EQ(host_clock_wall_ms(1), 1u);
    EXPECT_EQ(host_clock_wall_ms(0), 0u);
    host_sleep_ms(100);
    EXPECT_EQ(host_tick_ms(), 1140u);

    // Back to speed 1: the count goes on from where it stands.
    host_clock_set_speed(1);
    EXPECT_EQ(host_tick_ms(), 1140u);
    host_clock_advance(10);
    EXPECT_EQ(host_tick_ms(), 1150u);
    host_sleep_ms(100);
    EXPECT_EQ(host_tick_ms(), 1250u);

    // A speed out of range is speed 1.
    host_clock_set_speed(40);
    EXPECT_EQ(host_clock_speed(), 1u);
    host_clock_use_fake(false);
}

TEST(HostClock, TheFastClockWrapsLikeTheTickCount) {
    host_clock_use_fake(true, 0xFFFFFFF0u);
    host_clock_set_speed(16);
    host_clock_advance(2);  // 32 ms on the host clock, across the wrap
    EXPECT_EQ(host_tick_ms(), 0x10u);
    EXPECT_EQ(host_tick_ms() - 0xFFFFFFF0u, 32u) << "differences of counts still measure spans";
    host_clock_set_speed(1);
    host_clock_use_fake(false);
}

}  // namespace clock_test_cpp
