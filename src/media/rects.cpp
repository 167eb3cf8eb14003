// Rectangle fills, tints and captures, the grid, the box and the selection brackets.
#include "media/blit.h"
#include "media/blit_internal.h"

#include <cstring>

namespace {

// Common loop of the fills and tints: blit_cut reduces the rectangle to a span whose x1 and y1 are
// exclusive, and op gets a pointer to each target pixel left.
template <typename Op> void walk_rect(i32 x, i32 y, i32 w, i32 h, const BlitBounds& bounds, Op op) {
    BlitSpan s;
    if (!blit_has_target() || !blit_cut(x, y, w, h, bounds, &s)) return;
    for (i32 row = s.y0; row < s.y1; ++row) {
        u16* t = blit_row(row);
        for (i32 col = s.x0; col < s.x1; ++col) op(t + col);
    }
}

void fill(i32 x, i32 y, i32 w, i32 h, u16 colour) {
    walk_rect(x, y, w, h, blit_target_bounds(), [colour](u16* t) { *t = colour; });
}

void tint(i32 x, i32 y, i32 w, i32 h, i32 dr, i32 dg, i32 db, const BlitBounds& bounds) {
    // Channels are moved separately and held to 0..31, so red 28 with dr 6 stops at 31 and does
    // not spill into another channel.
    walk_rect(x, y, w, h, bounds, [dr, dg, db](u16* t) {
        *t = img_pixel(blit_clamp31(img_red(*t) + dr), blit_clamp31(img_green(*t) + dg),
                       blit_clamp31(img_blue(*t) + db));
    });
}

}  // namespace

void img_clear_rect(i32 x, i32 y, i32 w, i32 h) { fill(x, y, w, h, 0); }
void img_fill_rect(i32 x, i32 y, i32 w, i32 h, u16 colour) { fill(x, y, w, h, colour); }

void img_tint_rect(i32 x, i32 y, i32 w, i32 h, i32 dr, i32 dg, i32 db) {
    tint(x, y, w, h, dr, dg, db, blit_target_bounds());
}

void img_capture_rect(ImageRecord* record, i32 x, i32 y, i32 w, i32 h) {
    if (!record) return;
    // Position and size are recorded even when nothing can be copied. The pixel buffer is not
    // allocated here and must already have room for w * h pixels.
    Image& image = record->image;
    image.x = x;
    image.y = y;
    image.width = w;
    image.height = h;
    if (!image.pixels || !draw_target.image_pixels || w <= 0 || h <= 0) return;
    // The sums are 64-bit so that x + w cannot overflow. With x = -3 and w = 10 on a wide enough
    // target, columns 0..6 are copied into columns 3..9 of the image; the columns outside the
    // target keep their old pixels.
    const i64 x0 = x > 0 ? x : 0, y0 = y > 0 ? y : 0;
    const i64 x1 = static_cast<i64>(x) + w < draw_target.width ? static_cast<i64>(x) + w : draw_target.width;
    const i64 y1 = static_cast<i64>(y) + h < draw_target.height ? static_cast<i64>(y) + h : draw_target.height;
    if (x0 >= x1 || y0 >= y1) return;
    for (i64 row = y0; row < y1; ++row)
        std::memcpy(image.pixels + (row - y) * w + (x0 - x), draw_target.image_pixels + row * draw_target.width + x0,
                    static_cast<size_t>(x1 - x0) * 2);
}

void img_tint_rect_clipped(i32 x, i32 y, i32 w, i32 h, i32 dr, i32 dg, i32 db) {
    tint(x, y, w, h, dr, dg, db, blit_clip_bounds());
}

void img_draw_grid(i32 dx, i32 dy, i32 r, i32 g, i32 b) {
    // Channels come in as 0..255 and are cut to five bits, 255 to 31; the box and the brackets
    // pass theirs on unshifted.
    const u16 colour = img_pixel(r >> 3, g >> 3, b >> 3);
    const i32 width = draw_target.width;
    const i32 height = draw_target.height;
    // A step of 0 or less would never advance: no lines in that direction.
    if (dx > 0)
        for (i64 col = dx; col < width; col += dx) fill(static_cast<i32>(col), 1, 1, height - 2, colour);
    // The 64-bit counter can step past the height without overflowing. Lines start at 1 and are 2
    // short, leaving the border pixels free.
    if (dy > 0)
        for (i64 row = dy; row < height; row += dy) fill(1, static_cast<i32>(row), width - 2, 1, colour);
}

void img_draw_box(i32 w, i32 h, i32 x, i32 y, i32 r, i32 g, i32 b) {
    // (x, y) is the middle, with the half size rounded up: w = 5 at x = 10 covers columns 7 to 11.
    fill(static_cast<i32>(x - (static_cast<i64>(w) + 1) / 2), static_cast<i32>(y - (static_cast<i64>(h) + 1) / 2), w,
         h, img_pixel(r, g, b));
}

void img_draw_bracket_frame(i32 x, i32 y, i32 w, i32 h, i32 r, i32 g, i32 b) {
    if (!blit_has_target()) return;
    constexpr u16 SHADOW = 0x1084;
    const u16 colour = img_pixel(r, g, b);
    // The shadow reaches one pixel right of and below the frame, so the frame
    // keeps one pixel back from the clip rectangle's right and bottom edges.
    BlitBounds inside = blit_clip_bounds();
    inside.right -= 1;
    inside.bottom -= 1;
    const i32 eighth = w / 8;
    const i32 right = x + w - 1;
    const i32 bottom = y + h - 1;
    // The shadow goes down first so the frame itself always stays in colour.
    for (int pass = 0; pass < 2; ++pass) {
        // The shadow pass shifts the pieces by one pixel: the horizontal arms down, the upright
        // sides to the right.
        const i32 o = pass == 0 ? 1 : 0;
        const u16 c = pass == 0 ? SHADOW : colour;
        const auto draw = [&](i32 px, i32 py, i32 pw, i32 ph) {
            walk_rect(px, py, pw, ph, inside, [c](u16* t) { *t = c; });
        };
        draw(x, y + o, eighth, 1);
        draw(x + w - eighth, y + o, eighth, 1);
        draw(x, bottom + o, eighth, 1);
        draw(x + w - eighth, bottom + o, eighth, 1);
        // The sides run the full height, while the top and bottom have only an arm of an eighth of
        // the width at each corner.
        draw(x + o, y + 1, 1, h - 1);
        draw(right + o, y, 1, h);
    }
}
