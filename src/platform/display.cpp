// Placeholder until the display lands: opening a display only shows the
// main window.
#include "platform/display.h"

#include "host/window.h"
#include "platform/startup.h"

i32 hardware_3d_on = 0;
i32 keep_direct_draw = 0;
i32 display_is_windowed = 0;

i32 plat_open_display(i32, i32, i32) {
    host_window_show(main_window, true);
    return 1;
}

i32 plat_open_windowed_display(i32 width, i32 height, i32 bits) {
    plat_open_display(width, height, bits);
    display_is_windowed = 1;
    return 1;
}

void plat_close_display() { display_is_windowed = 0; }
void plat_paint_window(HostWindow*) {}
void plat_flip_to_gdi() {}
void plat_restore_surfaces() {}
