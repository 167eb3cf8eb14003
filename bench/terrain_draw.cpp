// One full frame of terrain at each mission resolution, at zoom 1 and at the
// lowest zoom of the view (14/32), each against memcpy of the same frame's
// bytes in the same run (counter "x_memcpy"). The map is 16 x 16 cells of
// speckled ground with a river and an ocean band (the water effect on) and a
// few masked tiles feeding the cache layer, like a mission's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "map/terrain.h"
#include "map/terrain_draw.h"
#include "media/draw_target.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr i32 MAP_CELLS = 16;
constexpr i32 GROUND_TILES = 24;

u32 seed = 1;
i32 next_random() {
    seed = seed * 214013u + 2531011u;
    return static_cast<i32>((seed >> 16) & 0x7FFF);
}

i32 add_tile(u16 base, u16 class_word) {
    u16 pixels[TILE_PIXELS];
    for (u16& p : pixels) p = static_cast<u16>((base + next_random() % 3 * 0x0421) & 0x7FFF);
    const i32 t = map_add_tile(pixels);
    terrain_tile_table[t].class_word = class_word;
    return t;
}

void build_map() {
    map_reset_tiles(1);
    map_reset_sectors(1);
    i32 ground[GROUND_TILES];
    for (i32 i = 0; i < GROUND_TILES; ++i) ground[i] = add_tile(static_cast<u16>(0x0140 + i * 0x0421 % 0x0C63), 6);
    const i32 river = add_tile(0x0134, 11);
    const i32 ocean = add_tile(0x0052, 10);
    // Overhangs: the top rows of these tiles cover the objects below them.
    const i32 masked = add_tile(0x294A, TILE_CLASS_MASKED | 15);
    for (i32 r = 0; r < 8; ++r) map_tile_mask(masked)[r] = 0xFFFF0000u;
    map_set_size(MAP_CELLS, MAP_CELLS);
    for (i32 cy = 0; cy < MAP_CELLS; ++cy)
        for (i32 cx = 0; cx < MAP_CELLS; ++cx) {
            u16 tiles[MAP_SECTOR_TILES];
            for (i32 i = 0; i < MAP_SECTOR_TILES; ++i) {
                const i32 tx = cx * 10 + i % 10;
                i32 t = ground[next_random() % GROUND_TILES];
                if (tx >= 60 && tx < 63) t = river;
                if (tx >= 140) t = ocean;
                if (next_random() % 40 == 0) t = masked;
                tiles[i] = static_cast<u16>(t);
            }
            map_cell_grid[cy * MAP_CELLS + cx] = map_add_sector(tiles);
        }
}

struct Frame {
    std::vector<u16> pixels, source;
    Frame(i32 w, i32 h) : pixels(static_cast<size_t>(w) * h), source(pixels.size(), 0x1234) {
        draw_target = DrawTarget{pixels.data(), pixels.data(), w, h, 0, 0, w, h};
    }
};

// Best time of a frame-sized memcpy, in ns.
double memcpy_ns(Frame& f) {
    volatile size_t bytes = f.pixels.size() * 2;  // the library's copy, not an unrolled one
    double best = 1e30;
    for (int batch = 0; batch < 8; ++batch) {
        const auto t0 = Clock::now();
        for (int i = 0; i < 20; ++i) {
            std::memcpy(f.pixels.data(), f.source.data(), bytes);
            benchmark::ClobberMemory();
        }
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / 20;
        if (batch > 0 && ns < best) best = ns;
    }
    return best;
}

void BM_TerrainFrame(benchmark::State& state) {
    const i32 w = static_cast<i32>(state.range(0)), h = static_cast<i32>(state.range(1));
    const f32 zoom = static_cast<f32>(state.range(2)) / 32.0f;
    build_map();
    water_effect_enabled = 1;
    terrain_cache_enabled = 1;
    Frame frame(w, h);
    const double reference = memcpy_ns(frame);
    // A view in the middle of the map, touching the river at every zoom.
    const i32 x = 1900, y = 1500;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        if (zoom == 1.0f)
            map_draw_terrain(x, y, 0, 0, w, h);
        else
            map_draw_terrain_zoomed(x, y, 0, 0, w, h, zoom);
        benchmark::ClobberMemory();
    }
    const double ns =
        std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / static_cast<double>(state.iterations());
    state.counters["x_memcpy"] = ns / reference;
    state.counters["memcpy_us"] = reference / 1000.0;
    state.SetBytesProcessed(static_cast<i64>(state.iterations()) * w * h * 2);
    map_free_terrain_cache();
    map_reset_terrain_store();
}

void frame_sizes(benchmark::internal::Benchmark* b) {
    for (i32 zoom : {32, 14})
        for (auto [w, h] : {std::pair{640, 480}, {800, 600}, {1024, 768}, {1280, 960}}) b->Args({w, h, zoom});
}

BENCHMARK(BM_TerrainFrame)->Apply(frame_sizes)->ArgNames({"w", "h", "zoom32nds"})->Unit(benchmark::kMicrosecond);

}  // namespace
