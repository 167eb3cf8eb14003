// The spotting scan on a 32 x 32-cell map with 150 to 1500 objects, two
// armies mixed over the map, a fifth of them in the air, one in ten looking
// (lookouts of sight 400 and one radar of sight 2000 in five): one "step"
// here is every one of them scanning once, as they do every step while they
// wait with radar or move on a move order.
//
// The scan walks the rows, as it must to see what moved this step (the
// object grid is rebuilt only once a step), so its reference is the least a
// walk can do: reading every row's side and position once per scanner
// ("x_bare_walk"). "step_share" is the part of the 50 ms simulation step the
// scans take, "per_scan_ns" the cost of one scan and "per_row_ns" that cost
// over the rows walked (flat: one scan grows with the rows, linearly).
#include <benchmark/benchmark.h>

#include <cstring>

#include "ai/sight.h"
#include "bench_timing.h"
#include "map/terrain.h"
#include "sim/objects.h"
#include "sim/random.h"
#include "sim/resource_defs.h"

namespace {
using bench::Clock;

constexpr i32 MAP_CELLS = 32;  // 10240 x 10240 world units
constexpr i32 LOOKOUT_SIGHT = 400;
constexpr i32 RADAR_SIGHT = 2000;

i32 scanners[OBJ_TABLE_ROWS];
i32 scanner_count = 0;

void make_world(i32 objects) {
    obj_reset_tables();
    map_set_size(MAP_CELLS, MAP_CELLS);
    std::memset(&resource_def_table[0], 0, 3 * sizeof(ResourceDef));
    std::strcpy(resource_def_table[1].name, "Tank");
    resource_def_table[1].type = DEF_TYPE_LAND;
    std::strcpy(resource_def_table[2].name, "Jet");
    resource_def_table[2].type = DEF_TYPE_AIR;
    for (i32 d = 1; d < 3; ++d) resource_def_table[d].graphic = GFX_IMAGE;
    resource_def_count = 3;
    sim_seed_random(7);
    object_count = 1;
    scanner_count = 0;
    for (i32 i = 0; i < objects; ++i) {
        const i32 row = object_count++;
        ObjectRecord& o = object_table[row];
        PlacementRecord& p = placement_table[row];
        const bool flies = i % 5 == 4;
        o.def = flies ? 2 : 1;
        o.size = 12.0f;
        o.stealth = 100;
        o.target = -1;
        p.graphic = GFX_IMAGE;
        p.side = static_cast<u8>(SIDE_OWN + i % 2);
        p.altitude = static_cast<i16>(flies ? 100 : 0);
        p.x = static_cast<f32>(sim_random() % (MAP_CELLS * MAP_CELL_SIZE));
        p.y = static_cast<f32>(sim_random() % (MAP_CELLS * MAP_CELL_SIZE));
        if (i % 10 == 0) {
            o.sight = i % 50 == 0 ? RADAR_SIGHT : LOOKOUT_SIGHT;
            scanners[scanner_count++] = row;
        }
    }
}

void tear_down() {
    obj_reset_tables();
    map_reset_terrain_store();
}

// Every row's side and position read once: the floor under any row walk.
f32 bare_walk() {
    f32 sum = 0.0f;
    for (i32 row = obj_used_rows() - 1; row >= 1; --row) {
        const PlacementRecord& p = placement_table[row];
        if (p.side != SIDE_BRIDGE) sum += p.x - p.y;
    }
    return sum;
}

void one_step() {
    for (i32 k = 0; k < scanner_count; ++k) ai_spot_enemies(scanners[k]);
}

void BM_SpottingPerStep(benchmark::State& state) {
    make_world(static_cast<i32>(state.range(0)));
    const double reference = bench::reference_ns(3, [] {
        for (i32 k = 0; k < scanner_count; ++k) benchmark::DoNotOptimize(bare_walk());
    });
    const auto t0 = Clock::now();
    for (auto _ : state) {
        one_step();
        benchmark::ClobberMemory();
    }
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() /
                      static_cast<double>(state.iterations());
    bench::report_ratio(state, t0, reference, "x_bare_walk");
    i32 seen = 0;
    for (i32 row = 1; row < object_count; ++row) seen += (object_table[row].flags & OBJF_SEEN) != 0;
    state.counters["scanners"] = scanner_count;
    state.counters["seen"] = seen;
    state.counters["step_share"] = ns / bench::STEP_NS;
    state.counters["per_scan_ns"] = ns / scanner_count;
    state.counters["per_row_ns"] = ns / scanner_count / static_cast<double>(state.range(0));
    tear_down();
}

}  // namespace

BENCHMARK(BM_SpottingPerStep)->Arg(150)->Arg(500)->Arg(1500)->Unit(benchmark::kMicrosecond);
