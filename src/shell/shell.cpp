// The least of the game shell start-up needs until the game driver lands:
// open the display and keep the window alive, one frame at a time, until it
// is closed (the pump then shuts the program down).
#include "shell/shell.h"

#include "host/clock.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "media/sound.h"
#include "media/sound_fx.h"
#include "media/stream.h"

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
    snd_load_effect_table();
    snd_create_stream_buffers(0, SND_DEFAULT_STREAM_RATE, 0);
    for (;;) {
        plat_pump_frame();
        // Until the menu pages exist: the credits music plays and a click is heard.
        snd_play_file_on_stream("data\\sounds\\credits.vag", 0);
        if (mouse_buttons_pressed & MOUSE_LEFT) snd_play(SFX_BUTTON, sound_effect_level, sound_effect_level);
        snd_service();
        host_sleep_ms(frame_ms);
    }
}

void shell_shutdown() {}
