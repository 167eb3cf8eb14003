#include "shell/modal.h"

#include <cstring>

#include "host/clock.h"
#include "host/keys.h"
#include "media/image.h"
#include "net/net_state.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "shell/modal_internal.h"
#include "shell/shell.h"

PopupArt popup_art = {};

i32 debrief_combat_events = 0;
DebriefSnapshotState debrief_snapshot = {};

namespace {

constexpr const char POPUP_BOX[] = "data\\popups\\popup.tga";
constexpr const char POPUP_BOX_LARGE[] = "data\\popups\\popupb.tga";
constexpr const char* const POPUP_BUTTON_FILES[POPUP_BUTTON_COUNT] = {
    "data\\popups\\tbut1.tga", "data\\popups\\tbutyes.tga", "data\\popups\\tbutno.tga", "data\\popups\\tbutok.tga"};
constexpr const char* const POPUP_BUTTON_HOVER_FILES[POPUP_BUTTON_COUNT] = {
    "data\\popups\\tbut1h.tga", "data\\popups\\tbutyesh.tga", "data\\popups\\tbutnoh.tga", "data\\popups\\tbutokh.tga"};

// Quiet moments are not worth a picture: a snapshot waits this long after the
// last one, and a calm spell keeps at most one.
constexpr u32 SNAPSHOT_GAP_MS = 4000;
constexpr i32 SNAPSHOT_BUSY_EVENTS = 8;
constexpr i32 SNAPSHOT_COUNTDOWN = 4;
constexpr i32 SNAPSHOT_WINDOW_CALLS = 8;
constexpr i32 SNAPSHOT_WINDOW_MIN_EVENTS = 2;
constexpr i32 SNAPSHOT_TOP = 20;  // below the menu bar

void take_snapshot(u32 now) {
    img_export_screen_tga(DEBRIEF_SNAPSHOT_PATH, 0, SNAPSHOT_TOP, DEBRIEF_SNAPSHOT_WIDTH, DEBRIEF_SNAPSHOT_HEIGHT);
    debrief_snapshot.last_time = now;
    debrief_combat_events = 0;
    ++debrief_snapshot.count;
}

}  // namespace

// --- Popup art -----------------------------------------------------------------

void ui_load_popup_art() {
    if (popup_art.loaded) return;
    const char* box = POPUP_BOX;
    if (font_lookup_found && img_image_exists(POPUP_BOX_LARGE))
        box = POPUP_BOX_LARGE;
    else
        font_lookup_found = 0;
    ui_load_image_record(&popup_art.box, box);
    for (i32 i = 0; i < POPUP_BUTTON_COUNT; ++i) {
        ui_load_image_record(&popup_art.button[i], POPUP_BUTTON_FILES[i]);
        ui_load_image_record(&popup_art.button_hover[i], POPUP_BUTTON_HOVER_FILES[i]);
    }
    popup_art.loaded = 1;
}

void ui_free_popup_art() {
    ui_free_image_record(&popup_art.box);
    for (i32 i = 0; i < POPUP_BUTTON_COUNT; ++i) {
        ui_free_image_record(&popup_art.button[i]);
        ui_free_image_record(&popup_art.button_hover[i]);
    }
    popup_art.loaded = 0;
}

// --- Debrief snapshot ----------------------------------------------------------

void shell_reset_debrief_snapshot() {
    debrief_snapshot = {};
    debrief_combat_events = 0;
}

void shell_update_debrief_snapshot() {
    const u32 now = host_tick_ms();
    DebriefSnapshotState& s = debrief_snapshot;
    if (s.count > 0 && now - s.last_time < SNAPSHOT_GAP_MS) {
        debrief_combat_events = 0;
        return;
    }
    bool take = false;
    if (debrief_combat_events < SNAPSHOT_BUSY_EVENTS && s.count > 0) {
        if (s.countdown > 0) take = --s.countdown == 0;
    } else if (s.countdown == 0) {
        s.countdown = SNAPSHOT_COUNTDOWN;
    } else {
        take = --s.countdown == 0;
    }
    if (take) take_snapshot(now);
    if (++s.window_calls >= SNAPSHOT_WINDOW_CALLS) {
        if (debrief_combat_events - s.window_start_events < SNAPSHOT_WINDOW_MIN_EVENTS) debrief_combat_events = 0;
        s.window_calls = 0;
        s.window_start_events = debrief_combat_events;
    }
}

void ui_handle_debrief_escape() {
    if (!plat_key_down(VK_ESCAPE)) return;
    if (ui_ask_yes_no("Exit Program?")) plat_shutdown_and_exit();
}

// --- Shared by the modal screens -------------------------------------------------

void ui_load_image_record(ImageRecord* record, const char* path) {
    *record = {};
    std::strncpy(record->path, path, IMAGE_PATH_SIZE - 1);
    img_load_image(path, &record->image);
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

void ui_modal_pace(u32 start, u32 frame_ms) {
    const u32 spent = host_tick_ms() - start;
    if (spent < frame_ms) host_sleep_ms(frame_ms - spent);
}

namespace {
constexpr u32 RELEASE_POLL_MS = 10;
}

void ui_modal_wait_release(const i32* keys, i32 count) {
    for (;;) {
        plat_pump_frame();
        bool held = false;
        for (i32 i = 0; i < count && !held; ++i) held = plat_key_down(keys[i]) != 0;
        if (!held) return;
        host_sleep_ms(RELEASE_POLL_MS);
    }
}

void ui_modal_wait_release_or(i32 key, u32 limit_ms) {
    const u32 start = host_tick_ms();
    for (;;) {
        plat_pump_frame();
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
