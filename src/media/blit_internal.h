#pragma once
// Clipping shared by the blitters and drawers: each call resolves its visible
// rectangle once and then walks rows with the target pitch.
#include "media/blit_wide.h"
#include "media/draw_target.h"
#include "media/image.h"

struct BlitBounds {
    i32 left, top, right, bottom;  // right and bottom exclusive
};

inline BlitBounds blit_target_bounds() { return {0, 0, draw_target.width, draw_target.height}; }

// The clip rectangle as other code may have set it directly, held to the target.
inline BlitBounds blit_clip_bounds() {
    BlitBounds b{draw_target.clip_left, draw_target.clip_top, draw_target.clip_right, draw_target.clip_bottom};
    if (b.left < 0) b.left = 0;
    if (b.top < 0) b.top = 0;
    if (b.right > draw_target.width) b.right = draw_target.width;
    if (b.bottom > draw_target.height) b.bottom = draw_target.height;
    return b;
}

// The part of (x, y, w, h) inside the bounds; false when nothing is.
struct BlitSpan {
    i32 x0, y0, x1, y1;
};
inline bool blit_cut(i64 x, i64 y, i64 w, i64 h, const BlitBounds& b, BlitSpan* s) {
    const i64 x0 = x > b.left ? x : b.left;
    const i64 y0 = y > b.top ? y : b.top;
    const i64 x1 = x + w < b.right ? x + w : b.right;
    const i64 y1 = y + h < b.bottom ? y + h : b.bottom;
    if (x0 >= x1 || y0 >= y1) return false;
    *s = {static_cast<i32>(x0), static_cast<i32>(y0), static_cast<i32>(x1), static_cast<i32>(y1)};
    return true;
}

inline u16* blit_row(i32 y) { return draw_target.image_pixels + static_cast<i64>(y) * draw_target.width; }

inline bool blit_has_target() {
    return draw_target.image_pixels && draw_target.width > 0 && draw_target.height > 0;
}

inline i32 blit_clamp31(i32 v) { return v < 0 ? 0 : v > 31 ? 31 : v; }
// A delta added to a 5-bit channel, held to -31..31: past that it moves the
// channel no further.
inline i32 blit_clamp_delta(i32 d) { return d < -31 ? -31 : d > 31 ? 31 : d; }

// Half-and-half mix of two pixels, each channel (s + t) >> 1: the shared bits
// plus half the differing ones, with each channel's low bit masked off before
// the shift so nothing crosses into the channel below.
inline u16 blit_average(u32 s, u32 t) {
    s &= 0x7FFF;
    t &= 0x7FFF;
    return static_cast<u16>((s & t) + (((s ^ t) & 0x7BDE) >> 1));
}

extern i32 img_translucent_skips_key;

// The translucent rule of the whole-target members for source s over target
// t. Each returns the pixel to store (t itself when s is skipped), computed
// without branches so that the row loops compile to vector code.
inline u16 blit_mix_half(u16 s, u16 key, u16 t) { return s == 0 || s == key ? t : blit_average(s, t); }
// With an alpha-map pixel m, whose channels weigh the source.
inline u16 blit_mix_map(u16 s, u16 m, u16 key, i32 skips_key, u16 t) {
    const auto mix = [](i32 a, i32 sc, i32 tc) {
        const i32 v = (tc * (32 - a) >> 5) + (a * sc >> 5);
        return v > 31 ? 31 : v;
    };
    const u16 out = img_pixel(mix(img_red(m), img_red(s), img_red(t)), mix(img_green(m), img_green(s), img_green(t)),
                              mix(img_blue(m), img_blue(s), img_blue(t)));
    return m == 0 || (skips_key && s == key) ? t : out;
}

inline bool blit_usable(const Image* image) {
    return image && image->pixels && image->width > 0 && image->height > 0;
}

// Calls op(target span, source pixels under it, count) for each row of the
// span s (inside the target) of the image stretched to (x, y, w, h), stepping
// through the source in fixed point with SHIFT fraction bits counted from
// the rectangle's corner. At the image's own width the source pixels are the
// image's row itself; otherwise the stepped pixels are first gathered into a
// short buffer, so that op is always a plain loop over two arrays that
// compiles to vector code.
// Every row steps through the same source columns, so a span that fits the
// buffer works its columns out once, and rows that repeat the source row
// above them (an image drawn taller than it is) reuse its gathered pixels.
template <int SHIFT, typename Op>
void blit_scaled_rows(const Image* image, i32 x, i32 y, i32 w, i32 h, const BlitSpan& s, Op op) {
    const u16* src = image->pixels;
    const i32 span = s.x1 - s.x0;
    const i64 step_y = (static_cast<i64>(image->height) << SHIFT) / h;
    i64 pos_y = static_cast<i64>(s.y0 - y) * step_y;
    if (w == image->width) {
        // One source pixel a column: the row maps straight across.
        for (i32 row = s.y0; row < s.y1; ++row, pos_y += step_y)
            op(blit_row(row) + s.x0, src + (pos_y >> SHIFT) * image->width + (s.x0 - x), span);
        return;
    }
    constexpr i32 CHUNK = 256;
    u16 gathered[CHUNK];
    const i64 step_x = (static_cast<i64>(image->width) << SHIFT) / w;
    if (span <= CHUNK) {
        i32 column[CHUNK];
        i64 pos_x = static_cast<i64>(s.x0 - x) * step_x;
        for (i32 i = 0; i < span; ++i, pos_x += step_x) column[i] = static_cast<i32>(pos_x >> SHIFT);
        // With wide vectors a row's columns are gathered by permutes.
        BlitWideColumns plan;
        const bool wide = blit_wide_on && blit_wide_plan(column, span, &plan);
        i64 gathered_row = -1;
        for (i32 row = s.y0; row < s.y1; ++row, pos_y += step_y) {
            const i64 source_row = pos_y >> SHIFT;
            if (source_row != gathered_row) {
                const u16* from = src + source_row * image->width;
                if (wide)
                    blit_wide_gather(gathered, from, plan);
                else
                    for (i32 i = 0; i < span; ++i) gathered[i] = from[column[i]];
                gathered_row = source_row;
            }
            op(blit_row(row) + s.x0, gathered, span);
        }
        return;
    }
    for (i32 row = s.y0; row < s.y1; ++row, pos_y += step_y) {
        const u16* source_row = src + (pos_y >> SHIFT) * image->width;
        u16* t = blit_row(row);
        i64 pos_x = static_cast<i64>(s.x0 - x) * step_x;
        for (i32 col = s.x0; col < s.x1; col += CHUNK) {
            const i32 n = s.x1 - col < CHUNK ? s.x1 - col : CHUNK;
            for (i32 i = 0; i < n; ++i, pos_x += step_x) gathered[i] = source_row[pos_x >> SHIFT];
            op(t + col, gathered, n);
        }
    }
}
