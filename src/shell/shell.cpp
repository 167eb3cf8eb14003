// The least of the game shell start-up needs until the game driver lands:
// open the display and keep the window alive, one frame at a time, until it
// is closed (the pump then shuts the program down).
#include "shell/shell.h"

#include "host/clock.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/startup.h"

i32 tool_running = 0;

namespace {
constexpr u32 frame_ms = 1000 / 24;  // the menus' pace
}

void shell_run_game() {
    plat_load_archive("data\\bigfile.dat");
    if (windowed_display || !plat_open_display(800, 600, 16)) {
        plat_open_windowed_display(800, 600, 16);
        windowed_display = 1;
    }
    for (;;) {
        plat_pump_frame();
        host_sleep_ms(frame_ms);
    }
}

void shell_shutdown() {}
