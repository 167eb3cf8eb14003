// The mini-map's first render of a 64 x 64 cell map (the whole map scaled
// into 128 x 128 pixels, then its drawing pass), against one 1024 x 768
// frame of terrain at zoom 1 over the same map in the same run (counter
// "x_terrain_frame", and "x_terrain_frame_cpu" in CPU time).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_folder.h"
#include "bench_timing.h"
#include "map/terrain.h"
#include "map/terrain_draw.h"
#include "media/draw_target.h"
#include "sim/mission_state.h"
#include "ui/minimap.h"

namespace {

constexpr i32 CELLS = 64;
constexpr i32 W = 1024, H = 768;
constexpr i32 GROUND_TILES = 16;

// State of a linear congruential generator. build_map sets it to 5 before the first draw, so every
// run gets the same ground.
u32 seed;
i32 next_random() {
    // The unsigned product wraps, which is well defined; bits 16 to 30 are returned, giving 0 to
    // 32767.
    seed = seed * 214013u + 2531011u;
    return static_cast<i32>((seed >> 16) & 0x7FFF);
}

// Speckled ground with a river and an ocean band, as a mission's map.
void build_map() {
    seed = 5;
    map_reset_tiles(1);
    map_reset_sectors(1);
    i32 ground[GROUND_TILES];
    for (i32 i = 0; i < GROUND_TILES + 2; ++i) {
        u16 pixels[TILE_PIXELS];
        // The product is taken before the remainder, and 0x0C63 is three times 0x0421, so ground
        // bases cycle through three shades: i = 4 gives 0x1084 % 0x0C63 = 0x0421, hence 0x0561,
        // the same as i = 1.
        const u16 base = i == GROUND_TILES ? 0x0134 : i == GROUND_TILES + 1 ? 0x0052 : static_cast<u16>(0x0140 + i * 0x0421 % 0x0C63);
        for (u16& p : pixels) p = static_cast<u16>((base + next_random() % 3 * 0x0421) & 0x7FFF);
        const i32 t = map_add_tile(pixels);
        terrain_tile_table[t].class_word = i == GROUND_TILES ? 11 : i == GROUND_TILES + 1 ? 10 : 6;
        if (i < GROUND_TILES) ground[i] = t;
    }
    // Only ground numbers were stored, so this relies on the tiles being numbered consecutively in
    // the order they were added: ground first, then river, then ocean.
    const i32 river = ground[0] + GROUND_TILES, ocean = river + 1;
    map_set_size(CELLS, CELLS);
    for (i32 cy = 0; cy < CELLS; ++cy)
        for (i32 cx = 0; cx < CELLS; ++cx) {
            u16 tiles[MAP_SECTOR_TILES];
            for (i32 i = 0; i < MAP_SECTOR_TILES; ++i) {
                // Tile column across the whole map. The row is not needed, because both water
                // bands run the full height.
                const i32 tx = cx * MAP_SECTOR_SIDE + i % MAP_SECTOR_SIDE;
                i32 t = ground[next_random() % GROUND_TILES];
                if (tx >= 200 && tx < 203) t = river;
                if (tx >= 600) t = ocean;
                tiles[i] = static_cast<u16>(t);
            }
            map_cell_grid[cy * CELLS + cx] = map_add_sector(tiles);
        }
}

void BM_MinimapFirstRender(benchmark::State& state) {
    bench::DataFolder data;
    data.picture("data/tgas/border.tga", 64, 64, 0x4210);  // the mini-map's frame
    build_map();
    std::vector<u16> pixels(static_cast<size_t>(W) * H, 0);
    draw_target = DrawTarget{pixels.data(), pixels.data(), W, H, 0, 0, W, H};
    view_width = W;
    view_height = H;
    // Both switches are globals, so their old values are put back at the end for whatever runs
    // next.
    const i32 saved_water = water_effect_enabled, saved_cache = terrain_cache_enabled;
    water_effect_enabled = 1;
    terrain_cache_enabled = 1;
    const bench::Times reference = bench::reference_times(3, [] {
        // A cell is 320 units wide, so CELLS * 160 = 10240 is the middle of the 20480-unit map.
        map_draw_terrain(CELLS * 160, CELLS * 160, 0, 0, W, H);
        benchmark::ClobberMemory();
    });
    f32 zoom_target = 1.0f;
    i32 camera_x = CELLS * 160, camera_y = CELLS * 160;
    const bench::Start start;
    for (auto _ : state) {
        // Dropping the buffers inside the timed loop makes every iteration a first render;
        // otherwise later ones would measure only the drawing pass.
        hud_free_minimap_buffers();
        hud_draw_minimap(1, &zoom_target, &camera_x, &camera_y, nullptr);
        benchmark::ClobberMemory();
    }
    bench::report_ratios(state, start, reference, "x_terrain_frame");
    state.counters["terrain_frame_us"] = reference.wall_ns / 1000.0;
    hud_free_minimap_buffers();
    map_free_terrain_cache();
    map_reset_terrain_store();
    water_effect_enabled = saved_water;
    terrain_cache_enabled = saved_cache;
}

}  // namespace

BENCHMARK(BM_MinimapFirstRender)->Unit(benchmark::kMicrosecond);
