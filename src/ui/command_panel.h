#pragma once
// What the selected-unit and task-force panels share: the row of command
// buttons, the blinking prompts and the location the view takes for an open
// command. The vocabulary and layouts are in hud_panels.h.
#include "host/types.h"

// The command mode of an attack target being picked; its button is slot 3's.
constexpr i32 PICKING_ATTACK_MODE = 20;

// 1 when the layout shows slot's button.
bool hud_layout_shows(const i32* layout, i32 slot);
// "Select Unit!" and the like at the top of the view, shown in 9 frames of
// every 16 (when drawing) with the target sound as it comes on.
void hud_blink_prompt(const char* text, i32 draw);
// The panel's plate keeps clicks off the view.
void hud_claim_panel_plate();
// The plate's picture, from the mission's art.
void hud_draw_panel_plate();

struct ButtonRow {
    i32 chosen;      // slot whose button was clicked; 0 none
    bool hovered;    // the pointer is over a button
    bool cancelled;  // the active button was clicked again
};
// The shown buttons of the layout: with no mode open, hovering names the
// command in the caption and a click opens its slot; with one open, the
// active button is tinted and a click on it cancels every mode.
ButtonRow hud_run_command_buttons(const i32* layout, i32 draw, const i32 active_tint[3]);
// 1 once a left click in the view (off every panel) chose the location of
// the open command, kept in chosen_x, chosen_y until the command uses it.
bool hud_view_location_taken();
// The open command is done; its location is forgotten.
void hud_end_command_mode();
// Mode -1: every mode and pick ends and the selection is dropped.
void hud_drop_selection_and_modes();
