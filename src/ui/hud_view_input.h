#pragma once
// Clicks in the game view, the drag box, the object under the cursor, and
// the order lines and markers drawn over the selection.
#include "host/types.h"

// Row + 1 of the own object under the cursor; 0 none. The mission loop
// clears the hover words at the start of each frame's drawing.
extern i32 hud_hovered_object;
extern i32 hovered_target;
extern i32 hovered_neutral;
extern i32 hovered_fire_target;
extern i32 hovered_idle_unit;
// 1 while a drag box is being drawn in the view.
extern i32 drag_active;
// The object the attack code named this frame (its name is shown); 0 none.
extern i32 hud_named_object;
// The select marker requested by a panel for this frame: definition + 1
// (0 none) and where.
extern i32 hud_select_marker_def, hud_select_marker_x, hud_select_marker_y;

void hud_handle_view_click();
void hud_click_hovered_unit(i32 capacity);
void hud_handle_attack_click();
void hud_update_drag_box(i32 draw);
// Any drag box in progress is dropped (before a full-screen menu).
void hud_end_drag_box();
void hud_update_hovered_object(i32 mode);
void hud_classify_selection_for_formations();
void hud_reset_order_line_caches();
void hud_draw_queued_command_paths(i32 row, i32 view_x, i32 view_y, i32 view_w, i32 view_h, i32 camera_x,
                                   i32 camera_y, f32 zoom);
void hud_draw_selected_unit_model(i32 x, i32 y, i32 def);
void hud_load_command_icons();
void hud_free_command_icons();
void hud_load_formation_icons();
void hud_free_formation_icons();
