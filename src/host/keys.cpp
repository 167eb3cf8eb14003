#include "host/keys.h"

#include <SDL.h>

#include <array>

namespace {

struct KeyRow {
    SDL_Scancode scancode;
    u32 vk;
};

// Letters, digits and the function keys are runs and are handled in code;
// everything else is named here. The keypad reads as with Num Lock on.
constexpr KeyRow key_rows[] = {
    {SDL_SCANCODE_BACKSPACE, VK_BACK},
    {SDL_SCANCODE_TAB, VK_TAB},
    {SDL_SCANCODE_RETURN, VK_RETURN},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT},
    {SDL_SCANCODE_LCTRL, VK_CONTROL},
    {SDL_SCANCODE_RCTRL, VK_CONTROL},
    {SDL_SCANCODE_LALT, VK_MENU},
    {SDL_SCANCODE_RALT, VK_MENU},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
    {SDL_SCANCODE_SPACE, VK_SPACE},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_END, VK_END},
    {SDL_SCANCODE_HOME, VK_HOME},
    {SDL_SCANCODE_LEFT, VK_LEFT},
    {SDL_SCANCODE_UP, VK_UP},
    {SDL_SCANCODE_RIGHT, VK_RIGHT},
    {SDL_SCANCODE_DOWN, VK_DOWN},
    {SDL_SCANCODE_INSERT, VK_INSERT},
    {SDL_SCANCODE_DELETE, VK_DELETE},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0 + 0},
    {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1},
    {SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2},
    {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3},
    {SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4},
    {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5},
    {SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6},
    {SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7},
    {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8},
    {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY},
    {SDL_SCANCODE_KP_PLUS, VK_ADD},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},
    {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
};

std::array<bool, 256> key_down{};

bool is_side_modifier(u32 vk) { return vk >= VK_LSHIFT && vk <= VK_RMENU; }

}  // namespace

u32 host_vk_from_scancode(i32 scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return VK_A + static_cast<u32>(scancode - SDL_SCANCODE_A);
    // SDL runs 1..9 then 0; the virtual keys run '0'..'9'.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return VK_0 + 1 + static_cast<u32>(scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0) return VK_0;
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return VK_F1 + static_cast<u32>(scancode - SDL_SCANCODE_F1);
    for (const KeyRow& r : key_rows)
        if (r.scancode == scancode) return r.vk;
    return 0;
}

u32 host_side_vk_from_scancode(i32 scancode) {
    switch (scancode) {
    case SDL_SCANCODE_LSHIFT: return VK_LSHIFT;
    case SDL_SCANCODE_RSHIFT: return VK_RSHIFT;
    case SDL_SCANCODE_LCTRL: return VK_LCONTROL;
    case SDL_SCANCODE_RCTRL: return VK_RCONTROL;
    case SDL_SCANCODE_LALT: return VK_LMENU;
    case SDL_SCANCODE_RALT: return VK_RMENU;
    default: return 0;
    }
}

namespace {

// A key struck and let go between two frames must still be seen down once:
// a key released before anything read it stays latched until it has been
// read, or for at most two batches of messages, so that a key nobody reads
// does not come back as a press much later. The mouse buttons have their own
// queue of changes and are not latched.
std::array<bool, 256> seen{};
std::array<u8, 256> latched{};  // batches the latch has lasted, from 1; 0 none
constexpr u8 LATCH_BATCHES_AT_MOST = 2;

bool is_mouse_button(u32 vk) { return vk == VK_LBUTTON || vk == VK_RBUTTON || vk == VK_MBUTTON; }

void change(u32 vk, bool down) {
    if (down && !key_down[vk]) seen[vk] = false;
    if (!down && key_down[vk] && !seen[vk] && !is_mouse_button(vk)) latched[vk] = 1;
    key_down[vk] = down;
}

}  // namespace

bool host_key_down(u32 vk) {
    if (vk >= key_down.size() || !(key_down[vk] || latched[vk])) return false;
    seen[vk] = true;
    // The game reads the generic Shift, Ctrl and Alt; that sees the sides.
    if (vk >= VK_SHIFT && vk <= VK_MENU) {
        const u32 left = VK_LSHIFT + 2 * (vk - VK_SHIFT);
        seen[left] = seen[left + 1] = true;
    }
    return true;
}

void host_key_set(u32 vk, bool down) {
    if (vk == 0 || vk >= key_down.size()) return;
    change(vk, down);
    if (!is_side_modifier(vk)) return;
    // The generic key follows both sides: releasing one Shift while the
    // other is held leaves Shift down.
    const u32 pair = VK_LSHIFT + ((vk - VK_LSHIFT) & ~1u);
    const u32 generic = VK_SHIFT + (vk - VK_LSHIFT) / 2;
    change(generic, key_down[pair] || key_down[pair + 1]);
}

void host_keys_settle() {
    for (u32 vk = 0; vk < key_down.size(); ++vk) {
        if (latched[vk] == 0) continue;
        if (seen[vk] || latched[vk] >= LATCH_BATCHES_AT_MOST)
            latched[vk] = 0;
        else
            ++latched[vk];
    }
}

void host_keys_reset() {
    key_down.fill(false);
    seen.fill(false);
    latched.fill(0);
}
