/*
 * Holds the shared steps of a modal loop: keeping the picture underneath, pacing frames, waiting
 * for input to be let go and serving the network. The copy is saved first, can be put back
 * repeatedly and must be freed by the caller. The waits block, but pump the platform before each
 * test of the keys.
 */
#include "ui/modal_frame.h"

#include <cstring>

#include "host/clock.h"
#include "media/image.h"
#include "net/net_state.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/memory.h"

void ui_load_image_record(ImageRecord* record, const char* path) {
    *record = {};
    // The record was zeroed, so the byte left after at most IMAGE_PATH_SIZE - 1 characters ends a
    // cut path; loading uses the full one.
    std::strncpy(record->path, path, IMAGE_PATH_SIZE - 1);
    img_load_image(path, &record->image);
}

bool ui_mouse_over_button(const ImageRecord& over, const ImageRecord& down, i32 x, i32 y, i32 w, i32 h) {
    const Image* p = over.image.pixels ? &over.image : down.image.pixels ? &down.image : nullptr;
    if (p) w = p->width, h = p->height;
    return plat_mouse_in_rect(x, y, x + w - 1, y + h - 1) != 0;
}

void ui_free_image_record(ImageRecord* record) {
    plat_free_ptr(record->image.pixels);
    *record = {};
}

ModalBackground ui_modal_save_screen() {
    ModalBackground b = {};
    u16* frame = plat_get_frame_buffer(&b.width, &b.height);
    if (!frame || b.width <= 0 || b.height <= 0) return ModalBackground{};
    b.pixels = static_cast<u16*>(plat_alloc(b.width * b.height * 2));
    plat_capture_screen(b.pixels);
    return b;
}

void ui_modal_restore_screen(const ModalBackground& background) {
    i32 w = 0, h = 0;
    u16* frame = plat_get_frame_buffer(&w, &h);
    // A display change under the screen leaves the copy behind.
    if (!frame || !background.pixels || w != background.width || h != background.height) return;
    std::memcpy(frame, background.pixels, static_cast<size_t>(w) * h * 2);
}

void ui_modal_free_screen(ModalBackground& background) {
    plat_free_ptr(background.pixels);
    background = {};
}

// A frame begun at 1000 and checked at 1010 with 32 ms to fill sleeps 22. Unsigned subtraction
// keeps the elapsed time right when the tick count wraps.
void ui_modal_pace(u32 start, u32 frame_ms) {
    const u32 spent = host_tick_ms() - start;
    if (spent < frame_ms) host_sleep_ms(frame_ms - spent);
}

namespace {
constexpr u32 RELEASE_POLL_MS = 10;
}

void ui_modal_wait_release(const i32* keys, i32 count, bool mouse_too) {
    for (;;) {
        plat_pump_frame();
        bool held = mouse_too && (mouse_buttons_held & (MOUSE_LEFT | MOUSE_RIGHT)) != 0;
        for (i32 i = 0; i < count && !held; ++i) held = plat_key_down(keys[i]) != 0;
        if (!held) {
            // Drops presses recorded during the wait, which the next reader would otherwise take
            // as a new click.
            if (mouse_too) mouse_buttons_pressed = 0;
            return;
        }
        host_sleep_ms(RELEASE_POLL_MS);
    }
}

void ui_modal_wait_release_or(i32 key, u32 limit_ms) {
    const u32 start = host_tick_ms();
    for (;;) {
        plat_pump_frame();
        // Tested after a pump, so even a limit of 0 pumps once.
        if (!plat_key_down(key) || host_tick_ms() - start >= limit_ms) return;
        host_sleep_ms(RELEASE_POLL_MS);
    }
}

void ui_modal_service_network() {
    if (net_state == NET_STATE_OFF) return;
    net_receive_messages();
    net_resend_unacknowledged();
    net_check_player_timeouts();
}
