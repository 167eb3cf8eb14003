/*
 * Holds the one request and the helpers that the modal and the message popup share. An opening
 * popup wraps its text into a heap copy and composes text and buttons into a private copy of the
 * box picture, so a frame blits the finished picture and adds the hovered button. The art must be
 * loaded before that, because both the picture and the button row depend on it. Pages and the
 * phase plan run over the game between a saved and a restored screen.
 */
#include "script/popup.h"

#include <algorithm>
#include <cstring>

#include "host/keys.h"
#include "media/blit.h"
#include "media/cursor.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "media/sound.h"
#include "media/sound_fx.h"
#include "media/stream.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "script/phase_plan_screen.h"
#include "script/popup_internal.h"
#include "script/triggers.h"
#include "ui/hot_rects.h"
#include "ui/hotkeys.h"
#include "ui/modal_frame.h"

// An 800-wide screen's default place until a display says otherwise.
PopupRequest popup_request = [] {
    PopupRequest r{};
    r.x = 240;
    r.y = POPUP_DEFAULT_Y;
    return r;
}();
i32 popup_message_state = 0;
char popup_last_text[POPUP_NAME_SIZE] = {};
void* popup_picture_table[POPUP_PICTURE_SLOTS] = {};
PopupHooks popup_hooks = {nullptr, cfg_is_hotkey_held};

namespace {

constexpr i32 WRAP_COLUMNS = 34;
constexpr i32 TEXT_INSET = 32;
constexpr i32 POPUP_TEXT_FONT = 4;
constexpr i32 POPUP_TEXT_LEVEL = 220;

struct NotedRect {
    i32 x, y, w, h;
};
NotedRect last_rect = {};

// Owned here from loading to release_voice. The channel is -1 when the image is loaded but could
// not be played, so both are tested before a channel is touched.
SoundImage* voice = nullptr;
i32 voice_channel = -1;

void release_voice() {
    if (voice && voice_channel >= 0) snd_stop_channel(voice_channel);
    plat_free_ptr(voice);
    voice = nullptr;
    voice_channel = -1;
}

}  // namespace

// --- Shared by the two popups -------------------------------------------------------

bool popup_keep_text(const char* text) {
    if (!text || std::strlen(text) < 3) return false;
    // strncpy adds no terminator when the text fills the limit: of 300 characters the first 255
    // are kept and the last byte is set by hand.
    std::strncpy(popup_last_text, text, POPUP_NAME_SIZE - 1);
    popup_last_text[POPUP_NAME_SIZE - 1] = '\0';
    return true;
}

i32 popup_button_row() { return font_lookup_found ? POPUP_BUTTON_ROW_LARGE : POPUP_BUTTON_ROW; }

// Left and top are checked last, so a box larger than the target starts at 0 and overhangs on the
// right or below. On an 800-wide target a 360-wide box at x 600 moves to 440.
void popup_clamp_position(i32 w, i32 h) {
    PopupRequest& r = popup_request;
    if (r.x + w > draw_target.width) r.x = draw_target.width - w;
    if (r.y + h > draw_target.height) r.y = draw_target.height - h;
    if (r.x < 0) r.x = 0;
    if (r.y < 0) r.y = 0;
}

void popup_select_text_style() {
    img_set_text_smoothing(1);
    img_set_text_shadow(1, 1, 1);
    img_select_font(POPUP_TEXT_FONT, POPUP_TEXT_LEVEL, POPUP_TEXT_LEVEL, POPUP_TEXT_LEVEL);
}

char* popup_wrap_copy(const char* text, i32 columns) {
    const i32 length = text ? static_cast<i32>(std::strlen(text)) : 0;
    // The wrap writes its breaks into what it is given: it gets a copy.
    char* copy = static_cast<char*>(plat_alloc(length + 1));
    if (length > 0) std::memcpy(copy, text, static_cast<size_t>(length));
    copy[length] = '\0';
    if (columns <= 0) return copy;
    char* wrapped = popup_wrap_text(copy, length, columns, 0);
    plat_free_ptr(copy);
    return wrapped;
}

char* popup_prepare_text(const char* text) {
    const bool preformatted = popup_request.preformatted != 0;
    // Cleared as it is read, so the setting holds for one popup and the next is wrapped again.
    popup_request.preformatted = 0;
    return popup_wrap_copy(text, preformatted ? 0 : WRAP_COLUMNS);
}

void popup_draw_button(i32 button, bool hovered, i32 x, i32 y) {
    ImageRecord& r = hovered ? popup_art.button_hover[button] : popup_art.button[button];
    if (r.image.pixels) img_blit_keyed(&r.image, x, y);
}

void popup_compose(PopupBox* box, const char* text, const PopupButtonPlace* buttons, i32 count) {
    popup_free_box(box);
    const Image& art = popup_art.box.image;
    // Set ahead of the early return, so hit tests have a row even when no picture was composed.
    box->row = popup_button_row();
    if (!art.pixels || art.width <= 0 || art.height <= 0) return;
    Image& c = box->composed;
    // This copies the art's pixel pointer as well; it is replaced before anything is drawn, or the
    // text would land in the shared art and popup_free_box would free it.
    c = art;
    c.texture_id = 0;
    const size_t bytes = static_cast<size_t>(art.width) * art.height * 2;
    c.pixels = static_cast<u16*>(plat_alloc(static_cast<i32>(bytes)));
    std::memcpy(c.pixels, art.pixels, bytes);
    img_push_target();
    draw_target.image_pixels = draw_target.text_pixels = c.pixels;
    draw_target.width = c.width;
    draw_target.height = c.height;
    img_set_clip_rect(0, 0, c.width, c.height);
    for (i32 i = 0; i < count; ++i) popup_draw_button(buttons[i].button, false, buttons[i].x, box->row);
    popup_select_text_style();
    img_draw_text(text, TEXT_INSET, TEXT_INSET);
    img_pop_target();
    // The clip becomes the whole of the restored target, not whatever the caller had set before.
    img_set_clip_rect(0, 0, draw_target.width, draw_target.height);
}

void popup_free_box(PopupBox* box) {
    plat_free_ptr(box->composed.pixels);
    box->composed = {};
}

void popup_start_sound() {
    release_voice();
    if (popup_request.voice_flag && popup_request.voice_name[0]) {
        voice = snd_load_sound_image(popup_request.voice_name);
        if (voice) {
            voice_channel = snd_find_free_channel();
            // A failed start keeps the image but marks no channel, so release_voice frees it
            // without stopping a channel that something else may use.
            if (snd_play_image(voice, voice_channel, SND_VOLUME_FULL, SND_VOLUME_FULL, SND_PITCH_NORMAL, 0) != 0)
                voice_channel = -1;
        }
        return;
    }
    snd_play(SFX_DIALOG, SND_VOLUME_FULL, SND_VOLUME_FULL);
}

void popup_set_voice_level(i32 level) {
    if (voice && voice_channel >= 0) snd_set_channel_volume(level, level, voice_channel);
}

void popup_stop_voice() {
    release_voice();
    popup_request.voice_flag = 0;
}

void popup_note_rect(i32 x, i32 y, i32 w, i32 h) { last_rect = {x, y, w, h}; }

void popup_reset_position() {
    // On an 800-wide target this gives 400 - 160 = 240, the request's initial x.
    popup_request.x = draw_target.width / 2 - POPUP_HALF_WIDTH;
    popup_request.y = POPUP_DEFAULT_Y;
}

// --- Public ---------------------------------------------------------------------------

void popup_register_hot_rect() {
    if (last_rect.w <= 0 || last_rect.h <= 0) return;
    ui_add_hot_rect(last_rect.x, last_rect.y, last_rect.x + last_rect.w, last_rect.y + last_rect.h);
}

namespace {

// Runs what the caller asks over the game: the frame is kept, the sound
// stopped, and the picture put back and shown afterwards. The music's
// streams stop with the rest, so the mission's next music update has to
// start both tracks again.
template <typename F> void over_the_game(F run) {
    ModalBackground saved = ui_modal_save_screen();
    snd_stop_all_streams();
    snd_stop_all_effects();
    music_started = 0;
    plat_pump_frame();
    run();
    plat_clear_cursor_kind_flag();
    plat_pump_with_cursor(CURSOR_DEFAULT);
    ui_modal_restore_screen(saved);
    ui_modal_free_screen(saved);
    plat_present_frame();
}

}  // namespace

void popup_run_page_over_game() {
    over_the_game([] {
        if (popup_hooks.run_page) popup_hooks.run_page(popup_request.page_name);
    });
}

i32 popup_run_phase_plan_over_game() {
    over_the_game([] { trig_run_phase_plan_screen(1); });
    // Keys that can close the screen are waited out, so an Esc still held does not also dismiss
    // the popup underneath. The 0 returned tells the modal popup to stay open.
    const i32 keys[] = {VK_ESCAPE, VK_SPACE, VK_RETURN};
    ui_modal_wait_release(keys, 3);
    return 0;
}

void popup_capture_screen_rect(Image* image, i32 x, i32 y, i32 w, i32 h) {
    image->x = x;
    image->y = y;
    image->width = w;
    image->height = h;
    // Whatever 2D target is being drawn: the back buffer whenever a popup
    // captures, an image while one is composed into.
    const u16* frame = draw_target.image_pixels;
    const i32 sw = draw_target.width, sh = draw_target.height;
    if (!frame || !image->pixels || w <= 0 || h <= 0) return;
    // The columns on the target are the same on every row: each row is one copy.
    const i64 first = x < 0 ? -static_cast<i64>(x) : 0;
    // With x -10 and w 100 the copy covers columns 10 to 99 of the image; with x 750 on an
    // 800-wide target, columns 0 to 49. 64-bit sums keep extreme positions from overflowing.
    const i64 end = std::min<i64>(w, static_cast<i64>(sw) - x);
    if (first >= end) return;
    for (i32 row = 0; row < h; ++row) {
        const i64 sy = static_cast<i64>(y) + row;
        if (sy < 0 || sy >= sh) continue;
        std::memcpy(image->pixels + static_cast<i64>(row) * w + first, frame + sy * sw + x + first,
                    static_cast<size_t>(end - first) * sizeof(u16));
    }
}

void popup_capture_screen_rect_locked(Image* image, i32 x, i32 y, i32 w, i32 h) {
    // The frame buffer lacks what the 3D device drew: the picture on screen
    // is read back into it first.
    if (u16* frame = plat_get_frame_buffer(nullptr, nullptr)) plat_capture_screen(frame);
    popup_capture_screen_rect(image, x, y, w, h);
}

void popup_free_images() {
    for (void*& p : popup_picture_table) {
        plat_free_ptr(p);
        p = nullptr;
    }
}

void popup_drag(PopupDrag* drag, i32 w, i32 h) {
    PopupRequest& r = popup_request;
    if (!(mouse_buttons_held & MOUSE_RIGHT)) {
        drag->dragging = false;
        return;
    }
    if (!drag->dragging) {
        // The box is tested just when a drag starts: once grabbed it follows a mouse that outruns
        // it. Grabbed at (300, 180) with its corner at (240, 160) the offset is (60, 20), so a
        // mouse at (400, 200) puts the corner at (340, 180).
        if (!plat_mouse_in_rect(r.x, r.y, r.x + w, r.y + h)) return;
        drag->dragging = true;
        drag->grab_dx = mouse_x - r.x;
        drag->grab_dy = mouse_y - r.y;
    }
    r.x = mouse_x - drag->grab_dx;
    r.y = mouse_y - drag->grab_dy;
    popup_clamp_position(w, h);
}

bool popup_key_closes(i32 key, bool& armed) {
    if (!plat_key_down(key)) {
        armed = true;
        return false;
    }
    if (!armed) return false;
    // Waiting here keeps the same press from reaching whatever reads the keys after the popup.
    ui_modal_wait_release(&key, 1);
    return true;
}
