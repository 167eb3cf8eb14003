#pragma once
// The loading screens: a full-screen picture chosen by the screen width, a
// message near the bottom and a strip moving along under it, shown while
// missions and network games load. Each call draws and presents one step of
// the strip's movement, so callers call it between the parts of a load.
#include "host/types.h"
#include "media/image.h"

constexpr i32 LOADING_MESSAGE_SIZE = 256;

struct LoadingScreen {
    Image background;  // by the width it was loaded for; empty when none fits
    Image strip;
    i32 loaded;        // both images are loaded for loaded_width
    i32 loaded_width;
    i32 strip_offset;  // pixels the strip has moved left
    char message[LOADING_MESSAGE_SIZE];  // shown again when a call brings none
};

extern LoadingScreen loading_screen;

// What each step asks of the game above: the network game's tick report
// before the sound service, and the menu music stopped after it. The shell
// sets these at start-up; a null one is skipped.
struct LoadingHooks {
    void (*report_tick)();
    void (*stop_menu_music)();
};
extern LoadingHooks loading_hooks;

// Each step moves the strip a sixth of its width and lasts at least 4 ms.
void plat_show_loading_screen(const char* message);
// Steps of 2 pixels lasting at least 25 ms each, a twelfth of the strip's
// width of them per call: the other machines are waited for meanwhile.
void plat_show_network_loading_screen(const char* message);
// Frees both images and forgets the message and the strip's position.
void plat_reset_loading_screen();
