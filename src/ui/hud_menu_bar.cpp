#include "ui/hud_menu_bar.h"

i32 side_panel_offset = 0;
i32 side_panel_step = 0;

// stand-in: nothing is drawn.
i32 hud_draw_menu_bar(i32) { return 0; }
// stand-in: the bar has no hot rectangles.
void hud_register_menu_bar_hot_rects() {}
// stand-in: the menu never opens.
i32 hud_run_drop_down_menu(i32) { return 0; }
// stand-in: the side panel stays shut.
i32 hud_auto_side_panel() { return 0; }
// stand-in: the side panel stays shut.
void hud_toggle_side_panel() {}
// stand-in: nothing is drawn.
void hud_draw_gauges(i32) {}
// stand-in: nothing is drawn.
void hud_draw_countdown_bar_depth(i32, i32, i32) {}
// stand-in: nothing is drawn.
void hud_draw_edge_arrow() {}
// stand-in: the selection is left as it is.
void hud_cap_selection_on_release() {}
// stand-in: there are no images to free.
void hud_free_menu_bar_images() {}
