#include "ai/weapon_reach.h"

#include "sim/objects.h"

// stand-in: everything counts as on the screen, so nothing is removed for leaving it.
i32 ai_is_on_screen(i32) { return 1; }

// stand-in: nothing is within reach.
i32 ai_weapon_range_if_in_range(i32, i32) { return 0; }

// stand-in: no weapon is loaded.
void ai_select_weapon_for_target(i32) {}

// stand-in: no weapon is loaded.
void ai_select_weapon_for_row(i32, i32) {}

// stand-in: the window is always shut.
i32 ai_parent_launch_window_open(i32) { return 0; }

// stand-in: no countdown starts.
void ai_start_missile_launch_at(i32, i32) {}

// stand-in: done unless the countdown has run past its end.
i32 ai_is_launch_countdown_done(i32 row) {
    return row < 0 || row >= OBJ_TABLE_ROWS || object_table[row].smoke >= -110;
}

// stand-in: no explosion is ever near.
i32 ai_any_marked_object_near_point(i32, i32, i32) { return 0; }

// stand-in: ground weapons fire straight.
i32 ai_ground_weapon_class(i32) { return 0; }

i32 ai_weapon_range_against(i32 row, i32) {  // stand-in: the current reach.
    return obj_row_in_table(row) ? object_table[row].weapon_p4 : 0;
}
