#include "script/command_script.h"

#include "ai/state_codes.h"
#include "script/popup.h"
#include "script/script_slots.h"
#include "sim/command_lists.h"
#include "sim/objects.h"
#include "sim/queued_orders.h"

i32 script_object_row = 0;
i32 script_build_test_flag = 0;
i32 script_build_orientation = -1;
i32 target_board_flag = 0;

namespace {

constexpr i32 IF_WORDS = 7;

// A message popup this slot opened waits for its close trigger.
bool waits_for_popup(i32 slot) {
    return popup_request.message_active && popup_request.owner_slot == slot &&
           popup_request.close_trigger != POPUP_TRIGGER_NONE && popup_request.close_trigger != POPUP_TRIGGER_DETACHED;
}

// Forgets a remembered id whose object has gone or changed sides.
void recheck(i32& id, i32 side) {
    const i32 row = obj_find_by_id(id);
    if (row < 1 || placement_table[row].side != side) id = 0;
}

// The instruction at pc, opcode and operands, lies inside the compiled code;
// its opcode is one the compiler writes.
bool runnable(const ScriptSlot& s, i32 pc) {
    const i32 length = s.length < SCRIPT_CODE_WORDS ? s.length : SCRIPT_CODE_WORDS;
    if (pc < 0 || pc >= length) return false;
    const i32 words = scr_opcode_words(s.code[pc]);
    return words > 0 && words <= length - pc;
}

// The slot whose instruction is being run, -1 none, and whether the object
// it runs on let it go meanwhile (the instruction may still read its code).
i32 running_slot = -1;
bool release_after_instruction = false;

bool held_by_another(i32 slot, i32 row) {
    for (i32 r = 0, n = obj_used_rows(); r < n; ++r)
        if (r != row && (object_table[r].script_flags & SCRIPT_FLAG_COMPILED) &&
            script_slot_of(object_table[r]) == slot)
            return true;
    return false;
}

void release_slot(i32 slot) {
    // A message popup left up by the script no longer waits for it: the
    // slot's next script must not be held by it.
    if (popup_request.owner_slot == slot) popup_request.owner_slot = -1;
    scr_free_script_slot(slot);
}

// An ended script runs no more: its slot and strings go back at once.
void end_script(i32 row, ObjectRecord& o, ScriptSlot& s) {
    o.script_flags = 0;
    s.flags &= ~static_cast<u32>(SCRIPT_SLOT_STREAM);
    const i32 slot = script_slot_of(o);
    script_slot_of(o) = SCRIPT_NO_SLOT;
    if (slot >= 0 && slot < SCRIPT_SLOTS && !held_by_another(slot, row)) release_slot(slot);
}

// Marks the slot running for the interpreter's tick and frees it at the end
// when the object let it go meanwhile.
struct RunningSlot {
    i32 outer_slot;
    bool outer_release;
    explicit RunningSlot(i32 slot) : outer_slot(running_slot), outer_release(release_after_instruction) {
        running_slot = slot;
        release_after_instruction = false;
    }
    ~RunningSlot() {
        const i32 slot = running_slot;
        const bool release = release_after_instruction;
        running_slot = outer_slot;
        release_after_instruction = outer_release;
        if (release) release_slot(slot);
    }
    RunningSlot(const RunningSlot&) = delete;
    RunningSlot& operator=(const RunningSlot&) = delete;
};

// The row whose script has just moved from its process to its secondary
// process. The step calls an object's secondary process right after its
// process, so the script, which has had its tick, sits that call out; the
// mark goes with the next script call of any object.
i32 moved_to_secondary = 0;

// The object holds an order that will take its process over: an entry of a
// running command list, or a queued order. A refused order leaves none.
bool holds_order(i32 row) {
    if (obj_has_queued_order(row)) return true;
    const i32 id = object_table[row].id;
    if (id == 0) return false;
    for (i32 l = 0; l < CMD_LIST_COUNT; ++l) {
        if (list_step[l] < 0 || list_step[l] >= CMD_STEP_IDLE) continue;
        for (const auto& step : command_list_table[l].entries)
            for (const CommandListEntry& e : step)
                if (e.actor_id == id && e.order_code != 0) return true;
    }
    return false;
}

}  // namespace

void scr_keep_script_past_own_order(i32 row) {
    if (row <= 0 || row != script_object_row || !obj_row_in_table(row)) return;
    ObjectRecord& o = object_table[row];
    if (o.process != ai_state_run_command_script || o.secondary_process) return;
    if ((o.script_flags & SCRIPT_FLAG_COMPILED) == 0 || !holds_order(row)) return;
    o.secondary_process = ai_state_run_command_script;
    const bool aircraft = o.mode_byte == MODE_PLANE || o.mode_byte == MODE_HELICOPTER;
    o.process = ai_state_handler_of(aircraft ? o.mode_byte : STATE_WAIT_FOR_ORDERS);
    moved_to_secondary = row;
}

void scr_run_object_script(i32 row) {
    if (moved_to_secondary) {
        const bool moved = moved_to_secondary == row;
        moved_to_secondary = 0;
        if (moved) return;
    }

    if (!obj_row_in_table(row)) return;
    ObjectRecord& o = object_table[row];
    const i32 slot = script_slot_of(o);
    if (slot < 0 || slot >= SCRIPT_SLOTS) return;
    if (waits_for_popup(slot)) return;
    ScriptSlot& s = script_slot_table[slot];
    s.flags &= ~static_cast<u32>(SCRIPT_SLOT_STREAM);
    const RunningSlot running(slot);

    // A stream that jumps back without ever waiting would hold the tick for
    // good: after this many instructions the rest waits for the next tick.
    // Conditions count too, but a command is never parted from the
    // conditions in front of it.
    for (i32 budget = SCRIPT_TICK_LIMIT; budget > 0;) {
        recheck(s.found_id, s.found_side);
        recheck(s.second_id, s.second_side);
        i32& pc = script_pc_of(o);
        if (!s.code || placement_table[row].side == SIDE_NEUTRAL || !runnable(s, pc)) {
            end_script(row, o, s);
            return;
        }
        i32 guard = 1;
        while (s.code[pc] == SOP_IF || s.code[pc] == SOP_IFONCE) {
            i32* instr = s.code + pc;
            guard = scr_evaluate_condition(slot, instr);
            if (instr[0] == SOP_IFONCE)
                for (i32 k = 0; k < IF_WORDS; ++k) instr[k] = SOP_NOOP;
            pc += IF_WORDS;
            --budget;
            if (!runnable(s, pc)) {
                end_script(row, o, s);
                return;
            }
        }
        const i32* code = s.code;
        const i32 go_on = scr_execute_command(slot, row, guard);
        --budget;
        if (release_after_instruction) return;
        // The command may have ended the script or given the object another
        // one (its code freed): nothing of the old one runs on.
        if ((o.script_flags & SCRIPT_FLAG_COMPILED) == 0 || s.code != code || script_slot_of(o) != slot) return;
        if (!(s.flags & SCRIPT_SLOT_STREAM) && !go_on) return;
    }
}

void scr_release_object_script(i32 row) {
    if (!obj_row_in_table(row)) return;
    ObjectRecord& o = object_table[row];
    const i32 slot = script_slot_of(o);
    if ((o.script_flags & SCRIPT_FLAG_COMPILED) == 0 || slot < 0 || slot >= SCRIPT_SLOTS) return;
    o.script_flags &= ~SCRIPT_FLAG_COMPILED;
    script_slot_of(o) = SCRIPT_NO_SLOT;
    if (held_by_another(slot, row)) return;
    if (slot == running_slot)
        release_after_instruction = true;
    else
        release_slot(slot);
}
