// The deploy rules a producer's panel evaluates every frame: a 15-entry build
// list whose entries need buildings nearby or within reach, or are held to
// a count, among 3000 objects. Measured against one plain pass over the
// object table in the same run (counters "x_table_pass" and
// "x_table_pass_cpu"): the ratio says how many whole-table passes a frame of
// the panel costs.
#include <benchmark/benchmark.h>

#include <cstring>

#include "ai/arrival_queue.h"
#include "bench_timing.h"
#include "map/packages.h"
#include "map/terrain.h"
#include "script/roe.h"
#include "sim/objects.h"
#include "sim/random.h"
#include "sim/resource_defs.h"
#include "sim/type_codes.h"
#include "ui/hud_deploy.h"

namespace {

constexpr i32 MAP_CELLS = 16;  // 5120 x 5120 world units
constexpr i32 OBJECTS = 3000;
constexpr i32 ENTRIES = 15;
enum : i32 { TANK = 1, RIFLES, BARRACKS, DEPOT, FACTORY, RADAR, DEF_COUNT };

void define(i32 d, const char* name, i32 type) {
    ResourceDef& r = resource_def_table[d];
    std::memset(&r, 0, sizeof r);
    std::strcpy(r.name, name);
    r.graphic = GFX_IMAGE;
    r.type = type;
    r.building_list = -1;
    r.anim_set = 1;
}

void put(i32 def, f32 x, f32 y, u8 side) {
    const i32 row = object_count++;
    object_table[row].def = def;
    object_table[row].id = static_cast<i32>(OBJ_ID_BASE) + row;
    placement_table[row].graphic = GFX_IMAGE;
    placement_table[row].x = x;
    placement_table[row].y = y;
    placement_table[row].side = side;
}

// The factory in the middle of the map at row 1; barracks, depots and radar
// sites of both sides scattered, and tanks and rifles everywhere else. No
// depot stands near the factory, so entries that need one look at every row.
void make_world() {
    obj_reset_tables();
    map_set_size(MAP_CELLS, MAP_CELLS);
    std::memset(&resource_def_table[0], 0, sizeof(ResourceDef));
    define(TANK, "Tank", DEF_TYPE_LAND);
    define(RIFLES, "Rifles", DEF_TYPE_LAND);
    define(BARRACKS, "Barracks", DEF_TYPE_BUILDING);
    define(DEPOT, "Depot", DEF_TYPE_BUILDING);
    define(FACTORY, "Factory", DEF_TYPE_BUILDING);
    define(RADAR, "Radar", DEF_TYPE_BUILDING);
    resource_def_table[FACTORY].building_list = 0;
    resource_def_count = DEF_COUNT;
    roe_reset_defaults();
    ai_reset_arrival_queue();
    sim_seed_random(37);
    static_object_count = object_count = 1;
    const f32 side = static_cast<f32>(MAP_CELLS * MAP_CELL_SIZE);
    put(FACTORY, side / 2, side / 2, SIDE_OWN);
    while (object_count < OBJECTS) {
        const i32 roll = sim_random() % 100;
        const i32 def = roll < 4 ? BARRACKS : roll < 6 ? DEPOT : roll < 8 ? RADAR : roll < 60 ? TANK : RIFLES;
        f32 x = static_cast<f32>(sim_random() % (MAP_CELLS * MAP_CELL_SIZE));
        const f32 y = static_cast<f32>(sim_random() % (MAP_CELLS * MAP_CELL_SIZE));
        if (def == DEPOT && x > side / 4) x = x / 8;  // far from the factory
        put(def, x, y, sim_random() % 2 ? SIDE_OWN : SIDE_OTHER);
    }

    // Fifteen entries: buildings needed anywhere, within 6..10 (counted as
    // anywhere), within reach, out of reach, and count limits.
    const struct {
        i32 unit;
        i32 need[2][2];  // value, definition
    } rows[ENTRIES] = {
        {TANK, {{0, BARRACKS}, {0, 0}}},     {RIFLES, {{500, BARRACKS}, {0, 0}}}, {TANK, {{8, RADAR}, {0, 0}}},
        {TANK, {{300, DEPOT}, {0, 0}}},      {RIFLES, {{-900, TANK}, {-900, RIFLES}}}, {TANK, {{1500, RADAR}, {-5000, TANK}}},
        {RADAR, {{0, FACTORY}, {0, 0}}},     {BARRACKS, {{2000, DEPOT}, {0, 0}}},  {DEPOT, {{-3, DEPOT}, {0, 0}}},
        {TANK, {{0, RADAR}, {700, BARRACKS}}}, {RIFLES, {{10, BARRACKS}, {0, 0}}}, {TANK, {{100, FACTORY}, {0, 0}}},
        {RIFLES, {{-10000, RIFLES}, {0, 0}}}, {TANK, {{4000, DEPOT}, {0, 0}}},      {BARRACKS, {{600, RADAR}, {6, DEPOT}}},
    };
    for (i32 e = 0; e < ENTRIES; ++e) {
        BuildRow& r = build_row_table[e];
        r = BuildRow{};
        std::strcpy(r.unit, resource_def_table[rows[e].unit].name);
        r.kind = BUILD_KIND_SPAWNED;
        r.value = 100;
        r.resolved_unit = rows[e].unit;
        for (i32 k = 0; k < 2; ++k) {
            r.pairs[k].value = rows[e].need[k][0];
            r.pairs[k].resolved = rows[e].need[k][1];
        }
    }
    build_row_count = ENTRIES;
    build_list_table[0] = BuildList{};
    build_list_table[0].row_count = ENTRIES;
    build_list_count = 1;
}

void tear_down() {
    obj_reset_tables();
    build_row_count = build_list_count = 0;
    map_reset_terrain_store();
}

// One plain pass: the own barracks, as a panel without rules would count them.
i32 table_pass() {
    i32 n = 0;
    for (i32 r = static_object_count, used = obj_used_rows(); r < used; ++r)
        n += object_table[r].def == BARRACKS && placement_table[r].side == SIDE_OWN;
    return n;
}

// The panel's frame: the list evaluated, then each entry asked.
i32 deploy_frame() {
    const i32 end = hud_count_deployable(1);
    i32 allowed = 0;
    for (i32 e = 0; e < end; ++e) allowed += hud_deploy_type_allowed(e);
    return allowed;
}

void BM_DeployRulesPerFrame(benchmark::State& state) {
    make_world();
    const bench::Times reference = bench::reference_times(200, [] { benchmark::DoNotOptimize(table_pass()); });
    i32 allowed = 0;
    const bench::Start start;
    for (auto _ : state) {
        allowed = deploy_frame();
        benchmark::DoNotOptimize(allowed);
    }
    bench::report_ratios(state, start, reference, "x_table_pass");
    state.counters["allowed"] = allowed;
    tear_down();
}
BENCHMARK(BM_DeployRulesPerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
