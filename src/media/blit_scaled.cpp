// The scaled blitters: integer fixed-point steps through the source (8.8 for
// most members, 20.12 for the clipped opaque and keyed ones).
#include "media/blit.h"

#include <cstring>

#include "media/blit_internal.h"

namespace {

// Records where the image was asked to go and cuts (x, y, w, h) to the
// bounds; false when nothing of it is drawn.
bool place_scaled(Image* image, i32 x, i32 y, i32 w, i32 h, const BlitBounds& bounds, BlitSpan* s) {
    if (!image) return false;
    image->x = x;
    image->y = y;
    return blit_has_target() && blit_usable(image) && w > 0 && h > 0 && blit_cut(x, y, w, h, bounds, s);
}

// Calls op(target pixel, source index) for each visible pixel of the image
// stretched to (x, y, w, h). The source position of a visible pixel counts from
// the drawn rectangle's corner, so a rectangle starting outside the bounds
// starts part-way into the source.
template <int SHIFT, typename Op>
void walk_scaled(Image* image, i32 x, i32 y, i32 w, i32 h, const BlitBounds& bounds, Op op) {
    BlitSpan s;
    if (!place_scaled(image, x, y, w, h, bounds, &s)) return;
    if (w == image->width && h == image->height) {
        // Drawn at its own size (every object at zoom 1): each step is exactly
        // one source pixel, so the rows map straight across and the loop is a
        // plain one the compiler turns into vector code.
        for (i32 row = s.y0; row < s.y1; ++row) {
            u16* t = blit_row(row);
            const i64 source = static_cast<i64>(row - y) * image->width - x;
            for (i32 col = s.x0; col < s.x1; ++col) op(t + col, source + col);
        }
        return;
    }
    const i64 step_x = (static_cast<i64>(image->width) << SHIFT) / w;
    const i64 step_y = (static_cast<i64>(image->height) << SHIFT) / h;
    const i64 start_x = static_cast<i64>(s.x0 - x) * step_x;
    i64 pos_y = static_cast<i64>(s.y0 - y) * step_y;
    for (i32 row = s.y0; row < s.y1; ++row, pos_y += step_y) {
        u16* t = blit_row(row);
        const i64 source_row = (pos_y >> SHIFT) * image->width;
        i64 pos_x = start_x;
        for (i32 col = s.x0; col < s.x1; ++col, pos_x += step_x) op(t + col, source_row + (pos_x >> SHIFT));
    }
}

// The rows of the image stretched to (x, y, w, h) once it is placed: see
// blit_scaled_rows.
template <int SHIFT, typename Op>
void walk_scaled_rows(Image* image, i32 x, i32 y, i32 w, i32 h, const BlitBounds& bounds, Op op) {
    BlitSpan s;
    if (place_scaled(image, x, y, w, h, bounds, &s)) blit_scaled_rows<SHIFT>(image, x, y, w, h, s, op);
}

constexpr int STEP_8_8 = 8;
constexpr int STEP_20_12 = 12;

void copy_row(u16* t, const u16* s, i32 n) { std::memmove(t, s, static_cast<size_t>(n) * 2); }

}  // namespace

void img_blit_scaled(Image* image, i32 x, i32 y, i32 w, i32 h) {
    walk_scaled_rows<STEP_8_8>(image, x, y, w, h, blit_target_bounds(), copy_row);
}

void img_blit_scaled_keyed(Image* image, i32 x, i32 y, i32 w, i32 h) {
    const u16 key = image ? static_cast<u16>(image->colour_key) : 0;
    walk_scaled_rows<STEP_8_8>(image, x, y, w, h, blit_target_bounds(), [key](u16* t, const u16* s, i32 n) {
        for (i32 i = 0; i < n; ++i) t[i] = s[i] == key ? t[i] : s[i];
    });
}

void img_blit_scaled_translucent(Image* image, const u16* alpha_map, i32 x, i32 y, i32 w, i32 h) {
    const u16* src = image ? image->pixels : nullptr;
    const u16 key = image ? static_cast<u16>(image->colour_key) : 0;
    const i32 skips_key = img_translucent_skips_key;
    if (alpha_map)
        walk_scaled<STEP_8_8>(image, x, y, w, h, blit_target_bounds(), [src, key, alpha_map, skips_key](u16* t, i64 si) {
            *t = blit_mix_map(src[si], alpha_map[si], key, skips_key, *t);
        });
    else
        walk_scaled<STEP_8_8>(image, x, y, w, h, blit_target_bounds(),
                              [src, key](u16* t, i64 si) { *t = blit_mix_half(src[si], key, *t); });
}

void img_blit_scaled_translucent_clipped(Image* image, const u16* alpha_map, i32 x, i32 y, i32 w, i32 h) {
    const u16* src = image ? image->pixels : nullptr;
    const u16 key = image ? static_cast<u16>(image->colour_key & 0x7FFF) : 0;
    walk_scaled<STEP_8_8>(image, x, y, w, h, blit_clip_bounds(), [src, key, alpha_map](u16* t, i64 si) {
        const u16 s = src[si];
        const bool is_key = (s & 0x7FFF) == key;
        if (!alpha_map) {
            if (s != 0 && !is_key) *t = blit_average(s, *t);
            return;
        }
        const u16 m = alpha_map[si];
        if (m == 0 || (img_translucent_skips_key && is_key)) return;
        const u16 d = *t;
        // This member weighs the source by a + 1, so a full map reproduces it.
        const auto mix = [](i32 a, i32 sc, i32 tc) { return blit_clamp31(((a + 1) * sc + tc * (32 - a)) >> 5); };
        *t = img_pixel(mix(img_red(m), img_red(s), img_red(d)), mix(img_green(m), img_green(s), img_green(d)),
                       mix(img_blue(m), img_blue(s), img_blue(d)));
    });
}

void img_blit_scaled_keyed_clipped(Image* image, i32 x, i32 y, i32 w, i32 h) {
    const u16 key = image ? static_cast<u16>(image->colour_key) : 0;
    BlitSpan s;
    if (!place_scaled(image, x, y, w, h, blit_clip_bounds(), &s)) return;
    const bool wide = blit_wide_on != 0;
    if (wide && blit_wide_keyed_rect({image->pixels, image->width, image->height, x, y, w, h, s.x0, s.y0, s.x1, s.y1,
                                      STEP_20_12},
                                     key))
        return;
    blit_scaled_rows<STEP_20_12>(image, x, y, w, h, s, [key, wide](u16* t, const u16* src, i32 n) {
        if (wide) return blit_wide_keyed_row(t, src, n, key);
        for (i32 i = 0; i < n; ++i) {
            const u16 p = src[i] & 0x7FFF;
            t[i] = p != key ? p : t[i];
        }
    });
}

void img_blit_scaled_clipped(Image* image, i32 x, i32 y, i32 w, i32 h) {
    walk_scaled_rows<STEP_20_12>(image, x, y, w, h, blit_clip_bounds(), copy_row);
}
