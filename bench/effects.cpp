// Effects and particle scripts in the simulation step: 1000 script objects,
// each trailing smoke, and 500 looping frame effects on a 32 x 32-cell map,
// with the puffs the trails leave. Counters per step, wall and CPU time (the
// machine is shared, so CPU time is the steadier figure): p50_ms/p99_ms,
// cpu_p50_ms/cpu_p99_ms; budget_p50/budget_p99 (over the 50 ms step);
// x_copy: wall p50 over a copy of the object and placement tables (the
// bytes the step walks), timed in the same run.
// The spike: one step of a nuclear blast at its full radius among 1500 units
// (every object within 1600 takes the blast), as x_copy against the same copy.
// Single core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "ai/behaviour_wait.h"
#include "bench_timing.h"
#include "bench_world.h"
#include "map/res_graphics.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "media/image.h"
#include "net/net_state.h"
#include "sim/effects.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/particle_scripts.h"
#include "sim/particles.h"
#include "sim/random.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "sim/world_reset.h"

namespace {
using Clock = std::chrono::steady_clock;

constexpr i32 CELLS = 32;
constexpr i32 SCRIPTS = 1000;
constexpr i32 FRAME_EFFECTS = 500;
constexpr i32 UNITS = 1500;
constexpr i32 WARM_STEPS = 40;
constexpr i32 STEPS = 200;
constexpr i32 DEBRIS = 1, PUFF = 2, LOOP = 3, TANK = 4, BLAST = 5;

// Sprite heads: the frame count is all the effects read of an animation.
u32 eight_frames[1] = {8};
u32 six_frames[1] = {6};
Image debris_art{reinterpret_cast<u16*>(eight_frames), 0, 0, 0, 0, 0, 0};
Image puff_art{reinterpret_cast<u16*>(six_frames), 0, 0, 0, 0, 0, 0};

double cpu_ms() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void add_def(i32 d, const char* name, i32 type) {
    bench::plain_def(d, name, type, 2.0f).graphic = GFX_ANIM;
    def_graphics_table[d] = DefGraphics{};
}

i32 world_side() { return bench::world_side(CELLS); }
using bench::random_in;

void make_world() {
    bench::flat_dirt_world(CELLS, 1);
    anim_step_flag = 1;
    trail_effects_on = 1;
    effects_skip_frames = 0;
    add_def(DEBRIS, "Debris", DEF_TYPE_GENERIC);
    add_def(PUFF, "SmokePuf", DEF_TYPE_GENERIC);
    add_def(LOOP, "Flame", DEF_TYPE_GENERIC);
    add_def(TANK, "Tank", DEF_TYPE_LAND);
    add_def(BLAST, "Blast", DEF_TYPE_GENERIC);
    resource_def_count = 6;
    // Circling chunks high up, trailing smoke, animating; they never land.
    const std::string text =
        "PARTICLESTART None\nPARTICLE_END 0\n"
        "PARTICLESTART Circle\nSPEED 2\nYAW_DELTA 12\nALTITUDE 200\nSMOKEEFFECT SmokePuf 0.5 10\n"
        "ANIMATE_DELTA 1\nWAIT 8191\nSCRIPT 1\n";
    fx_read_scripts(text.data(), static_cast<u32>(text.size()));
}

i32 spawn_effect(i32 def, ObjectProcess process, const Image* art) {
    const i32 land = world_side() - 64;
    // One draw a statement: the order of a call's arguments differs between compilers.
    const i32 x = random_in(32, land);
    const i32 y = random_in(32, land);
    const i32 heading = static_cast<i32>(sim_random() % 4096);
    spawn_context.effect_flag = SPAWN_PARTICLE_OBJECT;
    const i32 row = obj_spawn(def, x, y, static_cast<i16>(heading), process, 0, SIDE_NEUTRAL);
    if (row < 1) return row;
    object_table[row].link = art;
    placement_table[row].graphic = GFX_ANIM;
    placement_table[row].kind = PLACE_KIND_SMOKE;
    return row;
}

void spawn_effects() {
    for (i32 i = 0; i < SCRIPTS; ++i) {
        const i32 row = spawn_effect(DEBRIS, fx_run_script, &debris_art);
        if (row > 0) fx_start_script(row, 1);
    }
    for (i32 i = 0; i < FRAME_EFFECTS; ++i) spawn_effect(LOOP, fx_state_loop_anim, &puff_art);
}

// The trails' puffs come from the definition: give them their art as they appear.
void dress_new_puffs() {
    for (i32 r = 0; r < obj_used_rows(); ++r)
        if (object_table[r].def == PUFF && object_table[r].link == nullptr) {
            object_table[r].link = &puff_art;
            placement_table[r].graphic = GFX_ANIM;
        }
}

void BM_EffectsAndScripts(benchmark::State& state) {
    std::vector<double> wall, cpu;
    i32 objects = 0;
    for (auto _ : state) {
        make_world();
        spawn_effects();
        for (i32 i = 0; i < WARM_STEPS + STEPS; ++i) {
            dress_new_puffs();
            const auto t0 = Clock::now();
            const double c0 = cpu_ms();
            obj_run_tick();
            ++simulation_tick;
            if (i < WARM_STEPS) continue;
            cpu.push_back(cpu_ms() - c0);
            wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        objects = object_count;
    }
    const double copy = bench::table_copy_ms();
    const double p50 = bench::percentile(wall, 0.5), p99 = bench::percentile(wall, 0.99);
    state.counters["p50_ms"] = p50;
    state.counters["p99_ms"] = p99;
    state.counters["cpu_p50_ms"] = bench::percentile(cpu, 0.5);
    state.counters["cpu_p99_ms"] = bench::percentile(cpu, 0.99);
    state.counters["budget_p50"] = p50 / bench::STEP_MS;
    state.counters["budget_p99"] = p99 / bench::STEP_MS;
    state.counters["copy_ms"] = copy;
    state.counters["x_copy"] = p50 / copy;
    state.counters["x_copy_p99"] = p99 / copy;
    state.counters["objects"] = objects;
    sim_reset_world();
    fx_clear_scripts();
}

// A nuclear blast at its full radius in the middle of 1500 units.
void BM_NuclearBlastSpike(benchmark::State& state) {
    std::vector<double> wall, cpu;
    for (auto _ : state) {
        make_world();
        const i32 land = world_side() - 64;
        for (i32 i = 0; i < UNITS; ++i) {
            const i32 x = random_in(32, land);
            const i32 y = random_in(32, land);
            const i32 row = obj_spawn(TANK, x, y, 0, ai_state_wait_for_orders, 0, 1 + i % 2);
            if (row > 0) object_table[row].unit_health = 1000000;
        }
        obj_grid_rebuild();
        const i32 blast = obj_spawn(BLAST, world_side() / 2, world_side() / 2, 0, fx_state_nuclear_explosion, 1,
                                    SIDE_NEUTRAL);
        object_table[blast].state_counter = 41;
        object_table[blast].weapon_p4 = 1600;
        const auto t0 = Clock::now();
        const double c0 = cpu_ms();
        fx_state_nuclear_explosion(blast);
        cpu.push_back(cpu_ms() - c0);
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    const double copy = bench::table_copy_ms();
    const double p50 = bench::percentile(wall, 0.5);
    state.counters["spike_ms"] = p50;
    state.counters["cpu_spike_ms"] = bench::percentile(cpu, 0.5);
    state.counters["budget"] = p50 / bench::STEP_MS;
    state.counters["x_copy"] = p50 / copy;
    sim_reset_world();
    fx_clear_scripts();
}

BENCHMARK(BM_EffectsAndScripts)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NuclearBlastSpike)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
