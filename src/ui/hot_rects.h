#pragma once
// The hot rectangles: screen areas that panels and bars claim for a frame,
// so that clicks on them do not reach the game view.
#include "host/types.h"

struct HotRect {
    i32 x0, y0, x1, y1;  // inclusive screen rectangle
};
constexpr i32 HOT_RECT_MAX = 16;
extern HotRect hot_rect_list[HOT_RECT_MAX];
// Started again once a frame after the clicks are handled.
extern i32 hot_rect_count;

// Appends a rectangle; ignored once 16 are listed (the mouse then reaches
// the game view through that area).
void ui_add_hot_rect(i32 x0, i32 y0, i32 x1, i32 y1);
// 1-based index of the first listed rectangle under the mouse; 0 when none.
i32 ui_hot_rect_under_mouse();

// The mission loop's frame of hot rectangles: after the view's clicks the
// list starts again, and the one just ended is kept. The drag box runs
// before the panels drawn after it have claimed their areas again, so it
// asks about both frames.
void ui_start_hot_rect_frame();
// 1 when the mouse is over a rectangle of this frame or of the one before.
i32 ui_hot_rect_recently_under_mouse();
// Both lists empty (mission start, tests).
void ui_reset_hot_rects();
