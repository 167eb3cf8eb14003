// Frames per second of the packed video decoder at 640 x 480, for each codec,
// against memcpy of the same frame bytes (the 640 x 480 picture) in the same
// run. The clip scrolls its background, moves shapes over it and keeps a
// noisy corner, so every kind of code is decoded.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "media/qvd_writer.h"

namespace {

constexpr i32 W = 640, H = 480, FRAMES = 24;

// The picture depends on f and colours alone, so each run encodes the same clip. Colour number c
// picks the layer: 0 to 2 background, 3 stripes, 4 to 6 disc, 7 up to colours - 1 noise; later
// layers overwrite earlier ones.
std::vector<u16> picture(i32 f, i32 colours) {
    std::vector<u16> p(static_cast<size_t>(W * H));
    u32 seed = 77 + static_cast<u32>(f);
    for (i32 y = 0; y < H; ++y)
        for (i32 x = 0; x < W; ++x) {
            i32 c = ((x + 2 * f) / 16 + y / 16) % 3;
            if (y % 40 < 2) c = 3;
            // The disc moves 12 pixels a frame, its centre going from x = 100 to 376 in frame 23,
            // so with radius 60 it stays left of the noise at 480. Squared distances below 3600
            // divided by 1200 give three rings.
            const i32 dx = x - 100 - 12 * f, dy = y - 200;
            if (dx * dx + dy * dy < 60 * 60) c = 4 + (dx * dx + dy * dy) / 1200;
            if (x >= 480 && y >= 360) {
                seed = seed * 214013 + 2531011;
                // The unsigned shift leaves at most 65535, so the remainder can't be negative;
                // colours must be above 7.
                c = 7 + static_cast<i32>(seed >> 16) % (colours - 7);
            }
            // 2749 is odd, so different c keep different 15-bit pixels: c = 12 gives 32988, masked
            // to 220.
            p[static_cast<size_t>(y * W + x)] = static_cast<u16>((c * 2749) & 0x7FFF);
        }
    return p;
}

// The frame data of each record of the clip, and the palette of each frame.
struct Clip {
    std::vector<std::vector<u8>> frames;
    std::vector<std::vector<u16>> palettes;
    // Counts the frame data only, not the palettes.
    u64 packed_bytes = 0;
};

Clip make_clip(u32 flags, i32 co2) {
    Clip clip;
    // Palette frames are encoded against the picture before them, the first against all zeros,
    // which is also how run() starts its image.
    std::vector<u16> previous(static_cast<size_t>(W * H), 0);
    std::vector<u8> plane;
    const i32 colours = flags & VIDEO_TILE_CODEC ? 12 : 200;
    for (i32 f = 0; f < FRAMES; ++f) {
        const std::vector<u16> p = picture(f, colours);
        std::vector<u8> frame;
        // Stored for tile frames too, though only the palette codec fills it, so one index serves
        // both lists.
        std::vector<u16> palette(VIDEO_PALETTE_COLOURS);
        if (flags & VIDEO_TILE_CODEC) {
            vid_encode_tile_frame(p.data(), W, H, 8, &plane, &frame, nullptr);
        } else {
            vid_make_frame_palette(p.data(), W * H, palette.data());
            vid_encode_palette_frame(previous.data(), p.data(), W, H, palette.data(), co2, &frame, nullptr);
        }
        clip.packed_bytes += frame.size();
        clip.frames.push_back(std::move(frame));
        clip.palettes.push_back(std::move(palette));
        previous = p;
    }
    return clip;
}

using Clock = std::chrono::steady_clock;

double memcpy_frames_per_second() {
    std::vector<u16> from(static_cast<size_t>(W * H), 0x1234), to(static_cast<size_t>(W * H));
    volatile size_t bytes = from.size() * sizeof(u16);  // so the copy is the library's
    // Untimed copies first, so that page faults and cold caches stay out of the rate.
    for (int i = 0; i < 200; ++i) std::memcpy(to.data(), from.data(), bytes);
    const auto start = Clock::now();
    i64 frames = 0;
    do {
        // The clock is read once per 50 copies, which keeps its cost out of the result.
        for (int i = 0; i < 50; ++i) {
            std::memcpy(to.data(), from.data(), bytes);
            benchmark::ClobberMemory();
        }
        frames += 50;
    } while (Clock::now() - start < std::chrono::milliseconds(200));
    return static_cast<double>(frames) / std::chrono::duration<double>(Clock::now() - start).count();
}

void run(benchmark::State& state, u32 flags, i32 co2) {
    const Clip clip = make_clip(flags, co2);
    const double reference = memcpy_frames_per_second();
    std::vector<u16> image(static_cast<size_t>(W * H), 0);
    vid_free_tile_plane(0);
    size_t f = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        const std::vector<u8>& frame = clip.frames[f];
        const u32 size = static_cast<u32>(frame.size());
        if (flags & VIDEO_TILE_CODEC)
            benchmark::DoNotOptimize(vid_unpack_tile_frame(frame.data(), size, image.data(), W, H, 0));
        else
            benchmark::DoNotOptimize(
                vid_unpack_palette_frame(frame.data(), size, image.data(), W * H, clip.palettes[f].data()));
        benchmark::ClobberMemory();
        // Frames are decoded in clip order, starting over after the last.
        f = (f + 1) % clip.frames.size();
    }
    const double rate = static_cast<double>(state.iterations()) /
                        std::chrono::duration<double>(Clock::now() - start).count();
    vid_free_tile_plane(0);
    state.counters["frames_per_s"] = rate;
    state.counters["memcpy_frames_per_s"] = reference;
    // Above 1 is faster than memcpy; 0.1 means a frame takes as long as ten copies of 614400
    // bytes.
    state.counters["ratio_to_memcpy"] = rate / reference;
    state.counters["packed_bytes_per_frame"] = static_cast<double>(clip.packed_bytes) / FRAMES;
}

void BM_qvd_palette_640x480(benchmark::State& st) { run(st, 0, 0); }
// Differs from the palette run only in how the clip is encoded; the decoding call is the same.
void BM_qvd_co2_640x480(benchmark::State& st) { run(st, 0, 1); }
void BM_qvd_tile_640x480(benchmark::State& st) { run(st, VIDEO_TILE_CODEC, 0); }

} // namespace

BENCHMARK(BM_qvd_palette_640x480);
BENCHMARK(BM_qvd_co2_640x480);
BENCHMARK(BM_qvd_tile_640x480);
