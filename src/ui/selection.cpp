#include "ui/selection.h"

#include "sim/objects.h"
#include "ui/packages.h"

i32 hud_selected_unit = -1;
i32 hud_multi_selection_count = 0;
i32 hud_selection_active = 0;
i32 hud_command_mode = 0;
i32 attack_mode = 0;
i32 hud_pick_pending = 0;
i32 current_task_force = 0;
i32 click_grace_frames = 0, click_grace_id = 0;
i32 hud_selection_event = 0;

namespace {

// The carrier a click passes through to its first passenger shows the mark
// of its passenger.
void mark_carrier(i32 row, i32 mark) {
    const i32 carrier = obj_linked_row(object_table[row].carrier);
    if (carrier >= 0 && object_table[carrier].carry_state == CARRY_PASSES_CLICKS) object_table[carrier].selection = mark;
}

}  // namespace

void hud_clear_selection_mark(i32 mark) {
    for (i32 r = 0; r < obj_used_rows(); ++r) {
        if (r == hud_selected_unit) continue;
        i32& sel = object_table[r].selection;
        if (sel == mark || sel == mark + 100) {
            sel = 0;
            hud_propagate_selection_to_group(r);
        }
    }
    current_task_force = 0;
    hud_multi_selection_count = 0;
}

void hud_reset_selection_state() {
    hud_selection_active = 0;
    hud_command_mode = 0;
    attack_mode = 0;
    hud_pick_pending = 0;
}

void hud_reset_selection() {
    hud_reset_selection_state();
    hud_selected_unit = -1;
    hud_multi_selection_count = 0;
    current_task_force = 0;
    click_grace_frames = click_grace_id = 0;
    hud_selection_event = 0;
}

i32 hud_has_selection() { return hud_selected_unit != -1 || hud_multi_selection_count != 0 ? 1 : 0; }

void hud_select_only(i32 row) {
    hud_selected_unit = -1;
    hud_clear_selection_mark(MARK_SELECTED);
    hud_selected_unit = row;
    object_table[row].selection = MARK_SELECTED;
    mark_carrier(row, MARK_SELECTED);
    hud_propagate_selection_to_group(row);
    hud_multi_selection_count = 0;
    click_grace_frames = 0;
}

void hud_toggle_in_selection(i32 row, i32 add) {
    const i32 mark = add ? MARK_SELECTED : MARK_NONE;
    // The single selected unit stays selected as part of the new multi-selection.
    if (add && hud_selected_unit >= 0 && hud_selected_unit < obj_used_rows())
        object_table[hud_selected_unit].selection = MARK_SELECTED;
    // Joining or leaving, the selection is the marked rows from now on: the
    // lone selected unit Ctrl-clicked away is no longer the one selected.
    hud_selected_unit = -1;
    hud_multi_selection_count = 1;
    object_table[row].selection = mark;
    mark_carrier(row, mark);
    hud_propagate_selection_to_group(row);
    click_grace_frames = 0;
}

void hud_cap_selection() {
    i32 kept = 0;
    for (i32 r = static_object_count; r < obj_used_rows(); ++r) {
        i32& sel = object_table[r].selection;
        if (sel <= 0) continue;
        if (kept < SELECTION_MAX)
            ++kept;
        else
            sel = MARK_NONE;
    }
}
