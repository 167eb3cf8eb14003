#pragma once
// What the player has selected during a mission: the one selected unit or the
// marks of a multi-selection, the modes that wait for a further click, and
// the marks the drag box uses while it decides. Removal clears or renumbers
// these.
#include "host/types.h"

extern i32 hud_selected_unit;  // row; -1 none
// 0, or 1 while several objects are selected; also the mark they carry.
extern i32 hud_multi_selection_count;
extern i32 hud_selection_active;
// 0 idle; 1..9 the panel slot whose command waits for its point; 20 an attack
// target being picked; -1 cancel and deselect.
extern i32 hud_command_mode;
extern i32 attack_mode;  // 1 while an attack target is being picked
// 0 no pick; 1 a "Select Unit!" pick waits; n > 1 the picked object is row n - 1.
extern i32 hud_pick_pending;
// The task force shown by its panel; 0 none.
extern i32 current_task_force;
// Set when the selection is sent against a target; the mission loop clears
// it once per frame.
extern i32 hud_selection_event;
// Frames in which a click still selects the moving object last under the
// cursor, and that object's id.
extern i32 click_grace_frames, click_grace_id;

// Selection marks (an object's `selection` word): above 0 selected, below 0
// targeted.
constexpr i32 MARK_NONE = 0;
constexpr i32 MARK_SELECTED = 1;
constexpr i32 MARK_GROUP_MEMBER = 1025;  // member of a selected package group
constexpr i32 MARK_BOXED_TARGET = -64;
constexpr i32 MARK_AI_TARGET = -128;
// Only inside one drag-box evaluation.
constexpr i32 MARK_TO_SELECT = 512;
constexpr i32 MARK_TO_DESELECT = -4096;
constexpr i32 MARK_MEMBER_TO_SELECT = 1536;
// A box never leaves more than this many objects selected.
constexpr i32 SELECTION_MAX = 256;

// Takes the mark (or mark + 100) off every object but the selected unit,
// spreading each change down its package group, and empties the
// multi-selection and the task force shown.
void hud_clear_selection_mark(i32 mark);
// Nothing selected any more: the interface leaves its selection modes.
void hud_reset_selection_state();
// Selection state of a fresh mission: nothing selected, no mode, no pick.
void hud_reset_selection();
// 1 while a unit or a multi-selection is selected.
i32 hud_has_selection();
// Row becomes the whole selection (it and its carrier, when it rides in one
// that passes clicks to its first passenger, marked 1).
void hud_select_only(i32 row);
// Ctrl-click: row joins (add = 1) or leaves the multi-selection; either way
// the selection is the marked rows from then on.
void hud_toggle_in_selection(i32 row, i32 add);
// Keeps the lowest SELECTION_MAX selected rows, unmarking the rest.
void hud_cap_selection();
