// A Twin Banks skirmish in play: the demo data set's skirmish map, the player
// on the U.S. side doing nothing and the computer on the I.L.A. side building,
// producing and sending its units across the river, step after step as the
// mission loop runs them in single play (the real clock, so the path solver's
// slices and the search budget adapt as they do in a game). Each step is
// timed, CPU beside wall: cpu_p50_ms, cpu_p99_ms and cpu_max_ms (goal: max
// under 5 ms), the same in wall time, and how many steps went over the goal.
// Reference, measured in the same run: x_memcpy, the step's CPU median over a
// copy of the object and placement tables. Single core; the machine may be
// shared, so the CPU figures are the steadier ones.
//
// With DUNMERE_SKIRMISH_LONGEST=n in the environment it also lists the n
// longest steps by CPU time and what they did: the objects on the map, the
// scripts started in the step, and how many objects came or went.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "bench_folder.h"
#include "host/files.h"
#include "map/fog.h"
#include "map/map_project.h"
#include "map/mission_load.h"
#include "map/passability.h"
#include "map/res_reader.h"
#include "map/skirmish.h"
#include "net/net_state.h"
#include "script/resource_tuning.h"
#include "script/script_compiler.h"
#include "script/script_slots.h"
#include "script/trigger_events.h"
#include "script/triggers.h"
#include "shell/mission_loop.h"
#include "sim/command_lists.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/random.h"
#include "sim/sequences.h"
#include "sim/sim_step.h"
#include "sim/world_reset.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr i32 TWIN_BANKS = 50;
constexpr i32 STEPS = 6000;  // five minutes of play
constexpr double GOAL_MAX_MS = 5.0;

f64 thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return 1e3 * static_cast<f64>(t.tv_sec) + 1e-6 * static_cast<f64>(t.tv_nsec);
}

f64 percentile(std::vector<f64> v, f64 q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<f64>(v.size())))];
}


// The skirmish as the front end and the mission start set it up, without the
// screen: the player's side, the computer's, the map's world and its grids.
bool start_skirmish() {
    sim_reset_world();
    sim_seed_random(5);
    skirmish_active = 1;
    skirmish_difficulty = 2;
    net_state = NET_STATE_OFF;
    net_player_table[SKIRMISH_PLAYER].side = ARMY_US;
    net_player_table[SKIRMISH_COMPUTER].side = ARMY_ILA;
    current_mission_number = TWIN_BANKS;
    shell_reset_skirmish_script_folder();
    def_load_mission(TWIN_BANKS);
    const std::string project = mission_project_path;
    if (!map_load_project(project.c_str())) return false;
    path_create_grid();
    shell_build_mission_world();
    fog_init_grids();
    obj_grid_rebuild();
    path_rebuild_grid();
    obj_reveal_fog_at_start();
    scr_keep_mission_scripts();
    for (i32 side = 0; side < SIM_SIDES; ++side) side_supply_table[side] = MISSION_START_SUPPLY;
    obj_reset_command_lists();
    trig_load_resource_tuning();
    mission_end_state = MISSION_END_RUNNING;
    mission_step_count = 0;
    simulation_enabled = 1;
    simulation_paused = 0;
    return object_count > 0;
}

// What one step did, for the list of the longest.
struct StepNote {
    i32 step;
    f64 cpu, wall;
    i32 objects;     // rows in use after the step
    i32 started;     // script slots given code in the step (compiled, or copied from a kept form)
    i32 came, went;  // objects whose id appeared or disappeared
};

// The ids of the objects in use and the code of every script slot, so that
// two of them taken round a step tell what it did.
struct StepView {
    std::vector<i32> ids;
    std::vector<const i32*> codes;
    void take() {
        ids.clear();
        for (i32 r = 0, n = obj_used_rows(); r < n; ++r)
            if (object_table[r].id) ids.push_back(object_table[r].id);
        std::sort(ids.begin(), ids.end());
        codes.resize(SCRIPT_SLOTS);
        for (i32 k = 0; k < SCRIPT_SLOTS; ++k) codes[k] = script_slot_table[k].code;
    }
};

StepNote note_step(i32 step, f64 cpu, f64 wall, const StepView& before, const StepView& after) {
    StepNote n{step, cpu, wall, obj_used_rows(), 0, 0, 0};
    for (i32 k = 0; k < SCRIPT_SLOTS; ++k)
        if (after.codes[k] && after.codes[k] != before.codes[k]) ++n.started;
    std::vector<i32> diff;
    std::set_difference(after.ids.begin(), after.ids.end(), before.ids.begin(), before.ids.end(), std::back_inserter(diff));
    n.came = static_cast<i32>(diff.size());
    diff.clear();
    std::set_difference(before.ids.begin(), before.ids.end(), after.ids.begin(), after.ids.end(), std::back_inserter(diff));
    n.went = static_cast<i32>(diff.size());
    return n;
}

void print_longest(std::vector<StepNote> notes, i32 n) {
    std::sort(notes.begin(), notes.end(), [](const StepNote& a, const StepNote& b) { return a.cpu > b.cpu; });
    if (static_cast<i32>(notes.size()) > n) notes.resize(static_cast<size_t>(n));
    std::printf("the %zu longest steps by CPU:\n", notes.size());
    for (const StepNote& s : notes)
        std::printf("  step %5d  CPU %.3f ms  wall %.3f ms  objects %3d  scripts started %d  objects came %d went %d\n",
                    s.step, s.cpu, s.wall, s.objects, s.started, s.came, s.went);
}

ObjectRecord object_copy[OBJ_TABLE_ROWS];
PlacementRecord placement_copy[OBJ_TABLE_ROWS];

void BM_TwinBanksSkirmish(benchmark::State& state) {
    bench::DemoData data(DUNMERE_BIN_DIR);
    if (!data.ok || !start_skirmish()) {
        state.SkipWithError("no demo data set: build the demo generator");
        return;
    }
    std::vector<f64> copies;
    for (i32 i = 0; i < 50; ++i) {
        const f64 c0 = thread_cpu_ms();
        std::memcpy(static_cast<void*>(object_copy), object_table, sizeof object_table);
        std::memcpy(static_cast<void*>(placement_copy), placement_table, sizeof placement_table);
        benchmark::DoNotOptimize(object_copy);
        benchmark::ClobberMemory();
        copies.push_back(thread_cpu_ms() - c0);
    }
    const char* longest = std::getenv("DUNMERE_SKIRMISH_LONGEST");
    const i32 list_longest = longest ? std::atoi(longest) : 0;
    std::vector<StepNote> notes;
    StepView before, after;
    std::vector<f64> wall, cpu;
    i32 objects_peak = 0;
    for (auto _ : state) {
        for (i32 step = 0; step < STEPS && mission_end_state == MISSION_END_RUNNING; ++step) {
            if (list_longest > 0) before.take();
            const auto t0 = Clock::now();
            const f64 c0 = thread_cpu_ms();
            // What the mission loop does round each step in single play.
            trig_tick_timers();
            if (main_clock > 0) --main_clock;
            ++mission_step_count;
            obj_run_frame_ticks();
            cpu.push_back(thread_cpu_ms() - c0);
            wall.push_back(std::chrono::duration<f64, std::milli>(Clock::now() - t0).count());
            objects_peak = std::max(objects_peak, object_count);
            if (list_longest > 0) {
                after.take();
                notes.push_back(note_step(step, cpu.back(), wall.back(), before, after));
            }
        }
    }
    const f64 over = static_cast<f64>(std::count_if(cpu.begin(), cpu.end(), [](f64 v) { return v >= GOAL_MAX_MS; }));
    const f64 cpu_p50 = percentile(cpu, 0.5);
    state.counters["steps"] = static_cast<f64>(cpu.size());
    state.counters["objects_peak"] = objects_peak;
    state.counters["cpu_p50_ms"] = cpu_p50;
    state.counters["cpu_p99_ms"] = percentile(cpu, 0.99);
    state.counters["cpu_max_ms"] = percentile(cpu, 1.0);
    state.counters["p50_ms"] = percentile(wall, 0.5);
    state.counters["p99_ms"] = percentile(wall, 0.99);
    state.counters["max_ms"] = percentile(wall, 1.0);
    state.counters["goal_max_ms"] = GOAL_MAX_MS;
    state.counters["steps_over_goal"] = over;
    state.counters["x_memcpy"] = cpu_p50 / std::max(1e-6, percentile(copies, 0.5));
    std::printf("twin banks: %zu steps, objects up to %d | step CPU p50 %.3f ms p99 %.3f ms max %.3f ms (goal max < "
                "%.0f ms; %d steps at or over it) | wall p50 %.3f p99 %.3f max %.3f ms | %.1fx the table copy\n",
                cpu.size(), objects_peak, cpu_p50, percentile(cpu, 0.99), percentile(cpu, 1.0), GOAL_MAX_MS,
                static_cast<i32>(over), percentile(wall, 0.5), percentile(wall, 0.99), percentile(wall, 1.0),
                cpu_p50 / std::max(1e-6, percentile(copies, 0.5)));
    if (list_longest > 0) print_longest(notes, list_longest);
    sim_reset_world();
    skirmish_active = 0;
    skirmish_difficulty = 0;
    for (NetPlayerRecord& r : net_player_table) r = NetPlayerRecord{};
}

BENCHMARK(BM_TwinBanksSkirmish)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
