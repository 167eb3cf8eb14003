#include "ui/hud_view_input.h"

i32 hud_hovered_object = 0;
i32 hovered_target = 0;
i32 hovered_neutral = 0;
i32 hovered_fire_target = 0;
i32 hovered_idle_unit = 0;
i32 drag_active = 0;
i32 hud_named_object = 0;
i32 hud_select_marker_def = 0, hud_select_marker_x = 0, hud_select_marker_y = 0;

void hud_handle_view_click() {}  // stand-in: nothing is clicked.
void hud_click_hovered_unit(i32) {}  // stand-in: nothing is clicked.
void hud_handle_attack_click() {}  // stand-in: nothing is clicked.
void hud_update_drag_box(i32) {}  // stand-in: no drag box opens.
void hud_end_drag_box() { drag_active = 0; }  // stand-in: the drag box only closes.
void hud_update_hovered_object(i32) {}  // stand-in: nothing is hovered.
void hud_classify_selection_for_formations() {}  // stand-in: nothing is classified.
void hud_reset_order_line_caches() {}  // stand-in: there are no caches.
void hud_draw_queued_command_paths(i32, i32, i32, i32, i32, i32, i32, f32) {}  // stand-in: nothing is drawn.
void hud_draw_selected_unit_model(i32, i32, i32) {}  // stand-in: nothing is drawn.
void hud_load_command_icons() {}  // stand-in: nothing is loaded.
void hud_free_command_icons() {}  // stand-in: nothing was loaded.
void hud_load_formation_icons() {}  // stand-in: nothing is loaded.
void hud_free_formation_icons() {}  // stand-in: nothing was loaded.
