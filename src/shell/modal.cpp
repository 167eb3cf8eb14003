#include "shell/modal.h"

#include "platform/startup.h"

// Stand-in until the modal screens are written: the question goes to the
// platform's message box and the popups are taken as dismissed at once.

HotRect hot_rect_list[HOT_RECT_MAX];
i32 hot_rect_count = 0;

void ui_add_hot_rect(i32 x0, i32 y0, i32 x1, i32 y1) {
    if (hot_rect_count >= HOT_RECT_MAX) return;
    hot_rect_list[hot_rect_count++] = HotRect{x0, y0, x1, y1};
}
i32 ui_hot_rect_under_mouse() { return 0; }
i32 ui_ask_yes_no(const char* message) { return plat_ask_yes_no(message); }
char* ui_edit_text_line(i32, i32, i32, i32, char*, i32) { return nullptr; }
void ui_load_popup_art() {}
void ui_free_popup_art() {}
i32 ui_show_result_popup(i32) { return 1; }
void shell_update_debrief_snapshot() {}
