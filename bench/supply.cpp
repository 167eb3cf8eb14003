// The economy's share of a simulation step: the arrival queue full (1024
// entries counting down) and 64 supply sources, each with a depot and a
// fleet of carriers on their runs, on a 32 x 32-cell map; budget: the step's
// wall time over the 50 ms step, cpu_ms beside it. Then 300 mines among 1500
// units, the mines' own handlers walked once per iteration, as a ratio
// (x_copy) to a copy of the object and placement tables they walk, timed in
// the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "ai/arrival_queue.h"
#include "ai/arrivals.h"
#include "ai/behaviour_mines.h"
#include "ai/supply.h"
#include "bench_timing.h"
#include "map/terrain.h"
#include "sim/armour_classes.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/random.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"

namespace {

constexpr i32 CELLS = 32;
constexpr i32 SOURCES = 64;
constexpr i32 MINES = 300;
constexpr i32 UNITS = 1500;

ObjectRecord object_copy[OBJ_TABLE_ROWS];
PlacementRecord placement_copy[OBJ_TABLE_ROWS];

i32 def(i32 index, const char* name, i32 type, i32 armor, f32 speed) {
    ResourceDef& d = resource_def_table[index];
    std::memset(&d, 0, sizeof d);
    std::strcpy(d.name, name);
    d.graphic = GFX_IMAGE;
    d.type = type;
    d.armor_class = armor;
    d.speed = speed;
    d.vectors[0] = 10.0f;
    d.obj_zoom = 1.0f;
    d.building_list = -1;
    for (f32& f : d.terrain_speed) f = 1.0f;
    if (resource_def_count <= index) resource_def_count = index + 1;
    return index;
}

void make_map() {
    obj_reset_tables();
    obj_reset_spawn_state();
    obj_reset_step_state();
    ai_reset_arrival_queue();
    lodgements_placed = 1;
    fog_setting = 0;
    simulation_enabled = 1;
    sim_seed_random(1);
    map_set_size(CELLS, CELLS);
    map_reset_tiles(1);
    map_reset_sectors(1);
    std::vector<u16> pixels(TILE_PIXELS, 0x1234);
    const i32 t = map_add_tile(pixels.data());
    terrain_tile_table[t].class_word = 6;
    u16 tiles[MAP_SECTOR_TILES];
    for (u16& k : tiles) k = static_cast<u16>(t);
    const i32 sector = map_add_sector(tiles);
    for (i32 c = 0; c < CELLS * CELLS; ++c) map_cell_grid[c] = sector;
    obj_grid_allocate();
    std::memset(&resource_def_table[0], 0, sizeof(ResourceDef));
    resource_def_count = 1;
}

i32 random_coordinate() { return 100 + sim_random() % (CELLS * 320 - 200); }

void make_economy() {
    make_map();
    const i32 truck = def(1, "Truck", DEF_TYPE_SUPPLY, 0, 3.0f);
    resource_def_table[truck].supplies = 100;
    const i32 depot = def(2, "Depot", DEF_TYPE_BUILDING, ARMOR_DEPOT, 0.0f);
    const i32 source = def(3, "Well", DEF_TYPE_BUILDING, 0, 0.0f);
    const i32 tank = def(4, "Tank", DEF_TYPE_LAND, 0, 2.0f);
    ResourceDef& s = resource_def_table[source];
    s.supply_line[SUPPLYLINE_MAX_CARRIERS] = 4;
    s.supply_line[SUPPLYLINE_CARRIER_A] = s.supply_line[SUPPLYLINE_CARRIER_B] = truck;
    s.building_list = 0;
    side_supply_cap_table[0] = side_supply_cap_table[1] = SUPPLY_CAPACITY_MAX;
    i32 producer = 0;
    for (i32 k = 0; k < SOURCES; ++k) {
        const i32 x = random_coordinate();
        const i32 y = random_coordinate();
        obj_spawn(depot, x, y, 0, nullptr, 0, 1 + k % 2);
        const i32 sx = random_coordinate();
        const i32 sy = random_coordinate();
        producer = obj_spawn(source, sx, sy, 0, ai_state_supply_source, 0, 1 + k % 2);
    }
    // Fleets at full strength: run until every source has its carriers out.
    for (i32 s = 0; s < 4 * SUPPLY_CARRIER_INTERVAL + 10; ++s) {
        obj_run_tick();
        ++simulation_tick;
    }
    for (i32 k = 0; k < ARRIVAL_QUEUE_MAX; ++k) ai_queue_arrival(producer, tank, 2160, ARRIVAL_BESIDE);
}

void BM_EconomyStep(benchmark::State& state) {
    make_economy();
    const bench::Start start;
    for (auto _ : state) {
        obj_run_tick();
        ++simulation_tick;
    }
    bench::report_step_share(state, start);
    i32 carriers = 0, queued = 0;
    for (i32 r = 0; r < obj_used_rows(); ++r) carriers += (object_table[r].flags & OBJF_SUPPLY_CARRIER) ? 1 : 0;
    for (const PendingArrival& a : arrival_queue) queued += a.def_word != 0 ? 1 : 0;
    state.counters["carriers"] = carriers;
    state.counters["queued"] = queued;
}
BENCHMARK(BM_EconomyStep)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_Mines(benchmark::State& state) {
    make_map();
    const i32 tank = def(1, "Tank", DEF_TYPE_LAND, 0, 2.0f);
    const i32 mine = def(2, "Mine", DEF_TYPE_GENERIC, 0, 0.0f);
    for (i32 k = 0; k < UNITS; ++k) {
        const i32 x = random_coordinate();
        const i32 y = random_coordinate();
        obj_spawn(tank, x, y, 0, nullptr, 0, 1 + k % 2);
    }
    i32 rows[MINES];
    for (i32& r : rows) {
        const i32 x = random_coordinate();
        const i32 y = random_coordinate();
        r = obj_spawn(mine, x, y, 0, ai_state_mine, 0, 1);
        object_table[r].weapon_p4 = 1;  // far too small to go off: every mine looks every step
    }
    obj_grid_rebuild();
    const bench::Times reference = bench::reference_times(20, [] {
        std::memcpy(static_cast<void*>(object_copy), object_table, sizeof object_table);
        std::memcpy(placement_copy, placement_table, sizeof placement_table);
        benchmark::DoNotOptimize(object_copy);
        benchmark::ClobberMemory();
    });
    const bench::Start start;
    for (auto _ : state) {
        for (i32 r : rows) {
            object_table[r].state_counter = 1;  // never old enough to be taken away
            ai_state_mine(r);
        }
        benchmark::ClobberMemory();
    }
    bench::report_ratios(state, start, reference, "x_copy");
}
BENCHMARK(BM_Mines)->Unit(benchmark::kMicrosecond);

}  // namespace
