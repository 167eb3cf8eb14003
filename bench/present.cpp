// Presenting a frame full screen on the headless desktop (1024 x 768),
// measured in the same run against the plain 16-to-32-bit conversion of the
// same frame through a table ("x_convert"), the least any present on the
// processor can cost, and against copying its bytes with memcpy
// ("x_memcpy"); each ratio in wall time and, with the suffix _cpu, in the
// whole process's CPU time, so that a device's own threads count.
// Frames: 1280 x 960 (the largest mission mode, scaled down to the desktop)
// and 1024 x 768 (shown at its own size). Measured without 3D (the frame
// goes straight into the window's pixels) and through the 3D device, which
// the present keeps for when 3D is on.
// Runs on the headless video driver unless another one is asked for.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_timing.h"
#include "host/display.h"
#include "host/window.h"

namespace {

std::vector<u16> make_frame(i32 w, i32 h) {
    std::vector<u16> f(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < f.size(); ++i) f[i] = static_cast<u16>((i * 2654435761u) >> 17);
    return f;
}

// 5:5:5 widened to 8-bit channels, as a present shows it.
const std::vector<u32>& widen_table() {
    static const std::vector<u32> t = [] {
        std::vector<u32> v(32768);
        auto widen = [](u32 c) { return (c << 3) | (c >> 2); };
        for (u32 p = 0; p < 32768; ++p)
            v[p] = 0xFF000000u | (widen((p >> 10) & 31) << 16) | (widen((p >> 5) & 31) << 8) | widen(p & 31);
        return v;
    }();
    return t;
}

void convert(const std::vector<u16>& src, std::vector<u32>& dst) {
    const u32* table = widen_table().data();
    for (std::size_t i = 0; i < src.size(); ++i) dst[i] = table[src[i] & 0x7FFFu];
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
}

void copy(const std::vector<u16>& src, std::vector<u16>& dst) {
    volatile std::size_t bytes = src.size() * 2;  // the library's copy, not an unrolled one
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
}

void BM_ConvertFrame(benchmark::State& state) {
    const std::vector<u16> src = make_frame(static_cast<i32>(state.range(0)), static_cast<i32>(state.range(1)));
    std::vector<u32> dst(src.size());
    for (auto _ : state) convert(src, dst);
    state.SetBytesProcessed(static_cast<i64>(state.iterations()) * static_cast<i64>(src.size() * 2));
}

void BM_MemcpyFrame(benchmark::State& state) {
    const std::vector<u16> src = make_frame(static_cast<i32>(state.range(0)), static_cast<i32>(state.range(1)));
    std::vector<u16> dst(src.size());
    for (auto _ : state) copy(src, dst);
    state.SetBytesProcessed(static_cast<i64>(state.iterations()) * static_cast<i64>(src.size() * 2));
}

void BM_PresentFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const i32 width = static_cast<i32>(state.range(0)), height = static_cast<i32>(state.range(1));
    const bool hardware_3d = state.range(2) != 0;
    HostWindowDesc spec{};
    spec.title = "present";
    spec.width = 800;
    spec.height = 600;
    HostWindow* window = host_window_create(spec);
    if (!window) {
        state.SkipWithError("no window");
        return;
    }
    if (host_display_open(window, {width, height, true, 800, 600, hardware_3d}) != HOST_DISPLAY_OK) {
        host_window_destroy(window);
        state.SkipWithError("no full-screen display");
        return;
    }
    const std::vector<u16> src = make_frame(width, height);
    std::vector<u16> copied(src.size());
    std::vector<u32> converted(src.size());
    const bench::Times memcpy_time = bench::reference_times(50, [&] { copy(src, copied); });
    const bench::Times conversion = bench::reference_times(10, [&] { convert(src, converted); });
    const bench::Start start;
    for (auto _ : state)
        if (!host_display_present(src.data(), width, height)) state.SkipWithError("present refused");
    bench::report_ratios(state, start, conversion, "x_convert");
    bench::report_ratios(state, start, memcpy_time, "x_memcpy");
    state.counters["convert_ms"] = conversion.wall_ns / 1e6;
    state.counters["convert_cpu_ms"] = conversion.cpu_ns / 1e6;
    state.SetBytesProcessed(static_cast<i64>(state.iterations()) * static_cast<i64>(src.size() * 2));
    host_window_destroy(window);
}

}  // namespace

BENCHMARK(BM_MemcpyFrame)->Args({1280, 960})->Args({1024, 768})->ArgNames({"w", "h"});
BENCHMARK(BM_ConvertFrame)->Args({1280, 960})->Args({1024, 768})->ArgNames({"w", "h"})->Unit(benchmark::kMillisecond);
// Without 3D (the frame straight into the window) and through the 3D device.
BENCHMARK(BM_PresentFrame)
    ->ArgsProduct({{1280}, {960}, {0, 1}})
    ->Args({1024, 768, 0})
    ->ArgNames({"w", "h", "hardware_3d"})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
