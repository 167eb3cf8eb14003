#include "ui/hud_menu_bar.h"

// Stand-in until the menu bar is written.

i32 side_panel_offset = 0;
i32 side_panel_step = 0;

i32 hud_draw_menu_bar(i32) { return 0; }
void hud_register_menu_bar_hot_rects() {}
i32 hud_run_drop_down_menu(i32) { return 0; }
i32 hud_auto_side_panel() { return 0; }
void hud_toggle_side_panel() {}
void hud_draw_gauges(i32) {}
void hud_draw_edge_arrow() {}
void hud_cap_selection_on_release() {}
void hud_free_menu_bar_images() {}
