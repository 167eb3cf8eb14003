#pragma once
// Message pumps and input. Every screen runs its own loop and calls one of the
// pumps once per frame; the window procedure fills the input state while the
// pumps dispatch, and each frame takes one mouse state and one keyboard poll.
#include "host/types.h"

struct HostWindow;

enum : i32 { MOUSE_LEFT = 1, MOUSE_RIGHT = 2 };

// This frame's mouse, read directly by many screens.
extern i32 mouse_x, mouse_y;  // client pixels, signed
extern i32 mouse_buttons_held;
extern i32 mouse_buttons_pressed;  // held now and not the frame before
extern i32 mouse_wheel_delta;      // 120 a notch; 0 when the wheel did not move
extern i32 mouse_buttons_previous;

// What the last mouse message said (the cursor is drawn here).
extern i32 mouse_raw_x, mouse_raw_y;
// 0 from the moment the pointer leaves a windowed game's window until it
// moves inside it again; its last position is then only where it went out.
extern i32 mouse_in_window;
extern i32 mouse_raw_buttons;
extern i32 mouse_wheel_accumulator;

// Button changes waiting for a frame, oldest first. The capacity holds; when
// it is full a further change replaces the oldest unread one.
constexpr i32 MOUSE_QUEUE_SIZE = 5;
struct MouseEvent {
    i32 buttons;
    i32 x, y;
};
extern MouseEvent mouse_queue[MOUSE_QUEUE_SIZE];
extern i32 mouse_queue_read, mouse_queue_write, mouse_queue_count;

// Keys: marks filter the auto-repeat; the ring keeps first presses in order
// (when full, a further press replaces the oldest unread one).
constexpr i32 KEY_RING_SIZE = 32;
extern u8 key_marks[256];
extern i32 key_ring[KEY_RING_SIZE];
extern i32 key_ring_read, key_ring_write, key_ring_count;
extern u8 keys_polled_held[256];
extern u8 keys_polled_pressed[256];

// Cursor kind chosen for the coming frame (drawn by the software cursor).
extern i32 cursor_kind_flag;
extern i32 current_cursor_kind;

// Pumps (each returns 0 and ends the program when the window was closed).
i32 plat_pump_frame();
i32 plat_pump_messages();
i32 plat_pump_with_cursor(i32 cursor_kind);

i32 plat_is_window_active();
i32 plat_set_cursor_pos(i32 x, i32 y);

// Window side: called by the window procedure only.
void plat_mouse_moved(HostWindow* window, i32 x, i32 y, u32 key_flags);
void plat_mouse_left_window(HostWindow* window);
void plat_mouse_left_down(HostWindow* window, i32 x, i32 y, u32 key_flags);
void plat_mouse_left_up(HostWindow* window, i32 x, i32 y, u32 key_flags);
void plat_mouse_right_down(HostWindow* window, i32 x, i32 y, u32 key_flags);
void plat_mouse_right_up(HostWindow* window, i32 x, i32 y, u32 key_flags);
void plat_push_key(i32 vk);

// Mouse queries.
void plat_update_mouse();
i32 plat_mouse_in_rect(i32 x1, i32 y1, i32 x2, i32 y2);
i32 plat_mouse_held_in_rect(i32 x1, i32 y1, i32 x2, i32 y2, i32 buttons);
i32 plat_mouse_clicked_in_rect(i32 x1, i32 y1, i32 x2, i32 y2, i32 buttons);
i32 plat_inject_mouse_click(i32 bits);
i32 plat_inject_mouse_held(i32 bits);
void plat_reset_input();

// Keyboard.
i32 plat_pop_key();
void plat_clear_keys();
i32 plat_key_down(i32 vk);  // 0x8000 while down and the window is active
void plat_poll_keyboard();
i32 plat_key_pressed(i32 vk);
// Pumps until no mouse button and no key is held any more, so that the press
// that closed a dialog or popup is not seen again by the screen behind it;
// queued presses are dropped.
void plat_swallow_held_input();
// Every input word back to its value at process start (start-up, tests).
void plat_clear_input_state();
