// The yes/no question: the popup box with a No and a Yes button.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "host/clock.h"
#include "host/keys.h"
#include "media/blit.h"
#include "media/font.h"
#include "media/sound_fx.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "platform/translate.h"
#include "script/triggers.h"
#include "shell/modal.h"
#include "ui/modal_frame.h"
#include "shell/shell.h"

namespace {

// The answers the box leaves; only a Yes is a yes.
constexpr i32 ANSWER_NONE = 0x7FFFFFFF;
constexpr i32 ANSWER_YES = YES_NO_YES;
constexpr i32 ANSWER_NO = YES_NO_NO;
constexpr i32 ANSWER_DISMISSED = YES_NO_DISMISSED;

constexpr i32 POPUP_TOP = 160;
constexpr i32 POPUP_HALF_WIDTH = 160;
constexpr i32 POPUP_WRAP_COLUMNS = 34;
constexpr i32 POPUP_TEXT_INSET = 32;
constexpr i32 POPUP_FONT = 4;
constexpr i32 POPUP_TEXT_LEVEL = 220;
constexpr i32 QUESTION_TEXT_SIZE = 512;

// The buttons' pictures are wide, keyed strips whose label sits at one end;
// the label is what a click must hit.
constexpr i32 NO_DRAW_X = 10;
constexpr i32 NO_HIT_X0 = 15, NO_HIT_X1 = 63;
constexpr i32 YES_DRAW_X = 179;
constexpr i32 YES_HIT_X0 = 300, YES_HIT_X1 = 348;
constexpr i32 BUTTON_HIT_HEIGHT = 24;
// The Y and N keys aim the mouse at the middle of the labels and click.
constexpr i32 YES_KEY_X = 310, NO_KEY_X = 56, KEY_AIM_DY = 8;

struct QuestionBox {
    i32 x, y;  // top-left corner
    i32 row;   // top of the button row
    const char* text;
    // Enter and Esc answer only once they have been up since the box
    // opened: the key that asked the question is often still held.
    bool enter_armed, escape_armed;
};

void draw_button(i32 button, bool hovered, i32 x, i32 y) {
    ImageRecord& r = hovered ? popup_art.button_hover[button] : popup_art.button[button];
    if (r.image.pixels) img_blit_keyed(&r.image, x, y);
}

void aim_and_click(i32 x, i32 y) {
    mouse_x = x;
    mouse_y = y;
    plat_set_cursor_pos(x, y);
    plat_inject_mouse_click(MOUSE_LEFT);
}

// One frame of the box; returns the answer when this frame gave one.
bool dismissed(i32 key, bool& armed) {
    if (!plat_key_down(key)) {
        armed = true;
        return false;
    }
    if (!armed) return false;
    ui_modal_wait_release(&key, 1);
    snd_play(SFX_CONTROL_BUTTON, SND_VOLUME_FULL, SND_VOLUME_FULL);
    return true;
}

i32 question_frame(QuestionBox& box) {
    plat_pump_frame();
    if (dismissed(VK_RETURN, box.enter_armed) || dismissed(VK_ESCAPE, box.escape_armed)) return ANSWER_DISMISSED;
    if (plat_key_down('Y'))
        aim_and_click(box.x + YES_KEY_X, box.row + KEY_AIM_DY);
    else if (plat_key_down('N'))
        aim_and_click(box.x + NO_KEY_X, box.row + KEY_AIM_DY);

    if (popup_art.box.image.pixels) img_blit_keyed(&popup_art.box.image, box.x, box.y);
    img_draw_text(box.text, box.x + POPUP_TEXT_INSET, box.y + POPUP_TEXT_INSET);

    const i32 bottom = box.row + BUTTON_HIT_HEIGHT;
    const bool over_no = plat_mouse_in_rect(box.x + NO_HIT_X0, box.row, box.x + NO_HIT_X1, bottom) != 0;
    const bool over_yes = plat_mouse_in_rect(box.x + YES_HIT_X0, box.row, box.x + YES_HIT_X1, bottom) != 0;
    draw_button(POPUP_BUTTON_NO, over_no, box.x + NO_DRAW_X, box.row);
    draw_button(POPUP_BUTTON_YES, over_yes, box.x + YES_DRAW_X, box.row);
    if (mouse_buttons_pressed & MOUSE_LEFT) {
        if (over_no) return ANSWER_NO;
        if (over_yes) return ANSWER_YES;
    }
    return ANSWER_NONE;
}

}  // namespace

i32 ui_show_yes_no_box(const char* text) {
    i32 w = 0, h = 0;
    if (!plat_get_frame_buffer(&w, &h)) return YES_NO_NO_DISPLAY;

    const bool loaded_here = !popup_art.loaded;
    ui_load_popup_art();
    const TextState saved_text = text_state;

    // The wrapping writes its line breaks into the text, so it gets a copy.
    char question[QUESTION_TEXT_SIZE];
    std::snprintf(question, sizeof question, "%s", text ? text : "");
    char* wrapped = popup_wrap_text(question, static_cast<i32>(std::strlen(question)), POPUP_WRAP_COLUMNS, 0);

    QuestionBox box = {w / 2 - POPUP_HALF_WIDTH, POPUP_TOP, 0, wrapped, false, false};
    // The box stays on the screen.
    const Image& art = popup_art.box.image;
    if (box.x + art.width > w) box.x = w - art.width;
    if (box.y + art.height > h) box.y = h - art.height;
    if (box.x < 0) box.x = 0;
    if (box.y < 0) box.y = 0;
    box.row = box.y + (font_lookup_found ? POPUP_BUTTON_ROW_LARGE : POPUP_BUTTON_ROW);

    img_set_text_smoothing(1);
    img_set_text_shadow(1, 1, 1);
    img_select_font(POPUP_FONT, POPUP_TEXT_LEVEL, POPUP_TEXT_LEVEL, POPUP_TEXT_LEVEL);
    ModalBackground background = ui_modal_save_screen();
    snd_play(SFX_DIALOG, SND_VOLUME_FULL, SND_VOLUME_FULL);

    i32 answer = ANSWER_NONE;
    while (answer == ANSWER_NONE) {
        const u32 start = host_tick_ms();
        ui_modal_restore_screen(background);
        answer = question_frame(box);
        snd_service();
        ui_modal_service_network();
        ui_modal_pace(start, MODAL_FRAME_MS);
        plat_present_frame();
    }

    ui_modal_restore_screen(background);
    plat_present_frame();
    ui_modal_free_screen(background);
    plat_free_ptr(wrapped);
    snd_stop_all_effects();
    const i32 held_keys[] = {VK_ESCAPE, VK_RETURN, VK_SPACE, 'Y', 'N'};
    ui_modal_wait_release(held_keys, 5);
    if (loaded_here) ui_free_popup_art();
    text_state = saved_text;
    return answer;
}

i32 ui_ask_yes_no(const char* message) {
    const char* translated = plat_translate_text(message ? message : "", 0);
    // Without a display the question still has to be answered.
    if (!plat_get_frame_buffer(nullptr, nullptr)) return plat_ask_yes_no(translated);
    char question[QUESTION_TEXT_SIZE];
    std::snprintf(question, sizeof question, "\n\n %s", translated);
    return ui_show_yes_no_box(question) == YES_NO_YES ? 1 : 0;
}
