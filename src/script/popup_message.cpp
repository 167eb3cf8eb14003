// The message popup: drawn over the running game until its OK button, Enter
// or Esc, a close request or its close trigger ends it.
#include "host/keys.h"
#include "media/blit.h"
#include "media/sound.h"
#include "media/sound_fx.h"
#include "net/net_state.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "render3d/depth_image.h"
#include "script/popup.h"
#include "script/popup_internal.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "ui/modal_frame.h"

namespace {


struct Message {
    PopupBox box;
    bool trigger_mode;  // a close trigger is active: no OK button
    bool art_loaded_here;
    bool enter_armed, escape_armed;
    PopupDrag drag;
    bool paused_game;  // it turned the pause switch on, and turns it off as it goes
};
Message message = {};

void release_game(Message& m) {
    if (m.paused_game) pause_switch = pause_switch_mirror = 0;
    m.paused_game = false;
}

bool rectangle_clicked(i32 button) {
    if (!(mouse_buttons_pressed & button)) return false;
    const i32* r = popup_request.close_rect;
    const i32 cx = r[0], cy = r[1] + hud_offset_y, w = r[2], h = r[3];
    return plat_mouse_in_rect(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 4) != 0;
}

bool object_gone_or_selected(i32 id) {
    for (i32 row = 0; row < object_count; ++row)
        if (object_table[row].id == id && obj_live_row(row)) return object_table[row].selection > 0;
    return true;
}

bool trigger_met(i32 trigger) {
    if (trigger == POPUP_TRIGGER_AT_ONCE) return true;
    if (trigger == 1) return rectangle_clicked(MOUSE_LEFT);
    if (trigger == 2) return rectangle_clicked(MOUSE_RIGHT);
    return trigger >= POPUP_TRIGGER_FIRST_OBJECT && object_gone_or_selected(trigger);
}

void close_message() {
    Message& m = message;
    PopupRequest& r = popup_request;
    // A popup that held the game lets it run again.
    release_game(m);
    r.close_trigger = POPUP_TRIGGER_NONE;
    m.trigger_mode = false;
    popup_message_state = POPUP_MESSAGE_NONE;
    // The script that opened it goes on and the game runs again.
    r.message_active = 0;
    r.holds_game = 0;
    popup_stop_voice();
    popup_free_box(&m.box);
    m.drag = {};
    if (m.art_loaded_here) ui_free_popup_art();
    m.art_loaded_here = false;
}

// With hardware 3D the box must also stand in front of the models.
void draw_keyed(Image* image, i32 x, i32 y) {
    if (hardware_3d_on)
        r3d_blit_image_keyed(image, x, y);
    else
        img_blit_keyed(image, x, y);
}

void open(const char* text) {
    Message& m = message;
    popup_message_state = POPUP_MESSAGE_SHOWN;
    popup_start_sound();
    popup_request.voice_flag = 0;
    if (!popup_keep_text(text)) {
        close_message();
        return;
    }
    char* wrapped = popup_prepare_text(text);
    const PopupButtonPlace ok = {POPUP_BUTTON_OK, POPUP_RIGHT_DRAW_X};
    popup_compose(&m.box, wrapped, &ok, m.trigger_mode ? 0 : 1);
    plat_free_ptr(wrapped);
    m.enter_armed = !plat_key_down(VK_RETURN);
    m.escape_armed = !plat_key_down(VK_ESCAPE);
    m.drag = {};
    // One that holds the game stops it until it closes; one that takes the
    // place of such a popup lets the game run again. A network game never
    // stops for one player's message: the others would wait on it.
    if (popup_request.holds_game && net_state == NET_STATE_OFF) {
        popup_message_state = POPUP_MESSAGE_HOLDING;
        pause_switch = pause_switch_mirror = 1;
        m.paused_game = true;
    } else {
        release_game(m);
    }
}

}  // namespace

void popup_drop_message() {
    Message& m = message;
    if (popup_message_state != POPUP_MESSAGE_NONE || m.box.composed.pixels || m.paused_game) close_message();
}

void popup_show_message(const char* text, i32 draw) {
    Message& m = message;
    PopupRequest& r = popup_request;
    if (!text && popup_message_state == POPUP_MESSAGE_NONE && r.close_trigger == POPUP_TRIGGER_NONE) return;
    // Without a display the popup keeps its state but draws nothing.
    if (!popup_art.loaded && plat_get_frame_buffer(nullptr, nullptr)) {
        ui_load_popup_art();
        m.art_loaded_here = true;
    }
    if (r.close_trigger != POPUP_TRIGGER_NONE) {
        m.trigger_mode = r.close_trigger != POPUP_TRIGGER_IGNORED;
        if (trigger_met(r.close_trigger)) {
            close_message();
            return;
        }
    }
    if (popup_message_state == POPUP_MESSAGE_CLOSE) {
        popup_message_state = POPUP_MESSAGE_NONE;
        const i32 enter = VK_RETURN;
        ui_modal_wait_release(&enter, 1);
        close_message();
        return;
    }
    if (text || popup_message_state == POPUP_MESSAGE_SHOW) {
        open(text ? text : popup_last_text);
        if (popup_message_state == POPUP_MESSAGE_NONE) return;
    }
    const bool shown = popup_message_state == POPUP_MESSAGE_SHOWN || popup_message_state == POPUP_MESSAGE_HOLDING;
    if (!shown || !m.box.composed.pixels) return;

    Image& c = m.box.composed;
    popup_clamp_position(c.width, c.height);
    if (draw) draw_keyed(&c, r.x, r.y);
    const i32 row = r.y + m.box.row;
    if (!m.trigger_mode && plat_mouse_in_rect(r.x + POPUP_RIGHT_HIT_X0, row, r.x + POPUP_RIGHT_HIT_X1, row + POPUP_HIT_HEIGHT)) {
        Image& hover = popup_art.button_hover[POPUP_BUTTON_OK].image;
        if (draw && hover.pixels) draw_keyed(&hover, r.x + POPUP_RIGHT_DRAW_X, row);
        if (mouse_buttons_pressed & MOUSE_LEFT) {
            snd_play(SFX_BUTTON_ON, sound_effect_level, sound_effect_level);
            close_message();
            return;
        }
    }
    if (popup_key_closes(VK_RETURN, m.enter_armed) || popup_key_closes(VK_ESCAPE, m.escape_armed)) {
        close_message();
        return;
    }
    popup_drag(&m.drag, c.width, c.height);
    popup_note_rect(r.x, r.y, c.width, c.height);
    popup_register_hot_rect();
}
