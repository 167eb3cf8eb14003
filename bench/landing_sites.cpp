// The landing-site search of aircraft coming home: 20 to 200 aircraft aloft
// over a 32 x 32-cell map with runways scattered over it, every
// one of them asking for a site within 640 in one step (more than ever ask
// at once in play). The search walks the object grid round the aircraft; it
// is measured against copying the rows of the tables it could touch in the
// same run (counter "x_table_copy"); "step_share" is the part of the 50 ms
// step the searches take and "per_aircraft_ns" how the cost grows with the
// number aloft.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "ai/air_parks.h"
#include "ai/behaviour_aircraft.h"
#include "bench_timing.h"
#include "map/terrain.h"
#include "sim/objects.h"
#include "sim/random.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"

namespace {

constexpr i32 MAP_CELLS = 32;  // 10240 x 10240 world units
constexpr i32 SITES = 120;
constexpr i32 GROUND_UNITS = 1200;

i32 add_row(i32 def, i32 side, i32 altitude) {
    const i32 row = object_count++;
    object_table[row].def = def;
    placement_table[row].graphic = GFX_IMAGE;
    placement_table[row].side = static_cast<u8>(side);
    placement_table[row].altitude = static_cast<i16>(altitude);
    placement_table[row].x = static_cast<f32>(sim_random() % (MAP_CELLS * MAP_CELL_SIZE));
    placement_table[row].y = static_cast<f32>(sim_random() % (MAP_CELLS * MAP_CELL_SIZE));
    return row;
}

// Rows 1.. hold the aircraft, then the sites and a crowd on the ground.
void make_world(i32 aircraft) {
    obj_reset_tables();
    map_set_size(MAP_CELLS, MAP_CELLS);
    std::memset(&resource_def_table[0], 0, 4 * sizeof(ResourceDef));
    const char* names[] = {"None", "Fighter", "Runway", "Tank"};
    for (i32 d = 1; d < 4; ++d) {
        std::strcpy(resource_def_table[d].name, names[d]);
        resource_def_table[d].graphic = GFX_IMAGE;
    }
    resource_def_table[1].type = DEF_TYPE_AIR;
    resource_def_table[2].type = DEF_TYPE_BUILDING;
    resource_def_table[2].frag_flags = DEF_FRAG_RUNWAY;
    resource_def_table[3].type = DEF_TYPE_LAND;
    resource_def_count = 4;
    sim_seed_random(7);
    object_count = 1;
    for (i32 i = 0; i < aircraft; ++i) {
        const i32 row = add_row(1, 1 + i % 2, 300);
        object_table[row].mode_byte = MODE_PLANE;
        object_table[row].process = ai_state_land_at_base;
        object_table[row].dest_x = static_cast<i32>(placement_table[row].x);
        object_table[row].dest_y = static_cast<i32>(placement_table[row].y);
        object_table[row].home_x = object_table[row].dest_x;
        object_table[row].home_y = object_table[row].dest_y;
    }
    for (i32 i = 0; i < SITES; ++i) add_row(2, 1 + i % 2, 0);
    for (i32 i = 0; i < GROUND_UNITS; ++i) add_row(3, 1 + i % 2, 0);
    obj_grid_allocate();
    obj_grid_rebuild();
}

void tear_down() {
    obj_grid_free();
    obj_reset_tables();
    map_reset_terrain_store();
}

i32 search_step(i32 aircraft) {
    i32 found = 0;
    for (i32 row = 1; row <= aircraft; ++row)
        found += ai_find_landing_site_near(row, static_cast<i32>(placement_table[row].x),
                                           static_cast<i32>(placement_table[row].y), LANDING_SEARCH_RADIUS) > 1;
    return found;
}

void BM_LandingSiteSearchPerStep(benchmark::State& state) {
    const i32 aircraft = static_cast<i32>(state.range(0));
    make_world(aircraft);
    static std::vector<ObjectRecord> object_copy(OBJ_TABLE_ROWS);
    static std::vector<PlacementRecord> placement_copy(OBJ_TABLE_ROWS);
    const bench::Times reference = bench::reference_times(20, [] {
        std::memcpy(static_cast<void*>(object_copy.data()), object_table,
                    sizeof(ObjectRecord) * static_cast<size_t>(object_count));
        std::memcpy(placement_copy.data(), placement_table, sizeof(PlacementRecord) * static_cast<size_t>(object_count));
        benchmark::ClobberMemory();
    });
    i32 found = 0;
    const bench::Start start;
    for (auto _ : state) {
        found = search_step(aircraft);
        benchmark::DoNotOptimize(found);
    }
    bench::report_ratios(state, start, reference, "x_table_copy");
    bench::report_step_share(state, start);
    state.counters["per_aircraft_ns"] = bench::per_iteration(state, start).wall_ns / aircraft;
    state.counters["sites_found"] = found;
    tear_down();
}

}  // namespace

BENCHMARK(BM_LandingSiteSearchPerStep)->Arg(20)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);
