// Shadows, tints, glows, darkening, alpha blending and the camouflage remap.
#include "media/shade.h"

#include <algorithm>

#include "media/blit_internal.h"
#include "media/draw_target.h"
#include "media/texture_hooks.h"
#include "platform/display.h"
#include "platform/memory.h"

u16* shade_table;
i32* grey_level_table;
u16* half_grey_table;
u32 blend_table[32][32];

namespace {

bool blend_table_built;

// Pixels of the target's size that light the remap while a pattern is tiled.
const u16* light_layer;

// Each 5-bit channel of p moved by its delta and held to 0..31.
u16 add_to_channels(u32 p, i32 dr, i32 dg, i32 db) {
    return img_pixel(blit_clamp31(img_red(p) + dr), blit_clamp31(img_green(p) + dg), blit_clamp31(img_blue(p) + db));
}

// Calls op(target pixel, source index, target index) for every pixel of the
// rectangle (x, y, w, h) inside the bounds, with the image stretched over the
// rectangle in 8.8 steps counted from its corner (so a rectangle that starts
// outside the bounds starts part-way into the source). Unscaled drawing is
// the case w, h = the image's size, where the step is exactly one pixel.
template <typename Op> void for_each_scaled(const Image* image, i32 x, i32 y, i32 w, i32 h, BlitBounds bounds, Op op) {
    BlitSpan s;
    if (!blit_usable(image) || w <= 0 || h <= 0 || !blit_has_target() || !blit_cut(x, y, w, h, bounds, &s)) return;
    if (w == image->width && h == image->height) {
        // One source pixel per step: rows map straight across.
        for (i32 ty = s.y0; ty < s.y1; ++ty) {
            const i64 source = (static_cast<i64>(ty) - y) * image->width - x;
            const i64 target_row = static_cast<i64>(ty) * draw_target.width;
            u16* row = blit_row(ty);
            for (i32 tx = s.x0; tx < s.x1; ++tx) op(row[tx], source + tx, target_row + tx);
        }
        return;
    }
    const i64 step_x = (static_cast<i64>(image->width) << 8) / w;
    const i64 step_y = (static_cast<i64>(image->height) << 8) / h;
    for (i32 ty = s.y0; ty < s.y1; ++ty) {
        const i64 source_row = ((static_cast<i64>(ty) - y) * step_y >> 8) * image->width;
        const i64 target_row = static_cast<i64>(ty) * draw_target.width;
        u16* row = blit_row(ty);
        i64 pos_x = (static_cast<i64>(s.x0) - x) * step_x;
        for (i32 tx = s.x0; tx < s.x1; ++tx, pos_x += step_x) op(row[tx], source_row + (pos_x >> 8), target_row + tx);
    }
}

template <typename Op> void for_each_unscaled(const Image* image, i32 x, i32 y, BlitBounds bounds, Op op) {
    if (image) for_each_scaled(image, x, y, image->width, image->height, bounds, op);
}

// Every channel of p moved by the same amount, up (lighten) or down by n
// (0..31), held to 0..31: add_to_channels with one delta, written with 16-bit
// min and max so that the row loops compile to vector code on 16-bit lanes.
template <bool Lighten> u16 move_channels(u16 p, i16 n) {
    const auto one = [n](i32 c) -> i16 {
        if constexpr (Lighten) return std::min<i16>(static_cast<i16>(c + n), 31);
        else return static_cast<i16>(std::max<i16>(static_cast<i16>(c), n) - n);
    };
    return static_cast<u16>(one((p >> 10) & 31) << 10 | one((p >> 5) & 31) << 5 | one(p & 31));
}

template <bool Lighten> void shadow_by(Image* image, i32 x, i32 y, i32 w, i32 h, i16 n, BlitBounds bounds) {
    BlitSpan s;
    if (!blit_usable(image) || w <= 0 || h <= 0 || !blit_has_target() || !blit_cut(x, y, w, h, bounds, &s)) return;
    const u16 key = static_cast<u16>(image->colour_key);
    const bool wide = blit_wide_on != 0;
    if (wide && blit_wide_shadow_rect({image->pixels, image->width, image->height, x, y, w, h, s.x0, s.y0, s.x1, s.y1, 8},
                                      key, n, Lighten))
        return;
    blit_scaled_rows<8>(image, x, y, w, h, s, [key, n, wide](u16* t, const u16* src, i32 count) {
        if (wide) return blit_wide_shadow_row(t, src, count, key, n, Lighten);
        for (i32 i = 0; i < count; ++i) t[i] = src[i] != key ? move_channels<Lighten>(t[i], n) : t[i];
    });
}

void shadow(Image* image, i32 x, i32 y, i32 w, i32 h, i32 delta, BlitBounds bounds) {
    if (!image) return;
    // A channel holds 0..31, so any delta past 31 either way moves it as far.
    const i32 d = blit_clamp_delta(delta);
    if (d > 0)
        shadow_by<true>(image, x, y, w, h, static_cast<i16>(d), bounds);
    else
        shadow_by<false>(image, x, y, w, h, static_cast<i16>(-d), bounds);
}

u16 blend(u32 s, u32 t, i32 a) {
    const auto mix = [a](i32 sc, i32 tc) {
        const u32 v = blend_table[a][sc] + blend_table[31 - a][tc];
        return static_cast<i32>(v > 31 ? 31 : v);
    };
    return img_pixel(mix(img_red(s), img_red(t)), mix(img_green(s), img_green(t)), mix(img_blue(s), img_blue(t)));
}

// The hardware path: the texture made from the image goes to the batch.
bool emitted_as_quad(const Image* image, i32 x, i32 y, i32 w, i32 h) {
    if (!hardware_3d_on || image->texture_id <= 0) return false;
    texture_hooks.emit_quad(image->texture_id, x, y, w, h, 0, 0, image->width, image->height);
    texture_hooks.step_depth_bias();
    return true;
}

void draw_alpha(Image* image, i32 x, i32 y, i32 w, i32 h) {
    if (!image) return;
    image->x = x;
    image->y = y;
    if (emitted_as_quad(image, x, y, w, h)) return;
    img_build_blend_table();
    const u16* src = image->pixels;
    const i32 pixel_count = image->width * image->height;
    // Bit 15 of an alpha image's pixel belongs to its alpha: only the colour
    // is the key.
    const u16 key = static_cast<u16>(image->colour_key & 0x7FFF);
    const bool skips_key = img_translucent_skips_key != 0;
    for_each_scaled(image, x, y, w, h, blit_clip_bounds(), [&](u16& t, i64 si, i64) {
        if (skips_key && (src[si] & 0x7FFF) == key) return;
        const i32 a = img_alpha_at(src, pixel_count, static_cast<i32>(si));
        if (a != 0) t = blend(src[si], t, a);
    });
}

// The table's block, made when it is missing; true when it was made now. The
// tables hold nothing but what their builders compute from the colour alone
// and nobody writes into them, so a table that is there already is built.
template <typename T> bool table_block(T*& table, i32 count) {
    if (table) return false;
    // The tables outlive every screen, so they never take the caller's tag.
    AllocTagScope long_lived(ALLOC_TAG_DEFAULT);
    table = static_cast<T*>(plat_alloc(count * static_cast<i32>(sizeof(T))));
    return true;
}

// One channel of the remap: the source and target parts after the tint by
// the light colour f, mixed by the alpha map's channel (map < 0: no map)
// weighed by the light, or without a map by the light alone.
i32 remap_channel(i32 d, i32 t, i32 f, bool tinted, i32 light, i32 map) {
    const i32 source = tinted ? ((d + 1) * (f + 1)) >> 5 : d;
    const i32 target = tinted ? ((f + 1) * t) >> 5 : t;
    if (map < 0) return (target + light * source / 32) >> 1;
    const i32 a = (light * map) >> 5;
    const i32 sum = source * (a + 1) + (32 - a) * target;
    return sum >= 1024 ? 31 : sum >> 5;
}

}  // namespace

void img_build_shade_tables() {
    if (!table_block(shade_table, SHADE_LEVELS * COLOUR_COUNT)) return;
    for (i32 level = 0; level < SHADE_LEVELS; ++level) {
        const i32 cut = 2 * level + 2;
        u16* block = shade_table + level * COLOUR_COUNT;
        for (i32 c = 0; c < COLOUR_COUNT; ++c) block[c] = add_to_channels(static_cast<u32>(c), -cut, -cut, -cut);
    }
}

void img_build_grey_table() {
    const bool grey_made = table_block(grey_level_table, COLOUR_COUNT);
    const bool half_made = table_block(half_grey_table, COLOUR_COUNT);
    if (!grey_made && !half_made) return;
    for (i32 c = 0; c < COLOUR_COUNT; ++c) {
        const i32 r = img_red(c), g = img_green(c), b = img_blue(c);
        const i32 level = ((r >> 1) + (g >> 1) + (b >> 1)) / 3;
        grey_level_table[c] = (level > SHADE_LEVELS - 1 ? SHADE_LEVELS - 1 : level) * COLOUR_COUNT;
        const i32 grey = (r + g + b) / 6;
        half_grey_table[c] = static_cast<u16>(grey * 1057);  // grey in all three channels
    }
}

void img_build_colour_tables() {
    img_build_shade_tables();
    img_build_grey_table();
}

void img_free_colour_tables() {
    plat_free_ptr(shade_table);
    plat_free_ptr(grey_level_table);
    plat_free_ptr(half_grey_table);
}

void img_build_blend_table() {
    if (blend_table_built) return;
    for (u32 a = 0; a < 32; ++a)
        for (u32 b = 0; b < 32; ++b) blend_table[a][b] = a * b / 31;
    blend_table_built = true;
}

i32 img_is_key_colour(u32 colour) {
    return img_red(colour) >= 28 && img_green(colour) <= 4 && img_blue(colour) >= 28 ? 1 : 0;
}

void img_blit_scaled_shadow(Image* image, i32 x, i32 y, i32 w, i32 h, i32 delta) {
    shadow(image, x, y, w, h, delta, blit_target_bounds());
}

void img_blit_scaled_shadow_clipped(Image* image, i32 x, i32 y, i32 w, i32 h, i32 delta) {
    shadow(image, x, y, w, h, delta, blit_clip_bounds());
}

void img_blit_scaled_wide(Image* image, i32 x, i32 y, i32 w, i32 h, i32 r, i32 g, i32 b) {
    if (!image) return;
    const i32 wide = static_cast<i32>(static_cast<f32>(w) * 1.45f);
    const i32 flat = static_cast<i32>(static_cast<f32>(h) * 0.75f);
    if (wide <= 0 || flat < 1) return;
    const i32 left = x - (wide - w) / 2;
    const i32 top = y + (h - flat) / 2;
    const u16* src = image->pixels;
    const u16 key = static_cast<u16>(image->colour_key);
    const i32 kr = r >> 1, kg = g >> 1, kb = b >> 1;
    for_each_scaled(image, left, top, wide, flat, blit_clip_bounds(), [&](u16& t, i64 si, i64) {
        const u16 s = src[si];
        if (s == key) return;
        t = add_to_channels(t, kr * img_red(s) >> 5, kg * img_green(s) >> 5, kb * img_blue(s) >> 5);
    });
}

void img_blit_scaled_tinted_clipped(Image* image, i32 x, i32 y, i32 w, i32 h, i32 dr, i32 dg, i32 db) {
    if (!image) return;
    const u16* src = image->pixels;
    const u16 key = static_cast<u16>(image->colour_key);
    for_each_scaled(image, x, y, w, h, blit_clip_bounds(), [&](u16& t, i64 si, i64) {
        const u16 s = src[si] & 0x7FFF;
        if (s != key) t = add_to_channels(s, dr, dg, db);
    });
}

void img_blit_darken(Image* image, i32 x, i32 y) {
    if (!image) return;
    if (!shade_table || !grey_level_table) img_build_colour_tables();
    const u16* src = image->pixels;
    const u16 key = static_cast<u16>(image->colour_key);
    for_each_unscaled(image, x, y, blit_clip_bounds(), [&](u16& t, i64 si, i64) {
        const u16 s = src[si];
        if (s != key) t = shade_table[grey_level_table[s & 0x7FFF] + (t & 0x7FFF)];
    });
}

void img_draw_alpha(Image* image, i32 x, i32 y) {
    if (image) draw_alpha(image, x, y, image->width, image->height);
}

void img_draw_alpha_scaled(Image* image, i32 x, i32 y, i32 w, i32 h) { draw_alpha(image, x, y, w, h); }

void img_blit_scaled_remap(const Image* image, const u16* alpha_map, i32 x, i32 y, i32 w, i32 h,
                           const u16* colour_table, u32 skip_colour) {
    if (!image || !colour_table) return;
    const u16* src = image->pixels;
    const u16 key = static_cast<u16>(image->colour_key);
    for_each_scaled(image, x, y, w, h, blit_clip_bounds(), [&](u16& t, i64 si, i64 ti) {
        const u16 d = src[si];
        const u16 c = alpha_map ? alpha_map[si] : d;
        if (c == 0 || (!alpha_map && d == key)) return;
        if (img_is_key_colour(d) || img_is_key_colour(c) || img_is_key_colour(t)) return;
        i32 light = 0;
        u16 f = colour_table[1];
        if (light_layer) {
            const u16 l = light_layer[ti];
            if (l == 0 || img_is_key_colour(l)) return;
            light = img_red(l) + 1;
            f = colour_table[l & 0x1F];
        }
        const bool tinted = f != 0;
        const bool mapped = alpha_map != nullptr;
        const u16 result = img_pixel(remap_channel(img_red(d), img_red(t), img_red(f), tinted, light, mapped ? img_red(c) : -1),
                                remap_channel(img_green(d), img_green(t), img_green(f), tinted, light, mapped ? img_green(c) : -1),
                                remap_channel(img_blue(d), img_blue(t), img_blue(f), tinted, light, mapped ? img_blue(c) : -1));
        if (t != skip_colour && result != 0) t = result;
    });
}

i32 img_tile_pattern(Image* image, const Image* light_image, const Image* pattern, const Image* alpha_image) {
    if (!blit_usable(image) || !blit_usable(pattern)) return 0;
    const i32 pw = pattern->width, ph = pattern->height;
    const i64 image_count = static_cast<i64>(image->width) * image->height;
    const i64 picture_count = static_cast<i64>(pw) * (ph - 1);

    // The colour table is the pattern's first 32 pixels; a pattern smaller
    // than that has black for the rest rather than whatever follows it.
    u16 colours[32] = {};
    const i64 pattern_count = static_cast<i64>(pw) * ph;
    for (i64 i = 0; i < 32 && i < pattern_count; ++i) colours[i] = pattern->pixels[i];

    // Layers from other files are taken only when they cover what is read of them.
    const u16* alpha_map = nullptr;
    if (blit_usable(alpha_image) &&
        static_cast<i64>(alpha_image->width) * (alpha_image->height - 1) >= picture_count)
        alpha_map = alpha_image->pixels + alpha_image->width;
    const u16* light = nullptr;
    if (blit_usable(light_image) && static_cast<i64>(light_image->width) * light_image->height >= image_count)
        light = light_image->pixels;

    img_push_target();
    draw_target.image_pixels = image->pixels;
    draw_target.text_pixels = image->pixels;
    draw_target.width = image->width;
    draw_target.height = image->height;
    draw_target.clip_left = 0;
    draw_target.clip_top = 0;
    draw_target.clip_right = image->width;
    draw_target.clip_bottom = image->height;
    light_layer = light;

    if (ph > 1) {
        const Image picture{pattern->pixels + pw, pw, ph - 1, pattern->colour_key, 0, 0, 0};
        for (i32 y = 0; y <= image->height; y += ph)
            for (i32 x = 0; x <= image->width; x += pw)
                img_blit_scaled_remap(&picture, alpha_map, x, y, pw, ph, colours, image->colour_key);
    }

    // The layer belongs to this image: a later remap into another target must not read it.
    light_layer = nullptr;
    img_pop_target();
    draw_target.clip_left = 0;
    draw_target.clip_top = 0;
    draw_target.clip_right = draw_target.width;
    draw_target.clip_bottom = draw_target.height;
    return 1;
}
