#include "script/script_slots.h"

// stand-in: every command is stepped over.
i32 scr_execute_command(i32 slot, i32 row, i32) {
    i32& pc = script_pc_of(object_table[row]);
    const i32 words = scr_opcode_words(script_slot_table[slot].code[pc]);
    pc += words > 0 ? words : 1;
    return 0;
}
