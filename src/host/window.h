#pragma once
// The main window and its message queue. Operating-system events become the
// window messages the game's window procedure was written against (same
// numbers, same packing of wparam and lparam) and are handed to it when a pump
// dispatches them.
#include "host/types.h"

// Message numbers.
enum : u32 {
    WM_DESTROY = 0x0002,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_NCDESTROY = 0x0082,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_IME_STARTCOMPOSITION = 0x010D,
    WM_IME_ENDCOMPOSITION = 0x010E,
    WM_IME_COMPOSITION = 0x010F,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MOUSEWHEEL = 0x020A,
    WM_MOUSELEAVE = 0x02A3,
    WM_IME_CHAR = 0x0286,
};

// Key flags in the wparam of mouse messages.
enum : u32 {
    MK_LBUTTON = 0x01,
    MK_RBUTTON = 0x02,
    MK_SHIFT = 0x04,
    MK_CONTROL = 0x08,
    MK_MBUTTON = 0x10,
};

// One wheel notch.
constexpr i32 WHEEL_DELTA = 120;

// Mouse messages carry the signed x in the low word of lparam and the signed y
// in the high word; the wheel message carries its signed delta in the high
// word of wparam.
inline u32 host_make_lparam(i32 x, i32 y) {
    return (static_cast<u32>(static_cast<u16>(y)) << 16) | static_cast<u16>(x);
}
inline i32 host_lparam_x(u32 lparam) { return static_cast<i16>(lparam & 0xFFFFu); }
inline i32 host_lparam_y(u32 lparam) { return static_cast<i16>(lparam >> 16); }
inline i32 host_wparam_wheel(u32 wparam) { return static_cast<i16>(wparam >> 16); }

struct HostWindow;
using HostWindowProc = i32 (*)(HostWindow* window, u32 message, u32 wparam, u32 lparam);

struct HostWindowDesc {
    const char* title;
    i32 x, y;           // top-left corner on the screen
    i32 width, height;  // client area
    bool bordered;      // title bar and close box; otherwise a bare popup
    bool shown;
    HostWindowProc proc;
    bool opengl;        // the 3D device will draw into it
};

// Null when the window cannot be made (no display, for example).
HostWindow* host_window_create(const HostWindowDesc& desc);
// Ends the window without sending it any message; its queued messages go too.
void host_window_destroy(HostWindow* window);
void host_window_show(HostWindow* window, bool shown);
// Size of the desktop the window opens on; false when no display is known.
bool host_screen_size(i32* width, i32* height);

// What an unhandled message does: Alt+F4 asks the window to close; the rest
// is ignored. Returns 0.
i32 host_window_default_proc(HostWindow* window, u32 message, u32 wparam, u32 lparam);

// Keyboard focus. The window counts as focused from host_window_set_focus
// until the system takes the focus away.
void host_window_set_focus(HostWindow* window);
bool host_window_has_focus(const HostWindow* window);

// Collects waiting system events, then hands every queued message to its
// window procedure, including messages posted meanwhile. Returns the count.
i32 host_window_dispatch_pending();
// True when a message is waiting (system events are collected first).
bool host_window_message_waiting();
// Waits up to timeout_ms for a message (a sleep on the fake clock).
bool host_window_wait_message(u32 timeout_ms);
void host_window_post(HostWindow* window, u32 message, u32 wparam, u32 lparam);

// The system pointer.
void host_show_system_cursor(bool shown);
bool host_system_cursor_shown();
// Moves the pointer to a point of the frame; only while the window holds the
// whole screen, so a windowed game never drags the user's pointer.
void host_window_warp_mouse(HostWindow* window, i32 x, i32 y);

// Mouse messages carry window pixels until the display maps them: to_frame
// turns a window point into a frame point, to_window the reverse. Null for
// the identity.
using HostPointMap = void (*)(i32* x, i32* y);
void host_window_set_point_maps(HostPointMap to_frame, HostPointMap to_window);

// Test input: system events for the current window, translated by the next
// dispatch exactly like real ones. Buttons use the SDL numbering.
enum : i32 { HOST_BUTTON_LEFT = 1, HOST_BUTTON_MIDDLE = 2, HOST_BUTTON_RIGHT = 3 };
void host_inject_key(i32 scancode, bool down, bool repeat = false);
void host_inject_mouse_move(i32 x, i32 y);
void host_inject_mouse_button(i32 button, bool down);
void host_inject_mouse_wheel(i32 notches);
void host_inject_close();
void host_inject_focus(bool gained);
// The pointer leaves the window (it comes back with the next mouse move).
void host_inject_pointer_leave();
// Holds the last injected event back until that many more collections of
// system events have happened (a key released while shutdown waits, a close
// after some frames).
void host_inject_defer_last(i32 collections);
// Number of times system events were collected since the window was made.
i32 host_window_collections();
