// The draw target, its clip rectangle, and the unscaled blitters.
#include "media/blit.h"

#include <cstring>

#include "media/blit_internal.h"

i32 img_translucent_skips_key;

namespace {

// The part of the draw target that a push keeps; the clip rectangle is not in it.
struct SavedTarget {
    u16* image_pixels;
    u16* text_pixels;
    i32 width;
    i32 height;
};
SavedTarget saved_target;

// Calls op(target row pointer, source index, count) for each visible row of
// the image placed at (x, y).
template <typename Op> void walk_unscaled(Image* image, i32 x, i32 y, const BlitBounds& bounds, Op op) {
    if (!image) return;
    // Stored before any check, so an image that ends up wholly cut away still records where it was
    // asked to be drawn.
    image->x = x;
    image->y = y;
    BlitSpan s;
    if (!blit_has_target() || !blit_usable(image) || !blit_cut(x, y, image->width, image->height, bounds, &s))
        return;
    const i32 n = s.x1 - s.x0;
    // Source positions count from the image's own corner. For an image 10 wide at (-3, 5), row 7
    // cut to start at column 0 begins at source index 2 * 10 + 3 = 23. The product is 64-bit so
    // that large images don't overflow it.
    for (i32 row = s.y0; row < s.y1; ++row)
        op(blit_row(row) + s.x0, static_cast<i64>(row - y) * image->width + (s.x0 - x), n);
}

void blit_opaque(Image* image, i32 x, i32 y, const BlitBounds& bounds) {
    // Read before walk_unscaled has tested the image for null, hence the test here as well.
    const u16* src = image ? image->pixels : nullptr;
    walk_unscaled(image, x, y, bounds,
                  [src](u16* t, i64 si, i32 n) { std::memcpy(t, src + si, static_cast<size_t>(n) * 2); });
}

void blit_keyed(Image* image, i32 x, i32 y, const BlitBounds& bounds) {
    const u16* src = image ? image->pixels : nullptr;
    const u16 key = image ? static_cast<u16>(image->colour_key) : 0;
    walk_unscaled(image, x, y, bounds, [src, key](u16* t, i64 si, i32 n) {
        const u16* s = src + si;
        // Written as a select so the loop compiles to vector blends.
        for (i32 i = 0; i < n; ++i) t[i] = s[i] == key ? t[i] : s[i];
    });
}

}  // namespace

void img_set_clip_rect(i32 x, i32 y, i32 w, i32 h) {
    // Summed in 64 bits so a huge width can't wrap. The left edge is cut, not shifted: x = -10
    // with w = 50 gives columns 0 to 40. The limits come from the current target's size, so the
    // target must be set first.
    const i64 right = static_cast<i64>(x) + w;
    const i64 bottom = static_cast<i64>(y) + h;
    draw_target.clip_left = x < 0 ? 0 : x;
    draw_target.clip_top = y < 0 ? 0 : y;
    draw_target.clip_right = static_cast<i32>(right > draw_target.width ? draw_target.width : right);
    draw_target.clip_bottom = static_cast<i32>(bottom > draw_target.height ? draw_target.height : bottom);
}

// There is one slot, not a stack: a second push before the pop overwrites the first.
void img_push_target() {
    saved_target = {draw_target.image_pixels, draw_target.text_pixels, draw_target.width, draw_target.height};
}

// The clip rectangle stays as it was last set, so a caller that changed it for the other target
// has to set it again.
void img_pop_target() {
    draw_target.image_pixels = saved_target.image_pixels;
    draw_target.text_pixels = saved_target.text_pixels;
    draw_target.width = saved_target.width;
    draw_target.height = saved_target.height;
}

void img_blit(Image* image, i32 x, i32 y) { blit_opaque(image, x, y, blit_target_bounds()); }
void img_blit_clipped(Image* image, i32 x, i32 y) { blit_opaque(image, x, y, blit_clip_bounds()); }
void img_blit_keyed(Image* image, i32 x, i32 y) { blit_keyed(image, x, y, blit_target_bounds()); }
void img_blit_keyed_clipped(Image* image, i32 x, i32 y) { blit_keyed(image, x, y, blit_clip_bounds()); }

void img_blit_translucent(Image* image, const u16* alpha_map, i32 x, i32 y) {
    const u16* src = image ? image->pixels : nullptr;
    const u16 key = image ? static_cast<u16>(image->colour_key) : 0;
    const i32 skips_key = img_translucent_skips_key;
    walk_unscaled(image, x, y, blit_target_bounds(), [src, key, alpha_map, skips_key](u16* t, i64 si, i32 n) {
        const u16* s = src + si;
        if (alpha_map) {
            // The map is read at the same index as the source, so it needs the image's width and
            // row order.
            const u16* m = alpha_map + si;
            for (i32 i = 0; i < n; ++i) t[i] = blit_mix_map(s[i], m[i], key, skips_key, t[i]);
        } else {
            for (i32 i = 0; i < n; ++i) t[i] = blit_mix_half(s[i], key, t[i]);
        }
    });
}
