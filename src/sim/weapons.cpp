#include "sim/weapons.h"

#include "ai/process_tests.h"
#include "ai/state_codes.h"
#include "sim/objects.h"

// stand-in: leaves the object as it is and lets it go on.
i32 wpn_state_fire_ordnance(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 wpn_fire(i32) { return 1; }

i32 wpn_next_order_from_list(i32 row) {
    ObjectRecord& o = object_table[row];
    o.state_counter = 0;
    // A position past the last entry (a full list with no end mark, or a bad
    // saved game) is taken as the list's end rather than read beyond it.
    i32 entry = o.order_position < OBJ_ORDER_LIST_SIZE ? o.order_list[o.order_position] : OBJ_ORDER_LIST_END;
    if (entry == OBJ_ORDER_LIST_SKIP) {
        ++o.order_position;
        return 1;
    }
    if (entry == OBJ_ORDER_LIST_RESTART) {
        o.order_position = 0;
        entry = o.order_list[0];
        if (entry == OBJ_ORDER_LIST_SKIP) {
            o.order_position = 1;
            return 1;
        }
    }
    if (entry == OBJ_ORDER_LIST_END) {
        o.process = ai_state_handler_of(placement_table[row].initial_state);
        o.order_position = 0;
        return 1;
    }
    o.process = ai_state_handler_of(entry);
    if (entry >= 0 && entry < STATE_SLOT_COUNT && one_shot_state_table[entry] != 0)
        o.order_list[o.order_position] = OBJ_ORDER_LIST_SKIP;
    ++o.order_position;
    return 1;
}

i32 wpn_run_next_order(i32 row) {
    if (ai_is_manoeuvring(row)) {
        object_table[row].saved_process = nullptr;
        return 1;
    }
    return wpn_next_order_from_list(row);
}

// stand-in: leaves the object as it is and lets it go on.
i32 wpn_state_drift_stop(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 wpn_state_fire_once(i32) { return 1; }

i32 wpn_spawn_fire_effect(i32, f32, f32) { return 0; }  // stand-in: no effect is spawned.

// stand-in: the part rows stay where they are.
void wpn_update_part_rows(i32) {}
