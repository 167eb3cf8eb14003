#pragma once
// The fixed frame of the mission screen and the small widgets on it: the
// top border with the menu button and its drop-down sheet, the lower panel
// frame that slides out of view, the supply and air gauges, the countdown
// bars over units, the arrow to a tracked unit off screen, the unit icon
// every panel draws, and the small tests the selection code asks.
#include "host/types.h"
#include "media/image.h"

// The lower panel's origin, written by hud_draw_menu_bar every frame: the
// panels are laid out from it and follow the side panel as it slides.
extern i32 panel_x, panel_y;
// Top of the side panel's 16 x 16 button at the left edge.
extern i32 side_panel_button_y;

// The side panel: offset 0 fully shown .. 260 out of view; the step it moves
// by each frame while the offset is not 0 (-32 sliding in, +32 sliding out);
// auto 1 while it follows the selection.
constexpr i32 SIDE_PANEL_HIDDEN = 260;
constexpr i32 SIDE_PANEL_STEP = 32;
extern i32 side_panel_offset;
extern i32 side_panel_step;
extern i32 side_panel_auto;
// 1 when the last hud_auto_side_panel call was bringing the panel in for
// the selected unit (Ctrl+M then leaves it alone).
extern i32 side_panel_auto_opening;

// The drop-down sheet: 0 closed, below 0 opening (-1 fully open), above 0 closing.
extern i32 drop_down_offset;

// The menu art, loaded together on the bar's first call.
enum : i32 {
    MENU_ART_BAR,
    MENU_ART_CORNER,
    MENU_ART_PANEL_FRAME,
    MENU_ART_SHEET,
    MENU_ART_BUTTON_HOVER,
    MENU_ART_BUTTON_OPEN,
    MENU_ART_ITEM_1,
    MENU_ART_ITEM_2,
    MENU_ART_ITEM_3,
    MENU_ART_ITEM_4,
    MENU_ART_BORDER,
    MENU_ART_ITEM_5,
    MENU_ART_COUNT,
};
extern Image menu_bar_images[MENU_ART_COUNT];
extern i32 menu_bar_images_loaded;
void hud_load_menu_bar_images();
void hud_free_menu_bar_images();

// Layout, and the frame when draw is set; also after a display-mode change.
i32 hud_draw_menu_bar(i32 draw);
// The layout alone: the panel origin and the side panel's button.
void hud_lay_out_panels();
// The side panel fully shown and still, the sheet closed, as at program start.
void hud_reset_side_panel();
// Early in the frame, before clicks are handled.
void hud_register_menu_bar_hot_rects();
// Items of the drop-down menu.
enum : i32 {
    MENU_ITEM_NONE = 0,
    MENU_ITEM_STAND_DOWN = 1,
    MENU_ITEM_SAVE_LOAD = 2,
    MENU_ITEM_HELP = 3,
    MENU_ITEM_SETTINGS = 4,
    MENU_ITEM_EXIT = 5,
};
// The item clicked this frame (MENU_ITEM_*).
i32 hud_run_drop_down_menu(i32 draw);

// 1 while the panel is being opened for the selected unit.
i32 hud_auto_side_panel();
// Ctrl+M and the side panel's button.
void hud_toggle_side_panel();
// The mission loop's move of the side panel, once a frame.
void hud_slide_side_panel();

// Gauge state (program start: all 0; the mission start sets the needle to 0).
extern i32 supply_shown;          // eases toward the supply by 500 a frame
extern i32 low_supply_counter;    // frames of low supply since the last warning
extern i32 supply_warning_word;   // 1 after a low-supply warning, 2 while power is short
extern i32 air_needle;
extern i32 air_spark_counter;
extern i32 low_power_counter;     // frames of short power since the last warning

// The air gauge, then the supply gauge, then the hovered object's bar.
void hud_draw_gauges(i32 draw);
void hud_draw_supply_gauge();
void hud_draw_air_gauge();

// The health strip of a row at (x, y) (and for units the eighths strip
// under it); the depth form also marks the 2D depth image.
void hud_draw_countdown_bar(i32 row, i32 x, i32 y);
void hud_draw_countdown_bar_depth(i32 row, i32 x, i32 y);

// In the camera's follow and locate modes: the arrow at the view's edge
// toward the tracked unit (or what carries it) when it is off screen.
void hud_draw_edge_arrow();

// An icon for a definition in (x, y, w, h). row: a static row draws its map
// art; -2 the package `definition`; -3 the definition's picture unscaled;
// definition 0 the question icon with the selection count.
void hud_draw_unit_icon(i32 definition, i32 row, i32 x, i32 y, i32 w, i32 h);

// Small tests of the selection code.
i32 hud_object_off_screen(i32 row);
// Keeps a multi-selection to 256 objects when a button is newly pressed on the screen.
void hud_cap_selection_on_release();
// 0 for a unit standing still, else its speed / 3 + 1.
i32 hud_moving_unit_speed_factor(i32 row);
// Bit 15 of the key's state, 0 while Ctrl is held or the chat line is open.
i32 hud_key_down_without_ctrl(i32 key);
i32 hud_has_multi_selection();
// 1 when the row cannot reach the point (boarding a carrier on water).
i32 hud_point_unreachable(i32 row, i32 x, i32 y);

// The corner of the map editor's attribute panel whose text is being drawn:
// the editor places its panels and moves this with them; until then it is
// the screen's corner.
extern i32 attribute_panel_x, attribute_panel_y;
// Text in the current font at (dx, dy) from that corner, clipped to the
// draw target.
void hud_draw_panel_text(const char* text, i32 dx, i32 dy);
