// The processor rating: how many times a 100-byte block can be cleared in a
// second, in units that come out near the clock in MHz of the machines the
// game was tuned on. Only three thresholds read it (266, 400 and 600), so
// the count stops once the rating is well past the highest: a fast machine
// does not spend its whole second, and a clock that does not move (the
// fake one of the tests) cannot hold start-up forever.
#include <cstring>

#include "host/clock.h"
#include "platform/memory.h"
#include "platform/timers.h"
#include "shell/shell.h"

namespace {
constexpr i32 CLEAR_BYTES = 100;
constexpr u32 RATING_WINDOW_MS = 1000;
constexpr f64 CLEARS_PER_RATING_UNIT = 10375.0;
// Clears between two looks at the clock.
constexpr u64 CLEARS_PER_SLICE = 1024;
constexpr u64 CEILING_CLEARS = static_cast<u64>(CPU_RATING_CEILING * CLEARS_PER_RATING_UNIT);
}  // namespace

f32 shell_cpu_rating_from_count(u64 count, u32 elapsed_ms) {
    if (elapsed_ms == 0) elapsed_ms = 1;
    const f64 per_second = static_cast<f64>(count) * RATING_WINDOW_MS / elapsed_ms;
    const f64 rating = per_second / CLEARS_PER_RATING_UNIT;
    return rating > CPU_RATING_CEILING ? CPU_RATING_CEILING : static_cast<f32>(rating);
}

i32 shell_measure_cpu_speed() {
    void* block = plat_alloc(CLEAR_BYTES);
    const u32 start = host_tick_ms();
    u64 count = 0;
    u32 elapsed = 0;
    while (count < CEILING_CLEARS) {
        for (u64 i = 0; i < CLEARS_PER_SLICE; ++i) {
            std::memset(block, 0, CLEAR_BYTES);
            // The clears must really happen: nothing reads the block, so
            // without this the compiler may drop them all.
            asm volatile("" : : "r"(block) : "memory");
        }
        count += CLEARS_PER_SLICE;
        elapsed = host_tick_ms() - start;  // wraps correctly
        if (elapsed >= RATING_WINDOW_MS) break;
    }
    plat_free(&block);
    cpu_rating = shell_cpu_rating_from_count(count, elapsed);
    return static_cast<i32>(cpu_rating);
}

i32 shell_default_resolution_bits(f32 rating) { return rating > 400.0f ? 2 : 1; }

const char* shell_particle_script_for(f32 rating) {
    return rating > 400.0f ? "data\\maps\\particle.sct" : "data\\maps\\lowpart.sct";
}
