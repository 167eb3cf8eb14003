#pragma once
// Small modal screens of the shell (yes/no question, text entry, the result
// popup), the popup art they share, the debrief
// snapshot, and the hot rectangles that keep clicks on panels from reaching
// the game view.
#include "host/types.h"

struct HotRect {
    i32 x0, y0, x1, y1;  // inclusive screen rectangle
};
constexpr i32 HOT_RECT_MAX = 16;
extern HotRect hot_rect_list[HOT_RECT_MAX];
extern i32 hot_rect_count;

// Appends a rectangle; ignored once 16 are listed.
void ui_add_hot_rect(i32 x0, i32 y0, i32 x1, i32 y1);
// 1-based index of the first listed rectangle under the mouse; 0 when none.
i32 ui_hot_rect_under_mouse();

// Modal question; 1 when the answer is yes.
i32 ui_ask_yes_no(const char* message);
// Modal one-line entry; the entered text, or null when cancelled or empty.
char* ui_edit_text_line(i32 x, i32 y, i32 width, i32 height, char* text, i32 length);
void ui_load_popup_art();
void ui_free_popup_art();
// kind 1 won, 2 the special won picture, others lost; returns 1 once dismissed.
i32 ui_show_result_popup(i32 kind);

// Once per drawn frame of the mission loop.
void shell_update_debrief_snapshot();
