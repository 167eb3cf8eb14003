/*
 * Picks the moments of a mission worth a picture for the debrief, and answers Esc there. The
 * mission start resets the state, then the loop calls the update once per drawn frame. The update
 * weighs explosion_counter, which combat code raises and this code sets back to zero.
 */
#include "shell/modal.h"

#include <cstring>

#include "host/clock.h"
#include "host/keys.h"
#include "media/image.h"
#include "net/chat.h"
#include "net/net_state.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "platform/translate.h"
#include "shell/shell.h"
#include "sim/mission_state.h"

DebriefSnapshotState debrief_snapshot = {};

namespace {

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
    explosion_counter = 0;
    ++debrief_snapshot.count;
}

}  // namespace

// --- Debrief snapshot ----------------------------------------------------------

void shell_reset_debrief_snapshot() {
    debrief_snapshot = {};
    explosion_counter = 0;
}

void shell_update_debrief_snapshot() {
    const u32 now = host_tick_ms();
    DebriefSnapshotState& s = debrief_snapshot;
    // Events within the gap are thrown away. The unsigned difference stays right when the tick
    // count wraps.
    if (s.count > 0 && now - s.last_time < SNAPSHOT_GAP_MS) {
        explosion_counter = 0;
        return;
    }
    bool take = false;
    // After the first picture, eight events are needed to start a countdown, but one already
    // running goes on through a calm spell. Before it, no events are needed: the first call sets 4
    // and the fifth takes the picture.
    if (explosion_counter < SNAPSHOT_BUSY_EVENTS && s.count > 0) {
        if (s.countdown > 0) take = --s.countdown == 0;
    } else if (s.countdown == 0) {
        s.countdown = SNAPSHOT_COUNTDOWN;
    } else {
        take = --s.countdown == 0;
    }
    if (take) take_snapshot(now);
    if (++s.window_calls >= SNAPSHOT_WINDOW_CALLS) {
        // A window that opened at 3 events and closes at 4 gained too few, so the count drops to
        // 0; closing at 5 keeps it.
        if (explosion_counter - s.window_start_events < SNAPSHOT_WINDOW_MIN_EVENTS) explosion_counter = 0;
        s.window_calls = 0;
        s.window_start_events = explosion_counter;
    }
}

void ui_handle_debrief_escape() {
    if (!plat_key_down(VK_ESCAPE)) return;
    // The others wait while this player answers: tell them why.
    if (net_state != NET_STATE_OFF) net_send_chat_line(plat_translate_text("has paused.", 0));
    if (ui_ask_yes_no("Exit Program?")) plat_shutdown_and_exit();
}
