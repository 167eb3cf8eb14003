// Terrain store costs. Filling the tile library picture by picture (each add
// scans the library's checksums for a duplicate) is measured against copying
// the same pixels with memcpy (counter "x_memcpy"); a full animation step over
// 2048 sectors that all hold animated tiles against memcpy of the sector words
// it rewrites (counter "x_memcpy").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "bench_timing.h"
#include "host/clock.h"
#include "map/terrain.h"

namespace {
using bench::Clock;
using bench::reference_ns;

// Distinct pictures, several sharing a checksum, so the pixel comparison runs too.
std::vector<u16> make_pictures(i32 count) {
    std::vector<u16> pixels(static_cast<size_t>(count) * TILE_PIXELS);
    u32 seed = 1;
    for (auto& p : pixels) {
        seed = seed * 214013 + 2531011;
        p = static_cast<u16>((seed >> 16) & 0x7FFF);
    }
    for (i32 t = 1; t < count; t += 4) {
        u16* pic = pixels.data() + static_cast<size_t>(t) * TILE_PIXELS;
        std::memcpy(pic, pic - TILE_PIXELS, TILE_PIXELS * 2);
        std::swap(pic[0], pic[1]);
    }
    return pixels;
}

void BM_FillTileLibrary(benchmark::State& state) {
    const i32 count = static_cast<i32>(state.range(0));
    const std::vector<u16> pictures = make_pictures(count);
    std::vector<u16> copy(pictures.size());
    const double reference = reference_ns(20, [&] {
        std::memcpy(copy.data(), pictures.data(), pictures.size() * 2);
        benchmark::ClobberMemory();
    });
    map_alloc_tile_library();
    const auto t0 = Clock::now();
    for (auto _ : state) {
        terrain_tile_count = 0;
        for (i32 t = 0; t < count; ++t) map_add_tile(pictures.data() + static_cast<size_t>(t) * TILE_PIXELS);
        benchmark::DoNotOptimize(terrain_tile_count);
    }
    bench::report_ratio(state, t0, reference, "x_memcpy");
    map_reset_terrain_store();
}
BENCHMARK(BM_FillTileLibrary)->Arg(1000)->Arg(TERRAIN_TILE_MAX)->Unit(benchmark::kMillisecond);

void BM_AnimateFullSectorTable(benchmark::State& state) {
    map_reset_tiles(1);
    const std::vector<u16> pictures = make_pictures(3);
    for (i32 t = 0; t < 2; ++t) map_add_tile(pictures.data() + static_cast<size_t>(t + 1) * TILE_PIXELS);
    terrain_tile_table[1].level = TILE_ANIMATE_ALWAYS << 8;
    terrain_tile_table[1].next_tile = 2;
    terrain_tile_table[2].level = TILE_ANIMATE_ALWAYS << 8;
    terrain_tile_table[2].next_tile = 1;
    map_reset_sectors(0);
    std::vector<u16> words(MAP_SECTOR_TILES);
    for (i32 s = 0; s < MAP_SECTOR_MAX; ++s) {
        for (i32 k = 0; k < MAP_SECTOR_TILES; ++k) words[k] = static_cast<u16>(1 + (k + s) % 2);
        map_add_sector_code(MAP_SECTOR_ZEROED);
        std::memcpy(map_sector_table[s].tiles, words.data(), sizeof(u16) * MAP_SECTOR_TILES);
    }
    map_mark_animated_sectors();
    std::vector<u16> shadow(static_cast<size_t>(MAP_SECTOR_MAX) * MAP_SECTOR_TILES);
    const double reference = reference_ns(200, [&] {
        std::memcpy(shadow.data(), sector_tile_pool, shadow.size() * sizeof(u16));
        benchmark::DoNotOptimize(shadow.data());
        benchmark::ClobberMemory();
    });
    host_clock_use_fake(true, 0);
    const auto t0 = Clock::now();
    for (auto _ : state) {
        host_clock_advance(TILE_ANIMATION_PERIOD_MS);
        map_animate_tiles();
        benchmark::ClobberMemory();
    }
    bench::report_ratio(state, t0, reference, "x_memcpy");
    host_clock_use_fake(false);
    map_reset_terrain_store();
}
BENCHMARK(BM_AnimateFullSectorTable)->Unit(benchmark::kMicrosecond);

}  // namespace
