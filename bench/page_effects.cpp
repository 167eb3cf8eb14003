// The menu page effects that touch every pixel each frame: one step of an
// 800 x 600 colour fade, and an animation element showing a packed 800 x 600
// frame (which unpacks it), each against memcpy of the frame's bytes in the
// same run. Counters: x_memcpy and x_memcpy_cpu, how many memcpys of the
// frame one step costs in wall and CPU time; us and us_cpu, microseconds a step.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_timing.h"
#include "host/clock.h"
#include "media/image.h"
#include "platform/memory.h"
#include "platform/timers.h"
#include "shell/page_effects.h"
#include "shell/page_records.h"

namespace {

constexpr i32 W = 800, H = 600;
constexpr i32 PIXELS = W * H;

// A menu backdrop: a sky graded by rows, a ground band and a few blocks, as
// painted art is (runs along the rows, changes down them).
std::vector<u16> backdrop(i32 variant) {
    std::vector<u16> px(PIXELS);
    for (i32 y = 0; y < H; ++y)
        for (i32 x = 0; x < W; ++x) {
            u16 p = img_pixel(variant * 7 + y / 40, 8 + y / 60, 31 - y / 30);
            if (y > 420) p = img_pixel(6 + variant, 12 + (x / 100) % 3, 4);
            if ((x / 80 + y / 60 + variant) % 7 == 0 && y < 420) p = img_pixel(28, 26, 20 - variant);
            px[static_cast<size_t>(y) * W + x] = p;
        }
    return px;
}

// A frame file with these frames, packed or not, as a tracked block.
void* frame_file(const std::vector<std::vector<u16>>& frames, bool packed) {
    std::vector<u8> out(4 + 4 * frames.size());
    auto put = [&out](size_t at, u32 v) {
        for (i32 k = 0; k < 4; ++k) out[at + k] = static_cast<u8>(v >> (8 * k));
    };
    put(0, static_cast<u32>(frames.size()) | (packed ? 0x80000000u : 0u));
    for (size_t i = 0; i < frames.size(); ++i) {
        put(4 + 4 * i, static_cast<u32>(out.size()));
        const size_t at = out.size();
        const u32 bytes = packed ? img_rle_pack(frames[i].data(), PIXELS, nullptr) : 2u * PIXELS;
        out.resize(at + 8 + bytes);
        put(at, W);
        put(at + 4, H);
        if (packed)
            img_rle_pack(frames[i].data(), PIXELS, out.data() + at + 8);
        else
            std::memcpy(out.data() + at + 8, frames[i].data(), bytes);
    }
    void* block = plat_alloc(static_cast<i32>(out.size()));
    std::memcpy(block, out.data(), out.size());
    return block;
}

bench::Times memcpy_times() {
    static std::vector<u16> src = backdrop(0), dst(PIXELS);
    return bench::reference_times(50, [] {
        std::memcpy(dst.data(), src.data(), 2 * static_cast<size_t>(PIXELS));
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    });
}

void report(benchmark::State& state, const bench::Start& start, const bench::Times& reference) {
    bench::report_ratios(state, start, reference, "x_memcpy");
    const bench::Times per = bench::per_iteration(state, start);
    state.counters["us"] = per.wall_ns / 1000.0;
    state.counters["us_cpu"] = per.cpu_ns / 1000.0;
}

void BM_ColourFadeStep(benchmark::State& state) {
    cpu_rating = 300.0f;
    PageElement e{};
    e.type = PAGE_COLOUR_FADE;
    e.data = frame_file({backdrop(0), backdrop(3)}, false);
    page_start_colour_fade(&e, 0);
    const bench::Times reference = memcpy_times();
    const bench::Start start;
    for (auto _ : state) {
        page_step_colour_fade(&e.second_image, &e.main_image);
        benchmark::DoNotOptimize(e.main_image.image.pixels);
        benchmark::ClobberMemory();
    }
    report(state, start, reference);
    plat_free_ptr(e.second_image.image.pixels);
    plat_free_ptr(e.main_image.image.pixels);
}

void BM_PackedFrameUnpack(benchmark::State& state) {
    host_clock_use_fake(true, 1000);
    PageElement e{};
    e.type = PAGE_ANIM;
    e.data = frame_file({backdrop(1)}, true);
    page_step_animation(&e);  // the picture's block, made once
    const bench::Times reference = memcpy_times();
    const bench::Start start;
    for (auto _ : state) {
        page_step_animation(&e);
        benchmark::DoNotOptimize(e.main_image.image.pixels);
        benchmark::ClobberMemory();
    }
    report(state, start, reference);
    plat_free_ptr(e.main_image.image.pixels);
    plat_free_ptr(e.data);
    host_clock_use_fake(false);
}

}  // namespace

BENCHMARK(BM_ColourFadeStep);
BENCHMARK(BM_PackedFrameUnpack);
