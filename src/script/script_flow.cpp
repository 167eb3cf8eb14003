#include "script/script_slots.h"

i32 scr_is_flow_opcode(i32 op) {
    switch (op) {
    case SOP_END: case SOP_WAITFORTIME: case SOP_WAITING: case SOP_GOTO: case SOP_GOSUB: case SOP_RETURN:
    case SOP_EXIT_SCENERIO: case SOP_NOOP: case SOP_PRINT_FOUND_ID: case SOP_CBMS_IN_USE: case SOP_CBMS_FREE:
    case SOP_CLEARARESOURCEID: case SOP_MULTICOMMANDS: case SOP_REPEAT: case SOP_CLEARTARGETS:
    case SOP_RANDOMSEED: case SOP_LOOPCOUNT: case SOP_PUSH_ID: case SOP_POP_ID: case SOP_BEGINSTREAM:
    case SOP_ENDSTREAM: case SOP_REPEATIFEASY:
        return 1;
    default:
        return 0;
    }
}

// stand-in: flow commands are stepped over.
i32 scr_run_flow_command(i32 slot, i32 row, i32) {
    i32& pc = script_pc_of(object_table[row]);
    pc += scr_opcode_words(script_slot_table[slot].code[pc]);
    return 0;
}
