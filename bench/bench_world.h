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
#include "sim/resource_defs.h"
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

// Definition slot d cleared and made a plain moving thing of this TYPE and
// speed, drawn as one picture (callers change what differs).
inline ResourceDef& plain_def(i32 d, const char* name, i32 type, f32 speed) {
    ResourceDef& r = resource_def_table[d];
    r = ResourceDef{};
    std::strncpy(r.name, name, DEF_NAME_SIZE - 1);
    r.graphic = GFX_IMAGE;
    r.type = type;
    r.speed = speed;
    r.vectors[0] = 10.0f;
    r.obj_zoom = 1.0f;
    for (f32& f : r.terrain_speed) f = 1.0f;
    for (i32& w : r.linked_defs) w = -1;
    return r;
}

// The side of a cells x cells map in world units.
inline i32 world_side(i32 cells) { return cells * MAP_SECTOR_SIDE * MAP_TILE_SIZE; }

// A draw of the simulation generator in lo..hi - 1.
inline i32 random_in(i32 lo, i32 hi) { return lo + static_cast<i32>(sim_random() % static_cast<u32>(hi - lo)); }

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
