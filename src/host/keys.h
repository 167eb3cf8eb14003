#pragma once
// Keyboard: the fixed table from SDL scancodes to Windows virtual-key numbers,
// and the key state the game asks for. The virtual-key numbers are a data
// contract: the settings file stores them as hot keys and scripts name them.
#include "host/types.h"

// Virtual-key numbers the game names.
enum : u32 {
    VK_LBUTTON = 0x01,
    VK_RBUTTON = 0x02,
    VK_MBUTTON = 0x04,
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,  // Alt
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,  // Page Up
    VK_NEXT = 0x22,   // Page Down
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_0 = 0x30,  // '0'..'9' are 0x30..0x39
    VK_A = 0x41,  // 'A'..'Z' are 0x41..0x5A
    VK_NUMPAD0 = 0x60,  // keypad digits are 0x60..0x69
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,  // F1..F12 are 0x70..0x7B
    VK_F2 = 0x71,
    VK_F3 = 0x72,
    VK_F4 = 0x73,
    VK_F12 = 0x7B,
    VK_NUMLOCK = 0x90,
    VK_LSHIFT = 0xA0,
    VK_RSHIFT = 0xA1,
    VK_LCONTROL = 0xA2,
    VK_RCONTROL = 0xA3,
    VK_LMENU = 0xA4,
    VK_RMENU = 0xA5,
    VK_OEM_1 = 0xBA,       // ;:
    VK_OEM_PLUS = 0xBB,    // =+
    VK_OEM_COMMA = 0xBC,   // ,<
    VK_OEM_MINUS = 0xBD,   // -_
    VK_OEM_PERIOD = 0xBE,  // .>
    VK_OEM_2 = 0xBF,       // /?
    VK_OEM_3 = 0xC0,       // `~
    VK_OEM_4 = 0xDB,       // [{
    VK_OEM_5 = 0xDC,       // \|
    VK_OEM_6 = 0xDD,       // ]}
    VK_OEM_7 = 0xDE,       // '"
    VK_PROCESSKEY = 0xE5,  // the input method swallowed the key
};

// Virtual key of an SDL scancode (an SDL_Scancode value); 0 for keys the game
// has no number for. Left and right Shift, Ctrl and Alt give the generic 16, 17, 18.
u32 host_vk_from_scancode(i32 scancode);
// The side-specific virtual key (VK_LSHIFT...) of a modifier scancode, else 0.
u32 host_side_vk_from_scancode(i32 scancode);

// Key state as the window's messages left it (updated as each key or button
// message is dispatched). The generic Shift, Ctrl and Alt are down while
// either side is down.
// A key pressed and released within one batch of messages stays down until
// it has been read once (see host_keys_settle).
bool host_key_down(u32 vk);
void host_key_set(u32 vk, bool down);
// Called before each batch of messages is dispatched: releases that waited
// for their key to be read take effect.
void host_keys_settle();
// Every key up (a new window, or a test that starts clean).
void host_keys_reset();
