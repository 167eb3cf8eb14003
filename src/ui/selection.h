#pragma once
// The player's selection as the simulation sees it: the selected unit and the
// interface state that goes with it. Removal clears or renumbers these.
#include "host/types.h"

extern i32 hud_selected_unit;  // row; -1 none
extern i32 hud_multi_selection_count;
extern i32 hud_selection_active;
extern i32 hud_command_mode;  // 0 none, 9 build
extern i32 attack_mode;
extern i32 hud_pick_pending;

// Takes the mark (or mark + 100) off every object but the selected unit and
// empties the multi-selection.
void hud_clear_selection_mark(i32 mark);
// Nothing selected any more: the interface leaves its selection modes.
void hud_reset_selection_state();
