#pragma once
// The 16-bit display: one frame buffer in memory (5:5:5 pixels, pitch =
// width) that every screen draws into, opened full screen or in the window at
// the menu or mission resolution, and shown once per frame by the present.
#include "host/types.h"

struct HostWindow;

extern i32 hardware_3d_on;       // Direct3D draws the 3D scene
extern i32 keep_direct_draw;     // a mode change is under way: closing keeps the device
extern i32 display_is_windowed;  // the open display is the windowed one
// Set (by the settings screen) to make the next plat_open_display rebuild
// the display even when the mode is the one already open; the rebuild clears it.
extern i32 display_force_reset;

// The open display; all 0 (and the buffer null) while closed.
extern u16* display_frame_buffer;
extern i32 display_width;
extern i32 display_height;
extern i32 display_bits_per_pixel;
extern i32 display_byte_size;

// Entry p is pixel p (bit 15 ignored) in 5:6:5, for texture uploads that want it.
extern u16 rgb555_to_565_table[65536];

extern i32 frame_triangle_count;  // taken from the renderer at each present
extern i32 display_blit_time;     // ms the last present spent showing the frame
extern i32 blits_per_second;      // the timing overlay's running average
// Why the last full-screen open failed.
constexpr i32 DISPLAY_ERROR_TEXT_SIZE = 256;
extern char display_error_text[DISPLAY_ERROR_TEXT_SIZE];

// The display works with parts that live above the platform: the software
// cursor, the 3D device with its textures and triangle batch, and the timing
// overlay's text. The shell points these at them once at start-up; a null
// hook is skipped.
struct DisplayHooks {
    // The main window was made: the cursor comes on and its pictures load.
    void (*window_created)();
    // Every full-screen open, first: nothing under the cursor is saved.
    void (*open_begin)();
    // A full-screen mode change is about to close the display: the cursors
    // and (with hardware 3D) the textures let go of it.
    void (*before_mode_change)();
    // The full-screen picture is open: the 3D device is made when there is
    // one. Returns null, or why it failed.
    const char* (*open_3d)(HostWindow* window);
    // The full-screen display is ready and black: textures and cursors come
    // back, the batch starts empty at the far depth.
    void (*after_open)();
    // Closing, before and after the frame buffer goes.
    void (*close_depth)();
    void (*close_3d)(HostWindow* window);
    // The present: draws the cursor into the frame and returns the frame's
    // triangle count (the batch starts again from none).
    i32 (*present_begin)();
    // The present: the covered pixels come back under the cursor.
    void (*present_end)();
    // The present, when the frame will be shown: the batch's depth for the
    // next frame, then the timing overlay when it is on.
    void (*begin_3d_frame)();
    void (*draw_timing_overlay)();
    // Draws the frame's triangles over the uploaded picture.
    void (*flush_3d)(i32 triangle_count);
};
extern DisplayHooks display_hooks;

// 1 on success; on failure the reason is in display_error_text and the
// caller falls back to the windowed display.
i32 plat_open_display(i32 width, i32 height, i32 bits_per_pixel);
// 1 when the window shows the display; the frame buffer exists either way.
i32 plat_open_windowed_display(i32 width, i32 height, i32 bits_per_pixel);
void plat_close_display();

// Width and height go through the pointers that are not null.
u16* plat_get_frame_buffer(i32* width, i32* height);
void plat_clear_frame_buffer();
void plat_present_frame();
// Windowed present of the frame buffer; with a window (a paint request) the
// last picture is shown again.
void plat_paint_window(HostWindow* window);
// The picture on screen as width x height 5:5:5 pixels into the caller's
// buffer (which may be the frame buffer itself).
void plat_capture_screen(u16* pixels);
// The overlay's blits-per-second average after a present that took blit_ms.
i32 plat_next_blits_per_second(i32 average, i32 blit_ms);

// Shows the desktop over a full-screen display so a dialog can be seen.
void plat_flip_to_gdi();
// The window came back: put the picture back on the screen.
void plat_restore_surfaces();
