#include "ui/hud_panels.h"

i32 target_panel_view = 0;

// Stand-in until the panels are written.

void hud_draw_selected_unit_panel(i32) {}
void hud_draw_task_force_panel(i32) {}
void hud_draw_children_panel(i32) {}
void hud_draw_target_panel(i32, i32) {}
void hud_draw_deploy_panel(i32) {}
