// Mid-air separation with 20 to 200 aircraft aloft on a 32 x 32-cell map:
// one "step" here is every aircraft looking for another at its height within
// 48, through the object grid. Measured against two references in the same
// run: the scan of every dynamic row that gives the same answers
// ("x_full_scan") and a copy of the table rows that scan walks
// ("x_table_copy"). "step_share" is the part of the 50 ms simulation step the
// search takes; "per_aircraft_ns" shows how it grows with the count.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "ai/manoeuvres.h"
#include "bench_timing.h"
#include "map/terrain.h"
#include "sim/objects.h"
#include "sim/random.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"

namespace {

constexpr i32 MAP_CELLS = 32;

void make_world(i32 aircraft) {
    obj_reset_tables();
    map_set_size(MAP_CELLS, MAP_CELLS);
    std::memset(&resource_def_table[0], 0, 2 * sizeof(ResourceDef));
    ResourceDef& d = resource_def_table[1];
    std::strcpy(d.name, "Jet");
    d.graphic = GFX_IMAGE;
    d.type = DEF_TYPE_AIR;
    resource_def_count = 2;
    sim_seed_random(7);
    object_count = 1;
    // Squadrons of ten in a few places, so that some of them meet.
    for (i32 i = 0; i < aircraft; ++i) {
        const i32 row = object_count++;
        ObjectRecord& o = object_table[row];
        PlacementRecord& p = placement_table[row];
        o.def = 1;
        o.id = static_cast<i32>(OBJ_ID_BASE) + row;
        o.mode_byte = MODE_PLANE;
        p.graphic = GFX_IMAGE;
        const i32 squadron = i / 10;
        const i32 cx = 600 + (squadron * 2371) % (MAP_CELLS * MAP_CELL_SIZE - 1200);
        const i32 cy = 600 + (squadron * 1543) % (MAP_CELLS * MAP_CELL_SIZE - 1200);
        const i32 dx = sim_random() % 300;
        const i32 dy = sim_random() % 300;
        p.x = static_cast<f32>(cx + dx);
        p.y = static_cast<f32>(cy + dy);
        p.altitude = static_cast<i16>(200 + 50 * (sim_random() % 3));
    }
    obj_grid_allocate();
    obj_grid_rebuild();
}

void tear_down() {
    obj_grid_free();
    obj_reset_tables();
    map_reset_terrain_store();
}

template <class Search>
i32 one_step(Search&& search) {
    i32 found = 0;
    for (i32 row = 1; row < object_count; ++row) found += search(row) >= 0;
    return found;
}

void BM_MidairSeparationPerStep(benchmark::State& state) {
    make_world(static_cast<i32>(state.range(0)));
    const bench::Times scan =
        bench::reference_times(3, [] { benchmark::DoNotOptimize(one_step(ai_midair_conflict_row_full_scan)); });
    // The rows every aircraft's scan reads, copied once per aircraft.
    std::vector<ObjectRecord> objects(static_cast<size_t>(object_count));
    std::vector<PlacementRecord> places(static_cast<size_t>(object_count));
    const bench::Times copy = bench::reference_times(3, [&] {
        for (i32 row = 1; row < object_count; ++row) {
            std::memcpy(static_cast<void*>(objects.data()), object_table,
                        sizeof(ObjectRecord) * static_cast<size_t>(object_count));
            std::memcpy(places.data(), placement_table, sizeof(PlacementRecord) * static_cast<size_t>(object_count));
            benchmark::DoNotOptimize(objects.data());
            benchmark::DoNotOptimize(places.data());
        }
    });
    i32 found = 0;
    const bench::Start start;
    for (auto _ : state) {
        found = one_step(ai_midair_conflict_row);
        benchmark::DoNotOptimize(found);
    }
    bench::report_ratios(state, start, scan, "x_full_scan");
    bench::report_ratios(state, start, copy, "x_table_copy");
    bench::report_step_share(state, start);
    state.counters["per_aircraft_ns"] = bench::per_iteration(state, start).wall_ns / static_cast<double>(state.range(0));
    state.counters["meeting"] = found;
    bool agree = true;
    for (i32 row = 1; row < object_count; ++row)
        agree = agree && ai_midair_conflict_row(row) == ai_midair_conflict_row_full_scan(row);
    state.counters["answers_agree"] = agree;
    tear_down();
}

}  // namespace

BENCHMARK(BM_MidairSeparationPerStep)->Arg(20)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);
