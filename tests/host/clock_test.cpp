#include <gtest/gtest.h>

#include "host/clock.h"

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
