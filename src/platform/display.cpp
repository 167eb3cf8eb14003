#include "platform/display.h"

#include <cstdio>

#include "host/clock.h"
#include "host/display.h"
#include "platform/draw_target.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "platform/timers.h"

i32 hardware_3d_on = 0;
i32 keep_direct_draw = 0;
i32 display_is_windowed = 0;
i32 display_force_reset = 0;

u16* display_frame_buffer = nullptr;
i32 display_width = 0;
i32 display_height = 0;
i32 display_bits_per_pixel = 0;
i32 display_byte_size = 0;

u16 rgb555_to_565_table[65536];

i32 frame_triangle_count = 0;
i32 display_blit_time = 0;
i32 blits_per_second = 0;
char display_error_text[DISPLAY_ERROR_TEXT_SIZE];
DisplayHooks display_hooks = {};
DrawTarget draw_target;

namespace {

// The client area the windowed display was designed around; smaller frames
// sit centred in it.
constexpr i32 WINDOW_CLIENT_WIDTH = 800;
constexpr i32 WINDOW_CLIENT_HEIGHT = 600;
constexpr i32 BLIT_TIMER = 31;

void fail(const char* text) { std::snprintf(display_error_text, sizeof display_error_text, "%s", text); }

void build_565_table() {
    for (u32 p = 0; p < 65536; ++p) {
        const u32 r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
        rgb555_to_565_table[p] = static_cast<u16>((r << 11) | (g << 6) | b);
    }
}

void store_mode(i32 width, i32 height, i32 bits_per_pixel) {
    display_width = width;
    display_height = height;
    display_bits_per_pixel = bits_per_pixel;
    display_byte_size = width * height * (bits_per_pixel / 8);
}

// Under tag 0, whatever the caller's tag: the frame buffer outlives screens.
void allocate_frame_buffer() {
    AllocTagScope long_lived(ALLOC_TAG_DEFAULT);
    display_frame_buffer = static_cast<u16*>(plat_alloc(display_width * display_height * 2));
}

// Every screen draws into the frame buffer unless it points the target elsewhere.
void point_draw_target_at_frame() {
    draw_target.image_pixels = display_frame_buffer;
    draw_target.text_pixels = display_frame_buffer;
    draw_target.width = display_frame_buffer ? display_width : 0;
    draw_target.height = display_frame_buffer ? display_height : 0;
    draw_target.clip_left = 0;
    draw_target.clip_top = 0;
    draw_target.clip_right = draw_target.width;
    draw_target.clip_bottom = draw_target.height;
}

HostDisplayMode host_mode(bool full_screen) {
    return {display_width, display_height, full_screen, WINDOW_CLIENT_WIDTH, WINDOW_CLIENT_HEIGHT, hardware_3d_on != 0};
}

bool present_windowed() { return host_display_present(display_frame_buffer, display_width, display_height); }

template <typename... Args> void call(void (*hook)(Args...), Args... args) {
    if (hook) hook(args...);
}

}  // namespace

i32 plat_open_display(i32 width, i32 height, i32 bits_per_pixel) {
    call(display_hooks.open_begin);
    // The mode already open is kept unless a reset was asked for (the
    // settings screen, a change of resolution). The force is a flag that a
    // rebuild clears, not a count that every rebuild lowers: counted below
    // zero, every later open of the same mode would close and remake the
    // display, blacking the screen and remaking the textures and cursors
    // each time a menu opens.
    if (width == display_width && height == display_height && bits_per_pixel == display_bits_per_pixel &&
        !display_is_windowed && display_frame_buffer && !display_force_reset)
        return 1;

    keep_direct_draw = 1;
    call(display_hooks.before_mode_change);
    plat_close_display();
    keep_direct_draw = 0;

    display_error_text[0] = '\0';
    // The picture is always handed over in 5:5:5; other depths were never drawn.
    if (width <= 0 || height <= 0 || bits_per_pixel != 16) {
        fail("Failed Set Display\n");
        return 0;
    }
    store_mode(width, height, bits_per_pixel);

    switch (host_display_open(main_window, host_mode(true))) {
    case HOST_DISPLAY_OK: break;
    case HOST_DISPLAY_NO_RENDERER: fail("Failed on D Draw Create Primary\n"); return 0;
    case HOST_DISPLAY_NO_FULL_SCREEN: fail("Failed Set Display\n"); return 0;
    case HOST_DISPLAY_NO_PICTURE: fail("Failed on Front Buffer\n"); return 0;
    case HOST_DISPLAY_NO_3D:
        // The fallback display must not ask for the device again.
        hardware_3d_on = 0;
        fail("Failed Creating D3D Devices..\n");
        return 0;
    }
    if (display_hooks.open_3d) {
        if (const char* failure = display_hooks.open_3d(main_window)) {
            fail(failure);
            return 0;
        }
    }

    allocate_frame_buffer();
    build_565_table();
    plat_clear_frame_buffer();
    // A black screen until the first frame.
    host_display_present(display_frame_buffer, display_width, display_height);

    call(display_hooks.after_open);
    display_force_reset = 0;
    frame_triangle_count = 0;
    point_draw_target_at_frame();
    return 1;
}

i32 plat_open_windowed_display(i32 width, i32 height, i32 bits_per_pixel) {
    // With 3D the window draws the batch as full screen does, so it goes
    // through the same steps around the device.
    const bool with_3d = hardware_3d_on != 0;
    if (with_3d) call(display_hooks.before_mode_change);
    // The window keeps the device the full-screen display used.
    keep_direct_draw = 1;
    plat_close_display();
    keep_direct_draw = 0;
    if (width <= 0 || height <= 0) return 0;
    // The windowed frame is always 16-bit, whatever depth was asked for.
    store_mode(width, height, 16);
    HostDisplayResult opened = host_display_open(main_window, host_mode(false));
    if (hardware_3d_on && opened == HOST_DISPLAY_OK && display_hooks.open_3d && display_hooks.open_3d(main_window)) {
        // The device could not be made (and said why): software draws.
        hardware_3d_on = 0;
        opened = host_display_open(main_window, host_mode(false));
    }
    if (opened == HOST_DISPLAY_NO_3D) {
        hardware_3d_on = 0;
        opened = host_display_open(main_window, host_mode(false));
    }
    allocate_frame_buffer();
    display_is_windowed = 1;
    point_draw_target_at_frame();
    const bool shown = opened == HOST_DISPLAY_OK;
    if (with_3d) {
        build_565_table();
        call(display_hooks.after_open);
        frame_triangle_count = 0;
    }
    if (shown) present_windowed();
    return shown ? 1 : 0;
}

void plat_close_display() {
    display_is_windowed = 0;
    store_mode(0, 0, 0);
    call(display_hooks.close_depth);
    // Nothing may draw into the freed buffer until the next open.
    const bool target_on_frame = display_frame_buffer && draw_target.image_pixels == display_frame_buffer;
    plat_free_ptr(display_frame_buffer);
    if (target_on_frame) point_draw_target_at_frame();
    call(display_hooks.close_3d, main_window);
    host_display_close();
    if (!keep_direct_draw) host_display_release();
}

u16* plat_get_frame_buffer(i32* width, i32* height) {
    if (width) *width = display_width;
    if (height) *height = display_height;
    return display_frame_buffer;
}

void plat_clear_frame_buffer() {
    if (display_frame_buffer) plat_fill_dwords(display_frame_buffer, 0, display_byte_size / 4);
}

void plat_present_frame() {
    frame_triangle_count = display_hooks.present_begin ? display_hooks.present_begin() : 0;
    // Whatever stops a present, the cursor comes out of the frame again, or
    // the next frame would show it twice.
    if (!plat_is_window_active() && !display_is_windowed) {
        call(display_hooks.present_end);
        return;
    }
    call(display_hooks.begin_3d_frame);
    if (timing_overlay_on) call(display_hooks.draw_timing_overlay);

    plat_timer_start(BLIT_TIMER, "Windows Blit");
    const u32 start = host_tick_ms();
    // Windowed or full screen alike: the frame, then the batch over it, then
    // the picture to the screen. A step that fails drops the frame; nothing
    // is retried or waited for.
    const bool uploaded = host_display_upload(display_frame_buffer, display_width, display_height);
    if (!display_is_windowed) plat_set_timer_value(BLIT_TIMER, uploaded ? 0 : 1);
    if (!uploaded) {
        call(display_hooks.present_end);
        plat_timer_stop(BLIT_TIMER);
        return;
    }
    if (hardware_3d_on && frame_triangle_count > 0) {
        call(display_hooks.flush_3d, frame_triangle_count);
    } else {
        frame_triangle_count = 0;
    }
    host_display_show();
    call(display_hooks.present_end);
    display_blit_time = static_cast<i32>(host_tick_ms() - start);
    plat_timer_stop(BLIT_TIMER);
}

void plat_paint_window(HostWindow* window) {
    if (window) {
        host_display_refresh();
        return;
    }
    if (display_is_windowed) present_windowed();
}

void plat_capture_screen(u16* pixels) {
    if (!pixels || !display_frame_buffer) return;
    // Only the 3D scene is missing from the frame buffer; a read-back that
    // fails is not waited for.
    if (hardware_3d_on && host_display_read_back(pixels, display_width, display_height)) return;
    const i32 n = display_width * display_height;
    for (i32 i = 0; i < n; ++i) pixels[i] = static_cast<u16>(display_frame_buffer[i] & 0x7FFFu);
}

i32 plat_next_blits_per_second(i32 average, i32 blit_ms) {
    const i32 now = blit_ms > 0 ? 1000 / blit_ms : 1000;
    if (average == 0) return now;
    return blit_ms > 0 ? (average + now) / 2 : 1000;
}

// Message boxes are windows of their own above the game's, so the screen
// needs no handing over.
void plat_flip_to_gdi() {}

void plat_restore_surfaces() { host_display_refresh(); }
