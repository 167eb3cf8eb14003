#pragma once
// The menu bar along the top of the mission view, its drop-down menu, the
// sliding side panel and the gauges.
#include "host/types.h"

// The side panel: offset 0 shut .. 260 fully out, the step it moves by each
// frame (0 still).
extern i32 side_panel_offset;
extern i32 side_panel_step;

// Layout, and the frame when draw is set; also after a display-mode change.
i32 hud_draw_menu_bar(i32 draw);
// Early in the frame, before clicks are handled.
void hud_register_menu_bar_hot_rects();
// Item clicked: 0 none, 1 stand down, 2 save/load, 3 help, 4 settings, 5 exit.
i32 hud_run_drop_down_menu(i32 draw);
// 1 while the panel is being opened for the selected unit.
i32 hud_auto_side_panel();
// Ctrl+M.
void hud_toggle_side_panel();
void hud_draw_gauges(i32 draw);
// The health strip of a row at (x, y), also marked in the 2D depth image.
void hud_draw_countdown_bar_depth(i32 row, i32 x, i32 y);
void hud_draw_edge_arrow();
// Keeps a multi-selection to 256 objects when a button is newly pressed.
void hud_cap_selection_on_release();
void hud_free_menu_bar_images();
