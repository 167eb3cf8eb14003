// The loading screens.
#include "media/loading_screen.h"

#include <cstring>

#include "host/clock.h"
#include "media/blit.h"
#include "media/cursor.h"
#include "media/font.h"
#include "media/sound_fx.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/translate.h"

// Holds its pictures, message and strip position between calls, so each step of a load carries on
// from the one before.
LoadingScreen loading_screen;
LoadingHooks loading_hooks = {};

namespace {

constexpr i32 LOADING_FONT = 4;
constexpr i32 FALLBACK_FONT = 0;

struct StripPace {
    i32 step;     // pixels a step moves the strip (0: a sixth of its width)
    u32 min_ms;   // least time a step lasts
    i32 divisor;  // a call moves the strip by its width / divisor
};
// The step, a sixth of the width, is larger than the twelfth that bounds the loop in move_strip,
// so a call makes exactly one step: a 640-pixel strip moves 106.
constexpr StripPace single_pace = {0, 4, 12};
// For a 640-pixel strip the bound is 640 / 6 = 106, so a call makes 53 steps and blocks for at
// least 53 x 25 = 1325 ms.
constexpr StripPace network_pace = {2, 25, 6};

const char* background_for_width(i32 width) {
    switch (width) {
    case 640: return "data\\tgas\\load640.tga";
    case 800: return "data\\tgas\\jfldng.tga";
    case 1024: return "data\\tgas\\load1024.tga";
    default: return nullptr;
    }
}

// A missing picture leaves the image empty: nothing is drawn for it.
void load_if_present(const char* path, Image* image) {
    *image = Image{};
    // The existence test must come first, because img_load_image treats a missing file as fatal. A
    // null path, from a width without a picture, stops before either call.
    if (path && img_image_exists(path) && !img_load_image(path, image)) *image = Image{};
}

void free_images() {
    plat_free_ptr(loading_screen.background.pixels);
    plat_free_ptr(loading_screen.strip.pixels);
    loading_screen.background = Image{};
    loading_screen.strip = Image{};
    loading_screen.loaded = 0;
}

void draw_message(const char* text) {
    LoadingScreen& s = loading_screen;
    // A text of one character counts as none, like an empty one: the message of an earlier call
    // stays and is drawn again.
    if (std::strlen(text) > 1) {
        std::strncpy(s.message, text, sizeof s.message - 1);
        s.message[sizeof s.message - 1] = '\0';
    }
    if (!s.message[0]) return;
    img_draw_text(s.message, draw_target.width / 2 - img_text_width(s.message) / 2,
                  draw_target.height - draw_target.height / 12);
}

void move_strip(const StripPace& pace) {
    LoadingScreen& s = loading_screen;
    const i32 sw = s.strip.width;
    // An empty strip has width 0 and leaves here. From 12 pixels up, sw / 6 is at least 2, so the
    // loop always advances.
    if (sw / 12 <= 0) return;
    const i32 band = s.strip.height / 3 * 2;
    const i32 step = pace.step ? pace.step : sw / 6;
    const i32 W = draw_target.width, H = draw_target.height;
    for (i32 moved = 0; moved < sw / pace.divisor; moved += step) {
        const u32 start = host_tick_ms();
        img_set_clip_rect(0, H - band - 2, W, band);
        // Two copies end to end hide the wrap: with sw = 640 and an offset of 106, the first
        // covers -106 to 533 and the second goes on from 534.
        img_blit_scaled_clipped(&s.strip, -s.strip_offset, H - band, sw, band);
        img_blit_scaled_clipped(&s.strip, sw - s.strip_offset, H - band, sw, band);
        plat_present_frame();
        for (;;) {
            // Pumped at least once a step, even when drawing alone has used up the least time.
            plat_pump_frame();
            if (host_tick_ms() - start >= pace.min_ms) break;
            host_sleep_ms(1);
        }
        s.strip_offset += step;
        if (s.strip_offset >= sw) s.strip_offset -= sw;
    }
}

void show(const char* message, const StripPace& pace) {
    const char* text = plat_translate_text(message ? message : "", 0);
    if (loading_hooks.report_tick) loading_hooks.report_tick();
    snd_service();
    if (loading_hooks.stop_menu_music) loading_hooks.stop_menu_music();

    AllocTagScope long_lived(ALLOC_TAG_DEFAULT);
    const i32 cursor_on = software_cursor_on;
    plat_enable_software_cursor(0);

    LoadingScreen& s = loading_screen;
    // An offset of 0 becomes a full width, which draws the same picture, since the second copy
    // then starts at 0. On the first call the width is still 0 and nothing changes.
    if (s.strip_offset < 1) s.strip_offset += s.strip.width;
    if (!s.loaded || s.loaded_width != draw_target.width) {
        free_images();
        load_if_present(background_for_width(draw_target.width), &s.background);
        load_if_present("data\\tgas\\strip.tga", &s.strip);
        // Set even when a picture was missing, so the files are not looked for again at each step,
        // only after a width change or a reset.
        s.loaded = 1;
        s.loaded_width = draw_target.width;
    }
    // The background may be absent or smaller than the screen, so what was in the frame before has
    // to be wiped first.
    plat_clear_frame_buffer();
    if (s.background.pixels)
        img_blit(&s.background, draw_target.width / 2 - s.background.width / 2,
                 draw_target.height / 2 - s.background.height / 2);
    // The loading font stays selected after every step, with a message or without.
    img_select_font(FALLBACK_FONT, 80, 80, 15);
    img_select_font(LOADING_FONT, 80, 80, 15);  // an unloaded slot leaves the fallback
    draw_message(text ? text : "");
    move_strip(pace);

    plat_enable_software_cursor(cursor_on);
}

}  // namespace

void plat_show_loading_screen(const char* message) { show(message, single_pace); }

void plat_show_network_loading_screen(const char* message) { show(message, network_pace); }

void plat_reset_loading_screen() {
    // The blocks go first: overwriting the struct would lose the only pointers to them held here.
    free_images();
    loading_screen = LoadingScreen{};
}
