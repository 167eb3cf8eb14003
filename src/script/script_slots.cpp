/*
 * Keeps the tables of script slots and strings, hands out free entries, and turns script operands
 * into object rows. An entry is free while its code or text pointer is null, so allocating only
 * picks an index and the caller must fill it before asking again. Strings record the slot that
 * owns them, which lets them be freed along with it.
 */
#include "script/script_slots.h"

#include <cstring>

#include "platform/memory.h"
#include "script/command_script.h"
#include "script/script_compiler.h"

ScriptSlot script_slot_table[SCRIPT_SLOTS];
ScriptString script_string_table[SCRIPT_STRINGS];
i32 script_restore_slot = 0;
const char* const skirmish_folder_table[SKIRMISH_FOLDERS] = {"Standard", "BigBoys",  "Standard", "seaoffa",
                                                             "Standard", "BigBoys",  "Standard", "seaoffa"};
i32 skirmish_folder_index = 0;
i32 script_enemy_building = 0;
i32 script_supply_threshold = 0;

namespace {

// Words per opcode, the opcode included; the label pass walks the code by these.
constexpr i32 kOpcodeWords[SOP_COUNT] = {
    0, 1, 3, 0, 6, 4, 2, 2, 1, 2, 4, 3, 7, 1, 1, 1,  // 0..15
    4, 6, 0, 7, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 1, 1,  // 16..31
    2, 2, 1, 2, 1, 1, 1, 1, 3, 2, 2, 2, 5, 4, 5, 2,  // 32..47
    7, 2, 3, 3, 2, 3, 2, 4, 4, 2, 2, 2, 3, 4, 4, 2,  // 48..63
    5, 2, 6, 6, 2, 3, 5, 4, 6, 2, 6, 5, 2, 2, 2, 1,  // 64..79
    1, 2,                                            // 80..81
};

}  // namespace

i32 scr_opcode_words(i32 opcode) {
    // A waiting instruction has the same length as WAITFORTIME, so stepping over either moves the
    // same number of words.
    if (opcode == SOP_WAITING) return kOpcodeWords[SOP_WAITFORTIME];
    // A length of 0 means the opcode is unknown; adding it would leave a code walk on the same
    // word.
    if (opcode < 0 || opcode >= SOP_COUNT) return 0;
    return kOpcodeWords[opcode];
}

i32 scr_alloc_code_slot() {
    // The wanted slot is stored plus one, so 0 means no request and 4 asks for slot 3. The request
    // is used up by one call, and the slot is returned without checking whether it holds code.
    if (script_restore_slot > 0) {
        const i32 slot = script_restore_slot - 1;
        script_restore_slot = 0;
        return slot < SCRIPT_SLOTS ? slot : SCRIPT_NO_SLOT;
    }
    for (i32 slot = 0; slot < SCRIPT_SLOTS; ++slot)
        if (!script_slot_table[slot].code) return slot;
    return SCRIPT_NO_SLOT;
}

i32 scr_alloc_string() {
    for (i32 k = 0; k < SCRIPT_STRINGS; ++k)
        if (!script_string_table[k].text) return k;
    return SCRIPT_NO_STRING;
}

void scr_set_string(i32 index, i32 slot, const char* text) {
    if (index < 0 || index >= SCRIPT_STRINGS) return;
    ScriptString& s = script_string_table[index];
    // The old text goes before the new one is copied, so the argument must not point into the
    // entry being replaced.
    if (s.text) plat_free_ptr(s.text);
    const i32 size = static_cast<i32>(std::strlen(text)) + 1;
    s.text = static_cast<char*>(plat_alloc(size));
    std::memcpy(s.text, text, static_cast<size_t>(size));
    s.owner = slot;
}

const char* scr_string(i32 index) {
    // A bad index or an unused entry gives an empty string, so callers can compare the result
    // without a null test.
    if (index < 0 || index >= SCRIPT_STRINGS || !script_string_table[index].text) return "";
    return script_string_table[index].text;
}

void scr_free_script_slot(i32 slot) {
    if (slot < 0 || slot >= SCRIPT_SLOTS) return;
    ScriptSlot& s = script_slot_table[slot];
    if (s.code) plat_free_ptr(s.code);
    for (ScriptString& str : script_string_table)
        if (str.text && str.owner == slot) plat_free_ptr(str.text);
}

void scr_free_all_scripts() {
    for (ScriptSlot& s : script_slot_table)
        if (s.code) plat_free_ptr(s.code);
    for (ScriptString& str : script_string_table)
        if (str.text) plat_free_ptr(str.text);
    scr_forget_kept_scripts();
    script_restore_slot = 0;
}

i32 scr_resolve_object(i32 slot, i32 operand) {
    if (operand == -2) return script_object_row;
    if (operand == -1) {
        if (slot < 0 || slot >= SCRIPT_SLOTS) return 0;
        operand = script_slot_table[slot].found_id;
        // An id of 0 means nothing was found, so no lookup is made.
        if (operand == 0) return 0;
    }
    const i32 row = obj_find_by_id(operand);
    return row > 0 ? row : 0;
}

i32 scr_second_row(i32 slot) {
    if (slot < 0 || slot >= SCRIPT_SLOTS || script_slot_table[slot].second_id == 0) return 0;
    const i32 row = obj_find_by_id(script_slot_table[slot].second_id);
    return row > 0 ? row : 0;
}
