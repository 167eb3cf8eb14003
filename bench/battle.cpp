// A battle: 750 units of each side facing each other across a front on a
// 24 x 24-cell map, every one paired with an enemy of its own kind inside its
// weapon's reach: tanks with their guns in the front rows, launchers behind
// them with homing missiles, artillery at the back; ground guns lob their
// shells. Each unit loads the weapon for its enemy and fires whenever its
// cooldown allows, until one of the two is dead. The step is timed in wall
// and CPU time once the volleys land: p50_ms/p99_ms and cpu_p50_ms/cpu_p99_ms,
// budget_p50/budget_p99 (over the 50 ms step). The blasts are timed apart in
// the same battle world: blast_us (one blast of the shells' radius at a
// unit's place, with the damage it hands out), blasts_per_step (shells that
// burst per step in the battle) and blast_share (their cost over the step's
// median). Reference, measured in the same run: x_memcpy, the step's median
// over a copy of the object and placement tables. Single core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

#include "bench_timing.h"
#include "bench_world.h"
#include "ai/weapon_reach.h"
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
constexpr i32 SPAN = CELLS * 320;
constexpr i32 FRONT_X = SPAN / 2;
constexpr i32 PER_SIDE = 750;
constexpr i32 SHELL_RADIUS = 24;
// Long enough for the artillery's first shells to come down.
constexpr i32 WARM_UP_STEPS = 160;

enum Def : i32 { NONE, BOOM, SHELL, ARTY_SHELL, MISSILE, TANK, ARTILLERY, LAUNCHER, DEF_COUNT };

// Per kind: ordnance, its speed, damage and reach, and how far from the
// front the kind stands (a band, so that every pair is inside the reach).
struct Kind {
    i32 unit, ordnance;
    f32 speed;
    i32 damage, reach, near_front, far_front;
};
constexpr Kind KINDS[] = {
    {TANK, SHELL, 12.0f, 12, 700, 250, 330},
    {LAUNCHER, MISSILE, 12.0f, 30, 1800, 450, 800},
    {ARTILLERY, ARTY_SHELL, 16.0f, 20, 2400, 700, 1100},
};

double cpu_ms() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

ObjectRecord object_copy[OBJ_TABLE_ROWS];
PlacementRecord placement_copy[OBJ_TABLE_ROWS];

// The enemy each unit fights: its opposite number across the front.
i32 foe_of[OBJ_TABLE_ROWS];

bool shell_def(i32 d) { return d == SHELL || d == ARTY_SHELL || d == MISSILE; }
bool unit_def(i32 d) { return d == TANK || d == ARTILLERY || d == LAUNCHER; }

// The unit's behaviour in this battle: its enemy is its target while it
// lives, and it loads the weapon for it and fires. Target search is not what
// is measured here, so the unit comes back to this state after each shot
// instead of going on with an attack state's order list.
i32 fight(i32 row) {
    ObjectRecord& o = object_table[row];
    const i32 foe = foe_of[row];
    if (foe <= 0 || !obj_live_row(foe) || placement_table[foe].side == SIDE_NEUTRAL) {
        o.target = -1;
        return 1;
    }
    o.target = foe;
    ai_select_weapon_for_target(row);
    wpn_state_fire_ordnance(row);
    if (o.process == wpn_run_next_order) o.process = fight;
    return 1;
}

void add_def(i32 i, const char* name, i32 type, f32 speed) {
    ResourceDef& d = resource_def_table[i];
    std::memset(&d, 0, sizeof d);
    std::strcpy(d.name, name);
    d.graphic = GFX_IMAGE;
    d.type = type;
    d.speed = speed;
    d.vectors[0] = 8.0f;
    d.obj_zoom = 1.0f;
    d.stealth_factor = 100;
    for (i32& w : d.linked_defs) w = -1;
    for (i32 c = 0; c < 16; ++c) d.terrain_speed[c] = 1.0f;
}

// The gun goes in the ground-to-ground slot, as a ground unit's does.
void arm(const Kind& k) {
    ResourceDef& d = resource_def_table[k.unit];
    d.linked_defs[ENGAGE_GROUND_TO_GROUND] = k.ordnance;
    d.slot_p2[ENGAGE_GROUND_TO_GROUND] = k.damage;
    d.slot_p4[ENGAGE_GROUND_TO_GROUND] = k.reach;
    d.shot_count[ENGAGE_GROUND_TO_GROUND] = 1;
    d.slot_flags[ENGAGE_GROUND_TO_GROUND] = WEAPON_HITS_GROUND;
    d.shield[0] = 200;
}

void make_flat_map() {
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
}

void make_defs() {
    std::memset(&resource_def_table[0], 0, sizeof(ResourceDef));
    add_def(BOOM, "Boom", DEF_TYPE_GENERIC, 0.0f);
    add_def(SHELL, "Shell", DEF_TYPE_PROJECTILE, 0.0f);
    add_def(ARTY_SHELL, "ArtyShell", DEF_TYPE_PROJECTILE, 0.0f);
    add_def(MISSILE, "Missile", DEF_TYPE_GUIDEDMISSILE, 0.0f);
    add_def(TANK, "Tank", DEF_TYPE_LAND, 1.0f);
    add_def(ARTILLERY, "Artillery", DEF_TYPE_LAND, 0.5f);
    add_def(LAUNCHER, "Launcher", DEF_TYPE_LAND, 0.5f);
    for (const Kind& k : KINDS) {
        ResourceDef& shot = resource_def_table[k.ordnance];
        shot.speed = k.speed;
        shot.linked_defs[0] = BOOM;
        shot.slot_p4[0] = SHELL_RADIUS;
        arm(k);
    }
    resource_def_count = DEF_COUNT;
}

i32 spawn_unit(const Kind& k, i32 side, i32 x, i32 y, i32 stagger) {
    const i32 row = obj_spawn(k.unit, x, y, static_cast<i16>(side == 1 ? 0 : 2048), fight, 0, side);
    if (row <= 0) return 0;
    ObjectRecord& o = object_table[row];
    o.counted = 1;
    o.army = side;
    o.fire_count = stagger;  // not every gun on the same step
    return row;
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
    make_flat_map();
    make_defs();

    // Pairs along the front, the two of a pair at the same height within a
    // few units, each as far back as its kind stands.
    std::memset(foe_of, 0, sizeof foe_of);
    const auto band = [](const Kind& k) { return k.near_front + sim_random() % (k.far_front - k.near_front); };
    for (i32 i = 0; i < PER_SIDE; ++i) {
        const Kind& k = KINDS[i % 3];
        const i32 y = 200 + sim_random() % (SPAN - 400);
        const i32 west = spawn_unit(k, 1, FRONT_X - band(k), y, i % 8);
        const i32 east = spawn_unit(k, 2, FRONT_X + band(k), y + sim_random() % 33 - 16, (i + 4) % 8);
        if (west <= 0 || east <= 0) continue;
        foe_of[west] = east;
        foe_of[east] = west;
    }
}

// Shells are told apart across a step by a serial written into their name
// (nothing reads a shell's name): a serial gone after the step is a shell
// that burst, its row freed or taken by a new shot.
u32 next_serial = 0;

u32 serial_of(i32 row) {
    u32 s = 0;
    std::memcpy(&s, object_table[row].name_flag, sizeof s);
    return s;
}

void mark_shells(std::vector<u32>* serials) {
    serials->assign(OBJ_TABLE_ROWS, 0);
    for (i32 r = 0; r < object_count; ++r) {
        if (!shell_def(object_table[r].def) || object_table[r].process == obj_state_end) continue;
        if (serial_of(r) == 0) {
            const u32 s = ++next_serial;
            std::memcpy(object_table[r].name_flag, &s, sizeof s);
        }
        (*serials)[r] = serial_of(r);
    }
}

i32 shells_gone(const std::vector<u32>& serials) {
    i32 n = 0;
    for (i32 r = 0; r < OBJ_TABLE_ROWS; ++r) {
        if (serials[r] == 0) continue;
        const bool same = r < object_count && shell_def(object_table[r].def) && serial_of(r) == serials[r] &&
                          object_table[r].process != obj_state_end;
        n += !same;
    }
    return n;
}

struct Census {
    i32 shells_flying = 0, lobbed = 0, missiles = 0;
    i32 alive[2] = {0, 0};
};

Census census() {
    Census c;
    for (i32 r = 0; r < object_count; ++r) {
        const ObjectRecord& o = object_table[r];
        if (shell_def(o.def) && o.process != obj_state_end) {
            ++c.shells_flying;
            c.lobbed += (o.flags & OBJF_LOBBED) != 0;
            c.missiles += o.def == MISSILE;
        }
        const i32 side = placement_table[r].side;
        if (unit_def(o.def) && (side == 1 || side == 2)) ++c.alive[side - 1];
    }
    return c;
}

void tick() {
    obj_run_tick();
    ++simulation_tick;
}

void free_world() {
    obj_grid_free();
    map_reset_terrain_store();
    obj_reset_tables();
}

double blasts_per_step = 0.0;
double step_p50_ms = 0.0;

void BM_Battle750Against750(benchmark::State& state) {
    make_world();
    for (i32 i = 0; i < WARM_UP_STEPS; ++i) tick();
    std::vector<double> copies;
    for (i32 i = 0; i < 50; ++i) {
        const auto t0 = Clock::now();
        std::memcpy(static_cast<void*>(object_copy), object_table, sizeof object_table);
        std::memcpy(placement_copy, placement_table, sizeof placement_table);
        benchmark::DoNotOptimize(object_copy);
        benchmark::ClobberMemory();
        copies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::vector<double> steps, cpu_steps;
    i64 burst = 0, flying = 0, lobbed = 0, missiles = 0;
    const Census before = census();
    std::vector<u32> serials;
    mark_shells(&serials);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const double c0 = cpu_ms();
        obj_run_tick();
        cpu_steps.push_back(cpu_ms() - c0);
        steps.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        state.PauseTiming();
        ++simulation_tick;
        burst += shells_gone(serials);
        mark_shells(&serials);
        const Census c = census();
        flying += c.shells_flying;
        lobbed += c.lobbed;
        missiles += c.missiles;
        state.ResumeTiming();
    }
    const Census after = census();
    const double n = static_cast<double>(state.iterations());
    step_p50_ms = bench::percentile(steps, 0.5);
    blasts_per_step = static_cast<double>(burst) / n;
    state.counters["p50_ms"] = step_p50_ms;
    state.counters["p99_ms"] = bench::percentile(steps, 0.99);
    state.counters["cpu_p50_ms"] = bench::percentile(cpu_steps, 0.5);
    state.counters["cpu_p99_ms"] = bench::percentile(cpu_steps, 0.99);
    state.counters["budget_p50"] = step_p50_ms / bench::STEP_MS;
    state.counters["budget_p99"] = bench::percentile(steps, 0.99) / bench::STEP_MS;
    state.counters["x_memcpy"] = step_p50_ms / bench::percentile(copies, 0.5);
    state.counters["shells_in_air"] = static_cast<double>(flying) / n;
    state.counters["lobbed_in_air"] = static_cast<double>(lobbed) / n;
    state.counters["missiles_in_air"] = static_cast<double>(missiles) / n;
    state.counters["blasts_per_step"] = blasts_per_step;
    state.counters["units_at_start"] = before.alive[0] + before.alive[1];
    state.counters["side1_left"] = after.alive[0];
    state.counters["side2_left"] = after.alive[1];
    free_world();
}

// One blast of the shells' radius and a tank's damage at a unit's place in
// the battle world: the walk over the grid cells and the damage it hands
// out. The units take turns, so no one of them dies of the measurement.
void BM_BlastInBattle(benchmark::State& state) {
    make_world();
    for (i32 i = 0; i < WARM_UP_STEPS; ++i) tick();
    obj_grid_rebuild();
    std::vector<std::pair<i32, i32>> places;
    for (i32 r = 0; r < object_count; ++r)
        if (unit_def(object_table[r].def) && placement_table[r].side != SIDE_NEUTRAL)
            places.emplace_back(static_cast<i32>(placement_table[r].x), static_cast<i32>(placement_table[r].y));
    size_t k = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        const auto& [x, y] = places[k++ % places.size()];
        wpn_blast_at_point(x, y, SHELL_RADIUS, 0);
    }
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() /
                      static_cast<double>(state.iterations());
    state.counters["blast_us"] = us;
    state.counters["blasts_per_step"] = blasts_per_step;
    if (step_p50_ms > 0.0) state.counters["blast_share"] = blasts_per_step * us / 1000.0 / step_p50_ms;
    free_world();
}

BENCHMARK(BM_Battle750Against750)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlastInBattle)->Iterations(20000);

}  // namespace
