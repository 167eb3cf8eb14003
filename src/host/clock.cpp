#include "host/clock.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

bool fake_on = false;
u32 fake_now = 0;

// The tick count is the source clock (the wall clock, or the test's fake
// one) scaled by the speed from an anchor: anchor_tick + (source -
// anchor_source) x speed, all wrapping like the tick count itself.
u32 speed = 1;
bool speed_read = false;
u32 anchor_source = 0;
u32 anchor_tick = 0;

u32 wall_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    u64 ms = static_cast<u64>(ts.tv_sec) * 1000u + static_cast<u64>(ts.tv_nsec) / 1000000u;
    return static_cast<u32>(ms);  // wraps like the system tick count
}

u32 source_ms() { return fake_on ? fake_now : wall_ms(); }

// The speed the environment asks for, once; the anchor then starts at the
// wall clock, so speed 1 gives exactly the wall clock's count.
void read_speed() {
    if (speed_read) return;
    speed_read = true;
    speed = host_clock_speed_from_text(std::getenv("DUNMERE_CLOCK_SPEED"));
    anchor_source = anchor_tick = source_ms();
}

}  // namespace

u32 host_clock_speed_from_text(const char* text) {
    if (!text || !*text) return 1;
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || n < 1 || n > static_cast<long>(HOST_CLOCK_MAX_SPEED)) return 1;
    return static_cast<u32>(n);
}

u32 host_tick_ms() {
    read_speed();
    return anchor_tick + (source_ms() - anchor_source) * speed;
}

u32 host_clock_wall_ms(u32 ms) {
    read_speed();
    return ms == 0 ? 0 : (ms + speed - 1) / speed;
}

void host_sleep_ms(u32 ms) {
    const u32 wall = host_clock_wall_ms(ms);
    if (fake_on) {
        fake_now += wall;
        return;
    }
    timespec req{static_cast<time_t>(wall / 1000), static_cast<long>(wall % 1000) * 1000000L};
    while (nanosleep(&req, &req) != 0 && errno == EINTR) {
    }
}

void host_clock_use_fake(bool on, u32 start_ms) {
    read_speed();
    fake_on = on;
    fake_now = start_ms;
    anchor_source = anchor_tick = source_ms();
}

void host_clock_advance(u32 ms) { fake_now += ms; }

bool host_clock_is_fake() { return fake_on; }

void host_clock_set_speed(u32 new_speed) {
    read_speed();
    const u32 now = host_tick_ms();
    anchor_source = source_ms();
    anchor_tick = now;
    speed = new_speed >= 1 && new_speed <= HOST_CLOCK_MAX_SPEED ? new_speed : 1;
}

u32 host_clock_speed() {
    read_speed();
    return speed;
}
