/*
 * Turns window messages and key states into the mouse and keyboard state that screens read each
 * frame. The mouse handlers, run while a pump dispatches, update the raw values and queue button
 * changes; plat_update_mouse then takes one queued change, or the raw state when none waits. Keys
 * go two ways: a ring of pushed codes emptied by plat_pop_key, and tables that compare one poll
 * with the one before. Of the three pumps, only plat_pump_frame advances the frame's mouse and
 * keyboard state; the others dispatch, place the cursor and test for quitting.
 */
#include "platform/input.h"

#include <cstring>

#include "host/clock.h"
#include "host/keys.h"
#include "host/window.h"
#include "platform/display.h"
#include "platform/startup.h"

i32 mouse_x = 0, mouse_y = 0;
i32 mouse_in_window = 1;
i32 mouse_buttons_held = 0;
i32 mouse_buttons_pressed = 0;
i32 mouse_wheel_delta = 0;
i32 mouse_buttons_previous = 0;
i32 mouse_raw_x = 0, mouse_raw_y = 0;
i32 mouse_raw_buttons = 0;
i32 mouse_wheel_accumulator = 0;
MouseEvent mouse_queue[MOUSE_QUEUE_SIZE] = {};
i32 mouse_queue_read = 0, mouse_queue_write = 0, mouse_queue_count = 0;
u8 key_marks[256] = {};
i32 key_ring[KEY_RING_SIZE] = {};
i32 key_ring_read = 0, key_ring_write = 0, key_ring_count = 0;
u8 keys_polled_held[256] = {};
u8 keys_polled_pressed[256] = {};
i32 cursor_kind_flag = 0;
i32 current_cursor_kind = 0;

namespace {

void dispatch_waiting() { host_window_dispatch_pending(); }

void quit_test() {
    if (quit_code != 0) plat_shutdown_and_exit();
}

// The raw buttons changed (or not): queue the change for a frame to take. A
// full queue gives up its oldest unread change rather than everything it holds.
void queue_button_change() {
    // The last entry written counts even after a frame has taken it, since taking leaves the
    // slot's contents. Adding the size first keeps the index from going negative: write 0 gives (0
    // + 5 - 1) % 5 = 4.
    const i32 last = (mouse_queue_write + MOUSE_QUEUE_SIZE - 1) % MOUSE_QUEUE_SIZE;
    if (mouse_queue[last].buttons == mouse_raw_buttons) return;
    mouse_queue[mouse_queue_write] = {mouse_raw_buttons, mouse_raw_x, mouse_raw_y};
    mouse_queue_write = (mouse_queue_write + 1) % MOUSE_QUEUE_SIZE;
    // In a full queue read and write were equal, so the store above overwrote the oldest entry;
    // read steps to the next oldest and the count stays 5.
    if (mouse_queue_count == MOUSE_QUEUE_SIZE)
        mouse_queue_read = (mouse_queue_read + 1) % MOUSE_QUEUE_SIZE;
    else
        ++mouse_queue_count;
}

// The button handlers pass no position on, so the queued change carries the one from the last
// move.
void set_raw_button(i32 bit, bool down) {
    if (!plat_is_window_active()) return;
    mouse_raw_buttons = down ? (mouse_raw_buttons | bit) : (mouse_raw_buttons & ~bit);
    queue_button_change();
}

// Both edges are inside: x1 = 10 and x2 = 19 cover 10 pixels.
bool in_rect(i32 x1, i32 y1, i32 x2, i32 y2) {
    return x1 <= mouse_x && mouse_x <= x2 && y1 <= mouse_y && mouse_y <= y2;
}

}  // namespace

// Dispatching comes first so that the mouse update already sees the changes those messages queued.
i32 plat_pump_frame() {
    dispatch_waiting();
    plat_update_mouse();
    if (plat_is_window_active()) plat_set_cursor_pos(mouse_raw_x, mouse_raw_y);
    plat_poll_keyboard();
    quit_test();
    return 0;
}

i32 plat_pump_messages() {
    dispatch_waiting();
    if (plat_is_window_active()) plat_set_cursor_pos(mouse_raw_x, mouse_raw_y);
    quit_test();
    return 0;
}

i32 plat_pump_with_cursor(i32 cursor_kind) {
    const bool active = plat_is_window_active();
    if (active) {
        cursor_kind_flag = 1;
        current_cursor_kind = cursor_kind;
    }
    dispatch_waiting();
    if (active) plat_set_cursor_pos(mouse_raw_x, mouse_raw_y);
    quit_test();
    return 0;
}

// More than a query: it updates window_active, which holds the previous answer until then, so the
// picture is put back only when focus returns.
i32 plat_is_window_active() {
    if (host_window_has_focus(main_window)) {
        if (window_active == 0) {
            // Back from another program: put the picture back.
            if (display_is_windowed)
                plat_paint_window(nullptr);
            else
                plat_restore_surfaces();
        }
        window_active = 1;
        return 1;
    }
    // The first inactive call leaves the screen alone; later ones hand the
    // screen to the desktop.
    if (window_active == 0 && !display_is_windowed) plat_flip_to_gdi();
    window_active = 0;
    return 0;
}

i32 plat_set_cursor_pos(i32 x, i32 y) {
    if (display_is_windowed) return 0;
    host_window_warp_mouse(main_window, x, y);
    return 1;
}

void plat_mouse_moved(HostWindow*, i32 x, i32 y, u32 key_flags) {
    mouse_in_window = 1;
    if (!plat_is_window_active()) return;
    mouse_raw_x = x;
    mouse_raw_y = y;
    // Rebuilt from the message's own flags, so a press or release whose message was missed is
    // caught by the next move.
    mouse_raw_buttons = ((key_flags & MK_LBUTTON) ? MOUSE_LEFT : 0) | ((key_flags & MK_RBUTTON) ? MOUSE_RIGHT : 0);
    queue_button_change();
}

void plat_mouse_left_window(HostWindow*) { mouse_in_window = 0; }

void plat_mouse_left_down(HostWindow*, i32, i32, u32) { set_raw_button(MOUSE_LEFT, true); }
void plat_mouse_left_up(HostWindow*, i32, i32, u32) { set_raw_button(MOUSE_LEFT, false); }
void plat_mouse_right_down(HostWindow*, i32, i32, u32) { set_raw_button(MOUSE_RIGHT, true); }
void plat_mouse_right_up(HostWindow*, i32, i32, u32) { set_raw_button(MOUSE_RIGHT, false); }

void plat_push_key(i32 vk) {
    key_ring[key_ring_write] = vk;
    key_ring_write = (key_ring_write + 1) % KEY_RING_SIZE;
    if (key_ring_count == KEY_RING_SIZE)
        key_ring_read = (key_ring_read + 1) % KEY_RING_SIZE;
    else
        ++key_ring_count;
}

// Meant for one call a frame: a second would take another change and drop the pressed bits of a
// button still held.
void plat_update_mouse() {
    mouse_wheel_delta = mouse_wheel_accumulator;
    mouse_wheel_accumulator = 0;
    mouse_buttons_previous = mouse_buttons_held;
    // One change a frame, so a click made between two frames is still seen
    // held for one frame.
    if (mouse_queue_count > 0) {
        // The position stored with the change is used, so a click counts where it happened even if
        // the pointer has moved on.
        const MouseEvent& e = mouse_queue[mouse_queue_read];
        mouse_x = e.x;
        mouse_y = e.y;
        mouse_buttons_held = e.buttons;
        mouse_queue_read = (mouse_queue_read + 1) % MOUSE_QUEUE_SIZE;
        --mouse_queue_count;
    } else {
        mouse_x = mouse_raw_x;
        mouse_y = mouse_raw_y;
        mouse_buttons_held = mouse_raw_buttons;
    }
    // Previous 1 and held 3 give 3 & ~1 = 2: only the right button is new.
    mouse_buttons_pressed = mouse_buttons_held & ~mouse_buttons_previous;
}

i32 plat_mouse_in_rect(i32 x1, i32 y1, i32 x2, i32 y2) {
    return plat_is_window_active() && in_rect(x1, y1, x2, y2) ? 1 : 0;
}

i32 plat_mouse_held_in_rect(i32 x1, i32 y1, i32 x2, i32 y2, i32 buttons) {
    return plat_mouse_in_rect(x1, y1, x2, y2) && (mouse_buttons_held & buttons) ? 1 : 0;
}

i32 plat_mouse_clicked_in_rect(i32 x1, i32 y1, i32 x2, i32 y2, i32 buttons) {
    return plat_mouse_in_rect(x1, y1, x2, y2) && (mouse_buttons_pressed & buttons) ? 1 : 0;
}

i32 plat_inject_mouse_click(i32 bits) {
    if (plat_is_window_active()) mouse_buttons_pressed |= bits;
    return 0;
}

// The next plat_update_mouse turns the injected bit into a previous one, so a real press of that
// button taken then is not reported as new.
i32 plat_inject_mouse_held(i32 bits) {
    if (plat_is_window_active()) mouse_buttons_held |= bits;
    return 0;
}

void plat_reset_input() {
    plat_set_cursor_pos(mouse_x, mouse_y);
    plat_pump_with_cursor(0);
    // Waiting messages are handled before the clearing below, so the button changes they queue are
    // dropped too.
    dispatch_waiting();
    // Emptied entries too: the next change is compared with the last entry
    // written, which must not be a stale button state from before the reset.
    std::memset(mouse_queue, 0, sizeof mouse_queue);
    mouse_queue_read = mouse_queue_write = mouse_queue_count = 0;
    mouse_raw_buttons = 0;
    mouse_buttons_previous = 0;
    mouse_buttons_pressed = 0;
    mouse_x = 320;
    mouse_y = 240;
}

// 0 means an empty ring, so a pushed code of 0 could not be told from no key.
i32 plat_pop_key() {
    if (key_ring_count == 0) return 0;
    const i32 vk = key_ring[key_ring_read];
    key_ring[key_ring_read] = 0;
    key_ring_read = (key_ring_read + 1) % KEY_RING_SIZE;
    --key_ring_count;
    return vk;
}

void plat_clear_keys() {
    key_ring_read = key_ring_write;
    key_ring_count = 0;
}

void plat_swallow_held_input() {
    const auto any_held = [] {
        if (mouse_buttons_held & (MOUSE_LEFT | MOUSE_RIGHT)) return true;
        for (i32 k = 1; k < 256; ++k)
            if (plat_key_down(k)) return true;
        return false;
    };
    // The pump inside the loop is what refreshes mouse_buttons_held; without it a held button
    // would never be seen released.
    while (any_held()) {
        host_sleep_ms(10);
        plat_pump_frame();
    }
    // With no key down any more, this poll zeroes the pressed marks, including that of the key
    // that closed the dialog.
    plat_poll_keyboard();
    mouse_buttons_pressed = 0;
    plat_clear_keys();
}

// Answers 0 while the window is inactive, so the next poll after losing focus shows every key
// released.
i32 plat_key_down(i32 vk) {
    return plat_is_window_active() && vk >= 0 && host_key_down(static_cast<u32>(vk)) ? 0x8000 : 0;
}

void plat_poll_keyboard() {
    for (i32 k = 1; k < 256; ++k) {
        const u8 held = plat_key_down(k) ? 1 : 0;
        // Must come before held is overwritten, as it needs the previous poll: down, down, up
        // gives pressed 1, 0, 0.
        keys_polled_pressed[k] = held && !keys_polled_held[k] ? 1 : 0;
        keys_polled_held[k] = held;
    }
}

i32 plat_key_pressed(i32 vk) { return vk >= 0 && vk < 256 ? keys_polled_pressed[vk] : 0; }

// Unlike plat_reset_input it calls no pump and leaves the pointer alone, so it needs no window.
void plat_clear_input_state() {
    mouse_x = mouse_y = 0;
    mouse_in_window = 1;
    mouse_buttons_held = mouse_buttons_pressed = mouse_wheel_delta = mouse_buttons_previous = 0;
    mouse_raw_x = mouse_raw_y = mouse_raw_buttons = mouse_wheel_accumulator = 0;
    std::memset(mouse_queue, 0, sizeof mouse_queue);
    mouse_queue_read = mouse_queue_write = mouse_queue_count = 0;
    std::memset(key_marks, 0, sizeof key_marks);
    std::memset(key_ring, 0, sizeof key_ring);
    key_ring_read = key_ring_write = key_ring_count = 0;
    std::memset(keys_polled_held, 0, sizeof keys_polled_held);
    std::memset(keys_polled_pressed, 0, sizeof keys_polled_pressed);
    cursor_kind_flag = current_cursor_kind = 0;
}
