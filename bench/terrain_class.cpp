// The terrain question as movement, weapons and the path search ask it: one
// map_terrain_class_at per call with 0, 100 and 1000 objects in the object
// grid (half buildings with collision masks, half units), once for a
// structure-only query and once for a unit asking its way. Each is measured
// against the tile-only query of the same points in the same run (counter
// "x_tiles_only": what the object override costs on top of the table
// lookups); "ns_per_call" is the cost of one query.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "map/terrain.h"
#include "map/terrain_query.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"

namespace {
using Clock = std::chrono::steady_clock;

constexpr i32 MAP_CELLS = 16;
constexpr i32 WORLD = MAP_CELLS * MAP_CELL_SIZE;
constexpr i32 POINTS = 4096;
constexpr i32 BUILDING_DEF = 1, UNIT_DEF = 2;

struct Lcg {
    u32 state;
    i32 next(i32 range) {
        state = state * 214013u + 2531011u;
        return static_cast<i32>((state >> 16) & 0x7FFF) * range / 32768;
    }
};

std::vector<u16> mask(64 * 64);

void make_map() {
    map_set_size(MAP_CELLS, MAP_CELLS);
    map_reset_tiles(1);
    map_reset_sectors(1);
    std::vector<u16> picture(TILE_PIXELS);
    for (i32 i = 0; i < TILE_PIXELS; ++i) picture[i] = static_cast<u16>(i & 0x7FFF);
    const i32 ground = map_add_tile(picture.data());
    terrain_tile_table[ground].class_word = TERRAIN_SOFT_DIRT;
    u16 tiles[MAP_SECTOR_TILES];
    for (u16& t : tiles) t = static_cast<u16>(ground);
    const i32 s = map_add_sector(tiles);
    for (i32 c = 0; c < MAP_CELLS * MAP_CELLS; ++c) map_cell_grid[c] = s;
}

void make_defs() {
    for (i32 y = 0; y < 64; ++y)
        for (i32 x = 0; x < 64; ++x) mask[y * 64 + x] = x < 32 ? 0x1234 : 0;
    ResourceDef& b = resource_def_table[BUILDING_DEF];
    b = ResourceDef{};
    b.type = DEF_TYPE_BUILDING;
    b.link_image[0] = Image{mask.data(), 64, 64, 0, 0, 0, 0};
    ResourceDef& u = resource_def_table[UNIT_DEF];
    u = ResourceDef{};
    u.type = DEF_TYPE_LAND;
    u.armor_class = 2;
}

// n objects scattered over the map, every other one a building; the first
// unit is the one that asks. Returns its row (0 when there is none).
i32 place_objects(i32 n) {
    obj_reset_tables();
    Lcg r{7};
    i32 asking = 0;
    for (i32 i = 0; i < n; ++i) {
        const i32 row = i + 1;
        ObjectRecord& o = object_table[row];
        o = ObjectRecord{};
        o.target = o.target_2 = -1;
        o.next_in_cell = -1;
        o.def = i % 2 ? UNIT_DEF : BUILDING_DEF;
        o.size = 8;
        PlacementRecord& p = placement_table[row];
        p = PlacementRecord{};
        p.graphic = GFX_IMAGE;
        p.side = SIDE_OWN;
        p.x = static_cast<f32>(r.next(WORLD));
        p.y = static_cast<f32>(r.next(WORLD));
        for (i32 k = 0; k < 4; ++k) o.bounds[k] = (k % 2 ? p.y : p.x) + (k < 2 ? -8.0f : 8.0f);
        if (o.def == UNIT_DEF && !asking) asking = row;
        object_count = row + 1;
    }
    obj_grid_allocate();
    obj_grid_rebuild();
    return asking;
}

std::vector<i32> make_points() {
    std::vector<i32> xy(2 * POINTS);
    Lcg r{99};
    for (i32& v : xy) v = r.next(WORLD);
    return xy;
}

i32 query_all(const std::vector<i32>& xy) {
    i32 sum = 0;
    for (i32 i = 0; i < POINTS; ++i) sum += map_terrain_class_at(xy[2 * i], xy[2 * i + 1]);
    return sum;
}

double best_ns_per_call(const std::vector<i32>& xy) {
    double best = 0.0;
    for (int batch = 0; batch < 6; ++batch) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(query_all(xy));
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / POINTS;
        if (batch == 1 || (batch > 1 && ns < best)) best = ns;
    }
    return best;
}

void run(benchmark::State& state, bool with_asking_unit) {
    make_map();
    make_defs();
    const i32 asking = place_objects(static_cast<i32>(state.range(0)));
    const std::vector<i32> xy = make_points();
    double reference = 0.0;
    {
        TerrainQueryScope tiles(TERRAIN_QUERY_TILES_ONLY);
        reference = best_ns_per_call(xy);
    }
    TerrainQueryScope scope(TERRAIN_QUERY_NORMAL, 0, with_asking_unit ? asking : 0);
    const auto t0 = Clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(query_all(xy));
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() /
                      (static_cast<double>(state.iterations()) * POINTS);
    state.counters["ns_per_call"] = ns;
    state.counters["x_tiles_only"] = ns / reference;
    state.SetItemsProcessed(state.iterations() * POINTS);
    obj_grid_free();
    obj_reset_tables();
    map_reset_terrain_store();
}

void BM_TerrainClassStructures(benchmark::State& state) { run(state, false); }
void BM_TerrainClassAskingUnit(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_TerrainClassStructures)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TerrainClassAskingUnit)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
