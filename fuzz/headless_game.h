#pragma once
// For targets that run part of the game itself: the scratch folder as the
// data root and the settings home, a hidden window on the dummy video driver
// with the software renderer (the frames are the game's own drawing; nobody
// looks at them, so presents keep the picture and leave the window's pixels
// alone), the null sound device, headless message boxes, the fake clock, and
// the fatal exit turned into an exception. A fatal error shuts the window
// and the sound system down; they are brought up again for the next input.
#include <stdlib.h>

#include "host/audio.h"
#include "host/clock.h"
#include "host/dialog.h"
#include "host/display.h"
#include "host/process.h"
#include "media/sound.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "scratch_folder.h"

inline bool fuzz_headless_setup(const char* subfolder) {
    if (!fuzz_scratch::enter(subfolder)) return false;
    setenv("XDG_CONFIG_HOME", fuzz_scratch::folder_name(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    host_dialog_force_headless(true);
    host_display_keep_pictures_only(true);
    host_clock_use_fake(true, 1000);
    host_process_set_exit_hook(fuzz_scratch::throw_on_exit);
    return true;
}

// True when the window and the sound system are up (made now if needed).
inline bool fuzz_window_and_sound() {
    if (main_window && sound_on) return true;
    windowed_display = 1;
    if (!main_window) {
        if (!plat_create_main_window(SHOW_HIDDEN)) return false;
        plat_reset_input();
    }
    host_audio_select_device(HOST_AUDIO_DEVICE_NULL, 22050);
    snd_init();
    return sound_on == 1;
}

// The window system's libraries keep blocks of their own past a window's
// end, and the game keeps its caches between missions by design: leaks are
// not looked for in these targets.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
