// A battle: 750 units of each side within reach of each other on a 24 x 24-cell
// map (tanks with straight shells, artillery with lobbed shells, launchers with
// homing missiles), every unit firing whenever its cooldown allows. Counters
// per step, wall time and CPU time: p50_ms/p99_ms and cpu_p50_ms/cpu_p99_ms;
// budget_p50 and budget_p99 (over the 50 ms step). The blast walk over the
// object grid is timed apart in the same world: blast_us (one blast of the
// shells' radius), blasts_per_step (shells that ended per step in the battle)
// and blast_share (their estimated cost over the step's median). x_memcpy: the
// step's median over a copy of the object and placement tables, timed in the
// same run. Single core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

#include "map/terrain.h"
#include "sim/blast.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/particles.h"
#include "sim/projectiles.h"
#include "sim/random.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/weapons.h"

namespace {
using Clock = std::chrono::steady_clock;

constexpr i32 CELLS = 24;
constexpr i32 PER_SIDE = 750;
constexpr double STEP_BUDGET_MS = 50.0;
constexpr i32 SHELL_RADIUS = 24;

enum Def : i32 { NONE, BOOM, SHELL, ARTY_SHELL, MISSILE, TANK, ARTILLERY, LAUNCHER, DEF_COUNT };

double cpu_ms() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

ObjectRecord object_copy[OBJ_TABLE_ROWS];
PlacementRecord placement_copy[OBJ_TABLE_ROWS];

// The enemy each unit fights: the k-th unit of one side against the k-th of
// the other, so every shot crosses the field.
i32 foe_of[OBJ_TABLE_ROWS];

i32 fight(i32 row) {
    ObjectRecord& o = object_table[row];
    const i32 foe = foe_of[row];
    if (foe > 0 && obj_live_row(foe) && placement_table[foe].side != SIDE_NEUTRAL) {
        o.target = foe;
    } else {
        o.target = -1;
        return 1;
    }
    o.weapon_shots = 1;
    return wpn_state_fire_ordnance(row);
}

void add_def(i32 i, const char* name, i32 type, f32 speed, i32 armor = 0) {
    ResourceDef& d = resource_def_table[i];
    std::memset(&d, 0, sizeof d);
    std::strcpy(d.name, name);
    d.graphic = GFX_IMAGE;
    d.type = type;
    d.speed = speed;
    d.armor_class = armor;
    d.vectors[0] = 8.0f;
    d.obj_zoom = 1.0f;
    d.stealth_factor = 100;
    for (i32& w : d.linked_defs) w = -1;
    for (i32 c = 0; c < 16; ++c) d.terrain_speed[c] = 1.0f;
}

void arm(i32 unit, i32 ordnance, i32 damage, i32 reach) {
    ResourceDef& d = resource_def_table[unit];
    d.linked_defs[0] = ordnance;
    d.slot_p2[0] = damage;
    d.slot_p4[0] = reach;
    d.shot_count[0] = 1;
    d.slot_flags[0] = 1;
    d.shield[0] = 200;
}

void make_world() {
    obj_reset_tables();
    obj_reset_spawn_state();
    obj_reset_step_state();
    lodgements_placed = 1;
    fog_setting = 0;
    simulation_enabled = 1;
    effects_skip_frames = 0;
    sim_seed_random(1);
    map_set_size(CELLS, CELLS);
    map_reset_tiles(1);
    map_reset_sectors(1);
    std::vector<u16> pixels(TILE_PIXELS, 0x1234);
    const i32 ground = map_add_tile(pixels.data());
    if (ground > 0) terrain_tile_table[ground].class_word = 6;
    u16 tiles[MAP_SECTOR_TILES];
    for (u16& t : tiles) t = static_cast<u16>(ground);
    const i32 sector = map_add_sector(tiles);
    for (i32 c = 0; c < CELLS * CELLS; ++c) map_cell_grid[c] = sector;
    obj_grid_allocate();

    std::memset(&resource_def_table[0], 0, sizeof(ResourceDef));
    add_def(BOOM, "Boom", DEF_TYPE_GENERIC, 0.0f);
    add_def(SHELL, "Shell", DEF_TYPE_PROJECTILE, 8.0f);
    add_def(ARTY_SHELL, "ArtyShell", DEF_TYPE_PROJECTILE, 5.0f);
    add_def(MISSILE, "Missile", DEF_TYPE_GUIDEDMISSILE, 6.0f);
    for (i32 shot : {SHELL, ARTY_SHELL, MISSILE}) {
        resource_def_table[shot].linked_defs[0] = BOOM;
        resource_def_table[shot].slot_p4[0] = SHELL_RADIUS;
    }
    add_def(TANK, "Tank", DEF_TYPE_LAND, 1.0f);
    add_def(ARTILLERY, "Artillery", DEF_TYPE_LAND, 0.5f);
    add_def(LAUNCHER, "Launcher", DEF_TYPE_LAND, 0.5f);
    arm(TANK, SHELL, 12, 4000);
    arm(ARTILLERY, ARTY_SHELL, 20, 6000);
    arm(LAUNCHER, MISSILE, 30, 6000);
    resource_def_count = DEF_COUNT;

    // Side 1 in the west half, side 2 in the east, in the same order of kinds.
    const i32 span = CELLS * 320;
    std::vector<i32> rows[2];
    for (i32 side = 0; side < 2; ++side) {
        for (i32 i = 0; i < PER_SIDE; ++i) {
            const i32 kind = i % 3 == 0 ? TANK : i % 3 == 1 ? ARTILLERY : LAUNCHER;
            const i32 x = (side == 0 ? 200 : span / 2 + 200) + sim_random() % (span / 2 - 400);
            const i32 y = 200 + sim_random() % (span - 400);
            const i32 row = obj_spawn(kind, x, y, static_cast<i16>(side == 0 ? 0 : 2048), fight, 0, side + 1);
            if (row <= 0) continue;
            ObjectRecord& o = object_table[row];
            o.counted = 1;
            o.army = side + 1;
            o.weapon_def = o.slot_weapon[0];
            o.weapon_p2 = o.slot_p2[0];
            o.weapon_p4 = o.slot_p4[0];
            o.weapon_flags = 1;
            o.fire_count = static_cast<i32>(i % 8);
            rows[side].push_back(row);
        }
    }
    std::memset(foe_of, 0, sizeof foe_of);
    const size_t n = std::min(rows[0].size(), rows[1].size());
    for (size_t k = 0; k < n; ++k) {
        foe_of[rows[0][k]] = rows[1][k];
        foe_of[rows[1][k]] = rows[0][k];
    }
}

// Artillery shells go up: until the weapon class of a ground weapon tells
// the shot to lob, the harness lobs them itself between steps.
void lob_artillery_shells() {
    for (i32 r = 0; r < object_count; ++r) {
        ObjectRecord& o = object_table[r];
        if (o.def != ARTY_SHELL || (o.flags & OBJF_LOBBED) || o.process != fx_state_projectile) continue;
        const f32 dx = static_cast<f32>(o.aim_x) - placement_table[r].x;
        const f32 dy = static_cast<f32>(o.aim_y) - placement_table[r].y;
        const f32 t = o.max_speed > 0.0f ? std::sqrt(dx * dx + dy * dy) / o.max_speed : 0.0f;
        o.flags |= OBJF_LOBBED;
        fx_set_register_f(r, FX_REG_ALT_DELTA, std::min(t * 0.5f, 40.0f));
        fx_set_register_f(r, FX_REG_ALT_RATE, -1.01f);
        o.state_step = placement_table[r].altitude;
    }
}

i32 live_shells() {
    i32 n = 0;
    for (i32 r = 0; r < object_count; ++r) {
        const i32 d = object_table[r].def;
        n += (d == SHELL || d == ARTY_SHELL || d == MISSILE) && object_table[r].process != obj_state_end;
    }
    return n;
}

// Shells that ended this step: killed, waiting for the next step's removal.
i32 ended_shells() {
    i32 n = 0;
    for (i32 r = 0; r < object_count; ++r) {
        const i32 d = object_table[r].def;
        n += (d == SHELL || d == ARTY_SHELL || d == MISSILE) && object_table[r].process == obj_state_end;
    }
    return n;
}

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

void tick() {
    obj_run_tick();
    ++simulation_tick;
}

double blasts_per_step = 0.0;
double step_p50_ms = 0.0;

void BM_Battle750Against750(benchmark::State& state) {
    make_world();
    for (i32 i = 0; i < 40; ++i) {  // the first volleys are in the air
        tick();
        lob_artillery_shells();
    }
    std::vector<double> copies;
    for (i32 i = 0; i < 50; ++i) {
        const auto t0 = Clock::now();
        std::memcpy(object_copy, object_table, sizeof object_table);
        std::memcpy(placement_copy, placement_table, sizeof placement_table);
        benchmark::DoNotOptimize(object_copy);
        benchmark::ClobberMemory();
        copies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::vector<double> steps, cpu_steps;
    i64 ended = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const double c0 = cpu_ms();
        tick();
        cpu_steps.push_back(cpu_ms() - c0);
        steps.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        state.PauseTiming();
        ended += ended_shells();
        lob_artillery_shells();
        state.ResumeTiming();
    }
    i32 alive[2] = {0, 0};
    for (i32 r = 0; r < object_count; ++r) {
        const i32 side = placement_table[r].side;
        const i32 d = object_table[r].def;
        if ((d == TANK || d == ARTILLERY || d == LAUNCHER) && (side == 1 || side == 2)) ++alive[side - 1];
    }
    step_p50_ms = percentile(steps, 0.5);
    blasts_per_step = static_cast<double>(ended) / static_cast<double>(state.iterations());
    state.counters["p50_ms"] = step_p50_ms;
    state.counters["p99_ms"] = percentile(steps, 0.99);
    state.counters["cpu_p50_ms"] = percentile(cpu_steps, 0.5);
    state.counters["cpu_p99_ms"] = percentile(cpu_steps, 0.99);
    state.counters["budget_p50"] = step_p50_ms / STEP_BUDGET_MS;
    state.counters["budget_p99"] = percentile(steps, 0.99) / STEP_BUDGET_MS;
    state.counters["x_memcpy"] = step_p50_ms / percentile(copies, 0.5);
    state.counters["shells_in_air"] = live_shells();
    state.counters["blasts_per_step"] = blasts_per_step;
    state.counters["side1_left"] = alive[0];
    state.counters["side2_left"] = alive[1];
    obj_grid_free();
    map_reset_terrain_store();
    obj_reset_tables();
}

// One blast of the shells' radius, at a unit's place in the battle world: the
// walk over the grid cells and the damage it hands out.
void BM_BlastWalkInBattle(benchmark::State& state) {
    make_world();
    for (i32 i = 0; i < 40; ++i) tick();
    obj_grid_rebuild();
    std::vector<i32> sources;
    for (i32 r = 0; r < object_count && sources.size() < 256; ++r)
        if (object_table[r].def == TANK) sources.push_back(r);
    size_t k = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        wpn_blast_around_object(sources[k++ % sources.size()], SHELL_RADIUS, 0);
    }
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() /
                      static_cast<double>(state.iterations());
    state.counters["blast_us"] = us;
    state.counters["blasts_per_step"] = blasts_per_step;
    if (step_p50_ms > 0.0) state.counters["blast_share"] = blasts_per_step * us / 1000.0 / step_p50_ms;
    obj_grid_free();
    map_reset_terrain_store();
    obj_reset_tables();
}

BENCHMARK(BM_Battle750Against750)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlastWalkInBattle)->Iterations(20000);

}  // namespace
