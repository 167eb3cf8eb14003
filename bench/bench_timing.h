#pragma once
// Timing of the reference a benchmark is measured against in the same run,
// and the ratio counter that reports it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>

#include "shell/mission_loop.h"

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

// Wall and CPU time of one run of the reference, each the fastest of a few
// batches after a warm-up batch. On a shared machine the CPU figure is the
// steadier one.
struct Times {
    double wall_ns = 0.0, cpu_ns = 0.0;
};
inline double cpu_now_ns() { return 1e9 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

template <class F>
Times reference_times(int reps, F&& f) {
    Times best;
    for (int batch = 0; batch < 6; ++batch) {
        const auto t0 = Clock::now();
        const double c0 = cpu_now_ns();
        for (int i = 0; i < reps; ++i) f();
        const double wall = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / reps;
        const double cpu = (cpu_now_ns() - c0) / reps;
        if (batch == 1 || (batch > 1 && wall < best.wall_ns)) best.wall_ns = wall;
        if (batch == 1 || (batch > 1 && cpu < best.cpu_ns)) best.cpu_ns = cpu;
    }
    return best;
}

// The measured loop's start, in both clocks.
struct Start {
    Clock::time_point wall = Clock::now();
    double cpu_ns = cpu_now_ns();
};

// The time per iteration since `start`, in both clocks.
inline Times per_iteration(const benchmark::State& state, const Start& start) {
    const double n = static_cast<double>(state.iterations());
    return Times{std::chrono::duration<double, std::nano>(Clock::now() - start.wall).count() / n,
                 (cpu_now_ns() - start.cpu_ns) / n};
}

// Counter `name` (wall time) and `name`_cpu (CPU time): the time per
// iteration since `start` over the reference's.
inline void report_ratios(benchmark::State& state, const Start& start, const Times& reference, const std::string& name) {
    const Times per = per_iteration(state, start);
    state.counters[name] = per.wall_ns / reference.wall_ns;
    state.counters[name + "_cpu"] = per.cpu_ns / reference.cpu_ns;
}

// What one simulation step may spend: the mission loop's step period.
constexpr double STEP_MS = MISSION_STEP_MS;
constexpr double STEP_NS = STEP_MS * 1e6;

// Counters step_share and step_share_cpu: the time per iteration since
// `start` as a share of the step.
inline void report_step_share(benchmark::State& state, const Start& start) {
    const Times per = per_iteration(state, start);
    state.counters["step_share"] = per.wall_ns / STEP_NS;
    state.counters["step_share_cpu"] = per.cpu_ns / STEP_NS;
}

}  // namespace bench
