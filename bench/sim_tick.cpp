// One simulation step with moving objects, a third of them driving into walls
// (blocked, searching for a free heading): 1500 of them on a 32 x 32-cell map,
// and from 150 to 3000 at the same density. Counters per step, wall time and
// CPU time (the machine is shared, so CPU time is the steadier figure):
// p50_ms/p99_ms and cpu_p50_ms/cpu_p99_ms; goal_cpu_p99 (CPU p99 over the
// 1 ms a step should take at 1500 units) and budget_p99 (p99 over the 50 ms
// step); goal_cpu_p99_scaled: CPU p99 over the goal grown in step with the
// units (1 ms at 1500, so 2 ms at 3000: growth no worse than linear at the
// same density); growth: CPU time per unit over that of the 150-unit run; x_memcpy:
// the step's median over a copy of the object and placement tables it walks,
// timed in the same run, and x_memcpy_cpu the same in CPU time (the steadier
// of the two on a loaded machine). Single core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

#include "bench_timing.h"
#include "ai/ground_movement.h"
#include "map/terrain.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/random.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"

namespace {
using Clock = std::chrono::steady_clock;

constexpr i32 DENSITY_CELLS = 32;  // cells a side for DENSITY_UNITS
constexpr i32 DENSITY_UNITS = 1500;
constexpr double STEP_GOAL_MS = 1.0;

// CPU time per unit of the smallest run, the base of the growth counter.
double base_cpu_per_unit_ms = 0.0;

double cpu_ms() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

ObjectRecord object_copy[OBJ_TABLE_ROWS];
PlacementRecord placement_copy[OBJ_TABLE_ROWS];

// Keeps the unit going along its heading; a blocked one turns a little.
i32 drive(i32 row) {
    ObjectRecord& o = object_table[row];
    if (o.blocked_steps > 8) placement_table[row].heading = static_cast<i16>((placement_table[row].heading + 512) & 4095);
    o.speed = o.max_speed;
    ai_set_velocity_from_heading(row);
    return 1;
}

i32 add_tile(u16 cls, u16 seed) {
    std::vector<u16> pixels(TILE_PIXELS);
    for (i32 i = 0; i < TILE_PIXELS; ++i) pixels[i] = static_cast<u16>((seed * 131 + i) & TILE_PIXEL_COLOUR);
    const i32 t = map_add_tile(pixels.data());
    if (t > 0) terrain_tile_table[t].class_word = cls;
    return t;
}

void make_world(i32 units, i32 cells) {
    obj_reset_tables();
    obj_reset_spawn_state();
    obj_reset_step_state();
    lodgements_placed = 1;
    fog_setting = 0;
    simulation_enabled = 1;
    sim_seed_random(1);
    map_set_size(cells, cells);
    map_reset_tiles(1);
    map_reset_sectors(1);
    const i32 ground = add_tile(6, 1);
    const i32 wall = add_tile(1, 2);
    // Every cell: hard dirt with a wall along its east edge, broken in the middle.
    u16 tiles[MAP_SECTOR_TILES];
    for (i32 k = 0; k < MAP_SECTOR_TILES; ++k) {
        const i32 tx = k % MAP_SECTOR_SIDE, ty = k / MAP_SECTOR_SIDE;
        tiles[k] = static_cast<u16>(tx == 9 && (ty < 4 || ty > 5) ? wall : ground);
    }
    const i32 sector = map_add_sector(tiles);
    for (i32 c = 0; c < cells * cells; ++c) map_cell_grid[c] = sector;
    obj_grid_allocate();

    std::memset(&resource_def_table[0], 0, 2 * sizeof(ResourceDef));
    ResourceDef& d = resource_def_table[1];
    std::strcpy(d.name, "Tank");
    d.graphic = GFX_IMAGE;
    d.type = DEF_TYPE_LAND;
    d.speed = 1.0f;
    d.vectors[0] = 10.0f;
    d.obj_zoom = 1.0f;
    const f32 factors[16] = {1, 0, 1, 1, 0.5f, 0.5f, 1, 0.9f, 0.85f, 0, 0, 0, 0.16f, 0.95f, 0.8f, 0};
    std::memcpy(d.terrain_speed, factors, sizeof factors);
    resource_def_count = 2;
    for (i32 i = 0; i < units; ++i) {
        const i32 x = 40 + sim_random() % (cells * 320 - 80);
        const i32 y = 40 + sim_random() % (cells * 320 - 80);
        // Every third unit heads due east, into the walls.
        const i32 heading = i % 3 == 0 ? 0 : sim_random() % 4096;
        const i32 row = obj_spawn(1, x, y, static_cast<i16>(heading), drive, 0, 1 + i % 2);
        if (row > 0) object_table[row].counted = 1;
    }
}

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

void BM_CopyTables(benchmark::State& state) {
    for (auto _ : state) {
        std::memcpy(static_cast<void*>(object_copy), object_table, sizeof object_table);
        std::memcpy(placement_copy, placement_table, sizeof placement_table);
        benchmark::DoNotOptimize(object_copy);
        benchmark::DoNotOptimize(placement_copy);
        benchmark::ClobberMemory();
    }
}

void run_ticks(benchmark::State& state, i32 units) {
    // The same units per cell as 1500 on 32 x 32.
    const i32 cells = static_cast<i32>(std::lround(DENSITY_CELLS * std::sqrt(static_cast<double>(units) / DENSITY_UNITS)));
    make_world(units, cells);
    for (i32 i = 0; i < 20; ++i) {  // let the blocked ones reach their walls
        obj_run_tick();
        ++simulation_tick;
    }
    std::vector<double> copies, cpu_copies;
    for (i32 i = 0; i < 50; ++i) {
        const auto t0 = Clock::now();
        const double c0 = cpu_ms();
        std::memcpy(static_cast<void*>(object_copy), object_table, sizeof object_table);
        std::memcpy(placement_copy, placement_table, sizeof placement_table);
        benchmark::DoNotOptimize(object_copy);
        benchmark::DoNotOptimize(placement_copy);
        benchmark::ClobberMemory();
        cpu_copies.push_back(cpu_ms() - c0);
        copies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::vector<double> steps, cpu_steps;
    i32 blocked = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const double c0 = cpu_ms();
        obj_run_tick();
        ++simulation_tick;
        cpu_steps.push_back(cpu_ms() - c0);
        steps.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    for (i32 r = 0; r < object_count; ++r) blocked += object_table[r].blocked_steps > 0;
    const double p50 = percentile(steps, 0.5), p99 = percentile(steps, 0.99);
    const double cpu_p50 = percentile(cpu_steps, 0.5), cpu_p99 = percentile(cpu_steps, 0.99);
    state.counters["p50_ms"] = p50;
    state.counters["p99_ms"] = p99;
    state.counters["cpu_p50_ms"] = cpu_p50;
    state.counters["cpu_p99_ms"] = cpu_p99;
    state.counters["goal_cpu_p99"] = cpu_p99 / STEP_GOAL_MS;
    state.counters["goal_cpu_p99_scaled"] = cpu_p99 / (STEP_GOAL_MS * units / DENSITY_UNITS);
    state.counters["budget_p99"] = p99 / bench::STEP_MS;
    state.counters["x_memcpy"] = p50 / percentile(copies, 0.5);
    state.counters["x_memcpy_cpu"] = cpu_p50 / percentile(cpu_copies, 0.5);
    const double per_unit = cpu_p50 / units;
    if (base_cpu_per_unit_ms <= 0.0) base_cpu_per_unit_ms = per_unit;
    state.counters["growth"] = per_unit / base_cpu_per_unit_ms;
    state.counters["objects"] = object_count;
    state.counters["cells"] = cells;
    state.counters["blocked_now"] = blocked;
    obj_grid_free();
    map_reset_terrain_store();
    obj_reset_tables();
}

// The smallest size runs first: the growth counter is measured against it.
void BM_RunTickAtDensity(benchmark::State& state) { run_ticks(state, static_cast<i32>(state.range(0))); }
void BM_RunTick1500(benchmark::State& state) { run_ticks(state, DENSITY_UNITS); }

BENCHMARK(BM_CopyTables);
BENCHMARK(BM_RunTickAtDensity)->Arg(150)->Arg(750)->Arg(3000)->Iterations(200);
BENCHMARK(BM_RunTick1500)->Iterations(400);

}  // namespace
