#include "host/clock.h"

#include <ctime>
#include <cerrno>

namespace {
bool fake_on = false;
u32 fake_now = 0;
}

u32 host_tick_ms() {
    if (fake_on) return fake_now;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    u64 ms = static_cast<u64>(ts.tv_sec) * 1000u + static_cast<u64>(ts.tv_nsec) / 1000000u;
    return static_cast<u32>(ms);  // wraps like the system tick count
}

void host_sleep_ms(u32 ms) {
    if (fake_on) {
        fake_now += ms;
        return;
    }
    timespec req{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&req, &req) != 0 && errno == EINTR) {
    }
}

void host_clock_use_fake(bool on, u32 start_ms) {
    fake_on = on;
    fake_now = start_ms;
}

void host_clock_advance(u32 ms) { fake_now += ms; }

bool host_clock_is_fake() { return fake_on; }
