#pragma once
// Timing of the reference a benchmark is measured against in the same run,
// and the ratio counter that reports it.
#include <benchmark/benchmark.h>

#include <chrono>

namespace bench {
using Clock = std::chrono::steady_clock;

// The fastest of a few batches after a warm-up batch, so that a cold cache or
// a slow clock at the start does not flatter the ratio.
template <class F>
double reference_ns(int reps, F&& f) {
    double best = 0.0;
    for (int batch = 0; batch < 6; ++batch) {
        const auto t0 = Clock::now();
        for (int i = 0; i < reps; ++i) f();
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / reps;
        if (batch == 1 || (batch > 1 && ns < best)) best = ns;
    }
    return best;
}

// Sets counter `name` to the time per iteration since t0 over the reference.
inline void report_ratio(benchmark::State& state, Clock::time_point t0, double reference_ns, const char* name) {
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() /
                      static_cast<double>(state.iterations());
    state.counters[name] = ns / reference_ns;
}

}  // namespace bench
