// The trigger file reader over arbitrary text: the bytes become a trigger
// file in a scratch folder and are read as a mission load reads them.
#include <cstdio>

#include "host/files.h"
#include "host/process.h"
#include "scratch_folder.h"
#include "script/triggers.h"

namespace {

bool within(i32 v, i32 lo, i32 hi) { return v >= lo && v <= hi; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (!fuzz_scratch::enter("data/missions")) return 0;
    if (!fuzz_scratch::write_file("data/missions/fuzz.trg", data, size)) return 0;

    host_process_set_exit_hook(fuzz_scratch::throw_on_exit);
    try {
        trig_reset_mission_tables();
        trig_load_mission_triggers("data\\missions\\fuzz.trg");
    } catch (const fuzz_scratch::FatalExit&) {
        host_files_close_all();
    }
    if (!within(win_trigger_count, 0, TRIGGER_TABLE_SIZE) || !within(lose_trigger_count, 0, TRIGGER_TABLE_SIZE) ||
        !within(phase_trigger_count, 0, TRIGGER_PHASE_COUNTED) ||
        !within(trigger_timer_count, 0, TRIGGER_TIMER_SLOTS) ||
        !within(objective_line_count, 0, OBJECTIVE_LINE_SLOTS) || !within(phase_plan.current_phase, 0, PHASE_SLOTS - 1) ||
        !within(phase_plan.last_phase, 0, PHASE_SLOTS - 1))
        __builtin_trap();
    for (i32 g = 0; g < TRIGGER_GROUPS; ++g)
        if (win_group_size[g] < 0 || lose_group_size[g] < 0) __builtin_trap();
    trig_free_objective_lines();
    return 0;
}
