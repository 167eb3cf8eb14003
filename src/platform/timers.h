#pragma once
// Numbered profiling timers with labels, shown by the timing overlay. Times are
// milliseconds of the tick count; a timer's value accumulates over its runs.
#include "host/types.h"

constexpr i32 PLAT_TIMER_COUNT = 34;
constexpr i32 PLAT_TIMER_LABEL_SIZE = 128;

struct ProfileTimer {
    i32 value;          // accumulated milliseconds, or a value set directly
    i32 start;          // tick at the last start; after a stop, that run's elapsed time
    u32 average_sum;    // values taken by plat_timer_average
    u32 average_count;  // how many are in the sum (1..8)
    char label[PLAT_TIMER_LABEL_SIZE];
};

extern ProfileTimer timer_table[PLAT_TIMER_COUNT];

// The processor rating the shell measures at start-up (about the clock in
// MHz); slow machines get fewer effects and no text smoothing.
extern f32 cpu_rating;

// Timer numbers outside 0..33 are ignored (getters give 0).
void plat_timer_start(i32 i, const char* label);  // label kept, value not cleared
u32 plat_timer_stop(i32 i);                       // elapsed ms, added to the value
void plat_set_timer_label(i32 i, const char* label);
void plat_set_timer_value(i32 i, i32 value);
i32 plat_get_timer_value(i32 i);
void plat_reset_timer(i32 i);  // value and start 0
void plat_reset_timers();      // timers 0..31
void plat_clear_timer_averages();
// A profiling timer around a scope. Only the timing overlay reads the
// timers, so while it is off a scoped timer reads no clock at all.
class PlatScopedTimer {
public:
    PlatScopedTimer(i32 i, const char* label);
    ~PlatScopedTimer();
    PlatScopedTimer(const PlatScopedTimer&) = delete;
    PlatScopedTimer& operator=(const PlatScopedTimer&) = delete;

private:
    i32 index_;
};
// Takes the value into the running average; the overlay shows the timer only
// when this returns non-zero.
u32 plat_timer_average(i32 i);
// "label value" with the label right-aligned in 24 columns and the value's
// digits grouped by commas. The text lives in a shared buffer that the next
// call overwrites.
const char* plat_format_timer_line(i32 i);
// The two overlay lines every frame shows.
void plat_init_timers();
