#pragma once
// Clicks in the game view, the drag box, the object under the cursor, and
// the order lines and markers drawn over the selection.
#include "host/types.h"
#include "ui/formations.h"
#include "ui/order_lines.h"

// Row + 1 of the own object under the cursor; 0 none. The mission loop
// clears the hover words at the start of each frame's drawing.
extern i32 hud_hovered_object;
extern i32 hovered_target;
extern i32 hovered_neutral;
extern i32 hovered_fire_target;
extern i32 hovered_idle_unit;
// 1 while a drag box is being drawn in the view.
extern i32 drag_active;
// The name line of an object: its name in its side's colour and a colon,
// then, for an object carried by another, the carrier's name in its colour.
void hud_object_name_line(i32 row, char* out, i32 size);
// The select marker requested by a panel for this frame: definition + 1
// (0 none) and where.
extern i32 hud_select_marker_def, hud_select_marker_x, hud_select_marker_y;
// The name of the object under the cursor behind its colour code (0x84 and
// red, green, blue), for the panel caption.
constexpr i32 HOVER_TEXT_SIZE = 64;
extern char hover_text[HOVER_TEXT_SIZE];
// The panel caption: hover_text, shown under the panel in the name line's
// place for the frame in which something under the pointer wrote it (a unit
// in the view, a command button, a deploy entry, a roster or target cell).
// Each writer switches it on; drawing it switches it off.
extern i32 hud_caption_on;
// The name line's place (from the HUD offset) and its width.
constexpr i32 NAME_LINE_X = 514, NAME_LINE_Y = 590, NAME_LINE_WIDTH = 250;
// Text in the name line's place, clipped to its width.
void hud_draw_name_line_text(const char* text);
// The baseline for a line of the panel's bottom row (the name line, the
// mission clock): y, or higher when a line standing on y would run off the
// bottom of the frame, as it does at 800 x 600 under the menu bar.
i32 hud_bottom_line_y(i32 y);
// This frame's caption, unless the attack cursor names its target there.
void hud_draw_caption_line(i32 draw);

// The drag box, in world units: also the attack box while A or S is held.
struct DragBox {
    i32 start_x, start_y, end_x, end_y;
    i32 adds;           // Ctrl was held at the press: the box toggles
    i32 click_pending;  // the view click gives its order on the release
    i32 attack_key;     // 'A', 'S' or 0, remembered for attack_key_frames
    i32 attack_key_frames;
};
extern DragBox drag_box;
// Set on the frame a plain left click in the view was released.
extern i32 view_click_released;
// Frames in which the attack target last under the cursor stays valid, and its id.
extern i32 attack_grace_frames, attack_grace_id;
// Row + 1 of the target the attack cursor points at; 0 none.
extern i32 attack_hover_target;

void hud_handle_view_click();
void hud_click_hovered_unit(i32 capacity);
void hud_handle_attack_click();
// The multi-selection attacks the target, sharing it as the keys say (A
// held without Ctrl, or remembered by the drag box: every unit on it; S: an
// engagement); the attack pick ends.
void hud_order_selection_to_target(i32 target);
// A unit coming down to land that is sent to attack goes back up to its
// height first (the view's attack click and the target panel alike).
void hud_recall_to_attack_height(i32 unit);
void hud_update_drag_box(i32 draw);
// The mission editor's box: the same press, drag and release in screen
// pixels (8 on both axes open it), drawn in the idle colour; on release
// every object drawn inside it is marked (with Ctrl held at the press,
// marked ones are dropped instead).
void hud_update_editor_drag_box(i32 draw);
// 1 while the editor's box left objects marked.
extern i32 editor_has_selection;
// Any drag box in progress is dropped (before a full-screen menu).
void hud_end_drag_box();
// Mode 0 clears the hover words first; mode 2 also finds objects off screen.
void hud_update_hovered_object(i32 mode);
// The "Select Unit!" pick of a panel, while hud_pick_pending is 1.
void hud_pick_target_unit();
// Every word above back to its start (mission start, tests).
void hud_reset_view_input();
