/*
 * Scans the step words for a free command list and follows one-based carrier links to tell whether
 * an object counts as carried.
 */
#include "sim/command_slots.h"

#include "sim/command_lists.h"
#include "sim/objects.h"

namespace {

// A carrier link is row + 1; the word comes from saved games and peers.
i32 linked_row(i32 link) {
    // A link of 0 becomes row -1, so "no carrier" and an out-of-range link both come back as -1.
    const i32 r = link - 1;
    return r >= 0 && r < object_count && !obj_row_is_free(r) ? r : -1;
}
}  // namespace

i32 hud_find_idle_command_list() {
    for (i32 l = 0; l < CMD_LIST_COUNT; ++l)
        if (list_step[l] >= CMD_STEP_IDLE) return l;
    return CMD_LIST_COUNT;
}

i32 hud_object_is_carried(i32 row) {
    if (row < 0 || row >= object_count) return 0;
    const ObjectRecord& o = object_table[row];
    const i32 walking_to = linked_row(o.boarding_carrier);
    if (o.carrier == 0 && walking_to >= 0 && object_table[walking_to].carry_state != 0) return 1;
    const i32 riding = linked_row(o.carrier);
    return riding >= 0 && object_table[riding].primary_command == CMD_TRANSPORT ? 1 : 0;
}
