/*
 * Runs a modal question or notice inside the game's own frame buffer and blocks until it is
 * answered. The pixels on screen are copied first, and the box is laid out once from the measured
 * text. Each round then pumps input, tests the mouse and keys, and if there is still no answer,
 * repaints the copy with the box on top and presents it. The button rectangles serve both the
 * click test and the drawing, so what is seen is what can be hit. At the end the copied pixels are
 * put back.
 */
#include "media/message_box.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/keys.h"
#include "media/blit.h"
#include "media/dialog_frame.h"
#include "platform/display.h"
#include "platform/input.h"

namespace {

constexpr u32 FRAME_MS = 32;
constexpr i32 MARGIN = 16;  // screen edge to box
constexpr i32 PAD = 20;     // box edge to its text and buttons
constexpr i32 BUTTON_W = 80;
constexpr i32 BUTTON_GAP = 16;

std::vector<std::string> lines_of(const char* text) {
    // Starting with one empty line means null or empty text still gives a line to lay out. A
    // newline at the end adds an empty line, which makes the box taller.
    std::vector<std::string> lines(1);
    for (const char* c = text ? text : ""; *c; ++c) {
        if (*c == '\r') continue;
        if (*c == '\n')
            lines.emplace_back();
        else
            lines.back() += *c;
    }
    return lines;
}

struct Button {
    const char* label;
    i32 answer;
    i32 x, y, w, h;
    // The right and bottom edges are outside: a button at x = 100 with width 80 takes 100 to 179.
    bool under(i32 px, i32 py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

}  // namespace

i32 img_run_message_box(const char* title, const char* text, HostDialogKind kind, i32 default_answer) {
    (void)title;  // the host's titles are only dots; the box speaks with its text
    i32 width = 0, height = 0;
    u16* frame = plat_get_frame_buffer(&width, &height);
    if (!frame || width <= 0 || height <= 0) return -1;
    // Taken before anything of the box is drawn, with rows lying width pixels apart and no padding
    // between them.
    const std::vector<u16> behind(frame, frame + static_cast<size_t>(width) * height);
    const DialogScope scope;
    const i32 line = std::max(scope.line_height(), 8);
    const i32 step = line + 4;

    std::vector<std::string> lines = lines_of(text);
    // Done before measuring, so the widths below belong to the very strings that are drawn.
    for (std::string& l : lines) l = img_printable_text(l);
    const bool question = kind == HOST_DIALOG_YES_NO;
    const i32 buttons_w = question ? 2 * BUTTON_W + BUTTON_GAP : BUTTON_W;
    i32 text_w = 0;
    for (const std::string& l : lines) text_w = std::max(text_w, img_text_width(l.c_str()));
    const i32 box_w = std::min(std::max(text_w, buttons_w) + 2 * PAD, width - 2 * MARGIN);
    const i32 button_h = line + 8;
    // The three PADs lie above the text, between text and buttons, and below the buttons. Two
    // lines with line = 12 give 2 x 16 + 20 + 60 = 112.
    const i32 box_h = std::min(static_cast<i32>(lines.size()) * step + button_h + 3 * PAD, height - 2 * MARGIN);
    const i32 box_x = (width - box_w) / 2;
    const i32 box_y = (height - box_h) / 2;
    // Counted up from the bottom edge, so the buttons keep their place in the box when its height
    // is cut to fit the screen.
    const i32 button_y = box_y + box_h - PAD - button_h;
    const i32 first_button_x = box_x + (box_w - buttons_w) / 2;
    std::vector<Button> buttons;
    if (question) {
        buttons.push_back({"Yes", HOST_ANSWER_YES, first_button_x, button_y, BUTTON_W, button_h});
        buttons.push_back({"No", HOST_ANSWER_NO, first_button_x + BUTTON_W + BUTTON_GAP, button_y, BUTTON_W, button_h});
    } else {
        buttons.push_back({"OK", HOST_ANSWER_OK, first_button_x, button_y, BUTTON_W, button_h});
    }
    const i32 escape_answer = question ? HOST_ANSWER_NO : HOST_ANSWER_OK;
    // For a question, any default other than Yes makes Enter answer No.
    const i32 enter_answer = question ? (default_answer == HOST_ANSWER_YES ? HOST_ANSWER_YES : HOST_ANSWER_NO)
                                      : HOST_ANSWER_OK;

    // A press already down when the box came up belongs to the screen behind.
    bool armed = (mouse_buttons_held & MOUSE_LEFT) == 0;
    // Keys typed before the box came up must not answer it.
    plat_clear_keys();
    // Below 0 means not answered yet, so the loop relies on the HOST_ANSWER values being 0 or
    // more.
    i32 answer = -1;
    while (answer < 0) {
        const u32 start = host_tick_ms();
        plat_pump_frame();
        if (armed && (mouse_buttons_pressed & MOUSE_LEFT) && plat_is_window_active())
            for (const Button& b : buttons)
                if (b.under(mouse_x, mouse_y)) answer = b.answer;
        // Set after the click test, so the round in which an old press ends cannot answer; only a
        // later press can.
        if ((mouse_buttons_held & MOUSE_LEFT) == 0) armed = true;
        // Runs only while there is no answer, so a key cannot override a click from the same
        // round.
        for (i32 vk = plat_pop_key(); vk != 0 && answer < 0; vk = plat_pop_key()) {
            if (vk == VK_ESCAPE) answer = escape_answer;
            else if (vk == VK_RETURN) answer = enter_answer;
            else if (question && vk == 'Y') answer = HOST_ANSWER_YES;
            else if (question && vk == 'N') answer = HOST_ANSWER_NO;
        }
        if (answer >= 0) break;

        // Wipes the box of the previous round, so button states and text are not drawn over old
        // ones.
        std::memcpy(frame, behind.data(), behind.size() * sizeof(u16));
        img_set_clip_rect(0, 0, width, height);
        img_dialog_panel(scope, box_x, box_y, box_w, box_h);
        img_set_clip_rect(box_x + PAD / 2, box_y, box_w - PAD, box_h);
        img_select_font(scope.slot(), 256, 256, 256);
        for (size_t i = 0; i < lines.size(); ++i) {
            const i32 w = img_text_width(lines[i].c_str());
            // A line wider than the box starts at the box's left edge instead of to the left of
            // it. With box_w = 608, a 500-pixel line is set in by 54.
            img_draw_text_clipped(lines[i].c_str(), box_x + (box_w - std::min(w, box_w)) / 2,
                                  box_y + PAD + static_cast<i32>(i) * step + img_text_baseline());
        }
        // Lifts the narrower text clip before the buttons, which come last and so cover any lines
        // that reach down to them.
        img_set_clip_rect(0, 0, width, height);
        for (const Button& b : buttons)
            img_dialog_button(scope, b.label, b.x, b.y, b.w, b.h, b.under(mouse_x, mouse_y));
        plat_present_frame();
        const u32 spent = host_tick_ms() - start;
        // The test also guards the unsigned subtraction: 10 ms spent sleeps 22, while 40 would
        // wrap to a huge wait.
        if (spent < FRAME_MS) host_sleep_ms(FRAME_MS - spent);
    }
    plat_swallow_held_input();
    // The frame buffer may have been replaced while the box was up (a mode
    // change); the picture goes back only where it came from.
    i32 now_w = 0, now_h = 0;
    if (plat_get_frame_buffer(&now_w, &now_h) == frame && now_w == width && now_h == height)
        std::memcpy(frame, behind.data(), behind.size() * sizeof(u16));
    return answer;
}
