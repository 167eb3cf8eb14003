// Megapixels per second of the main blit modes, each against memcpy of the
// same bytes (row by row, as an opaque blit moves them) in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "bench_timing.h"
#include "media/blit.h"

namespace {

constexpr i32 FRAME_W = 1024, FRAME_H = 768;
constexpr i32 IMAGE_W = 256, IMAGE_H = 256;

struct Scene {
    std::vector<u16> frame = std::vector<u16>(FRAME_W * FRAME_H);
    std::vector<u16> pixels = std::vector<u16>(IMAGE_W * IMAGE_H);
    std::vector<u16> map = std::vector<u16>(IMAGE_W * IMAGE_H);
    Image image{};
    Scene() {
        u32 seed = 1;
        for (size_t i = 0; i < pixels.size(); ++i) {
            seed = seed * 214013 + 2531011;
            pixels[i] = i % 9 == 0 ? 0x7C1F : static_cast<u16>(seed >> 16) & 0x7FFF;
            map[i] = static_cast<u16>(seed >> 8) & 0x7FFF;
        }
        image = Image{pixels.data(), IMAGE_W, IMAGE_H, 0x7C1F, 0, 0, 0};
        draw_target = DrawTarget{frame.data(), frame.data(), FRAME_W, FRAME_H, 0, 0, FRAME_W, FRAME_H};
    }
};

using Clock = std::chrono::steady_clock;

// Pixels a second that memcpy moves for one image's rows into the frame.
double memcpy_pixels_per_second(Scene& s) {
    // The row length goes through memory so the copy is the library's, as in
    // the blitter, not one the compiler unrolled for a known size.
    volatile size_t row_bytes = IMAGE_W * 2;
    const auto copy_rows = [&s, &row_bytes] {
        for (i32 y = 0; y < IMAGE_H; ++y)
            std::memcpy(s.frame.data() + (y + 100) * FRAME_W + 100, s.pixels.data() + y * IMAGE_W, row_bytes);
        benchmark::ClobberMemory();
    };
    for (int i = 0; i < 2000; ++i) copy_rows();  // warm the caches and the clock rate
    const auto start = Clock::now();
    i64 rounds = 0;
    do {
        for (int i = 0; i < 100; ++i) copy_rows();
        rounds += 100;
    } while (Clock::now() - start < std::chrono::milliseconds(100));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return static_cast<double>(rounds) * IMAGE_W * IMAGE_H / seconds;
}

template <typename Draw> void run(benchmark::State& state, i32 drawn_pixels, Draw draw) {
    Scene s;
    const double reference = memcpy_pixels_per_second(s);
    const auto start = Clock::now();
    for (auto _ : state) {
        draw(s);
        benchmark::ClobberMemory();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double rate = static_cast<double>(state.iterations()) * drawn_pixels / seconds;
    state.counters["Mpix_per_s"] = rate / 1e6;
    state.counters["memcpy_Mpix_per_s"] = reference / 1e6;
    state.counters["ratio_to_memcpy"] = rate / reference;
}

constexpr i32 SAME = IMAGE_W * IMAGE_H;
constexpr i32 DOUBLE = 4 * IMAGE_W * IMAGE_H;

void BM_blit(benchmark::State& st) { run(st, SAME, [](Scene& s) { img_blit(&s.image, 100, 100); }); }
void BM_blit_clipped(benchmark::State& st) { run(st, SAME, [](Scene& s) { img_blit_clipped(&s.image, 100, 100); }); }
void BM_blit_keyed(benchmark::State& st) { run(st, SAME, [](Scene& s) { img_blit_keyed(&s.image, 100, 100); }); }
void BM_blit_translucent(benchmark::State& st) {
    run(st, SAME, [](Scene& s) { img_blit_translucent(&s.image, nullptr, 100, 100); });
}
void BM_blit_translucent_map(benchmark::State& st) {
    run(st, SAME, [](Scene& s) { img_blit_translucent(&s.image, s.map.data(), 100, 100); });
}
void BM_blit_scaled_x2(benchmark::State& st) {
    run(st, DOUBLE, [](Scene& s) { img_blit_scaled(&s.image, 100, 100, 2 * IMAGE_W, 2 * IMAGE_H); });
}
void BM_blit_scaled_keyed_x2(benchmark::State& st) {
    run(st, DOUBLE, [](Scene& s) { img_blit_scaled_keyed(&s.image, 100, 100, 2 * IMAGE_W, 2 * IMAGE_H); });
}
void BM_blit_scaled_clipped_x2(benchmark::State& st) {
    run(st, DOUBLE, [](Scene& s) { img_blit_scaled_clipped(&s.image, 100, 100, 2 * IMAGE_W, 2 * IMAGE_H); });
}
void BM_blit_scaled_translucent_clipped_x2(benchmark::State& st) {
    run(st, DOUBLE, [](Scene& s) {
        img_blit_scaled_translucent_clipped(&s.image, s.map.data(), 100, 100, 2 * IMAGE_W, 2 * IMAGE_H);
    });
}

// Objects at zoom 1 are drawn by the clipped scaled keyed blitter at their
// own size: against the plain clipped keyed blit of the same picture in the
// same run (counters x_plain_keyed and x_plain_keyed_cpu), for a unit-sized
// picture and a large one.
void BM_blit_scaled_keyed_clipped_own_size(benchmark::State& st) {
    Scene s;
    const i32 side = static_cast<i32>(st.range(0));
    Image picture{s.pixels.data(), side, side, 0x7C1F, 0, 0, 0};
    const i32 per_draw = 64; // pictures a draw puts down, across the frame
    const auto place = [&](auto blit) {
        for (i32 k = 0; k < per_draw; ++k)
            blit(&picture, (k * 97) % (FRAME_W - side), (k * 61) % (FRAME_H - side));
        benchmark::ClobberMemory();
    };
    const bench::Times reference = bench::reference_times(20, [&] { place(img_blit_keyed_clipped); });
    const bench::Start start;
    for (auto _ : st)
        place(
            [](Image* im, i32 x, i32 y) { img_blit_scaled_keyed_clipped(im, x, y, im->width, im->height); });
    bench::report_ratios(st, start, reference, "x_plain_keyed");
}

}  // namespace

BENCHMARK(BM_blit);
BENCHMARK(BM_blit_clipped);
BENCHMARK(BM_blit_keyed);
BENCHMARK(BM_blit_translucent);
BENCHMARK(BM_blit_translucent_map);
BENCHMARK(BM_blit_scaled_x2);
BENCHMARK(BM_blit_scaled_keyed_x2);
BENCHMARK(BM_blit_scaled_clipped_x2);
BENCHMARK(BM_blit_scaled_translucent_clipped_x2);
BENCHMARK(BM_blit_scaled_keyed_clipped_own_size)->Arg(32)->Arg(256)->ArgName("side");
