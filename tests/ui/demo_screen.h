#pragma once
// What the HUD's golden frames need around the demo mission: a full-screen
// display at a chosen resolution (a window keeps its one size), back to a
// window afterwards, and the fonts the start-up loads for the gauges' and the
// panels' text.
#include "media/font.h"
#include "platform/startup.h"
#include "shell/config.h"

struct FullScreenAt {
    explicit FullScreenAt(i32 resolution_bits) {
        config_block.resolution_bits = resolution_bits;
        windowed_display = 0;
    }
    ~FullScreenAt() { windowed_display = 1; }
    FullScreenAt(const FullScreenAt&) = delete;
    FullScreenAt& operator=(const FullScreenAt&) = delete;
};

struct StartUpFonts {
    StartUpFonts() {
        for (i32 slot : {0, 10}) img_load_font(slot, "data\\fonts\\font10.tga");
    }
    ~StartUpFonts() {
        for (i32 slot : {0, 10}) img_free_font(slot);
    }
    StartUpFonts(const StartUpFonts&) = delete;
    StartUpFonts& operator=(const StartUpFonts&) = delete;
};
