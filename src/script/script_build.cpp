#include "script/script_build.h"

#include "script/script_slots.h"

i32 scr_start_build_gave_up = 0;
i32 scr_start_build_object_row = 0;

namespace {

void step_over(i32 slot, i32 row) {
    i32& pc = script_pc_of(object_table[row]);
    pc += scr_opcode_words(script_slot_table[slot].code[pc]);
}

}  // namespace

// stand-in: nothing is built.
void scr_run_build(i32 slot, i32 row, i32) { step_over(slot, row); }
// stand-in: no site is searched for.
i32 scr_run_search_to_build(i32 slot, i32 row, i32) {
    step_over(slot, row);
    return 0;
}
// stand-in: no site.
i32 scr_start_build(i32, i32, i32, i32*, i32*, i32) { return 0; }
// stand-in: no land.
i32 scr_find_land_on_ring(i32, i32, i32*, i32*) { return 0; }
// stand-in: every row may deploy.
i32 scr_check_deploy_allowed(i32) { return 1; }
// stand-in: the queue is never full.
i32 scr_can_queue_build(i32) { return 1; }
// stand-in: anything may be built anywhere.
i32 scr_can_build_here(i32, i32, i32) { return 1; }
