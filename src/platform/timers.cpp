/*
 * Accumulates elapsed milliseconds in a fixed table of timers. A start stores the current tick,
 * the matching stop adds the difference to the timer's value, and a scoped timer pairs the two
 * calls. For display, plat_timer_average folds the value into a short average, and
 * plat_format_timer_line then prints from that average, or the raw value while none has been
 * taken. Out-of-range numbers are dropped by one shared lookup.
 */
#include "platform/timers.h"

#include <cstdio>
#include <cstring>

#include "host/clock.h"
#include "platform/startup.h"

ProfileTimer timer_table[PLAT_TIMER_COUNT];
f32 cpu_rating = 0.0f;

namespace {
constexpr u32 AVERAGE_WINDOW = 8;

ProfileTimer* timer_at(i32 i) { return i >= 0 && i < PLAT_TIMER_COUNT ? &timer_table[i] : nullptr; }

void copy_label(ProfileTimer& t, const char* label) {
    std::snprintf(t.label, sizeof t.label, "%s", label ? label : "");
}

// A timer restarted under the label it already has copies nothing, so timing
// a busy path costs a comparison and a clock read.
void keep_label(ProfileTimer& t, const char* label) {
    if (!label) label = "";
    // Labels are stored cut to 127 characters, so only that many are compared; otherwise a longer
    // label would look changed on each start.
    if (std::strncmp(t.label, label, sizeof t.label - 1) != 0) copy_label(t, label);
}

// Sums are kept in unsigned arithmetic so a long run wraps instead of overflowing.
i32 add_wrapping(i32 a, u32 b) { return static_cast<i32>(static_cast<u32>(a) + b); }
}  // namespace

void plat_timer_start(i32 i, const char* label) {
    ProfileTimer* t = timer_at(i);
    if (!t) return;
    keep_label(*t, label);
    t->start = static_cast<i32>(host_tick_ms());
}

// The overlay flag is read once, here, and index_ keeps the outcome for the whole scope, so
// switching the overlay midway cannot cause a stop without its start.
PlatScopedTimer::PlatScopedTimer(i32 i, const char* label) : index_(timing_overlay_on ? i : -1) {
    if (index_ >= 0) plat_timer_start(index_, label);
}

PlatScopedTimer::~PlatScopedTimer() {
    if (index_ >= 0) plat_timer_stop(index_);
}

u32 plat_timer_stop(i32 i) {
    ProfileTimer* t = timer_at(i);
    if (!t) return 0;
    // Unsigned difference: right across the wrap of the tick count.
    const u32 elapsed = host_tick_ms() - static_cast<u32>(t->start);
    t->value = add_wrapping(t->value, elapsed);
    // This overwrites the start tick, so another stop needs a new start first.
    t->start = static_cast<i32>(elapsed);
    return elapsed;
}

void plat_set_timer_label(i32 i, const char* label) {
    if (ProfileTimer* t = timer_at(i)) copy_label(*t, label);
}

void plat_set_timer_value(i32 i, i32 value) {
    if (ProfileTimer* t = timer_at(i)) t->value = value;
}

i32 plat_get_timer_value(i32 i) {
    const ProfileTimer* t = timer_at(i);
    return t ? t->value : 0;
}

void plat_reset_timer(i32 i) {
    if (ProfileTimer* t = timer_at(i)) {
        t->value = 0;
        t->start = 0;
    }
}

void plat_reset_timers() {
    // Timers 32 and 33 are left out, so the 16 set by plat_init_timers survives.
    for (i32 i = 0; i < 32; ++i) plat_reset_timer(i);
}

void plat_clear_timer_averages() {
    for (ProfileTimer& t : timer_table) {
        t.average_sum = 0;
        t.average_count = 0;
    }
}

u32 plat_timer_average(i32 i) {
    ProfileTimer* t = timer_at(i);
    // A timer that has no value and no average yet gives 0; once values have been taken, a value
    // of 0 counts as well.
    if (!t || (t->value == 0 && t->average_count == 0)) return 0;
    const u32 value = static_cast<u32>(t->value);
    t->average_sum += value;
    t->average_count += 1;
    if (t->average_count > AVERAGE_WINDOW) {
        // The window restarts from this value alone.
        t->average_count = 1;
        t->average_sum = value + 1;
    }
    return t->average_count;
}

const char* plat_format_timer_line(i32 i) {
    static char line[PLAT_TIMER_LABEL_SIZE + 40];
    const ProfileTimer* t = timer_at(i);
    if (!t) {
        line[0] = '\0';
        return line;
    }
    const i64 n = t->average_count ? static_cast<i64>(t->average_sum / t->average_count + 1u) : t->value;
    const auto v = [](i64 x) { return static_cast<int>(x); };
    // Lower groups are padded to three digits: 1234005 gives 1,234,005 and 1005 gives 1,005.
    if (n >= 1000000)
        std::snprintf(line, sizeof line, "%24s %d,%03d,%03d", t->label, v(n / 1000000), v(n % 1000000 / 1000),
                      v(n % 1000));
    else if (n >= 1000)
        std::snprintf(line, sizeof line, "%24s %d,%03d", t->label, v(n / 1000), v(n % 1000));
    else
        std::snprintf(line, sizeof line, "%24s %d", t->label, v(n));
    return line;
}

void plat_init_timers() {
    timer_table[32].start = 0;
    timer_table[33].start = 0;
    copy_label(timer_table[33], "Clockers");
    copy_label(timer_table[32], "Resolution Per Frame");
    timer_table[32].value = 16;
}
