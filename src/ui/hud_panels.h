#pragma once
// The panels in the lower part of the mission view: the selected unit, the
// task force, the unit roster, the targets and the deploy list.
#include "host/types.h"
#include "sim/mission_state.h"

// The lower panels are laid out for an 800 x 600 screen and keep to the
// view's lower right corner on larger ones.
inline i32 hud_panel_x() { return view_width - 800; }
inline i32 hud_panel_y() { return view_height - 600; }

// T: the target panel stands in for the unit roster.
extern i32 target_panel_view;

void hud_draw_selected_unit_panel(i32 draw);
void hud_draw_task_force_panel(i32 draw);
// The unit roster.
void hud_draw_children_panel(i32 draw);
// Runs while attack mode is on or force is set.
void hud_draw_target_panel(i32 draw, i32 force);
// The deploy list of the selected producer; while a multi-selection that
// forms is held, the formation bar in its place.
void hud_draw_deploy_panel(i32 draw);

// The unit roster's scroll offset.
extern i32 roster_scroll;

// 1 for an object on side 2 whose spotted bit is set.
i32 hud_enemy_spotted(i32 row);
