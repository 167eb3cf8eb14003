// The radius queries that units ask every step, on a 32 x 32-cell map with a
// few hundred to fifteen hundred units: one "step" here is every unit asking
// whether another stands within 64 of a point beside it. The grid walk is
// measured against a plain scan of the whole table giving the same answers,
// in the same run (counter "x_full_scan"); "step_share" is the part of the
// 50 ms simulation step the queries take, and "per_unit_ns" shows how the
// cost grows with the count (flat: linear in the units, not their square).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "ai/object_bounds.h"
#include "bench_timing.h"
#include "map/terrain.h"
#include "sim/objects.h"
#include "sim/random.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"

namespace {
using bench::Clock;

constexpr i32 MAP_CELLS = 32;  // 10240 x 10240 world units
constexpr i32 REACH = 64;

void make_world(i32 units) {
    obj_reset_tables();
    map_set_size(MAP_CELLS, MAP_CELLS);
    std::memset(&resource_def_table[0], 0, 2 * sizeof(ResourceDef));
    ResourceDef& d = resource_def_table[1];
    std::strcpy(d.name, "Tank");
    d.graphic = GFX_IMAGE;
    d.type = DEF_TYPE_LAND;
    resource_def_count = 2;
    sim_seed_random(99);
    object_count = 1;
    for (i32 i = 0; i < units; ++i) {
        const i32 row = object_count++;
        object_table[row].def = 1;
        placement_table[row].graphic = GFX_IMAGE;
        placement_table[row].x = static_cast<f32>(sim_random() % (MAP_CELLS * MAP_CELL_SIZE));
        placement_table[row].y = static_cast<f32>(sim_random() % (MAP_CELLS * MAP_CELL_SIZE));
    }
    obj_grid_allocate();
    obj_grid_rebuild();
}

void tear_down() {
    obj_grid_free();
    obj_reset_tables();
    map_reset_terrain_store();
}

// The same question answered by looking at every row.
i32 full_scan(i32 x, i32 y, i32 r, i32 asker) {
    for (i32 row = 1; row < object_count; ++row) {
        if (row == asker || placement_table[row].altitude > 0) continue;
        const f64 dx = placement_table[row].x - x, dy = placement_table[row].y - y;
        if (static_cast<i64>(std::sqrt(dx * dx + dy * dy)) <= r) return 1;
    }
    return 0;
}

template <class Query>
i32 one_step(Query&& query) {
    i32 hits = 0;
    for (i32 row = 1; row < object_count; ++row) {
        const i32 x = static_cast<i32>(placement_table[row].x) + 40, y = static_cast<i32>(placement_table[row].y);
        hits += query(x, y, REACH, row);
    }
    return hits;
}

void BM_RadiusQueriesPerStep(benchmark::State& state) {
    make_world(static_cast<i32>(state.range(0)));
    const double reference = bench::reference_ns(3, [] { benchmark::DoNotOptimize(one_step(full_scan)); });
    i32 hits = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        hits = one_step(ai_any_other_object_within_radius);
        benchmark::DoNotOptimize(hits);
    }
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() /
                      static_cast<double>(state.iterations());
    bench::report_ratio(state, t0, reference, "x_full_scan");
    state.counters["step_share"] = ns / bench::STEP_NS;
    state.counters["per_unit_ns"] = ns / static_cast<double>(state.range(0));
    state.counters["answers_agree"] = hits == one_step(full_scan);
    tear_down();
}

}  // namespace

BENCHMARK(BM_RadiusQueriesPerStep)->Arg(150)->Arg(500)->Arg(1500)->Unit(benchmark::kMicrosecond);
