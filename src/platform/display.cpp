#include "platform/display.h"

#include <cstdio>
#include <initializer_list>

#include "host/clock.h"
#include "host/display.h"
#include "media/cursor.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "platform/timers.h"
#include "render3d/batch.h"
#include "render3d/device.h"
#include "render3d/raster.h"
#include "render3d/textures.h"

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

namespace {

// The client area the windowed display was designed around; smaller frames
// sit centred in it.
constexpr i32 WINDOW_CLIENT_WIDTH = 800;
constexpr i32 WINDOW_CLIENT_HEIGHT = 600;
constexpr i32 BLIT_TIMER = 31;
constexpr i32 OVERLAY_LINE_SPACING = 8;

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

void draw_overlay_line(i32* y, const char* text) {
    img_draw_text(text, 0, *y);
    *y += OVERLAY_LINE_SPACING;
}

}  // namespace

i32 plat_open_display(i32 width, i32 height, i32 bits_per_pixel) {
    cursor_background_saved = 0;
    if (width == display_width && height == display_height && bits_per_pixel == display_bits_per_pixel &&
        !display_is_windowed && display_frame_buffer && !display_force_reset)
        return 1;

    keep_direct_draw = 1;
    plat_free_cursors();
    if (hardware_3d_on) tex_save_all();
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
    }
    r3d_check_texture_memory();
    if (hardware_3d_on && !r3d_direct3d_unavailable && !r3d_create_direct3d(main_window)) {
        fail("Failed Create D3D render.\n");
        return 0;
    }
    if (hardware_3d_on && !r3d_create_device(main_window)) {
        fail("Failed Creating D3D Devices..\n");
        return 0;
    }

    allocate_frame_buffer();
    build_565_table();
    plat_clear_frame_buffer();
    // A black screen until the first frame.
    host_display_present(display_frame_buffer, display_width, display_height);

    if (hardware_3d_on) tex_restore_all();
    plat_load_cursors();
    display_force_reset = 0;
    depth_bias = 0.95f;
    frame_triangle_count = 0;
    r3d_triangle_count = 0;
    point_draw_target_at_frame();
    return 1;
}

i32 plat_open_windowed_display(i32 width, i32 height, i32 bits_per_pixel) {
    // The window keeps the device the full-screen display used.
    keep_direct_draw = 1;
    plat_close_display();
    keep_direct_draw = 0;
    if (width <= 0 || height <= 0) return 0;
    // The windowed frame is always 16-bit, whatever depth was asked for.
    store_mode(width, height, 16);
    allocate_frame_buffer();
    display_is_windowed = 1;
    point_draw_target_at_frame();
    const bool shown = host_display_open(main_window, host_mode(false)) == HOST_DISPLAY_OK;
    if (shown) present_windowed();
    return shown ? 1 : 0;
}

void plat_close_display() {
    display_is_windowed = 0;
    store_mode(0, 0, 0);
    r3d_free_software_depth_buffer();
    // Nothing may draw into the freed buffer until the next open.
    const bool target_on_frame = display_frame_buffer && draw_target.image_pixels == display_frame_buffer;
    plat_free_ptr(display_frame_buffer);
    if (target_on_frame) point_draw_target_at_frame();
    r3d_shutdown(main_window);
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
    depth_bias = 0.00001f;
    plat_draw_cursor();
    frame_triangle_count = r3d_triangle_count;
    r3d_triangle_count = 0;
    // Whatever stops a present, the cursor comes out of the frame again, or
    // the next frame would show it twice.
    if (!plat_is_window_active() && !display_is_windowed) {
        plat_restore_under_cursor();
        return;
    }
    r3d_begin_frame_depth();
    depth_bias = 0.95f;
    if (timing_overlay_on) plat_draw_timing_overlay();

    plat_timer_start(BLIT_TIMER, "Windows Blit");
    const u32 start = host_tick_ms();
    if (display_is_windowed) {
        present_windowed();
    } else {
        const bool uploaded = host_display_upload(display_frame_buffer, display_width, display_height);
        plat_set_timer_value(BLIT_TIMER, uploaded ? 0 : 1);
        if (!uploaded) {
            plat_restore_under_cursor();
            plat_timer_stop(BLIT_TIMER);
            return;
        }
        if (hardware_3d_on && frame_triangle_count > 0) {
            r3d_upload_2d_depth();
            r3d_flush_batch(frame_triangle_count);
            r3d_clear_2d_depth_image();
        } else {
            frame_triangle_count = 0;
        }
        // A picture the window cannot take now is simply not shown this frame.
        host_display_show();
    }
    plat_restore_under_cursor();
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

void plat_draw_timing_overlay() {
    // Screens keep drawing with their own font, colours, shadow and smoothing.
    const TextState saved = text_state;
    img_select_font(0, 255, 255, 255);
    img_set_text_shadow(0, 0, 0);
    text_state.smoothing = 0;
    i32 y = OVERLAY_LINE_SPACING;
    for (i32 t : {33, 32})
        if (plat_get_timer_value(t)) draw_overlay_line(&y, plat_format_timer_line(t));
    for (i32 t = 0; t < 32; ++t) {
        if (plat_timer_average(t)) draw_overlay_line(&y, plat_format_timer_line(t));
        plat_reset_timer(t);
    }
    blits_per_second = plat_next_blits_per_second(blits_per_second, display_blit_time);
    char line[64];
    std::snprintf(line, sizeof line, "Blit Tick Counts = %d Blits Per Second", blits_per_second);
    draw_overlay_line(&y, line);
    text_state = saved;
}

// Message boxes are windows of their own above the game's, so the screen
// needs no handing over.
void plat_flip_to_gdi() {}

void plat_restore_surfaces() { host_display_refresh(); }
