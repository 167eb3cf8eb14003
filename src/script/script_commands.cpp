#include "script/script_build.h"
#include "script/script_slots.h"

i32 scr_execute_command(i32 slot, i32 row, i32 guard) {
    ScriptSlot& s = script_slot_table[slot];
    i32& pc = script_pc_of(object_table[row]);
    const i32 op = s.code[pc];
    if (scr_is_flow_opcode(op)) return scr_run_flow_command(slot, row, guard);
    if (op == SOP_BUILD) {
        scr_run_build(slot, row, guard);
        return 0;
    }
    if (op == SOP_SEARCHTOBUILD) return scr_run_search_to_build(slot, row, guard);
    // stand-in: orders, searches, patrols, scripts, triggers, popups and the
    // interface switches are stepped over.
    const i32 words = scr_opcode_words(op);
    pc += words > 0 ? words : 1;
    return 0;
}
