#include "host/window.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "host/clock.h"
#include "host/display.h"
#include "host/keys.h"
#include "host/window_sdl.h"

struct HostWindow {
    std::unique_ptr<SDL_Window, decltype(&SDL_DestroyWindow)> sdl;
    u32 id = 0;
    HostWindowProc proc = nullptr;
};

namespace {

struct QueuedMessage {
    HostWindow* window;
    u32 message;
    u32 wparam;
    u32 lparam;
    u32 side_vk;  // left or right modifier behind a generic Shift, Ctrl or Alt
};

struct PendingInjection {
    i32 countdown;
    SDL_Event event;
};

std::deque<QueuedMessage> queue;
std::vector<PendingInjection> injections;
HostWindow* current_window = nullptr;
HostWindow* focused_window = nullptr;
HostPointMap map_to_frame = nullptr;
HostPointMap map_to_window = nullptr;
i32 collections = 0;

// What the system knows while it turns events into messages: buttons, the
// side modifiers (Alt makes key messages "system" keys; Shift and Ctrl go
// into mouse key flags) and the last pointer position.
u32 buttons_down = 0;
bool modifier_down[6] = {};  // by side virtual key - VK_LSHIFT
i32 pointer_x = 0;
i32 pointer_y = 0;
bool composing = false;
// Where injected button events happen: the last injected move.
i32 injected_x = 0;
i32 injected_y = 0;

void post(HostWindow* w, u32 message, u32 wparam, u32 lparam, u32 side_vk = 0) {
    queue.push_back({w, message, wparam, lparam, side_vk});
}

HostWindow* window_of(u32 id) {
    return current_window && current_window->id == id ? current_window : nullptr;
}

bool modifier(u32 left_vk) { return modifier_down[left_vk - VK_LSHIFT] || modifier_down[left_vk + 1 - VK_LSHIFT]; }

u32 mouse_key_flags() {
    u32 f = buttons_down;
    if (modifier(VK_LSHIFT)) f |= MK_SHIFT;
    if (modifier(VK_LCONTROL)) f |= MK_CONTROL;
    return f;
}

u32 pointer_lparam(i32 x, i32 y) {
    if (map_to_frame) map_to_frame(&x, &y);
    return host_make_lparam(x, y);
}

// Key message lparam: repeat count 1, bit 29 with Alt held, bit 30 when the
// key was already down, bit 31 on release. The scan-code byte carries the
// low byte of the SDL scancode; nothing in the game reads it.
u32 key_lparam(const SDL_KeyboardEvent& k, bool alt) {
    u32 lp = 1u | ((static_cast<u32>(k.keysym.scancode) & 0xFFu) << 16);
    if (alt) lp |= 1u << 29;
    if (k.repeat || k.state == SDL_RELEASED) lp |= 1u << 30;
    if (k.state == SDL_RELEASED) lp |= 1u << 31;
    return lp;
}

void translate_key(const SDL_KeyboardEvent& k) {
    HostWindow* w = window_of(k.windowID);
    const i32 sc = k.keysym.scancode;
    const bool down = k.state == SDL_PRESSED;
    const u32 side_vk = host_side_vk_from_scancode(sc);
    if (side_vk) modifier_down[side_vk - VK_LSHIFT] = down;
    const u32 vk = host_vk_from_scancode(sc);
    if (!w || vk == 0) return;
    // Keys pressed with Alt (and Alt itself, and F10) are system keys: the
    // window procedure never sees them as ordinary key presses.
    const bool alt = modifier(VK_LMENU);
    const bool system = alt || vk == VK_MENU || vk == VK_F1 + 9;
    const u32 message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    post(w, message, vk, key_lparam(k, alt), side_vk);
}

void translate_button(const SDL_MouseButtonEvent& b) {
    HostWindow* w = window_of(b.windowID);
    u32 flag = 0, down_msg = 0, up_msg = 0;
    switch (b.button) {
    case SDL_BUTTON_LEFT: flag = MK_LBUTTON; down_msg = WM_LBUTTONDOWN; up_msg = WM_LBUTTONUP; break;
    case SDL_BUTTON_RIGHT: flag = MK_RBUTTON; down_msg = WM_RBUTTONDOWN; up_msg = WM_RBUTTONUP; break;
    case SDL_BUTTON_MIDDLE: flag = MK_MBUTTON; down_msg = WM_MBUTTONDOWN; up_msg = WM_MBUTTONUP; break;
    default: return;
    }
    const bool down = b.state == SDL_PRESSED;
    buttons_down = down ? (buttons_down | flag) : (buttons_down & ~flag);
    pointer_x = b.x;
    pointer_y = b.y;
    if (w) post(w, down ? down_msg : up_msg, mouse_key_flags(), pointer_lparam(b.x, b.y));
}

void translate_window_event(const SDL_WindowEvent& e) {
    HostWindow* w = window_of(e.windowID);
    if (!w) return;
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE: post(w, WM_CLOSE, 0, 0); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: post(w, WM_SETFOCUS, 0, 0); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: post(w, WM_KILLFOCUS, 0, 0); break;
    case SDL_WINDOWEVENT_LEAVE: post(w, WM_MOUSELEAVE, 0, 0); break;
    case SDL_WINDOWEVENT_EXPOSED:
        // The system keeps at most one paint request waiting.
        for (const QueuedMessage& m : queue)
            if (m.window == w && m.message == WM_PAINT) return;
        post(w, WM_PAINT, 0, 0);
        break;
    default: break;
    }
}

void translate(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: translate_key(e.key); break;
    case SDL_MOUSEMOTION:
        pointer_x = e.motion.x;
        pointer_y = e.motion.y;
        if (HostWindow* w = window_of(e.motion.windowID))
            post(w, WM_MOUSEMOVE, mouse_key_flags(), pointer_lparam(e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: translate_button(e.button); break;
    case SDL_MOUSEWHEEL:
        if (HostWindow* w = window_of(e.wheel.windowID)) {
            i32 notches = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            if (notches == 0) break;
            const u32 delta = static_cast<u16>(static_cast<i16>(notches * WHEEL_DELTA));
            post(w, WM_MOUSEWHEEL, (delta << 16) | mouse_key_flags(), pointer_lparam(pointer_x, pointer_y));
        }
        break;
    case SDL_TEXTEDITING:
        if (HostWindow* w = window_of(e.edit.windowID)) {
            if (!composing) post(w, WM_IME_STARTCOMPOSITION, 0, 0);
            composing = e.edit.text[0] != '\0';
            post(w, WM_IME_COMPOSITION, 0, 0);
            if (!composing) post(w, WM_IME_ENDCOMPOSITION, 0, 0);
        }
        break;
    case SDL_TEXTINPUT:
        if (HostWindow* w = window_of(e.text.windowID))
            post(w, WM_CHAR, static_cast<u8>(e.text.text[0]), 1);
        break;
    case SDL_WINDOWEVENT: translate_window_event(e.window); break;
    case SDL_QUIT:
        // An interrupt from the terminal or the session ending closes the
        // window the same way its close box does.
        if (current_window) post(current_window, WM_CLOSE, 0, 0);
        break;
    default: break;
    }
}

void collect_system_events() {
    if (!current_window) return;
    ++collections;
    for (size_t i = 0; i < injections.size();) {
        if (injections[i].countdown-- <= 0) {
            SDL_PushEvent(&injections[i].event);
            injections.erase(injections.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) translate(e);
}

// GetKeyState answers for the message being handled, so the key state
// changes when a message is dispatched, not when the system saw the key.
void note_dispatch(const QueuedMessage& m) {
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: host_key_set(m.side_vk ? m.side_vk : m.wparam, true); break;
    case WM_KEYUP:
    case WM_SYSKEYUP: host_key_set(m.side_vk ? m.side_vk : m.wparam, false); break;
    case WM_LBUTTONDOWN: host_key_set(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: host_key_set(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: host_key_set(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: host_key_set(VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN: host_key_set(VK_MBUTTON, true); break;
    case WM_MBUTTONUP: host_key_set(VK_MBUTTON, false); break;
    case WM_SETFOCUS: focused_window = m.window; break;
    case WM_KILLFOCUS:
        if (focused_window == m.window) focused_window = nullptr;
        break;
    default: break;
    }
}

void push_injection(SDL_Event& e) {
    e.common.timestamp = SDL_GetTicks();
    injections.push_back({0, e});
}

u32 current_id() { return current_window ? current_window->id : 0; }

void inject_window_event(u8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = current_id();
    e.window.event = event;
    push_injection(e);
}

// SDL's drivers that show nothing: taken only when asked for by name.
bool shows_nothing(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// An X server can refuse a connection now and then, right after another
// one closed; a few short tries keep that from ending the program at start.
// SDL then falls back to a driver without a screen: a program that asked for
// a window and would get none tries again, and says so when it never gets one.
bool init_video() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    for (i32 attempt = 0; attempt < 5; ++attempt) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            const char* got = SDL_GetCurrentVideoDriver();
            if (shows_nothing(asked) || !shows_nothing(got)) return true;
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        SDL_Delay(50);
    }
    std::fprintf(stderr, "No window could be opened: no display answered (SDL: %s)\n", SDL_GetError());
    return false;
}

}  // namespace

SDL_Window* host_window_sdl(HostWindow* window) { return window ? window->sdl.get() : nullptr; }
HostWindow* host_window_current() { return current_window; }

HostWindow* host_window_create(const HostWindowDesc& desc) {
    if (!init_video()) return nullptr;
    u32 flags = desc.shown ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (!desc.bordered) flags |= SDL_WINDOW_BORDERLESS;
    if (desc.opengl) flags |= SDL_WINDOW_OPENGL;
    SDL_Window* sdl = SDL_CreateWindow(desc.title, desc.x, desc.y, desc.width, desc.height, flags);
    // Without OpenGL the game still runs in software.
    if (!sdl && desc.opengl)
        sdl = SDL_CreateWindow(desc.title, desc.x, desc.y, desc.width, desc.height, flags & ~SDL_WINDOW_OPENGL);
    if (!sdl) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // Typed text comes from the key messages; an input method would only
    // swallow keys.
    SDL_StopTextInput();
    auto* w = new HostWindow{{sdl, SDL_DestroyWindow}, SDL_GetWindowID(sdl), desc.proc};
    current_window = w;
    collections = 0;
    buttons_down = 0;
    composing = false;
    for (bool& m : modifier_down) m = false;
    host_keys_reset();
    // Headless runs of the whole program close their window after a number
    // of pumps, so a smoke test can watch the orderly shutdown.
    if (const char* n = std::getenv("DUNMERE_CLOSE_AFTER_PUMPS")) {
        host_inject_close();
        host_inject_defer_last(std::atoi(n));
    }
    return w;
}

void host_window_destroy(HostWindow* window) {
    if (!window) return;
    host_display_forget_window(window);
    for (auto it = queue.begin(); it != queue.end();)
        it = it->window == window ? queue.erase(it) : it + 1;
    if (focused_window == window) focused_window = nullptr;
    if (current_window == window) {
        current_window = nullptr;
        injections.clear();
    }
    delete window;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool host_window_make_gl_capable(HostWindow* window) {
    if (!window) return false;
    SDL_Window* old = window->sdl.get();
    const u32 flags = SDL_GetWindowFlags(old);
    if (flags & SDL_WINDOW_OPENGL) return true;
    i32 x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(old, &x, &y);
    SDL_GetWindowSize(old, &w, &h);
    const u32 kept = flags & (SDL_WINDOW_SHOWN | SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    SDL_Window* sdl = SDL_CreateWindow(SDL_GetWindowTitle(old), x, y, w, h, kept | SDL_WINDOW_OPENGL);
    if (!sdl) return false;
    const u32 old_id = window->id;
    window->sdl.reset(sdl);
    window->id = SDL_GetWindowID(sdl);
    // Test input still waiting was meant for this window. Every event kind
    // injected keeps the window id in the same place.
    for (PendingInjection& p : injections)
        if (p.event.window.windowID == old_id) p.event.window.windowID = window->id;
    return true;
}

void host_window_show(HostWindow* window, bool shown) {
    if (!window) return;
    if (shown)
        SDL_ShowWindow(window->sdl.get());
    else
        SDL_HideWindow(window->sdl.get());
}

bool host_screen_size(i32* width, i32* height) {
    if (!init_video()) return false;
    SDL_DisplayMode mode{};
    const bool ok = SDL_GetDesktopDisplayMode(0, &mode) == 0;
    if (ok) {
        *width = mode.w;
        *height = mode.h;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok;
}

i32 host_window_default_proc(HostWindow* window, u32 message, u32 wparam, u32 lparam) {
    if (message == WM_SYSKEYDOWN && wparam == VK_F4 && (lparam & (1u << 29)))
        host_window_post(window, WM_CLOSE, 0, 0);
    return 0;
}

void host_window_set_focus(HostWindow* window) { focused_window = window; }
bool host_window_has_focus(const HostWindow* window) { return window && focused_window == window; }

i32 host_window_dispatch_pending() {
    host_keys_settle();
    collect_system_events();
    i32 n = 0;
    while (!queue.empty()) {
        const QueuedMessage m = queue.front();
        queue.pop_front();
        note_dispatch(m);
        if (m.window->proc)
            m.window->proc(m.window, m.message, m.wparam, m.lparam);
        else
            host_window_default_proc(m.window, m.message, m.wparam, m.lparam);
        ++n;
    }
    return n;
}

bool host_window_message_waiting() {
    collect_system_events();
    return !queue.empty();
}

bool host_window_wait_message(u32 timeout_ms) {
    if (host_window_message_waiting()) return true;
    if (host_clock_is_fake() || !current_window) {
        host_sleep_ms(timeout_ms);
    } else {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, static_cast<int>(host_clock_wall_ms(timeout_ms)))) translate(e);
    }
    return host_window_message_waiting();
}

void host_window_post(HostWindow* window, u32 message, u32 wparam, u32 lparam) {
    if (window) post(window, message, wparam, lparam);
}

void host_show_system_cursor(bool shown) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

bool host_system_cursor_shown() {
    return SDL_WasInit(SDL_INIT_VIDEO) && SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}

void host_window_warp_mouse(HostWindow* window, i32 x, i32 y) {
    if (!window || (SDL_GetWindowFlags(window->sdl.get()) & SDL_WINDOW_FULLSCREEN) == 0) return;
    if (map_to_window) map_to_window(&x, &y);
    SDL_WarpMouseInWindow(window->sdl.get(), x, y);
}

void host_window_set_point_maps(HostPointMap to_frame, HostPointMap to_window) {
    map_to_frame = to_frame;
    map_to_window = to_window;
}

void host_inject_key(i32 scancode, bool down, bool repeat) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = current_id();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    e.key.keysym.sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
    push_injection(e);
}

void host_inject_mouse_move(i32 x, i32 y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = current_id();
    e.motion.x = x;
    e.motion.y = y;
    injected_x = x;
    injected_y = y;
    push_injection(e);
}

void host_inject_mouse_button(i32 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = current_id();
    e.button.button = static_cast<u8>(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = injected_x;
    e.button.y = injected_y;
    push_injection(e);
}

void host_inject_mouse_wheel(i32 notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = current_id();
    e.wheel.y = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    push_injection(e);
}

void host_inject_close() { inject_window_event(SDL_WINDOWEVENT_CLOSE); }

void host_inject_focus(bool gained) {
    inject_window_event(gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}

void host_inject_pointer_leave() { inject_window_event(SDL_WINDOWEVENT_LEAVE); }

void host_inject_defer_last(i32 n) {
    if (!injections.empty()) injections.back().countdown = n;
}

i32 host_window_collections() { return collections; }
