// One simulation step with units under orders: driving to points, patrolling,
// following a target and waiting to defend themselves, mixed, 1500 of them on
// a 32 x 32-cell map with cliff walls and a sea, and 150 at the same density;
// a ship starting to back up (its search over every heading) among idle
// units; 200 tanks all driving to one point. Counters per step, wall time and
// CPU time (the machine is shared, so CPU time is the steadier figure):
// p50_ms/p99_ms, cpu_p50_ms/cpu_p99_ms; budget_p50/budget_p99 (over the
// 50 ms step); x_idle: wall p50 over that of the same world with every unit
// idle, timed in the same run (the idle step is shorter than the CPU clock's
// tick; x_idle_p99 the same for the p99); growth: CPU time per unit over that
// of the 150-unit run. Single core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

#include "../tests/support/crowd.h"
#include "bench_timing.h"
#include "ai/behaviour_move.h"
#include "ai/behaviour_wait.h"
#include "map/passability.h"
#include "map/res_graphics.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "net/net_state.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/random.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "sim/world_reset.h"

namespace {
using Clock = std::chrono::steady_clock;

constexpr i32 DENSITY_CELLS = 32;
constexpr i32 DENSITY_UNITS = 1500;
constexpr i32 TANK = 1;
constexpr i32 SHIP = 2;
constexpr i32 WARM_STEPS = 20;
constexpr i32 STEPS = 200;

double base_cpu_per_unit_ms = 0.0;

double cpu_ms() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

i32 add_tile(i32 cls, i32 seed) {
    std::vector<u16> pixels(TILE_PIXELS);
    for (i32 i = 0; i < TILE_PIXELS; ++i) pixels[i] = static_cast<u16>((seed * 131 + i) & TILE_PIXEL_COLOUR);
    const i32 t = map_add_tile(pixels.data());
    if (t > 0) terrain_tile_table[t].class_word = static_cast<u16>(cls);
    return t;
}

void add_def(i32 d, const char* name, i32 type) {
    static constexpr f32 factors[16] = {1, 0, 1, 1, 0.5f, 0.5f, 1, 0.9f, 0.85f, 0, 0, 0, 0.16f, 0.95f, 0.8f, 0};
    ResourceDef& r = resource_def_table[d];
    r = ResourceDef{};
    def_graphics_table[d] = DefGraphics{};
    std::strncpy(r.name, name, DEF_NAME_SIZE - 1);
    r.graphic = GFX_IMAGE;
    r.type = type;
    r.speed = 2.0f;
    r.vectors[0] = 10.0f;
    r.obj_zoom = 1.0f;
    std::memcpy(r.terrain_speed, factors, sizeof factors);
    if (type == DEF_TYPE_SEA) {
        for (f32& f : r.terrain_speed) f = 0.0f;
        r.terrain_speed[TERRAIN_OCEAN] = 1.0f;
    }
    for (i32& w : r.linked_defs) w = -1;
}

// Hard dirt, every cell with a short cliff wall; the southernmost row of
// cells is sea.
void make_map(i32 cells) {
    sim_reset_world();
    lodgements_placed = 1;
    net_state = NET_STATE_OFF;
    simulation_enabled = 1;
    fog_setting = 0;
    sim_seed_random(1);
    map_set_size(cells, cells);
    map_reset_tiles(1);
    map_reset_sectors(1);
    const i32 dirt = add_tile(TERRAIN_HARD_DIRT, 1);
    const i32 cliff = add_tile(TERRAIN_CLIFF, 2);
    const i32 sea = add_tile(TERRAIN_OCEAN, 3);
    u16 land[MAP_SECTOR_TILES], water[MAP_SECTOR_TILES];
    for (i32 k = 0; k < MAP_SECTOR_TILES; ++k) {
        const i32 tx = k % MAP_SECTOR_SIDE, ty = k / MAP_SECTOR_SIDE;
        land[k] = static_cast<u16>(tx == 5 && ty > 2 && ty < 7 ? cliff : dirt);
        water[k] = static_cast<u16>(sea);
    }
    const i32 land_sector = map_add_sector(land);
    const i32 sea_sector = map_add_sector(water);
    for (i32 c = 0; c < cells * cells; ++c) map_cell_grid[c] = c / cells == cells - 1 ? sea_sector : land_sector;
    obj_grid_allocate();
    path_create_grid();
    add_def(TANK, "Tank", DEF_TYPE_LAND);
    add_def(SHIP, "Ship", DEF_TYPE_SEA);
    resource_def_count = 3;
}

i32 world_side(i32 cells) { return cells * MAP_SECTOR_SIDE * MAP_TILE_SIZE; }

// The crowd the step's pinned digests are measured on, at this map's size;
// the tanks count for their side.
void spawn_mixed(i32 units, i32 cells) {
    const i32 land = world_side(cells) - MAP_SECTOR_SIDE * MAP_TILE_SIZE - 64;
    for (const i32 row : crowd::spawn_mixed(TANK, units, land)) object_table[row].counted = 1;
}

void make_all_idle() {
    for (i32 r = 0; r < object_count; ++r) {
        if (obj_row_is_free(r)) continue;
        ObjectRecord& o = object_table[r];
        o.process = ai_state_wait_for_orders;
        o.speed = o.vel_x = o.vel_y = 0.0f;
    }
}

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

struct Times {
    std::vector<double> wall, cpu;
};

// `steps` steps, each after `before` (which may set up the step's spike).
template <class F>
Times run_steps(i32 steps, F&& before) {
    Times t;
    for (i32 i = 0; i < steps; ++i) {
        before();
        const auto t0 = Clock::now();
        const double c0 = cpu_ms();
        obj_run_tick();
        ++simulation_tick;
        t.cpu.push_back(cpu_ms() - c0);
        t.wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return t;
}

void report(benchmark::State& state, const Times& busy, const Times& idle, i32 units) {
    const double cpu_p50 = percentile(busy.cpu, 0.5), cpu_p99 = percentile(busy.cpu, 0.99);
    const double p50 = percentile(busy.wall, 0.5), p99 = percentile(busy.wall, 0.99);
    state.counters["p50_ms"] = p50;
    state.counters["p99_ms"] = p99;
    state.counters["cpu_p50_ms"] = cpu_p50;
    state.counters["cpu_p99_ms"] = cpu_p99;
    state.counters["budget_p50"] = p50 / bench::STEP_MS;
    state.counters["budget_p99"] = p99 / bench::STEP_MS;
    // The idle step can be shorter than the clock's tick: wall time there.
    state.counters["x_idle"] = p50 / std::max(percentile(idle.wall, 0.5), 1e-6);
    state.counters["x_idle_p99"] = p99 / std::max(percentile(idle.wall, 0.99), 1e-6);
    state.counters["idle_p50_ms"] = percentile(idle.wall, 0.5);
    state.counters["objects"] = object_count;
    if (units > 0) {
        const double per_unit = cpu_p50 / units;
        if (base_cpu_per_unit_ms <= 0.0) base_cpu_per_unit_ms = per_unit;
        state.counters["growth"] = per_unit / base_cpu_per_unit_ms;
    }
}

void no_setup() {}

// The mixed world at the density of 1500 units on 32 x 32 cells; the idle
// reference is the same world, built again, with every unit waiting.
void BM_MixedUnits(benchmark::State& state) {
    const i32 units = static_cast<i32>(state.range(0));
    const i32 cells =
        static_cast<i32>(std::lround(DENSITY_CELLS * std::sqrt(static_cast<double>(units) / DENSITY_UNITS)));
    Times busy, idle;
    for (auto _ : state) {
        make_map(cells);
        spawn_mixed(units, cells);
        run_steps(WARM_STEPS, no_setup);
        busy = run_steps(STEPS, no_setup);
        make_map(cells);
        spawn_mixed(units, cells);
        make_all_idle();
        run_steps(WARM_STEPS, no_setup);
        idle = run_steps(STEPS, no_setup);
    }
    report(state, busy, idle, units);
    state.counters["cells"] = cells;
    sim_reset_world();
}

// A ship at sea starting to back up on every step, among 1500 idle units.
void BM_ShipBackingUp(benchmark::State& state) {
    Times busy, idle;
    for (auto _ : state) {
        make_map(DENSITY_CELLS);
        spawn_mixed(DENSITY_UNITS, DENSITY_CELLS);
        make_all_idle();
        const i32 side = world_side(DENSITY_CELLS);
        const i32 ship = obj_spawn(SHIP, side / 2, side - MAP_SECTOR_SIDE * MAP_TILE_SIZE / 2, 0,
                                   ai_state_wait_for_orders, 0, 1);
        object_table[ship].move_mode = MOVE_MODE_NAVAL;
        run_steps(WARM_STEPS, no_setup);
        idle = run_steps(STEPS, no_setup);
        busy = run_steps(STEPS, [ship] {
            object_table[ship].process = ai_state_backup_first;
            object_table[ship].state_counter = 0;
        });
    }
    report(state, busy, idle, 0);
    sim_reset_world();
}

// 200 tanks in a ring, all driving to its centre.
void BM_TanksJammedOnOnePoint(benchmark::State& state) {
    constexpr i32 TANKS = 200;
    Times busy, idle;
    for (auto _ : state) {
        for (const bool moving : {true, false}) {
            make_map(8);
            const f32 cx = 1280.0f, cy = 1100.0f;
            for (i32 i = 0; i < TANKS; ++i) {
                const f64 a = 2.0 * 3.14159265358979 * i / TANKS;
                const f32 r = 200.0f + 40.0f * static_cast<f32>(i % 5);
                const i32 row = obj_spawn(TANK, static_cast<i32>(cx + r * std::cos(a)), static_cast<i32>(cy + r * std::sin(a)),
                                          0, ai_state_wait_for_orders, 0, 1);
                if (row < 1) continue;
                object_table[row].counted = 1;
                if (moving) crowd::order_go_to(row, static_cast<i32>(cx), static_cast<i32>(cy));
            }
            // Long enough for the ring to close on the point.
            run_steps(150, no_setup);
            (moving ? busy : idle) = run_steps(STEPS, no_setup);
        }
    }
    report(state, busy, idle, 0);
    sim_reset_world();
}

// The smallest size runs first: the growth counter is measured against it.
BENCHMARK(BM_MixedUnits)->Arg(150)->Arg(1500)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShipBackingUp)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TanksJammedOnOnePoint)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
