#pragma once
// The panels in the lower part of the mission view: the selected unit, the
// task force, the unit roster, the targets and the deploy list.
#include "host/types.h"

void hud_draw_selected_unit_panel(i32 draw);
void hud_draw_task_force_panel(i32 draw);
// The unit roster.
void hud_draw_children_panel(i32 draw);
// Runs while attack mode is on or force is set.
void hud_draw_target_panel(i32 draw, i32 force);
void hud_draw_deploy_panel(i32 draw);

// 1 for an object on side 2 whose spotted bit is set.
i32 hud_enemy_spotted(i32 row);
