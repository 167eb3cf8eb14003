/*
 * Collects screen rectangles during a frame and reports whether the pointer is over one, keeping
 * the previous frame's set to answer from while the new one fills.
 */
#include "ui/hot_rects.h"

#include "platform/input.h"

HotRect hot_rect_list[HOT_RECT_MAX];
i32 hot_rect_count = 0;

namespace {

HotRect previous_list[HOT_RECT_MAX];
i32 previous_count = 0;

// Gives index plus one, so 0 means no hit; where rectangles overlap, the earliest added wins.
i32 first_under_mouse(const HotRect* list, i32 count) {
    const i32 n = count < HOT_RECT_MAX ? count : HOT_RECT_MAX;
    for (i32 i = 0; i < n; ++i) {
        const HotRect& r = list[i];
        if (plat_mouse_in_rect(r.x0, r.y0, r.x1, r.y1)) return i + 1;
    }
    return 0;
}

}  // namespace

void ui_add_hot_rect(i32 x0, i32 y0, i32 x1, i32 y1) {
    if (hot_rect_count < 0) hot_rect_count = 0;
    // Once the list is full, further rectangles are dropped silently.
    if (hot_rect_count >= HOT_RECT_MAX) return;
    hot_rect_list[hot_rect_count++] = HotRect{x0, y0, x1, y1};
}

i32 ui_hot_rect_under_mouse() { return first_under_mouse(hot_rect_list, hot_rect_count); }

void ui_start_hot_rect_frame() {
    // Clamped so the copy stays inside both arrays whatever the global count holds.
    previous_count = hot_rect_count < 0 ? 0 : hot_rect_count < HOT_RECT_MAX ? hot_rect_count : HOT_RECT_MAX;
    for (i32 i = 0; i < previous_count; ++i) previous_list[i] = hot_rect_list[i];
    hot_rect_count = 0;
}

// Right after ui_start_hot_rect_frame the current list is empty, so the previous one still
// answers.
i32 ui_hot_rect_recently_under_mouse() {
    return ui_hot_rect_under_mouse() != 0 || first_under_mouse(previous_list, previous_count) != 0 ? 1 : 0;
}

void ui_reset_hot_rects() { hot_rect_count = previous_count = 0; }
