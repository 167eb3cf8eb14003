// The collision-mask editor's heavy moments: a fill of the whole 320 x 320
// overlay, and the store of that overlay into the sector's 100 tiles, each
// against memcpy of the sector picture's bytes in the same run (wall and CPU).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_timing.h"
#include "map/terrain.h"
#include "tools/collision_editor.h"

namespace {

constexpr size_t PICTURE_BYTES = static_cast<size_t>(ED_MASK_BYTES) * sizeof(u16);

// One sector of 100 distinct tiles.
i32 make_sector() {
    map_reset_terrain_store();
    map_reset_tiles(1);
    map_reset_sectors(1);
    std::vector<u16> pixels(TILE_PIXELS);
    u16 tiles[MAP_SECTOR_TILES];
    u32 seed = 46;
    for (i32 k = 0; k < MAP_SECTOR_TILES; ++k) {
        for (u16& p : pixels) {
            seed = seed * 214013 + 2531011;
            p = static_cast<u16>(seed >> 16) & TILE_PIXEL_COLOUR;
        }
        tiles[k] = static_cast<u16>(map_add_tile(pixels.data()));
    }
    return map_add_sector(tiles);
}

bench::Times memcpy_reference() {
    std::vector<u16> from(ED_MASK_BYTES, 0x1234), to(ED_MASK_BYTES);
    // The size goes through memory so the copy is the library's.
    volatile size_t bytes = PICTURE_BYTES;
    return bench::reference_times(2000, [&] {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    });
}

// A whole overlay of one value filled with another: every pixel is reached.
void BM_fill_whole_overlay(benchmark::State& state) {
    const bench::Times reference = memcpy_reference();
    std::vector<u8> overlay(ED_MASK_BYTES, 0);
    u8 value = 1;
    const bench::Start start;
    for (auto _ : state) {
        ed_start_flood_fill(overlay.data(), 160, 160, value);
        value = static_cast<u8>(value ^ 1);
        benchmark::ClobberMemory();
    }
    bench::report_ratios(state, start, reference, "ratio_to_memcpy");
}
BENCHMARK(BM_fill_whole_overlay);

// The store folds a four-class overlay with clip bits into the tiles.
void BM_store_whole_overlay(benchmark::State& state) {
    const i32 sector = make_sector();
    std::vector<u8> overlay(ED_MASK_BYTES);
    for (i32 i = 0; i < ED_MASK_BYTES; ++i) overlay[i] = static_cast<u8>((i / 7 % 4) * 3 | (i % 5 == 0 ? ED_MASK_CLIP_BIT : 0));
    const bench::Times reference = memcpy_reference();
    const bench::Start start;
    for (auto _ : state) {
        ed_store_sector_mask(sector, overlay.data());
        benchmark::ClobberMemory();
    }
    bench::report_ratios(state, start, reference, "ratio_to_memcpy");
    map_reset_terrain_store();
}
BENCHMARK(BM_store_whole_overlay);

// Both, as the editor does them at a fill click followed by a store.
void BM_fill_and_store_whole_overlay(benchmark::State& state) {
    const i32 sector = make_sector();
    std::vector<u8> overlay(ED_MASK_BYTES, 0);
    const bench::Times reference = memcpy_reference();
    // Road, then ocean with the clip bit, in turn.
    const u8 values[2] = {3, 10 | ED_MASK_CLIP_BIT};
    i32 turn = 0;
    const bench::Start start;
    for (auto _ : state) {
        ed_start_flood_fill(overlay.data(), 0, 0, values[turn]);
        ed_store_sector_mask(sector, overlay.data());
        turn ^= 1;
        benchmark::ClobberMemory();
    }
    bench::report_ratios(state, start, reference, "ratio_to_memcpy");
    map_reset_terrain_store();
}
BENCHMARK(BM_fill_and_store_whole_overlay);

}  // namespace
