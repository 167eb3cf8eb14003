#include "script/popup.h"

#include <cstring>

#include "host/keys.h"
#include "media/draw_target.h"
#include "platform/input.h"

void popup_capture_screen_rect(ImageRecord* record, i32 x, i32 y, i32 w, i32 h) {
    if (!record) return;
    Image& image = record->image;
    image.x = x;
    image.y = y;
    image.width = w;
    image.height = h;
    if (!image.pixels || !draw_target.image_pixels || w <= 0 || h <= 0) return;
    const i64 x0 = x > 0 ? x : 0, y0 = y > 0 ? y : 0;
    const i64 x1 = static_cast<i64>(x) + w < draw_target.width ? static_cast<i64>(x) + w : draw_target.width;
    const i64 y1 = static_cast<i64>(y) + h < draw_target.height ? static_cast<i64>(y) + h : draw_target.height;
    if (x0 >= x1 || y0 >= y1) return;
    for (i64 row = y0; row < y1; ++row)
        std::memcpy(image.pixels + (row - y) * w + (x0 - x), draw_target.image_pixels + row * draw_target.width + x0,
                    static_cast<size_t>(x1 - x0) * 2);
}

PopupRequest popup_request{};
i32 (*popup_question_box)(const char* text) = nullptr;
i32 popup_message_state = 0;
char popup_last_text[POPUP_NAME_SIZE] = {};

void popup_register_hot_rect() {}

namespace {

// Texts shorter than 3 characters show nothing.
bool keep_text(const char* text) {
    if (!text || std::strlen(text) < 3) return false;
    std::strncpy(popup_last_text, text, POPUP_NAME_SIZE - 1);
    popup_last_text[POPUP_NAME_SIZE - 1] = '\0';
    return true;
}

}  // namespace

// Stand-in: a yes/no popup is asked in the game's own question box (the one
// it shows in); any other is answered at once with the preset answer.
void popup_show_modal(const char* text) {
    const bool shown = keep_text(text);
    if (shown && popup_request.mode == YES_NO_YES && popup_question_box) {
        const i32 answer = popup_question_box(text);
        if (answer != YES_NO_NO_DISPLAY) popup_request.mode = answer;
    }
    popup_request.timer = 0;
    popup_request.voice_flag = 0;
    popup_request.active = 0;
}

// Stand-in: shown until Enter or Esc.
void popup_show_message(const char* text, i32) {
    if (text) {
        popup_message_state = keep_text(text) ? 2 : 0;
        return;
    }
    if (popup_message_state == 4 || (popup_message_state != 0 && (plat_key_pressed(VK_RETURN) || plat_key_pressed(VK_ESCAPE))))
        popup_message_state = 0;
}
