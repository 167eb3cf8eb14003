#pragma once
// What the simulation benchmarks share: a flat world of hard dirt, the
// percentiles of their step times, and the copy of the object tables their
// ratios are measured against.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bench_timing.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "net/net_state.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/random.h"
#include "sim/sequences.h"
#include "sim/world_reset.h"

namespace bench {

// An emptied world on a cells x cells map of hard dirt with its object grid,
// single player, the simulation running, the generator seeded.
inline void flat_dirt_world(i32 cells, u32 seed) {
    sim_reset_world();
    lodgements_placed = 1;
    net_state = NET_STATE_OFF;
    simulation_enabled = 1;
    fog_setting = 0;
    sim_seed_random(seed);
    map_set_size(cells, cells);
    map_reset_tiles(1);
    map_reset_sectors(1);
    std::vector<u16> pixels(TILE_PIXELS, 0x1234);
    const i32 dirt = map_add_tile(pixels.data());
    if (dirt > 0) terrain_tile_table[dirt].class_word = TERRAIN_HARD_DIRT;
    u16 land[MAP_SECTOR_TILES];
    for (u16& t : land) t = static_cast<u16>(dirt);
    const i32 sector = map_add_sector(land);
    for (i32 c = 0; c < cells * cells; ++c) map_cell_grid[c] = sector;
    obj_grid_allocate();
}

// The q-th quantile (0..1) of the samples, by rank.
inline double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

// A copy of the object and placement tables, in milliseconds: the bytes a
// step walks, the reference of the ratios.
inline double table_copy_ms() {
    static std::vector<u8> to(sizeof object_table + sizeof placement_table);
    return reference_ns(20, [] {
               std::memcpy(to.data(), object_table, sizeof object_table);
               std::memcpy(to.data() + sizeof object_table, placement_table, sizeof placement_table);
               benchmark::DoNotOptimize(to.data());
           }) /
           1e6;
}

}  // namespace bench
