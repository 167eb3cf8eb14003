// The command scripts' share of a simulation step: 256 scripted units among
// 3000 rows on a 32 x 32-cell map, each script a stream that searches every
// row for the nearest unit of the other side (FINDARESOURCEID "ALL") and then
// sends its own unit there (MOVE_UNIT to the stored point), every step. The
// scripts run as the units' second process, so that the orders they give do
// not take the script's place. The code words are written into the slots as
// the compiler lays them out. Measured against the same world stepped
// without the scripts, in the same run: x_no_scripts (wall) and
// x_no_scripts_cpu; step_share and step_share_cpu: the scripted step over
// the 50 ms step; passes_per_step:
// scripts that ran their stream, per step (256 when every script ran);
// found: scripts whose last search found a unit.
#include <benchmark/benchmark.h>

#include "ai/orders.h"
#include "ai/state_codes.h"
#include "bench_timing.h"
#include "bench_world.h"
#include "map/terrain.h"
#include "platform/memory.h"
#include "script/command_script.h"
#include "script/script_slots.h"
#include "sim/command_lists.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"

namespace {

constexpr i32 CELLS = 32;
constexpr i32 ROWS = 3000;  // row 0 included
constexpr i32 SCRIPTED = SCRIPT_SLOTS;

i32 scripted_rows[SCRIPTED];

// BEGINSTREAM; FINDARESOURCEID side 1 around itself, anywhere, "ALL", into
// the second id and the stored point; MOVE_UNIT itself to the stored point;
// LOOPCOUNT counts the passes; REPEAT back to the start, which also ends the
// step's stream.
void write_script(i32 slot, i32 row) {
    ScriptSlot& s = script_slot_table[slot];
    s = ScriptSlot{};
    s.code = static_cast<i32*>(plat_alloc(SCRIPT_CODE_WORDS * static_cast<i32>(sizeof(i32))));
    const i32 name = scr_alloc_string();
    scr_set_string(name, slot, "ALL");
    const i32 words[] = {SOP_BEGINSTREAM,
                         SOP_FINDARESOURCEID, SIDE_OWN, -2, 0, 0, name, 1,
                         SOP_MOVE_UNIT, -2, -1, -1, 0,
                         SOP_LOOPCOUNT, 1,
                         SOP_REPEAT, 15,
                         SOP_END};
    i32 n = 0;
    for (const i32 w : words) s.code[n++] = w;
    s.length = n;
    ObjectRecord& o = object_table[row];
    script_slot_of(o) = slot;
    script_pc_of(o) = 0;
    o.script_flags = SCRIPT_FLAG_HAS_SCRIPT | SCRIPT_FLAG_COMPILED;
}

void make_world() {
    bench::flat_dirt_world(CELLS, 38);
    obj_reset_command_lists();
    ai_reset_orders();
    scr_free_all_scripts();
    for (ScriptSlot& s : script_slot_table) s = ScriptSlot{};
    resource_def_table[0] = ResourceDef{};
    bench::plain_def(1, "Tank", DEF_TYPE_LAND, 2.0f);
    bench::plain_def(2, "Outpost", DEF_TYPE_LAND, 0.0f);
    resource_def_count = 3;
    const i32 side = bench::world_side(CELLS);
    for (i32 k = 0; k < SCRIPTED; ++k) {
        const i32 row = obj_spawn(1, bench::random_in(200, side - 200), bench::random_in(200, side - 200), 0, nullptr,
                                  0, SIDE_OTHER);
        scripted_rows[k] = row;
        write_script(k, row);
    }
    while (obj_used_rows() < ROWS)
        if (obj_spawn(2, bench::random_in(200, side - 200), bench::random_in(200, side - 200), 0, nullptr, 0,
                      SIDE_OWN) < 0)
            break;
    obj_grid_rebuild();
}

void scripts_on(bool on) {
    for (const i32 row : scripted_rows) object_table[row].secondary_process = on ? ai_state_run_command_script : nullptr;
}

void tick() {
    ++mission_step_count;
    obj_run_tick();
    ++simulation_tick;
}

void BM_ScriptedStep(benchmark::State& state) {
    make_world();
    scripts_on(false);
    const bench::Times reference = bench::reference_times(20, tick);
    scripts_on(true);
    tick();  // the first orders go out before the measured steps
    for (i32 k = 0; k < SCRIPTED; ++k) script_slot_table[k].loop_count = 0;
    const bench::Start start;
    for (auto _ : state) tick();
    bench::report_ratios(state, start, reference, "x_no_scripts");
    bench::report_step_share(state, start);
    i32 found = 0;
    i64 passes = 0;
    for (i32 k = 0; k < SCRIPTED; ++k) {
        found += script_slot_table[k].second_id != 0 ? 1 : 0;
        passes += script_slot_table[k].loop_count;
    }
    state.counters["found"] = found;
    state.counters["passes_per_step"] = static_cast<double>(passes) / static_cast<double>(state.iterations());
    state.counters["rows"] = obj_used_rows();
    scr_free_all_scripts();
    for (ScriptSlot& s : script_slot_table) s = ScriptSlot{};
    obj_reset_command_lists();
    obj_grid_free();
    obj_reset_tables();
    map_reset_terrain_store();
}
BENCHMARK(BM_ScriptedStep)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
