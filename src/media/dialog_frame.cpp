/*
 * Lends a dialog the font, clip rectangle and pointer it needs, gives the old state back
 * afterwards, and draws the pieces such a dialog is built from. The DialogScope constructor copies
 * the shared state in its initialisers, before its body changes any of it, and the destructor
 * writes the copies back. The panel and button functions take the scope as a parameter, because
 * they use the font slot, line height and border art it settled on.
 */
#include "media/dialog_frame.h"

#include "host/window.h"
#include "media/blit.h"
#include "media/cursor.h"
#include "platform/display.h"

namespace {

constexpr char BORDER_ART[] = "data\\tgas\\border.tga";

}  // namespace

DialogScope::DialogScope()
    : text_before_(text_state),
      clip_before_(draw_target),
      software_cursor_before_(software_cursor_on),
      system_cursor_before_(host_system_cursor_shown()) {
    plat_enable_software_cursor(0);
    host_show_system_cursor(true);
    // The screen's own slot wins. Slot 0 is filled here only when it is empty too, and
    // font_loaded_here_ then makes the destructor free it.
    if (img_font_loaded(text_state.slot))
        slot_ = text_state.slot;
    else if (!img_font_loaded(0))
        font_loaded_here_ = img_load_font(0, nullptr) != 0;
    img_select_font(slot_, 256, 256, 256);
    img_set_text_shadow(0, 0, 0);
    img_get_font_state(nullptr, nullptr, nullptr, nullptr, &line_height_);
    border_art_ = img_image_exists(BORDER_ART) != 0;
    img_set_clip_rect(0, 0, draw_target.width, draw_target.height);
}

DialogScope::~DialogScope() {
    if (font_loaded_here_) img_free_font(slot_);
    text_state = text_before_;
    // Only the four clip edges go back; the target's size and pixels are left as they are now.
    draw_target.clip_left = clip_before_.clip_left;
    draw_target.clip_top = clip_before_.clip_top;
    draw_target.clip_right = clip_before_.clip_right;
    draw_target.clip_bottom = clip_before_.clip_bottom;
    plat_enable_software_cursor(software_cursor_before_);
    host_show_system_cursor(system_cursor_before_);
}

void img_dialog_panel(const DialogScope& scope, i32 x, i32 y, i32 w, i32 h) {
    img_fill_rect(x, y, w, h, DIALOG_PANEL);
    if (scope.border_art()) {
        img_draw_border_frame(x, y, w, h);
        return;
    }
    img_fill_rect(x, y, w, 2, DIALOG_RIM);
    img_fill_rect(x, y + h - 2, w, 2, DIALOG_RIM);
    img_fill_rect(x, y, 2, h, DIALOG_RIM);
    img_fill_rect(x + w - 2, y, 2, h, DIALOG_RIM);
}

void img_dialog_button(const DialogScope& scope, const char* label, i32 x, i32 y, i32 w, i32 h, bool hover) {
    img_fill_rect(x, y, w, h, hover ? DIALOG_SELECTED : DIALOG_BUTTON);
    img_fill_rect(x, y, w, 1, DIALOG_RIM);
    img_fill_rect(x, y + h - 1, w, 1, DIALOG_RIM);
    img_fill_rect(x, y, 1, h, DIALOG_RIM);
    img_fill_rect(x + w - 1, y, 1, h, DIALOG_RIM);
    img_select_font(scope.slot(), 256, 256, 256);
    const i32 tw = img_text_width(label);
    // Centres the label: text 40 wide in a button 96 wide starts at x + 28.
    img_draw_text_clipped(label, x + (w - tw) / 2, y + (h - scope.line_height()) / 2 + img_text_baseline());
}

std::string img_printable_text(const std::string& s) {
    std::string out = s;
    for (char& c : out) {
        // Unsigned, so that bytes from 128 up do not compare as negative and fall under 32.
        const u8 b = static_cast<u8>(c);
        if (b < 32 || b == TEXT_ESCAPE || b >= TEXT_LINE_BREAK_2) c = '?';
    }
    return out;
}
