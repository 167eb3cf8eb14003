/*
 * Holds the pictures drawn over units and ground, loads and frees the clocks and light filters,
 * and draws a progress clock for a step. Both loaders call their own free function first, so
 * loading again replaces the old set. The three draw functions share clock_box, which turns a step
 * into a record and a scaled size. Two of them then go through draw_clock and differ only in the
 * alpha picture they pass.
 */
#include "ui/hud_clocks.h"

#include <cstdio>
#include <initializer_list>

#include "media/blit.h"
#include "platform/display.h"
#include "platform/memory.h"
#include "render3d/textures.h"

ImageRecord hud_clock_images[HUD_CLOCK_IMAGES] = {};
Image rank_marker[RANK_MARKERS] = {};
Image hud_light_filter_night = {};
Image hud_light_filter_day = {};
Image hud_light_glow_colour = {};
Image hud_light_glow_alpha = {};

namespace {

const char* const light_filter_night_file = "data\\tgas\\lgtfilt.tga";
const char* const light_filter_day_file = "data\\tgas\\lgtfilta.tga";
const char* const light_glow_colour_file = "data\\tgas\\lgtfilth.tga";
const char* const light_glow_alpha_file = "data\\tgas\\lgtfiltb.tga";

}  // namespace

void hud_free_light_filter() {
    // Id 0 stands for no texture. Clearing it after the release keeps a second call, such as the
    // one that opens hud_load_light_filter, from releasing the same texture twice.
    if (hud_light_filter_night.texture_id != 0) tex_release(hud_light_filter_night.texture_id);
    hud_light_filter_night.texture_id = 0;
    for (Image* image : {&hud_light_filter_night, &hud_light_filter_day, &hud_light_glow_colour, &hud_light_glow_alpha})
        if (image->pixels) plat_free_ptr(image->pixels);
}

void hud_load_light_filter() {
    AllocTagScope tag(ALLOC_TAG_DEFAULT);
    hud_free_light_filter();
    img_load_image(light_filter_night_file, &hud_light_filter_night);
    img_load_image(light_filter_day_file, &hud_light_filter_day);
    img_load_image(light_glow_colour_file, &hud_light_glow_colour);
    img_load_image(light_glow_alpha_file, &hud_light_glow_alpha);
    const Image& c = hud_light_glow_colour;
    const Image& a = hud_light_glow_alpha;
    // The glow texture reads the alpha picture at the colour's size.
    if (hardware_3d_on && c.pixels && a.pixels && a.width == c.width && a.height == c.height)
        hud_light_filter_night.texture_id = tex_create_alpha(c.pixels, a.pixels, c.width, c.height, 0);
}

void hud_load_clock_images() {
    AllocTagScope tag(ALLOC_TAG_DEFAULT);
    hud_free_clock_images();
    for (i32 i = 0; i < HUD_CLOCK_IMAGES; ++i) {
        ImageRecord& record = hud_clock_images[i];
        // The record index fixes the file name, and the constants below rely on it: 17 gives
        // clock17, 18 gives clocka1 and 19 gives clocka2.
        if (i == 0)
            std::snprintf(record.path, sizeof record.path, "data\\clock\\clocka.tga");
        else if (i < 18)
            std::snprintf(record.path, sizeof record.path, "data\\clock\\clock%d.tga", i);
        else
            std::snprintf(record.path, sizeof record.path, "data\\clock\\clocka%d.tga", i - 17);
        img_load_image(record.path, &record.image);
    }
}

void hud_free_clock_images() {
    for (ImageRecord& record : hud_clock_images)
        if (record.image.pixels) plat_free_ptr(record.image.pixels);
}

namespace {

constexpr i32 CLOCK_ALPHA = 0;
constexpr i32 CLOCK_ALPHA_ALT = 18;
constexpr i32 CLOCK_BLENDED = 19;
constexpr i32 CLOCK_LAST_STEP = 16;

// The clock drawn for step n is record k + 1, sized by record k.
bool clock_box(i32 n, f32 scale, i32* k, i32* w, i32* h) {
    // Step 0 draws record 1 at the size of record 0; step 16 and above draw record 17 at the size
    // of record 16. On false, w and h are left as they were, so callers must not use them.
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
    // Half the size is taken off each coordinate because the blit wants the top-left corner.
    img_blit_scaled_translucent_clipped(&clock, fits ? alpha.pixels : nullptr, x - w / 2, y - h / 2, w, h);
}

}  // namespace

void hud_draw_clock_image(i32 n, i32 x, i32 y, f32 scale) { draw_clock(n, x, y, scale, CLOCK_ALPHA); }

void hud_draw_clock_image_alt(i32 n, i32 x, i32 y, f32 scale) { draw_clock(n, x, y, scale, CLOCK_ALPHA_ALT); }

void hud_draw_clock_image_blended(i32 n, i32 x, i32 y, f32 scale) {
    i32 k = 0, w = 0, h = 0;
    // Here the step decides only the size and whether anything is drawn: the picture is record 19
    // for each step. A small scale can truncate a side to 0, which also draws nothing.
    if (!clock_box(n, scale, &k, &w, &h) || w <= 0 || h <= 0) return;
    img_blit_scaled_keyed_clipped(&hud_clock_images[CLOCK_BLENDED].image, x - w / 2, y - h / 2, w, h);
}
