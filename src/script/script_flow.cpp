#include <algorithm>
#include <limits>

#include "platform/startup.h"
#include "script/script_slots.h"
#include "sim/map_bounds.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/random.h"
#include "sim/sim_step.h"

namespace {

constexpr i32 RING_MASK = SCRIPT_ID_RING - 1;
// REPEATIFEASY on the hard levels: what side 2 gets besides the threshold.
constexpr i32 HARD_REPEAT_BONUS = 50;
// PUSH_ID operands: 1 pushes the second id, 0 and 2 the found id, and from
// this value on the number itself.
constexpr i32 PUSH_SECOND_ID = 1;
constexpr i32 PUSH_LITERAL_FROM = 3;

i32 held(i64 v) {
    return static_cast<i32>(std::clamp<i64>(v, std::numeric_limits<i32>::min(), std::numeric_limits<i32>::max()));
}

void add_supply(i32 side, i64 amount) {
    i32& total = side_supply_table[side - 1];
    total = held(total + amount);
}

void end_stream(ScriptSlot& s) { s.flags &= ~static_cast<u32>(SCRIPT_SLOT_STREAM); }

// A jump to a label the script names but never defines ends the program.
i32 jump_target(i32 label) {
    if (label < 0) plat_fatal("Goto without a Label");
    return label;
}

void pop_into(i32 slot, i32 id, bool second) {
    ScriptSlot& s = script_slot_table[slot];
    const i32 row = id != 0 ? obj_find_by_id(id) : 0;
    const bool exists = row > 0;
    if (second) {
        s.second_id = id;
        if (!exists) return;
        s.second_side = placement_table[row].side;
        s.point_x = obj_truncate_coordinate(placement_table[row].x);
        s.point_y = obj_truncate_coordinate(placement_table[row].y);
    } else {
        s.found_id = id;
        if (exists) s.found_side = placement_table[row].side;
    }
}

}  // namespace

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

// The interpreter has checked that the instruction's words lie inside the
// code. Jumps may land anywhere: the interpreter checks the new position
// before it runs anything there.
i32 scr_run_flow_command(i32 slot, i32 row, i32 guard) {
    ScriptSlot& s = script_slot_table[slot];
    ObjectRecord& o = object_table[row];
    i32& pc = script_pc_of(o);
    i32* w = s.code + pc;
    const i32 op = w[0];
    const i32 next = pc + scr_opcode_words(op);

    if (op == SOP_END) {
        o.script_flags = 0;
        return 0;
    }
    if (!guard) {
        pc = next;
        return 0;
    }
    switch (op) {
    case SOP_WAITFORTIME:
        // The first operand becomes the step to wake at; the second keeps the
        // wait for the next time round.
        end_stream(s);
        w[0] = SOP_WAITING;
        w[1] = held(static_cast<i64>(w[1]) + mission_step_count);
        return 0;
    case SOP_WAITING:
        if (mission_step_count < w[1]) {
            end_stream(s);
            return 0;
        }
        w[0] = SOP_WAITFORTIME;
        w[1] = w[2];
        pc = next;
        return 0;
    case SOP_GOTO:
        end_stream(s);
        pc = jump_target(w[1]);
        return 0;
    case SOP_GOSUB:
        s.gosub_return = next;
        pc = jump_target(w[1]);
        return 0;
    case SOP_RETURN:
        pc = s.gosub_return;
        return 0;
    case SOP_REPEAT:
        end_stream(s);
        pc = held(static_cast<i64>(pc) - w[1]);
        return 0;
    case SOP_REPEATIFEASY:
        end_stream(s);
        if (!skirmish_active || skirmish_difficulty == 0) {
            pc = held(static_cast<i64>(pc) - w[1]);
        } else if (skirmish_difficulty == 1) {
            add_supply(SIDE_OTHER, script_supply_threshold / 2);
            pc = held(static_cast<i64>(pc) - w[1]);
        } else {
            add_supply(SIDE_OTHER, static_cast<i64>(HARD_REPEAT_BONUS) + script_supply_threshold);
            script_supply_threshold = 0;
            pc = next;
        }
        return 0;
    case SOP_LOOPCOUNT:
        s.loop_count = w[1] == 0 ? 0 : held(static_cast<i64>(s.loop_count) + w[1]);
        break;
    case SOP_BEGINSTREAM:
        s.flags |= SCRIPT_SLOT_STREAM;
        break;
    case SOP_ENDSTREAM:
        end_stream(s);
        break;
    case SOP_CBMS_IN_USE:
    case SOP_CBMS_FREE:
        // The script rests on this line; resting ends a stream like any wait.
        end_stream(s);
        return 0;
    case SOP_RANDOMSEED:
        sim_seed_random(static_cast<u32>(w[1]));
        break;
    case SOP_EXIT_SCENERIO:
        mission_end_state = w[1];
        break;
    case SOP_CLEARARESOURCEID:
        if (w[1] == 0)
            s.found_id = 0;
        else
            s.second_id = 0;
        break;
    case SOP_MULTICOMMANDS:
        s.multi_order = w[1];
        break;
    case SOP_PUSH_ID: {
        const i32 n = w[1];
        const i32 id = n == PUSH_SECOND_ID ? s.second_id : n >= PUSH_LITERAL_FROM ? n : s.found_id;
        const i32 at = s.id_ring_index & RING_MASK;
        s.id_ring[at] = id;
        s.id_ring_index = (at + 1) & RING_MASK;
        break;
    }
    case SOP_POP_ID: {
        const i32 at = ((s.id_ring_index & RING_MASK) + RING_MASK) & RING_MASK;
        s.id_ring_index = at;
        pop_into(slot, s.id_ring[at], w[1] == 1 || w[1] == 2);
        break;
    }
    case SOP_CLEARTARGETS:
        for (i32& id : s.id_ring) id = 0;
        s.id_ring_index = 0;
        break;
    default:
        // NOOP and PRINT_FOUND_ID do nothing.
        break;
    }
    pc = next;
    return 0;
}
