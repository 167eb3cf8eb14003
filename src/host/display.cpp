#include "host/display.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if DUNMERE_HOST_X11
#include <X11/Xlib.h>
#endif

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "host/gl3d_frame.h"
#include "host/window.h"
#include "host/window_sdl.h"

namespace {

struct Presenter {
    HostWindow* window = nullptr;
    SDL_Window* sdl = nullptr;
    // With 3D the 3D device draws the frame 1:1 into a target of its size,
    // which is what the window shows (scaled) and what captures read.
    bool device = false;
    HostDisplayMode mode{};
    // Without 3D there is no device: the frame is kept here as presented and
    // converted into the window's own pixels when shown.
    std::vector<u16> frame;
    // With 3D, the frame widened for the device.
    std::vector<u32> argb;
    bool open = false;
    // Full screen became a bare window over the desktop (see cover_desktop);
    // the border it had before comes back with the window mode.
    bool covering = false;
    bool bordered_before_cover = false;
    bool presented = false;  // the picture holds a frame
    // What the window's surface last had converted into it: while the frame
    // and the surface stay the same, showing again needs no conversion
    // (menus show one unchanged frame many times over).
    struct Converted {
        bool valid = false;
        const SDL_Surface* surface = nullptr;
        const void* pixels = nullptr;
        i32 w = 0, h = 0, pitch = 0;
        u32 format = 0;
        HostRect d{};
    } converted;
    // The last window point mapped to the frame and where it landed: moving
    // the pointer to that frame point leaves it where it is, so a scaled
    // display never snaps the player's pointer back between frame pixels.
    i32 last_window_x = 0, last_window_y = 0;
    i32 last_frame_x = -1, last_frame_y = -1;
};

Presenter presenter;
bool pictures_only = false;

// 5:5:5 to the 8-bit channels of ARGB8888: each 5-bit value is widened so that
// 0 stays 0 and 31 becomes 255, and narrowing by a shift gives it back.
const std::array<u32, 32768>& rgb555_to_argb() {
    static const auto table = [] {
        std::array<u32, 32768> t{};
        for (u32 p = 0; p < 32768; ++p) {
            auto widen = [](u32 c) { return (c << 3) | (c >> 2); };
            t[p] = 0xFF000000u | (widen((p >> 10) & 31) << 16) | (widen((p >> 5) & 31) << 8) | widen(p & 31);
        }
        return t;
    }();
    return table;
}

// 5:5:5 to the window's own pixel format, widened as above; rebuilt when the
// window's format changes.
struct WindowPixels {
    u32 format = SDL_PIXELFORMAT_UNKNOWN;
    std::vector<u32> table;
};
WindowPixels window_pixels;

const std::vector<u32>& rgb555_to_window(const SDL_PixelFormat* f) {
    if (window_pixels.format != f->format || window_pixels.table.empty()) {
        window_pixels.table.resize(32768);
        const auto& argb = rgb555_to_argb();
        for (u32 p = 0; p < 32768; ++p) {
            const u32 c = argb[p];
            window_pixels.table[p] = SDL_MapRGB(f, static_cast<u8>(c >> 16), static_cast<u8>(c >> 8), static_cast<u8>(c));
        }
        window_pixels.format = f->format;
    }
    return window_pixels.table;
}

// Floor division for points left of or above the picture.
i32 floor_div(i64 a, i64 b) {
    i64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return static_cast<i32>(q);
}

HostRect window_layout() {
    i32 w = 0, h = 0;
    SDL_GetWindowSize(presenter.sdl, &w, &h);
    return host_display_layout(presenter.mode.width, presenter.mode.height, w, h, presenter.mode.full_screen);
}

// Windowed: the least client area, grown to hold the frame but not past the
// desktop (a frame larger than that is scaled down to fit).
void size_window_client(const HostDisplayMode& mode, bool recentre) {
    i32 w = std::max(mode.client_width, mode.width);
    i32 h = std::max(mode.client_height, mode.height);
    SDL_Rect usable{};
    const int display = SDL_GetWindowDisplayIndex(presenter.sdl);
    if (display >= 0 && SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        w = std::min(w, usable.w);
        h = std::min(h, usable.h);
    }
    i32 cw = 0, ch = 0;
    SDL_GetWindowSize(presenter.sdl, &cw, &ch);
    if (cw != w || ch != h || recentre) {
        SDL_SetWindowSize(presenter.sdl, w, h);
        SDL_SetWindowPosition(presenter.sdl, SDL_WINDOWPOS_CENTERED_DISPLAY(std::max(display, 0)),
                              SDL_WINDOWPOS_CENTERED_DISPLAY(std::max(display, 0)));
    }
}

// The size the window really has. SDL reports the size it asked for; an X
// server without a window manager never grants desktop full screen, and SDL
// still says the window is as large as the desktop.
void real_window_size(SDL_Window* sdl, i32* w, i32* h) {
    SDL_GetWindowSize(sdl, w, h);
#if DUNMERE_HOST_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(sdl, &info) && info.subsystem == SDL_SYSWM_X11) {
        XSync(info.info.x11.display, False);
        XWindowAttributes a{};
        if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a)) {
            *w = a.width;
            *h = a.height;
        }
    }
#endif
}

// Desktop full screen took when the window covers its display. A window
// manager grants it a moment after the window is shown, so this waits a
// little for it.
bool full_screen_took(SDL_Window* sdl, const SDL_Rect& bounds) {
    for (i32 tries = 0;; ++tries) {
        i32 w = 0, h = 0;
        real_window_size(sdl, &w, &h);
        if (w >= bounds.w && h >= bounds.h) return true;
        if (tries == 20) return false;
        SDL_PumpEvents();
        SDL_Delay(10);
    }
}

// Where desktop full screen is not granted, a bare window as large as the
// display and on top of it looks the same.
void cover_desktop(SDL_Window* sdl, const SDL_Rect& bounds) {
    presenter.bordered_before_cover = (SDL_GetWindowFlags(sdl) & SDL_WINDOW_BORDERLESS) == 0;
    SDL_SetWindowFullscreen(sdl, 0);
    SDL_SetWindowBordered(sdl, SDL_FALSE);
    SDL_SetWindowPosition(sdl, bounds.x, bounds.y);
    SDL_SetWindowSize(sdl, bounds.w, bounds.h);
    SDL_RaiseWindow(sdl);
    presenter.covering = true;
}

// The frame pixel under the middle of window pixel i of a picture d long,
// for a frame of n pixels: the same rule the pointer is mapped by.
i32 nearest_source(i32 i, i32 n, i32 d) {
    return static_cast<i32>((2 * static_cast<i64>(i) + 1) * n / (2 * static_cast<i64>(d)));
}

template <typename Pixel>
void convert_rows(const u16* frame, const HostRect& d, i32 fw, i32 fh, const std::vector<u32>& table, u8* pixels,
                  i32 pitch) {
    std::vector<i32> columns;
    const bool same_width = d.w == fw;
    if (!same_width) {
        columns.resize(static_cast<std::size_t>(d.w));
        for (i32 x = 0; x < d.w; ++x) columns[static_cast<std::size_t>(x)] = nearest_source(x, fw, d.w);
    }
    for (i32 y = 0; y < d.h; ++y) {
        const i32 sy = d.h == fh ? y : nearest_source(y, fh, d.h);
        const u16* src = frame + static_cast<std::size_t>(sy) * fw;
        auto* dst = reinterpret_cast<Pixel*>(pixels + static_cast<std::size_t>(d.y + y) * pitch) + d.x;
        if (same_width)
            for (i32 x = 0; x < d.w; ++x) dst[x] = static_cast<Pixel>(table[src[x] & 0x7FFFu]);
        else
            for (i32 x = 0; x < d.w; ++x)
                dst[x] = static_cast<Pixel>(table[src[columns[static_cast<std::size_t>(x)]] & 0x7FFFu]);
    }
}

// The software present: black around the picture, the picture converted
// once, nearest pixel when the window is not the frame's size.
bool show_in_window_pixels() {
    SDL_Surface* surface = SDL_GetWindowSurface(presenter.sdl);
    if (!surface) return false;
    const i32 bytes = surface->format->BytesPerPixel;
    if (bytes != 4 && bytes != 2) return false;
    const i32 fw = presenter.mode.width, fh = presenter.mode.height;
    const HostRect d = host_display_layout(fw, fh, surface->w, surface->h, presenter.mode.full_screen);
    const SDL_Rect bands[4] = {{0, 0, surface->w, d.y},
                               {0, d.y + d.h, surface->w, surface->h - d.y - d.h},
                               {0, d.y, d.x, d.h},
                               {d.x + d.w, d.y, surface->w - d.x - d.w, d.h}};
    const u32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    for (const SDL_Rect& band : bands)
        if (band.w > 0 && band.h > 0) SDL_FillRect(surface, &band, black);
    // The layout keeps the picture inside the window.
    if (d.w > 0 && d.h > 0) {
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
        Presenter::Converted& last = presenter.converted;
        const bool again = last.valid && last.surface == surface && last.pixels == surface->pixels &&
                           last.w == surface->w && last.h == surface->h && last.pitch == surface->pitch &&
                           last.format == surface->format->format && last.d.x == d.x && last.d.y == d.y &&
                           last.d.w == d.w && last.d.h == d.h;
        if (!again) {
            const auto& table = rgb555_to_window(surface->format);
            auto* pixels = static_cast<u8*>(surface->pixels);
            if (bytes == 4)
                convert_rows<u32>(presenter.frame.data(), d, fw, fh, table, pixels, surface->pitch);
            else
                convert_rows<u16>(presenter.frame.data(), d, fw, fh, table, pixels, surface->pitch);
            last = {true, surface, surface->pixels, surface->w, surface->h, surface->pitch, surface->format->format, d};
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    }
    return SDL_UpdateWindowSurface(presenter.sdl) == 0;
}

// SDL makes a new window surface after any change of the window's size, and
// tells its watchers at that moment: what was converted is then gone, even if
// the new surface should land where the old one was.
int forget_converted_on_resize(void*, SDL_Event* e) {
    if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        presenter.converted.valid = false;
    return 0;
}

HostDisplayResult opened() {
    SDL_DelEventWatch(forget_converted_on_resize, nullptr);
    SDL_AddEventWatch(forget_converted_on_resize, nullptr);
    presenter.open = true;
    host_window_set_point_maps(host_display_window_to_frame, host_display_frame_to_window);
    presenter.last_frame_x = presenter.last_frame_y = -1;
    return HOST_DISPLAY_OK;
}

}  // namespace

HostRect host_display_layout(i32 fw, i32 fh, i32 aw, i32 ah, bool full_screen) {
    if (fw <= 0 || fh <= 0 || aw <= 0 || ah <= 0) return {0, 0, std::max(fw, 0), std::max(fh, 0)};
    i32 w = fw, h = fh;
    const bool fits = fw <= aw && fh <= ah;
    if (full_screen || !fits) {
        // The largest picture of the frame's aspect that the area holds.
        if (static_cast<i64>(aw) * fh <= static_cast<i64>(ah) * fw) {
            w = aw;
            h = static_cast<i32>(static_cast<i64>(fh) * aw / fw);
        } else {
            h = ah;
            w = static_cast<i32>(static_cast<i64>(fw) * ah / fh);
        }
    }
    return {(aw - w) / 2, (ah - h) / 2, w, h};
}

HostDisplayResult host_display_open(HostWindow* window, const HostDisplayMode& mode) {
    SDL_Window* sdl = host_window_sdl(window);
    if (!sdl || mode.width <= 0 || mode.height <= 0) return HOST_DISPLAY_NO_RENDERER;
    if (mode.hardware_3d && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL) == 0) {
        // The 3D device needs a window OpenGL can draw into; nothing may stay
        // on the one that goes.
        host_display_release();
        if (!host_window_make_gl_capable(window)) return HOST_DISPLAY_NO_3D;
        sdl = host_window_sdl(window);
    }
    if (presenter.sdl != sdl) host_display_release();
    host_display_close();
    presenter.window = window;
    presenter.sdl = sdl;

    const bool was_full_screen = (SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN) != 0 || presenter.covering;
    if (mode.full_screen) {
        if (!presenter.covering && SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            return HOST_DISPLAY_NO_FULL_SCREEN;
    } else {
        SDL_SetWindowFullscreen(sdl, 0);
        if (presenter.covering) {
            SDL_SetWindowBordered(sdl, presenter.bordered_before_cover ? SDL_TRUE : SDL_FALSE);
            presenter.covering = false;
        }
        size_window_client(mode, was_full_screen);
    }
    SDL_ShowWindow(sdl);
    // Either path: an X server without a window manager leaves the window
    // its own size while SDL reports the desktop's.
    SDL_Rect bounds{};
    if (mode.full_screen && !presenter.covering &&
        SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(sdl), 0), &bounds) == 0 &&
        !full_screen_took(sdl, bounds))
        cover_desktop(sdl, bounds);

    presenter.mode = mode;
    if (!mode.hardware_3d) {
        // The window's own pixels and a 3D device cannot share a window. The
        // hint keeps SDL from putting a texture of its own behind them.
        if (presenter.device) host_gl3d_release();
        presenter.device = false;
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (!SDL_GetWindowSurface(sdl)) return HOST_DISPLAY_NO_RENDERER;
        presenter.frame.assign(static_cast<std::size_t>(mode.width) * static_cast<std::size_t>(mode.height), 0);
        presenter.converted.valid = false;
        return opened();
    }
    if (!presenter.device) {
        if (!host_gl3d_open(sdl)) return HOST_DISPLAY_NO_3D;
        presenter.device = true;
    }
    if (!host_gl3d_open_frame(mode.width, mode.height)) {
        host_display_close();
        return HOST_DISPLAY_NO_PICTURE;
    }
    return opened();
}

void host_display_close() {
    presenter.frame.clear();
    presenter.frame.shrink_to_fit();
    presenter.argb.clear();
    presenter.argb.shrink_to_fit();
    if (presenter.device) host_gl3d_close_frame();
    presenter.open = false;
    presenter.presented = false;
    presenter.converted.valid = false;
}

void host_display_release() {
    host_display_close();
    SDL_DelEventWatch(forget_converted_on_resize, nullptr);
    presenter.covering = false;
    if (presenter.device) host_gl3d_release();
    presenter.device = false;
    presenter.window = nullptr;
    presenter.sdl = nullptr;
    host_window_set_point_maps(nullptr, nullptr);
}

void host_display_forget_window(HostWindow* window) {
    if (window && window == presenter.window) host_display_release();
}

bool host_display_is_open() { return presenter.open; }

bool host_display_upload(const u16* frame, i32 width, i32 height) {
    if (!presenter.open || !frame || width != presenter.mode.width || height != presenter.mode.height) return false;
    if (!presenter.mode.hardware_3d) {
        if (!std::equal(frame, frame + presenter.frame.size(), presenter.frame.begin())) {
            std::copy(frame, frame + presenter.frame.size(), presenter.frame.begin());
            presenter.converted.valid = false;
        }
        presenter.presented = true;
        return true;
    }
    const auto& table = rgb555_to_argb();
    presenter.argb.resize(static_cast<std::size_t>(width) * height);
    std::transform(frame, frame + presenter.argb.size(), presenter.argb.begin(),
                   [&table](u16 p) { return table[p & 0x7FFFu]; });
    const bool drawn = host_gl3d_upload_frame(presenter.argb.data());
    presenter.presented = presenter.presented || drawn;
    return drawn;
}

bool host_display_show() {
    if (!presenter.open || !presenter.presented) return false;
    if (!presenter.mode.hardware_3d) return pictures_only || show_in_window_pixels();
    i32 ow = 0, oh = 0;
    host_gl3d_output_size(&ow, &oh);
    const HostRect d = host_display_layout(presenter.mode.width, presenter.mode.height, ow, oh,
                                           presenter.mode.full_screen);
    // Whole multiples stay crisp; anything else is smoothed rather than
    // showing uneven pixel rows.
    const bool whole = d.w % presenter.mode.width == 0 && d.h % presenter.mode.height == 0;
    return host_gl3d_show(d, !whole);
}

bool host_display_present(const u16* frame, i32 width, i32 height) {
    return host_display_upload(frame, width, height) && host_display_show();
}

bool host_display_refresh() { return host_display_show(); }

void host_display_keep_pictures_only(bool on) { pictures_only = on; }

bool host_display_read_back(u16* pixels, i32 width, i32 height) {
    if (!presenter.open || !presenter.presented || !pixels || width != presenter.mode.width ||
        height != presenter.mode.height)
        return false;
    if (!presenter.mode.hardware_3d) {
        std::transform(presenter.frame.begin(), presenter.frame.end(), pixels,
                       [](u16 p) { return static_cast<u16>(p & 0x7FFF); });
        return true;
    }
    return host_gl3d_read_back(pixels);
}

void host_display_window_to_frame(i32* x, i32* y) {
    if (!presenter.open) return;
    const HostRect d = window_layout();
    if (d.w <= 0 || d.h <= 0) return;
    const i32 wx = *x, wy = *y;
    // The frame pixel under the middle of the window pixel: scaled down, the
    // window's edge pixels still reach the frame's edge pixels.
    const i32 fx = floor_div((2 * static_cast<i64>(wx - d.x) + 1) * presenter.mode.width, 2 * static_cast<i64>(d.w));
    const i32 fy = floor_div((2 * static_cast<i64>(wy - d.y) + 1) * presenter.mode.height, 2 * static_cast<i64>(d.h));
    *x = std::clamp(fx, 0, presenter.mode.width - 1);
    *y = std::clamp(fy, 0, presenter.mode.height - 1);
    presenter.last_window_x = wx;
    presenter.last_window_y = wy;
    presenter.last_frame_x = *x;
    presenter.last_frame_y = *y;
}

void host_display_frame_to_window(i32* x, i32* y) {
    if (!presenter.open) return;
    if (*x == presenter.last_frame_x && *y == presenter.last_frame_y) {
        *x = presenter.last_window_x;
        *y = presenter.last_window_y;
        return;
    }
    const HostRect d = window_layout();
    const i32 fw = presenter.mode.width, fh = presenter.mode.height;
    // The window pixel under the middle of the frame pixel.
    *x = d.x + floor_div((2 * static_cast<i64>(*x) + 1) * d.w, 2 * static_cast<i64>(fw));
    *y = d.y + floor_div((2 * static_cast<i64>(*y) + 1) * d.h, 2 * static_cast<i64>(fh));
}
