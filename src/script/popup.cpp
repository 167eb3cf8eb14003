#include "script/popup.h"

#include <cstring>

#include "host/keys.h"
#include "media/draw_target.h"
#include "platform/input.h"

PopupRequest popup_request{};
i32 (*popup_question_box)(const char* text) = nullptr;
i32 popup_message_state = 0;
char popup_last_text[POPUP_NAME_SIZE] = {};
void* popup_picture_table[POPUP_PICTURE_SLOTS] = {};
PopupHooks popup_hooks = {};

void popup_register_hot_rect() {}  // stand-in: the popups have no hot rectangle.

namespace {

// Texts shorter than 3 characters show nothing.
bool keep_text(const char* text) {
    if (!text || std::strlen(text) < 3) return false;
    std::strncpy(popup_last_text, text, POPUP_NAME_SIZE - 1);
    popup_last_text[POPUP_NAME_SIZE - 1] = '\0';
    return true;
}

}  // namespace

// stand-in: a yes/no popup (mode 4) is asked in the game's own question box
// (the one it shows in); any other is answered at once with the answer its
// caller preset (its default button).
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

// stand-in: the message stays up until Enter or Esc closes it.
void popup_show_message(const char* text, i32) {
    if (text) {
        popup_message_state = keep_text(text) ? 2 : 0;
        return;
    }
    if (popup_message_state == 4 || (popup_message_state != 0 && (plat_key_pressed(VK_RETURN) || plat_key_pressed(VK_ESCAPE)))) {
        popup_message_state = 0;
        // Closed: the script that opened it goes on and the game runs again.
        popup_request.close_trigger = 0;
        popup_request.message_active = 0;
        popup_request.holds_game = 0;
    }
}

void popup_run_page_over_game() {}  // stand-in: the page is not shown.
i32 popup_run_phase_plan_over_game() { return 0; }  // stand-in: the screen is not shown.
// stand-in: the rectangle is noted and nothing is copied.
void popup_capture_screen_rect(Image* image, i32 x, i32 y, i32, i32) {
    image->x = x;
    image->y = y;
}
// stand-in: the rectangle is noted and nothing is copied.
void popup_capture_screen_rect_locked(Image* image, i32 x, i32 y, i32, i32) {
    image->x = x;
    image->y = y;
}
void popup_free_images() {}  // stand-in: the table is never filled.
