#include "ui/hud_panels.h"

#include "sim/objects.h"

// stand-in: nothing is drawn or ordered.
void hud_draw_selected_unit_panel(i32) {}
// stand-in: nothing is drawn or ordered.
void hud_draw_task_force_panel(i32) {}
// stand-in: nothing is drawn or ordered.
void hud_draw_children_panel(i32) {}
// stand-in: nothing is drawn or ordered.
void hud_draw_target_panel(i32, i32) {}
// stand-in: nothing is drawn or ordered.
void hud_draw_deploy_panel(i32) {}

i32 hud_enemy_spotted(i32 row) {
    if (row < 0 || row >= OBJ_TABLE_ROWS) return 0;
    return placement_table[row].side == SIDE_OTHER && (object_table[row].flags & OBJF_SEEN) ? 1 : 0;
}
