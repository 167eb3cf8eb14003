// The question box of the command scripts: two lettered answers, of which the
// script may take only one. A wrong pick is refused for a while with the
// mission's advice, then the player chooses again.
#include <cstdio>
#include <cstring>

#include "host/clock.h"
#include "host/keys.h"
#include "media/blit.h"
#include "media/font.h"
#include "media/sound_fx.h"
#include "media/stream.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "script/popup.h"
#include "script/popup_internal.h"
#include "script/triggers.h"
#include "ui/modal_frame.h"

namespace {

constexpr i32 BOX_X = 200, BOX_Y = 110, BOX_W = 500, BOX_H = 300;
constexpr i32 REFUSAL_H = 200;
// The darkening leaves an 8-pixel margin, the second pass 2 pixels in.
constexpr i32 SHADE_MARGIN = 8, SHADE_INSET = 2;

constexpr i32 ANSWER_COLUMNS = 30;
constexpr i32 NOTE_COLUMNS = 32;
constexpr const char SELECT_HEADING[] = "Select An Action:";
constexpr const char REFUSAL_TEXT[] =
    "According to the C.A.P. module designed for this mission, the selected action would be not be appropriate at "
    "this time.";

constexpr i32 TEXT_X = 20, LETTER_TEXT_X = 56;
constexpr i32 HEADING_Y = 20, REFUSAL_Y = 40, ROW_A_Y = 60, ROW_B_Y = 160;
// Rows are 150 pixels tall; the last 16 of row A belong to no row while hovered.
constexpr i32 ROW_HEIGHT = 150, ROW_A_HOVER_BOTTOM = 134;

constexpr i32 REFUSAL_FRAMES = 160;

constexpr i32 QUESTION_FONT = 4;
constexpr i32 PLAIN_LEVEL = 220;
constexpr i32 HOVER_RED = 220, HOVER_GREEN = 50, HOVER_BLUE = 50;

void darken(i32 height) {
    img_tint_rect(BOX_X, BOX_Y, BOX_W - SHADE_MARGIN, height - SHADE_MARGIN, -12, -4, -12);
    img_tint_rect(BOX_X + SHADE_INSET, BOX_Y + SHADE_INSET, BOX_W - SHADE_MARGIN - 2 * SHADE_INSET,
                  height - SHADE_MARGIN - 2 * SHADE_INSET, -16, -16, -16);
}

void plain_colour() { img_select_font(QUESTION_FONT, PLAIN_LEVEL, PLAIN_LEVEL, PLAIN_LEVEL); }

// The row under the mouse: 1, 2, or 0 between and outside them.
i32 hovered_row() {
    if (plat_mouse_in_rect(BOX_X, BOX_Y, BOX_X + BOX_W, BOX_Y + ROW_A_HOVER_BOTTOM)) return 1;
    if (plat_mouse_in_rect(BOX_X, BOX_Y + ROW_HEIGHT, BOX_X + BOX_W, BOX_Y + BOX_H)) return 2;
    return 0;
}

void draw_row(const char* letter, const char* text, i32 y, bool hovered) {
    if (hovered)
        img_select_font(QUESTION_FONT, HOVER_RED, HOVER_GREEN, HOVER_BLUE);
    else
        plain_colour();
    img_draw_text(letter, BOX_X + TEXT_X, BOX_Y + y);
    img_draw_text(text, BOX_X + LETTER_TEXT_X, BOX_Y + y);
}

bool in_box(i32 button) { return plat_mouse_clicked_in_rect(BOX_X, BOX_Y, BOX_X + BOX_W - 1, BOX_Y + BOX_H - 1, button); }

void keep_last_text(const char* text) {
    std::snprintf(popup_last_text, sizeof popup_last_text, "%s", text ? text : "");
}

}  // namespace

i32 popup_run_question_box(const char* text_a, const char* text_b, i32 right) {
    keep_last_text(text_a);
    // Only 1 and 2 can be given: a script that names another answer would
    // hold the player in the box for good, so any answer is taken then.
    const bool either = right != 1 && right != 2;
    i32 w = 0;
    // Nobody can be asked without a display; the script goes on as if the
    // answer it wanted was given.
    if (!plat_get_frame_buffer(&w, nullptr)) return either ? 1 : right;

    snd_pause_all_streams();
    char* answer_a = popup_wrap_copy(text_a, ANSWER_COLUMNS);
    char* answer_b = popup_wrap_copy(text_b, ANSWER_COLUMNS);
    char* refusal = popup_wrap_copy(REFUSAL_TEXT, NOTE_COLUMNS);
    char* question = popup_wrap_copy(text_a, NOTE_COLUMNS);
    const char* heading = right == 0 ? question : SELECT_HEADING;

    const TextState saved_text = text_state;
    snd_play(SFX_DIALOG, SND_VOLUME_FULL, SND_VOLUME_FULL);
    ModalBackground under = ui_modal_save_screen();

    i32 refusing = 0;
    i32 answer = 0;
    while (answer == 0) {
        const u32 start = host_tick_ms();
        plat_pump_frame();
        ui_modal_restore_screen(under);
        if (refusing > 0 &&
            (plat_key_down(VK_ESCAPE) || plat_key_down(VK_SPACE) || in_box(MOUSE_RIGHT))) {
            refusing = 0;
            snd_play(SFX_DIALOG, SND_VOLUME_FULL, SND_VOLUME_FULL);
        }
        if (refusing > 0) {
            darken(REFUSAL_H);
            plain_colour();
            img_draw_text(refusal, BOX_X + TEXT_X, BOX_Y + REFUSAL_Y);
            if (--refusing == 0) snd_play(SFX_DIALOG, SND_VOLUME_FULL, SND_VOLUME_FULL);
        } else {
            darken(BOX_H);
            plain_colour();
            img_draw_text(heading, BOX_X + TEXT_X, BOX_Y + HEADING_Y);
            const i32 row = hovered_row();
            draw_row("A.", answer_a, ROW_A_Y, row == 1);
            draw_row("B.", answer_b, ROW_B_Y, row == 2);
            if (in_box(MOUSE_LEFT)) {
                const i32 picked = (mouse_y - BOX_Y) / ROW_HEIGHT + 1;
                if (either || picked == right) {
                    answer = picked;
                } else {
                    snd_play(SFX_BUTTON_ON, SND_VOLUME_FULL, SND_VOLUME_FULL);
                    refusing = REFUSAL_FRAMES;
                }
            }
        }
        if (answer != 0) break;
        ui_modal_service_network();
        ui_modal_pace(start, MODAL_FRAME_MS);
        plat_present_frame();
        host_sleep_ms(MODAL_PAUSE_MS);
    }

    snd_play(SFX_DIALOG, SND_VOLUME_FULL, SND_VOLUME_FULL);
    ui_modal_restore_screen(under);
    plat_present_frame();
    ui_modal_free_screen(under);
    popup_reset_position();
    snd_resume_all_streams();
    text_state = saved_text;
    plat_free_ptr(answer_a);
    plat_free_ptr(answer_b);
    plat_free_ptr(refusal);
    plat_free_ptr(question);
    return answer;
}
