// Units finding fights on their own: two armies of guns (a waiting unit that
// can move leaves fights to its defensive scan, so these cannot move) mixed
// over a 32 x 32-cell map, every gun idle and scanning once a step for an enemy in reach (the
// 25 grid cells around it, with the line test) and for a friend under attack
// (the 81 cells), ten jammers blinding what lies ahead of them, and the tally
// of the attack groups. Each step starts from the same idle world, so every
// unit scans, which is the worst a step can meet.
//
// Counters per step, wall and CPU time (the machine is shared, so CPU time is
// the steadier figure): p50_ms/p99_ms, cpu_p50_ms/cpu_p99_ms;
// budget_p50/budget_p99 (over the 50 ms step); x_copy: wall p50 over a copy
// of the object and placement tables (the bytes the scans walk), timed in the
// same run. BM_EngageGrowth times 150 and 1500 units in one run: "growth" is
// the ratio of their p50 (10 grows linearly, 100 quadratically).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <vector>

#include "ai/auto_engage.h"
#include "ai/behaviour_wait.h"
#include "ai/group_approach.h"
#include "ai/weapon_reach.h"
#include "ai/wrecks_drones.h"
#include "bench_timing.h"
#include "bench_world.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "net/net_state.h"
#include "sim/armour_classes.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/random.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "sim/world_reset.h"

namespace {
using Clock = std::chrono::steady_clock;

constexpr i32 CELLS = 32;
constexpr i32 JAMMERS = 10;
constexpr i32 WARM_STEPS = 5;
constexpr i32 STEPS = 60;
constexpr i32 UNIT = 1, SHELL = 2, JAMMER = 3, JAM_DEVICE = 4;
constexpr i32 REACH = 300;
constexpr i32 SIGHT = 500;

double cpu_ms() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void add_def(i32 d, const char* name, i32 type, f32 speed, i32 armor) {
    bench::plain_def(d, name, type, speed).armor_class = armor;
}

i32 world_side() { return bench::world_side(CELLS); }
using bench::random_in;

std::vector<i32> units;
std::vector<i32> jammers;

void arm(i32 row) {
    ObjectRecord& o = object_table[row];
    o.slot_weapon[ENGAGE_GROUND_TO_GROUND] = SHELL;
    o.slot_p4[ENGAGE_GROUND_TO_GROUND] = REACH;
    o.slot_flags[ENGAGE_GROUND_TO_GROUND] = WEAPON_HITS_GROUND;
    o.sight = SIGHT;
}

void make_world(i32 count) {
    bench::flat_dirt_world(CELLS, 5);
    add_def(UNIT, "Gun", DEF_TYPE_LAND, 0.0f, 0);
    add_def(SHELL, "Shell", DEF_TYPE_PROJECTILE, 10.0f, 0);
    add_def(JAMMER, "Jammer", DEF_TYPE_LAND, 2.0f, ARMOR_JAMMER);
    add_def(JAM_DEVICE, "JamDevice", DEF_TYPE_GENERIC, 0.0f, 0);
    resource_def_count = 5;
    units.clear();
    jammers.clear();
    const i32 land_side = world_side() - 64;
    for (i32 i = 0; i < count; ++i) {
        // One draw a statement: the order of a call's arguments differs between compilers.
        const i32 x = random_in(32, land_side);
        const i32 y = random_in(32, land_side);
        const i32 heading = static_cast<i32>(sim_random() % 4096);
        const i32 row = obj_spawn(UNIT, x, y, static_cast<i16>(heading), ai_state_wait_for_orders, 0, 1 + i % 2);
        if (row < 1) continue;
        arm(row);
        units.push_back(row);
    }
    for (i32 i = 0; i < JAMMERS; ++i) {
        const i32 x = random_in(32, land_side);
        const i32 y = random_in(32, land_side);
        const i32 row = obj_spawn(JAMMER, x, y, 0, ai_state_wait_for_orders, 0, 1 + i % 2);
        if (row < 1) continue;
        object_table[row].sight = 300;
        jammers.push_back(row);
    }
    obj_grid_rebuild();
}

// The idle world every step starts from.
std::vector<ObjectRecord> saved_objects;
std::vector<PlacementRecord> saved_placements;
void save_world() {
    saved_objects.assign(object_table, object_table + OBJ_TABLE_ROWS);
    saved_placements.assign(placement_table, placement_table + OBJ_TABLE_ROWS);
}
void restore_world() {
    std::copy(saved_objects.begin(), saved_objects.end(), object_table);
    std::copy(saved_placements.begin(), saved_placements.end(), placement_table);
}

void one_step() {
    for (i32 row : units) {
        ai_auto_engage(row);
        ai_auto_engage_2(row);
    }
    for (i32 row : jammers) ai_jam_nearby_units(row);
    ai_tally_roe_groups();
}

struct Steps {
    std::vector<double> wall, cpu;
    i32 engaged = 0;
};

Steps run_steps(i32 count) {
    make_world(count);
    save_world();
    Steps s;
    for (i32 i = 0; i < WARM_STEPS + STEPS; ++i) {
        restore_world();
        const auto t0 = Clock::now();
        const double c0 = cpu_ms();
        one_step();
        if (i < WARM_STEPS) continue;
        s.cpu.push_back(cpu_ms() - c0);
        s.wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    for (i32 row : units) s.engaged += object_table[row].target > 0;
    return s;
}

void BM_EngageScans(benchmark::State& state) {
    Steps s;
    for (auto _ : state) s = run_steps(static_cast<i32>(state.range(0)));
    const double copy = bench::table_copy_ms();
    const double p50 = bench::percentile(s.wall, 0.5), p99 = bench::percentile(s.wall, 0.99);
    state.counters["p50_ms"] = p50;
    state.counters["p99_ms"] = p99;
    state.counters["cpu_p50_ms"] = bench::percentile(s.cpu, 0.5);
    state.counters["cpu_p99_ms"] = bench::percentile(s.cpu, 0.99);
    state.counters["budget_p50"] = p50 / bench::STEP_MS;
    state.counters["budget_p99"] = p99 / bench::STEP_MS;
    state.counters["copy_ms"] = copy;
    state.counters["x_copy"] = p50 / copy;
    state.counters["x_copy_p99"] = p99 / copy;
    state.counters["units"] = static_cast<double>(units.size());
    state.counters["engaged"] = s.engaged;
    sim_reset_world();
}

void BM_EngageGrowth(benchmark::State& state) {
    double small = 0.0, large = 0.0, small_cpu = 0.0, large_cpu = 0.0;
    for (auto _ : state) {
        const Steps a = run_steps(150);
        small = bench::percentile(a.wall, 0.5);
        small_cpu = bench::percentile(a.cpu, 0.5);
        const Steps b = run_steps(1500);
        large = bench::percentile(b.wall, 0.5);
        large_cpu = bench::percentile(b.cpu, 0.5);
    }
    state.counters["p50_150_ms"] = small;
    state.counters["p50_1500_ms"] = large;
    if (small > 0.0) state.counters["growth"] = large / small;
    if (small_cpu > 0.0) state.counters["growth_cpu"] = large_cpu / small_cpu;
    sim_reset_world();
}

BENCHMARK(BM_EngageScans)->Arg(1500)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngageGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
