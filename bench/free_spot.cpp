// The free-spot search that puts a produced unit beside its factory, with
// the factory crowded by earlier units. Every candidate spot is one pass over
// the object table, so each search is measured against a single such pass
// over the same table in the same run (counter "x_one_pass": how many passes
// a search costs). Two crowds: one the search gets through after a few rings,
// and one that fills the whole search area, the worst case of 41 rings of 32
// directions.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench_timing.h"
#include "map/terrain.h"
#include "sim/map_bounds.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"

namespace {
using bench::Clock;

constexpr i32 MAP_CELLS = 16;  // 5120 x 5120 world units
constexpr i32 FACTORY_X = 2560;
constexpr i32 FACTORY_Y = 2560;

i32 add_object(i32 def, i32 x, i32 y) {
    const i32 row = object_count;
    object_table[row].def = def;
    placement_table[row].graphic = GFX_IMAGE;
    placement_table[row].x = static_cast<f32>(x);
    placement_table[row].y = static_cast<f32>(y);
    object_table[row].size = 12;
    object_count = row + 1;
    return row;
}

// A factory with units standing `spacing` apart in a square of `half` around
// it, plus a thin scatter of units over the rest of the map so the table
// holds about as many rows as a late mission. Returns the factory's row.
i32 make_world(i32 spacing, i32 half) {
    obj_reset_tables();
    map_set_size(MAP_CELLS, MAP_CELLS);
    std::memset(&resource_def_table[0], 0, 2 * sizeof(ResourceDef));
    ResourceDef& d = resource_def_table[1];
    std::strcpy(d.name, "Tank");
    d.graphic = GFX_IMAGE;
    d.type = DEF_TYPE_LAND;
    resource_def_count = 2;
    object_count = 1;
    const i32 factory = add_object(1, FACTORY_X, FACTORY_Y);
    for (i32 y = FACTORY_Y - half; y <= FACTORY_Y + half; y += spacing)
        for (i32 x = FACTORY_X - half; x <= FACTORY_X + half; x += spacing)
            if (object_count < OBJ_TABLE_ROWS - 1) add_object(1, x, y);
    for (i32 y = 100; y < MAP_CELLS * MAP_CELL_SIZE && object_count < 1500; y += 150)
        for (i32 x = 100; x < MAP_CELLS * MAP_CELL_SIZE && object_count < 1500; x += 150) add_object(1, x, y);
    return factory;
}

// One pass over the table that finds nothing (a point far from everyone).
double one_pass_ns(i32 factory) {
    return bench::reference_ns(2000, [&] {
        i32 x = 1, y = 1;
        benchmark::DoNotOptimize(x);
        i32 hit = obj_any_object_near(x, y, 8, factory);
        benchmark::DoNotOptimize(hit);
    });
}

void run_search(benchmark::State& state, i32 spacing, i32 half) {
    const i32 factory = make_world(spacing, half);
    const double reference = one_pass_ns(factory);
    i32 out_x = 0, out_y = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        obj_find_free_spot_near(FACTORY_X, FACTORY_Y, factory, &out_x, &out_y);
        benchmark::DoNotOptimize(out_x);
        benchmark::DoNotOptimize(out_y);
    }
    bench::report_ratio(state, t0, reference, "x_one_pass");
    state.counters["rows"] = object_count;
    state.counters["found"] = out_x != FACTORY_X || out_y != FACTORY_Y;
    obj_reset_tables();
    map_reset_terrain_store();
}

// Units 60 apart out to 240 around the factory: free ground beyond.
void BM_FreeSpotNearCrowdedFactory(benchmark::State& state) { run_search(state, 60, 240); }

// Units 50 apart out to 800: no spot anywhere in the search area.
void BM_FreeSpotNoneFree(benchmark::State& state) { run_search(state, 50, 800); }

void BM_OneTablePass(benchmark::State& state) {
    const i32 factory = make_world(60, 240);
    for (auto _ : state) {
        i32 x = 1, y = 1;
        benchmark::DoNotOptimize(x);
        i32 hit = obj_any_object_near(x, y, 8, factory);
        benchmark::DoNotOptimize(hit);
    }
    obj_reset_tables();
    map_reset_terrain_store();
}

}  // namespace

BENCHMARK(BM_OneTablePass);
BENCHMARK(BM_FreeSpotNearCrowdedFactory)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FreeSpotNoneFree)->Unit(benchmark::kMillisecond);
