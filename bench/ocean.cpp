// The ocean background filling a 1024 x 768 frame at zoom 1 and 0.5, each
// against memcpy of the same frame (one picture row source, row by row) in
// the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_ocean.h"
#include "bench_timing.h"
#include "media/draw_target.h"
#include "platform/memory.h"
#include "render3d/ocean.h"
#include "sim/mission_state.h"

namespace {

// Times the ocean draw against row copies of the same buffer. A Scene points the global draw
// target at its own frame, so it has to outlive both measurements, and the zoom must be set before
// the draw loop starts.
constexpr i32 FRAME_W = 1024, FRAME_H = 768, SEA = 256;

struct Scene {
    std::vector<u16> frame = std::vector<u16>(static_cast<size_t>(FRAME_W) * FRAME_H);
    std::vector<u16> copy = std::vector<u16>(static_cast<size_t>(FRAME_W) * FRAME_H);
    Scene() {
        bench::load_noise_ocean();
        draw_target = DrawTarget{frame.data(), frame.data(), FRAME_W, FRAME_H, 0, 0, FRAME_W, FRAME_H};
        camera_x = 700;
        camera_y = -300;
    }
    // The target is cleared because its pointers would dangle once the frame vector is destroyed.
    ~Scene() {
        r3d_free_ocean_images();
        draw_target = {};
    }
};

void memcpy_frame(Scene& s) {
    // Volatile hides the constant 1024 * 2 = 2048 bytes from the compiler, so it cannot expand
    // each copy inline for a known size.
    volatile size_t row_bytes = FRAME_W * 2;
    for (i32 y = 0; y < FRAME_H; ++y)
        std::memcpy(s.copy.data() + static_cast<size_t>(y) * FRAME_W, s.frame.data() + static_cast<size_t>(y) * FRAME_W,
                    row_bytes);
    benchmark::ClobberMemory();
}

void BM_Ocean(benchmark::State& state) {
    Scene s;
    // Benchmark arguments are integers, so zoom arrives in hundredths: 50 gives 0.5.
    camera_zoom = static_cast<f32>(state.range(0)) / 100.0f;
    const bench::Times reference = bench::reference_times(20, [&] { memcpy_frame(s); });
    const bench::Start start;
    for (auto _ : state) {
        benchmark::DoNotOptimize(r3d_draw_ocean_background());
        benchmark::ClobberMemory();
    }
    bench::report_ratios(state, start, reference, "x_memcpy");
    state.counters["memcpy_cpu_us"] = reference.cpu_ns / 1e3;
    state.SetLabel(camera_zoom >= 1.0f ? "zoom 1" : "zoom 0.5");
    // Scene's destructor leaves the global zoom alone, so it is reset here.
    camera_zoom = 1.0f;
}
BENCHMARK(BM_Ocean)->Arg(100)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
