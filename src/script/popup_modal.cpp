// The modal popup: the game stops until it is answered or its timer runs out.
#include <cstring>

#include "host/clock.h"
#include "host/keys.h"
#include "media/blit.h"
#include "media/cursor.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "media/sound.h"
#include "media/sound_fx.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/timers.h"
#include "script/popup.h"
#include "script/popup_internal.h"
#include "ui/hotkeys.h"
#include "ui/modal_frame.h"

namespace {

constexpr i32 MODE_LAST = 6;
// The small page buttons of modes 5 and 6 and their highlight.
constexpr i32 PHASE_PLAN_X = 86, SECOND_PAGE_X = 157;
// With this width the two small buttons take x 86 to 134 and 157 to 205, clear of the labels at 15
// to 63 and 300 to 348.
constexpr i32 SMALL_HIT_WIDTH = 48;
constexpr i32 HIGHLIGHT_DX = 4, HIGHLIGHT_DY = 4, HIGHLIGHT_W = 42, HIGHLIGHT_H = 13;
// The Y and N keys aim the mouse at the labels and click.
constexpr i32 YES_KEY_X = 310, NO_KEY_X = 56, KEY_AIM_DY = 8;
// Growing takes 24 steps (1/25 .. 1/2 of the size), shrinking 25 (1 .. 1/25).
constexpr i32 ZOOM_DIVISIONS = 25;
constexpr i32 TIMER_POPUP = 20;
constexpr u32 RELEASE_POLL_MS = 10;

struct Modal {
    // Fixed at opening from the request's mode; the mode itself is where the answer goes.
    i32 layout;  // 0..6
    PopupBox box;
    Image background;
    i32 countdown;  // frames left; -1 never
    bool enter_armed, escape_armed;
    PopupDrag drag;
    bool closed;
};

// Counts frames, not milliseconds; a timer of 0 or less becomes -1, which the test for a positive
// countdown in frame() passes over.
i32 restart_countdown() { return popup_request.timer > 0 ? popup_request.timer : -1; }

i32 layout_buttons(i32 layout, PopupButtonPlace* out) {
    switch (layout) {
    case 0:
        out[0] = {POPUP_BUTTON_OK, POPUP_RIGHT_DRAW_X};
        return 1;
    case 1:
    case 2:
    case 3:
        out[0] = {POPUP_BUTTON_PAGE, POPUP_LEFT_DRAW_X};
        out[1] = {POPUP_BUTTON_OK, POPUP_RIGHT_DRAW_X};
        return 2;
    case 4:
        out[0] = {POPUP_BUTTON_NO, POPUP_LEFT_DRAW_X};
        out[1] = {POPUP_BUTTON_YES, POPUP_RIGHT_DRAW_X};
        return 2;
    case 5:
        out[0] = {POPUP_BUTTON_NO, POPUP_LEFT_DRAW_X};
        out[1] = {POPUP_BUTTON_PAGE, SECOND_PAGE_X};
        out[2] = {POPUP_BUTTON_YES, POPUP_RIGHT_DRAW_X};
        return 3;
    default:
        out[0] = {POPUP_BUTTON_NO, POPUP_LEFT_DRAW_X};
        out[1] = {POPUP_BUTTON_PAGE, PHASE_PLAN_X};
        out[2] = {POPUP_BUTTON_PAGE, SECOND_PAGE_X};
        out[3] = {POPUP_BUTTON_YES, POPUP_RIGHT_DRAW_X};
        return 4;
    }
}

i32 dismiss_answer(i32 layout) {
    if (layout <= 3) return POPUP_ANSWER_OK;
    return layout == 4 ? POPUP_ANSWER_DISMISSED : POPUP_ANSWER_NO;
}

void close_with(Modal& m, i32 answer) {
    popup_request.mode = answer;
    m.closed = true;
}

void draw_background(Modal& m) {
    if (m.background.pixels) img_blit(&m.background, 0, 0);
}

// One step of the zoom: the box at 1/division of its size around its centre.
void zoom_step(Modal& m, i32 division) {
    const u32 start = host_tick_ms();
    // The kept picture goes down first, or a shrinking box would leave its larger forms around it.
    draw_background(m);
    Image& c = m.box.composed;
    // A 360 x 200 box at division 25 is 14 x 8, drawn 173 right and 96 below its corner to stay
    // centred. If a side rounds to 0 the box is not drawn.
    const i32 w = c.width / division, h = c.height / division;
    if (w > 0 && h > 0)
        img_blit_scaled_keyed_clipped(&c, popup_request.x + (c.width - w) / 2, popup_request.y + (c.height - h) / 2, w, h);
    ui_modal_pace(start, MODAL_FRAME_MS);
    plat_present_frame();
    host_sleep_ms(MODAL_PAUSE_MS);
}

// Written to mouse_x and mouse_y as well as to the system cursor, so popup_drag in the same frame
// already sees the new place.
void aim_and_click(i32 x, i32 y) {
    mouse_x = x;
    mouse_y = y;
    plat_set_cursor_pos(x, y);
    plat_inject_mouse_click(MOUSE_LEFT);
}

void run_page(Modal& m) {
    popup_run_page_over_game();
    // Time starts afresh after a page: a timer of 100 gives 100 more frames however few were left.
    m.countdown = restart_countdown();
}

void keys(Modal& m) {
    if (popup_key_closes(VK_RETURN, m.enter_armed) || popup_key_closes(VK_ESCAPE, m.escape_armed)) {
        snd_play(SFX_CONTROL_BUTTON, SND_VOLUME_FULL, SND_VOLUME_FULL);
        close_with(m, dismiss_answer(m.layout));
        return;
    }
    if (m.layout == 2 && popup_hooks.hotkey_held && popup_hooks.hotkey_held(HOTKEY_POPUP_PAGE)) {
        // The page opens once the keys are let go.
        do {
            plat_pump_frame();
            host_sleep_ms(RELEASE_POLL_MS);
        } while (popup_hooks.hotkey_held(HOTKEY_POPUP_PAGE));
        run_page(m);
    }
}

void buttons(Modal& m) {
    const PopupRequest& r = popup_request;
    const i32 row = r.y + m.box.row, bottom = row + POPUP_HIT_HEIGHT;
    // Read once, before a page can pump frames and change the pressed buttons; the branches before
    // the last return after a click, so one click does one thing.
    const bool click = (mouse_buttons_pressed & MOUSE_LEFT) != 0;
    const bool question = m.layout >= 4;

    if (m.layout >= 1 && plat_mouse_in_rect(r.x + POPUP_LEFT_HIT_X0, row, r.x + POPUP_LEFT_HIT_X1, bottom)) {
        popup_draw_button(question ? POPUP_BUTTON_NO : POPUP_BUTTON_PAGE, true, r.x + POPUP_LEFT_DRAW_X, row);
        if (click) {
            if (m.layout == 3)
                close_with(m, POPUP_ANSWER_PAGE);
            else if (question)
                close_with(m, POPUP_ANSWER_NO);
            else
                run_page(m);
            return;
        }
    }
    if (m.layout == 6 && plat_mouse_in_rect(r.x + PHASE_PLAN_X, row, r.x + PHASE_PLAN_X + SMALL_HIT_WIDTH, bottom)) {
        img_tint_rect(r.x + PHASE_PLAN_X + HIGHLIGHT_DX, row + HIGHLIGHT_DY, HIGHLIGHT_W, HIGHLIGHT_H, -4, 12, -4);
        if (click) {
            // The phase plan answers 0, so the popup stays open; its countdown goes on from where
            // it was, unlike after a page.
            if (popup_run_phase_plan_over_game() != 0) close_with(m, POPUP_ANSWER_PHASE_PLAN);
            return;
        }
    }
    if (m.layout >= 5 && plat_mouse_in_rect(r.x + SECOND_PAGE_X, row, r.x + SECOND_PAGE_X + SMALL_HIT_WIDTH, bottom)) {
        img_tint_rect(r.x + SECOND_PAGE_X + HIGHLIGHT_DX, row + HIGHLIGHT_DY, HIGHLIGHT_W, HIGHLIGHT_H, -4, 12, -4);
        if (click) {
            run_page(m);
            return;
        }
    }
    if (plat_mouse_in_rect(r.x + POPUP_RIGHT_HIT_X0, row, r.x + POPUP_RIGHT_HIT_X1, bottom)) {
        popup_draw_button(question ? POPUP_BUTTON_YES : POPUP_BUTTON_OK, true, r.x + POPUP_RIGHT_DRAW_X, row);
        if (click) {
            if (question) {
                close_with(m, m.layout);  // 4, 5 or 6: the Yes of its layout
            } else {
                snd_play(SFX_CONTROL_BUTTON, SND_VOLUME_FULL, SND_VOLUME_FULL);
                close_with(m, POPUP_ANSWER_OK);
            }
        }
    }
}

// Keys come first because they can close the popup with nothing drawn; the drag comes before the
// drawing so that box, highlights and hit tests use one position.
void frame(Modal& m) {
    plat_pump_frame();
    keys(m);
    if (m.closed) return;
    const PopupRequest& r = popup_request;
    // What these keys do depends on where they aim: x 310 lies in the right label's 300 to 348, so
    // Y also presses OK, and x 56 lies in 15 to 63, so N presses the page button of layouts 1 to
    // 3. In layout 0 nothing is there.
    if (plat_key_down('Y'))
        aim_and_click(r.x + YES_KEY_X, r.y + m.box.row + KEY_AIM_DY);
    else if (plat_key_down('N'))
        aim_and_click(r.x + NO_KEY_X, r.y + m.box.row + KEY_AIM_DY);
    popup_drag(&m.drag, m.box.composed.width, m.box.composed.height);
    draw_background(m);
    img_blit_keyed(&m.box.composed, r.x, r.y);
    buttons(m);
    if (m.closed) return;
    if (m.countdown > 0) {
        plat_timer_start(TIMER_POPUP, "PopupTimer");
        // A popup with timer 1 closes at the end of its first frame; a click or key that closes it
        // in that frame has already returned above and wins.
        if (--m.countdown == 0) {
            snd_play(SFX_CONTROL_BUTTON, SND_VOLUME_FULL, SND_VOLUME_FULL);
            m.closed = true;
        }
        plat_timer_stop(TIMER_POPUP);
    }
}

}  // namespace

// Prepares art, text and a picture of the screen, grows the box if the request is active, runs
// frames until one closes it, then gives back what it took. The answer is in the request's mode by
// then, and position and timer are reset for the next caller.
void popup_show_modal(const char* text) {
    PopupRequest& r = popup_request;
    i32 sw = 0, sh = 0;
    if (!popup_keep_text(text)) return;
    if (!plat_get_frame_buffer(&sw, &sh)) {
        // Nobody can see it: it closes as it opens.
        r.timer = 0;
        r.voice_flag = 0;
        r.active = 0;
        return;
    }
    // Asked before the load, which sets the flag: art that a message popup already holds must
    // still be there afterwards.
    const bool loaded_here = !popup_art.loaded;
    ui_load_popup_art();
    plat_restore_under_cursor();
    const TextState saved_text = text_state;

    Modal m = {};
    m.enter_armed = !plat_key_down(VK_RETURN);
    m.escape_armed = !plat_key_down(VK_ESCAPE);
    char* wrapped = popup_prepare_text(text);
    plat_pump_frame();
    m.countdown = restart_countdown();
    // -1 is the No of an earlier popup left in the mode. Other answers, such as 4 for Yes, are
    // layouts too, so a caller sets the mode before each popup.
    if (r.mode == -1) r.mode = 0;
    m.layout = r.mode >= 0 && r.mode <= MODE_LAST ? r.mode : 0;

    PopupButtonPlace places[4];
    popup_compose(&m.box, wrapped, places, layout_buttons(m.layout, places));
    plat_free_ptr(wrapped);
    const i32 bw = m.box.composed.width, bh = m.box.composed.height;
    popup_clamp_position(bw, bh);

    popup_select_text_style();
    plat_pump_with_cursor(CURSOR_DEFAULT);
    m.background.pixels = static_cast<u16*>(plat_alloc(sw * sh * 2));
    popup_capture_screen_rect_locked(&m.background, 0, 0, sw, sh);

    popup_start_sound();
    if (r.active) {
        snd_play(SFX_VIDGROW, SND_VOLUME_FULL, SND_VOLUME_FULL);
        for (i32 d = ZOOM_DIVISIONS; d >= 2; --d) zoom_step(m, d);
    }

    while (!m.closed) {
        const u32 start = host_tick_ms();
        frame(m);
        // The game's loop stands still during the popup, so sound and network are served from
        // here.
        snd_service();
        ui_modal_service_network();
        ui_modal_pace(start, MODAL_FRAME_MS);
        plat_present_frame();
    }

    if (r.active) {
        snd_play(SFX_VIDGROW, SND_VOLUME_FULL, SND_VOLUME_FULL);
        // Read now because popup_stop_voice clears it.
        const bool fade = r.voice_flag == 1;
        for (i32 d = 1; d <= ZOOM_DIVISIONS; ++d) {
            // Runs from 24/25 of full level at the first step to 0 at the 25th, in time with the
            // shrinking box.
            if (fade) popup_set_voice_level(SND_VOLUME_FULL * (ZOOM_DIVISIONS - d) / ZOOM_DIVISIONS);
            zoom_step(m, d);
        }
    }
    draw_background(m);
    plat_present_frame();
    // Noted at the place the box was dragged to, before the position is reset; the claim at the
    // end uses it.
    popup_note_rect(r.x, r.y, bw, bh);
    popup_stop_voice();
    popup_free_box(&m.box);
    plat_free_ptr(m.background.pixels);
    r.active = 0;
    snd_stop_all_effects();
    // Y and N too: they answer while held, and one still down would answer
    // the next question at once, before the player has read it.
    const i32 held[] = {VK_ESCAPE, VK_RETURN, VK_SPACE, 'Y', 'N'};
    ui_modal_wait_release(held, 5, true);
    popup_reset_position();
    if (loaded_here) ui_free_popup_art();
    text_state = saved_text;
    r.timer = 0;
    popup_register_hot_rect();
}
