#include "ui/hud_clocks.h"

#include "media/blit.h"

ImageRecord hud_clock_images[HUD_CLOCK_IMAGES] = {};
Image rank_marker[RANK_MARKERS] = {};
Image hud_light_filter_night = {};
Image hud_light_filter_day = {};

// stand-in: nothing is loaded, so the filters stay empty.
void hud_load_light_filter() {}
// stand-in: nothing was loaded.
void hud_free_light_filter() {}
// stand-in: nothing is loaded, so the clocks and rank markers stay empty and
// nothing is drawn.
void hud_load_clock_images() {}
// stand-in: nothing was loaded.
void hud_free_clock_images() {}

namespace {

constexpr i32 CLOCK_ALPHA = 0;
constexpr i32 CLOCK_ALPHA_ALT = 18;
constexpr i32 CLOCK_BLENDED = 19;
constexpr i32 CLOCK_LAST_STEP = 16;

// The clock drawn for step n is record k + 1, sized by record k.
bool clock_box(i32 n, f32 scale, i32* k, i32* w, i32* h) {
    if (n < 0) return false;
    *k = n < CLOCK_LAST_STEP ? n : CLOCK_LAST_STEP;
    if (!hud_clock_images[*k + 1].image.pixels) return false;
    const Image& size = hud_clock_images[*k].image;
    *w = static_cast<i32>(scale * static_cast<f32>(static_cast<u32>(size.width)));
    *h = static_cast<i32>(scale * static_cast<f32>(static_cast<u32>(size.height)));
    return true;
}

void draw_clock(i32 n, i32 x, i32 y, f32 scale, i32 alpha_record) {
    i32 k = 0, w = 0, h = 0;
    if (!clock_box(n, scale, &k, &w, &h)) return;
    Image& clock = hud_clock_images[k + 1].image;
    const Image& alpha = hud_clock_images[alpha_record].image;
    // The alpha picture is read at the clock's size: a smaller one would be
    // read past its end, so the clock is then mixed half and half instead.
    const bool fits = alpha.pixels && alpha.width == clock.width && alpha.height >= clock.height;
    img_blit_scaled_translucent_clipped(&clock, fits ? alpha.pixels : nullptr, x - w / 2, y - h / 2, w, h);
}

}  // namespace

void hud_draw_clock_image(i32 n, i32 x, i32 y, f32 scale) { draw_clock(n, x, y, scale, CLOCK_ALPHA); }

void hud_draw_clock_image_alt(i32 n, i32 x, i32 y, f32 scale) { draw_clock(n, x, y, scale, CLOCK_ALPHA_ALT); }

void hud_draw_clock_image_blended(i32 n, i32 x, i32 y, f32 scale) {
    i32 k = 0, w = 0, h = 0;
    if (!clock_box(n, scale, &k, &w, &h) || w <= 0 || h <= 0) return;
    img_blit_scaled_keyed_clipped(&hud_clock_images[CLOCK_BLENDED].image, x - w / 2, y - h / 2, w, h);
}
