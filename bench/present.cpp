// Presenting a 1280 x 960 frame (the largest mission mode) full screen,
// measured in the same run against copying the same bytes with memcpy
// ("x_memcpy") and against the plain 16-to-32-bit conversion of the frame
// through a table ("x_convert"), the least any present on the processor can
// cost. CPU time is the whole process's, so a device's own threads count.
// Measured without 3D (the frame goes straight into the window's pixels) and
// through the 3D device, which the present keeps for when 3D is on.
// Runs on the headless video driver unless another one is asked for.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/display.h"
#include "host/window.h"

namespace {
using Clock = std::chrono::steady_clock;

constexpr i32 WIDTH = 1280;
constexpr i32 HEIGHT = 960;

std::vector<u16> make_frame() {
    std::vector<u16> f(static_cast<std::size_t>(WIDTH) * HEIGHT);
    for (std::size_t i = 0; i < f.size(); ++i) f[i] = static_cast<u16>((i * 2654435761u) >> 17);
    return f;
}

const std::vector<u16>& frame() {
    static const std::vector<u16> f = make_frame();
    return f;
}

double memcpy_ns(const std::vector<u16>& src) {
    std::vector<u16> dst(src.size());
    std::memcpy(dst.data(), src.data(), src.size() * 2);  // pages touched before timing
    constexpr int REPS = 2000;
    const auto t0 = Clock::now();
    for (int i = 0; i < REPS; ++i) {
        std::memcpy(dst.data(), src.data(), src.size() * 2);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / REPS;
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

double convert_ns(const std::vector<u16>& src) {
    std::vector<u32> dst(src.size());
    convert(src, dst);
    constexpr int REPS = 200;
    double best = 0.0;
    for (int batch = 0; batch < 5; ++batch) {
        const auto t0 = Clock::now();
        for (int i = 0; i < REPS / 5; ++i) convert(src, dst);
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / (REPS / 5);
        if (batch == 0 || ns < best) best = ns;
    }
    return best;
}

void BM_ConvertFrame(benchmark::State& state) {
    const auto& src = frame();
    std::vector<u32> dst(src.size());
    for (auto _ : state) convert(src, dst);
    state.SetBytesProcessed(static_cast<i64>(state.iterations()) * static_cast<i64>(src.size() * 2));
}

void BM_MemcpyFrame(benchmark::State& state) {
    const auto& src = frame();
    std::vector<u16> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * 2);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<i64>(state.iterations()) * static_cast<i64>(src.size() * 2));
}

void BM_PresentFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    HostWindowDesc spec{};
    spec.title = "present";
    spec.width = 800;
    spec.height = 600;
    HostWindow* window = host_window_create(spec);
    if (!window) {
        state.SkipWithError("no window");
        return;
    }
    const bool hardware_3d = state.range(0) != 0;
    if (host_display_open(window, {WIDTH, HEIGHT, true, 800, 600, hardware_3d}) != HOST_DISPLAY_OK) {
        host_window_destroy(window);
        state.SkipWithError("no full-screen display");
        return;
    }
    const auto& src = frame();
    const double reference = memcpy_ns(src);
    const double conversion = convert_ns(src);
    const auto t0 = Clock::now();
    for (auto _ : state)
        if (!host_display_present(src.data(), WIDTH, HEIGHT)) state.SkipWithError("present refused");
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() /
                      static_cast<double>(state.iterations());
    state.counters["x_memcpy"] = ns / reference;
    state.counters["x_convert"] = ns / conversion;
    state.counters["convert_ms"] = conversion / 1e6;
    state.SetBytesProcessed(static_cast<i64>(state.iterations()) * static_cast<i64>(src.size() * 2));
    host_window_destroy(window);
}
}  // namespace

BENCHMARK(BM_MemcpyFrame);
BENCHMARK(BM_ConvertFrame)->Unit(benchmark::kMillisecond);
// Without 3D (the frame straight into the window) and through the 3D device.
BENCHMARK(BM_PresentFrame)->Arg(0)->Arg(1)->ArgName("hardware_3d")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
