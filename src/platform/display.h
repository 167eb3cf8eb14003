#pragma once
// The 16-bit display and the per-frame present.
#include "host/types.h"

struct HostWindow;

extern i32 hardware_3d_on;      // Direct3D draws the 3D scene
extern i32 keep_direct_draw;    // a mode change is under way: closing keeps the device
extern i32 display_is_windowed; // the open display is the windowed one

i32 plat_open_display(i32 width, i32 height, i32 bits_per_pixel);
i32 plat_open_windowed_display(i32 width, i32 height, i32 bits_per_pixel);
void plat_close_display();
// Windowed present; with a window (a paint request) it only validates it.
void plat_paint_window(HostWindow* window);
// Shows the desktop over a full-screen display so a dialog can be seen.
void plat_flip_to_gdi();
// The window came back: restore the full-screen surfaces.
void plat_restore_surfaces();
