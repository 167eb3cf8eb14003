#include "ui/selection.h"

#include "sim/objects.h"

i32 hud_selected_unit = -1;
i32 hud_multi_selection_count = 0;
i32 hud_selection_active = 0;
i32 hud_command_mode = 0;
i32 attack_mode = 0;
i32 hud_pick_pending = 0;

void hud_clear_selection_mark(i32 mark) {
    for (i32 r = 0; r < object_count; ++r) {
        if (r == hud_selected_unit) continue;
        i32& sel = object_table[r].selection;
        if (sel == mark || sel == mark + 100) sel = 0;
    }
    hud_multi_selection_count = 0;
}

void hud_reset_selection_state() {
    hud_selection_active = 0;
    hud_command_mode = 0;
    attack_mode = 0;
    hud_pick_pending = 0;
}
