#pragma once
// The map editor's three attribute panels: the current tile, the current
// overlay and the selected lodgement. Each is a picture with rows of a label,
// a value and a minus and a plus button; the right button drags it about.
#include "host/types.h"

// The panel picture, decoded when the editor starts and freed when it ends.
void ed_load_panel_images();
void ed_free_panel_images();
// One pass of a panel while it is open; 0 when it closed itself.
i32 ed_edit_tile_attributes();
i32 ed_edit_object_attributes();
i32 ed_edit_lodgement_attributes();
// 1 while a mouse button is held over an open panel: the editor's hot spots
// then rest for the pass.
i32 ed_panel_hit();

// --- Geometry (from the panel's top-left corner) ------------------------------

constexpr i32 ED_PANEL_WIDTH = 320, ED_PANEL_HEIGHT = 328;
constexpr i32 ED_PANEL_ROWS = 18;
constexpr i32 ED_PANEL_LABEL_X = 56;
constexpr i32 ED_PANEL_VALUE_X = 150, ED_TILE_PANEL_VALUE_X = 154;
// Row r (1..18): the label's baseline and the top of its buttons.
constexpr i32 ed_panel_row_y(i32 r) { return 44 + 16 * (r - 1); }
constexpr i32 ed_panel_button_y(i32 r) { return 32 + 16 * (r - 1); }
constexpr i32 ED_PANEL_BUTTON_HEIGHT = 12;
// The buttons answer from x 8 to 50: minus left of 26, plus right of 29.
constexpr i32 ED_PANEL_BUTTONS_X0 = 8, ED_PANEL_BUTTONS_X1 = 50;
constexpr i32 ED_PANEL_MINUS_END = 26, ED_PANEL_PLUS_START = 29;
// What the highlight tints: the minus and the plus button.
constexpr i32 ED_PANEL_MINUS_X = 8, ED_PANEL_PLUS_X = 29, ED_PANEL_BUTTON_WIDTH = 21;

// Where a panel stands and how the right button is moving it.
struct EdPanelPlace {
    i32 x, y;
    i32 dragging;          // 1 while a drag that began inside the panel runs
    i32 last_x, last_y;    // the mouse at the last pass of the drag
};
// The tile panel's; the object and lodgement panels share the other.
extern EdPanelPlace ed_tile_panel_place;
extern EdPanelPlace ed_object_panel_place;
constexpr i32 ED_TILE_PANEL_X0 = 20, ED_TILE_PANEL_Y0 = 40;
constexpr i32 ED_OBJECT_PANEL_X0 = 470, ED_OBJECT_PANEL_Y0 = 40;

// With the right button held: a drag that began inside the panel moves it by
// the mouse's movement each pass; letting go ends the drag.
void ed_drag_panel(EdPanelPlace& place);
// The row whose button a newly pressed left button hit: r for minus, r + 18
// for plus, 0 for none. While the left button is held over a button, the
// button is highlighted.
i32 ed_pick_panel_row(const EdPanelPlace& place);

// --- Name tables (by value; out of range gives "") ------------------------------

const char* ed_terrain_class_name(i32 v);        // 0..15
const char* ed_animate_mode_name(i32 v);         // 0..3
const char* ed_collision_name(i32 v);            // 0..1
const char* ed_target_name(i32 v);               // 0..4
const char* ed_marked_name(i32 marked);          // "On" while marked
const char* ed_initial_ai_name(i32 v);           // 0..8
const char* ed_secondary_trigger_name(i32 v);    // 0..4
const char* ed_secondary_random_name(i32 v);     // 0..3
const char* ed_identified_name(i32 v);           // 0..1
// 0..5 by name, from 6 on "Time=%d" of value x 100 - 600; out holds the text.
const char* ed_mission_trigger_name(i32 v, char* out, i32 out_size);
// The building name of a name index (0..16), "" outside the table.
const char* ed_building_name(i32 index);

// The longest name the name rows take, and the buffer it is typed into: one
// byte is the terminator's.
constexpr i32 ED_NAME_ENTRY_SIZE = 32;
