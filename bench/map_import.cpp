// The map editor's import of a whole map picture: 3200 x 3200 pixels, 100
// sectors of 100 tiles, each tile looked up in a library that is nearly full
// (15000 of the editor's 16000 tiles) before it is added. Measured against
// memcpy of the picture's bytes in the same run. Counters: x_memcpy and
// x_memcpy_cpu, how many memcpys of the picture one import costs in wall and
// CPU time; ms and ms_cpu, milliseconds an import.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench_folder.h"
#include "bench_timing.h"
#include "host/dialog.h"
#include "map/terrain.h"
#include "media/image.h"
#include "platform/startup.h"
#include "tools/sector_images.h"

namespace {

constexpr i32 SIDE = 3200;
constexpr i32 LIBRARY_TILES = 15000;
// Tiles of the picture: a third already in the library, the rest drawn from
// a few hundred new pictures, so that the library never fills.
constexpr i32 NEW_PICTURES = 600;

void fill_tile(u16* out, u32 seed) {
    std::mt19937 rng(seed);
    for (i32 i = 0; i < TILE_PIXELS; ++i) out[i] = static_cast<u16>(rng() & 0x7FFF);
}

struct Setup {
    bench::DataFolder folder;
    std::vector<u16> picture;
    i32 library_count = 0;

    Setup() : picture(static_cast<size_t>(SIDE) * SIDE) {
        map_editor_active = 1;
        map_reset_terrain_store();
        map_reset_tiles(1);
        std::vector<u16> tile(TILE_PIXELS);
        for (i32 t = 1; t < LIBRARY_TILES; ++t) {
            fill_tile(tile.data(), static_cast<u32>(t));
            map_add_tile(tile.data());
        }
        library_count = terrain_tile_count;

        std::mt19937 rng(1999);
        for (i32 ty = 0; ty < SIDE / MAP_TILE_SIZE; ++ty)
            for (i32 tx = 0; tx < SIDE / MAP_TILE_SIZE; ++tx) {
                const u32 seed = rng() % 3 == 0 ? 1 + rng() % (LIBRARY_TILES - 1) : LIBRARY_TILES + rng() % NEW_PICTURES;
                fill_tile(tile.data(), seed);
                for (i32 r = 0; r < MAP_TILE_SIZE; ++r)
                    std::memcpy(&picture[static_cast<size_t>(ty * MAP_TILE_SIZE + r) * SIDE + tx * MAP_TILE_SIZE],
                                &tile[r * MAP_TILE_SIZE], MAP_TILE_SIZE * sizeof(u16));
            }
        std::filesystem::create_directories("data/maps");
        img_write_tga("data\\maps\\big.tga", picture.data(), SIDE, SIDE);
        host_dialog_force_headless(true);
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

bench::Times memcpy_times() {
    const std::vector<u16>& src = setup().picture;
    std::vector<u16> dst(src.size());
    return bench::reference_times(5, [&] {
        std::memcpy(dst.data(), src.data(), src.size() * sizeof(u16));
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    });
}

void BM_MapImport(benchmark::State& state) {
    Setup& s = setup();
    const bench::Times reference = memcpy_times();
    i32 last = -1;
    bench::Times spent;
    for (auto _ : state) {
        // Back to the nearly full library and no sectors: the import's tiles
        // were added after it.
        terrain_tile_count = s.library_count;
        map_reset_sectors(1);
        host_dialog_script_answer(HOST_ANSWER_YES);  // a map
        host_dialog_script_answer(HOST_ANSWER_NO);   // keep the unused tiles
        const auto t0 = bench::Clock::now();
        const double c0 = bench::cpu_now_ns();
        last = ed_generate_map_from_image("data\\maps\\big.tga");
        spent.wall_ns += std::chrono::duration<double, std::nano>(bench::Clock::now() - t0).count();
        spent.cpu_ns += bench::cpu_now_ns() - c0;
        benchmark::DoNotOptimize(last);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["x_memcpy"] = spent.wall_ns / n / reference.wall_ns;
    state.counters["x_memcpy_cpu"] = spent.cpu_ns / n / reference.cpu_ns;
    state.counters["ms"] = spent.wall_ns / n / 1e6;
    state.counters["ms_cpu"] = spent.cpu_ns / n / 1e6;
    state.counters["sectors"] = map_sector_count - 1;
    state.counters["tiles_added"] = terrain_tile_count - s.library_count;
    if (map_width_cells != SIDE / MAP_CELL_SIZE || map_height_cells != SIDE / MAP_CELL_SIZE || last < 1)
        state.SkipWithError("the picture did not become a 10 x 10 map");
}
BENCHMARK(BM_MapImport)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace
