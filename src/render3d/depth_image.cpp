#include "render3d/depth_image.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/gl3d.h"
#include "media/blit.h"
#include "media/draw_target.h"
#include "media/image.h"
#include "platform/display.h"
#include "render3d/batch.h"
#include "render3d/device.h"

i32 depth_buffering_on = 0;

void r3d_set_depth_buffering(i32 on) { depth_buffering_on = on ? 1 : 0; }

DepthImage2D depth_image_2d = {};
DepthTarget2D depth_target_2d = {};

namespace {

std::vector<u16> depth_values;

bool has_draw_target() { return draw_target.image_pixels && draw_target.width > 0 && draw_target.height > 0; }

bool usable(const Image* image) { return image && image->pixels && image->width > 0 && image->height > 0; }

// The depth row of draw-target row y, or null (see r3d_2d_depth_at).
u16* depth_row(i32 y) { return r3d_2d_depth_at(0, y); }

// The visible part of a rectangle: columns x0..x1 - 1, rows y0..y1 - 1.
struct Span {
    i32 x0, y0, x1, y1;
};

bool cut(i64 x, i64 y, i64 w, i64 h, i32 left, i32 top, i32 right, i32 bottom, Span* s) {
    const i64 x0 = std::max<i64>(x, left), y0 = std::max<i64>(y, top);
    const i64 x1 = std::min<i64>(x + w, right), y1 = std::min<i64>(y + h, bottom);
    if (x0 >= x1 || y0 >= y1) return false;
    *s = {static_cast<i32>(x0), static_cast<i32>(y0), static_cast<i32>(x1), static_cast<i32>(y1)};
    return true;
}

// The clip rectangle held to the target.
bool cut_to_clip(i64 x, i64 y, i64 w, i64 h, Span* s) {
    return cut(x, y, w, h, std::max(draw_target.clip_left, 0), std::max(draw_target.clip_top, 0),
               std::min(draw_target.clip_right, draw_target.width), std::min(draw_target.clip_bottom, draw_target.height),
               s);
}

// The image at its own size at (x, y), clipped to the whole target; keyed
// pixels are skipped when `keyed`. Every drawn pixel gets HUD depth.
void blit_unscaled(Image* image, i32 x, i32 y, bool keyed) {
    if (!image) return;
    image->x = x;
    image->y = y;
    r3d_begin_2d_depth();
    Span s;
    if (has_draw_target() && usable(image) &&
        cut(x, y, image->width, image->height, 0, 0, draw_target.width, draw_target.height, &s)) {
        const u16 key = static_cast<u16>(image->colour_key);
        const i32 n = s.x1 - s.x0;
        for (i32 row = s.y0; row < s.y1; ++row) {
            const u16* src = image->pixels + static_cast<i64>(row - y) * image->width + (s.x0 - x);
            u16* t = draw_target.image_pixels + static_cast<i64>(row) * draw_target.width + s.x0;
            u16* z = depth_row(row);
            if (z) z += s.x0;
            if (!keyed) {
                std::memcpy(t, src, static_cast<size_t>(n) * 2);
                if (z) std::fill(z, z + n, DEPTH_2D_HUD);
                continue;
            }
            for (i32 i = 0; i < n; ++i) {
                if (src[i] == key) continue;
                t[i] = src[i];
                if (z) z[i] = DEPTH_2D_HUD;
            }
        }
    }
    r3d_end_2d_depth();
}

// Calls op(target pixel, source pixel without bit 15, depth value or null)
// for every pixel of the image stretched to (x, y, w, h) inside the clip
// rectangle that is not the key; SHIFT is the fixed-point precision of the
// steps. A rectangle cut at the left or top starts part-way into the source.
template <int SHIFT, typename Op>
void walk_scaled(Image* image, i32 x, i32 y, u32 w, u32 h, Op op) {
    // A size of 0 would divide the steps by zero: there is nothing to draw.
    if (w == 0 || h == 0) return;
    r3d_begin_2d_depth();
    Span s;
    if (has_draw_target() && usable(image) && cut_to_clip(x, y, w, h, &s)) {
        const u16 key = static_cast<u16>(image->colour_key);
        const u64 step_x = (static_cast<u64>(image->width) << SHIFT) / w;
        const u64 step_y = (static_cast<u64>(image->height) << SHIFT) / h;
        u64 v = static_cast<u64>(s.y0 - static_cast<i64>(y)) * step_y;
        for (i32 row = s.y0; row < s.y1; ++row, v += step_y) {
            const u16* src = image->pixels + static_cast<i64>(v >> SHIFT) * image->width;
            u16* t = draw_target.image_pixels + static_cast<i64>(row) * draw_target.width;
            u16* z = depth_row(row);
            u64 u = static_cast<u64>(s.x0 - static_cast<i64>(x)) * step_x;
            for (i32 col = s.x0; col < s.x1; ++col, u += step_x) {
                const u16 p = src[u >> SHIFT] & 0x7FFF;
                if (p != key) op(t[col], p, z ? &z[col] : nullptr);
            }
        }
    }
    r3d_end_2d_depth();
}

i32 clamp31(i32 v) { return std::clamp(v, 0, 31); }

}  // namespace

void r3d_create_2d_depth_image(i32 width, i32 height) {
    r3d_free_2d_depth_image();
    if (width <= 0 || height <= 0) return;
    depth_values.assign(static_cast<size_t>(width) * static_cast<size_t>(height), DEPTH_2D_FAR);
    depth_image_2d = {depth_values.data(), width, height};
}

void r3d_free_2d_depth_image() {
    depth_values.clear();
    depth_values.shrink_to_fit();
    depth_image_2d = {};
    depth_target_2d = {};
}

void r3d_begin_2d_depth() {
    if (depth_target_2d.active) return;
    // The image follows the display: a mode change gives it the new size.
    // Without a depth buffer there is none.
    if (hardware_3d_on && zbuffer_present && display_frame_buffer && display_width > 0 && display_height > 0 &&
        (depth_image_2d.width != display_width || depth_image_2d.height != display_height))
        r3d_create_2d_depth_image(display_width, display_height);
    if (depth_image_2d.values && hardware_3d_on == 1) {
        depth_target_2d = {depth_image_2d.values, depth_image_2d.values, depth_image_2d.width, 1};
    } else {
        depth_target_2d.base = depth_target_2d.row = nullptr;
        depth_target_2d.pitch = 0;
    }
}

void r3d_end_2d_depth() { depth_target_2d.active = 0; }

u16* r3d_2d_depth_at(i32 x, i32 y) {
    if (!depth_target_2d.base || !depth_image_2d.values) return nullptr;
    // Depth belongs to screen pixels: a draw into a composed image would
    // land at the wrong place of the screen.
    if (draw_target.image_pixels != display_frame_buffer || draw_target.width != depth_image_2d.width ||
        draw_target.height != depth_image_2d.height)
        return nullptr;
    if (x < 0 || y < 0 || x >= depth_image_2d.width || y >= depth_image_2d.height) return nullptr;
    depth_target_2d.row = depth_target_2d.base + static_cast<i64>(y) * depth_target_2d.pitch;
    return depth_target_2d.row + x;
}

u16 r3d_depth_bias_value(f32 scale) {
    const f32 v = depth_bias * scale;
    if (!(v > 0.0f)) return 0;
    if (v >= 65535.0f) return 0xFFFF;
    return static_cast<u16>(v);
}

void r3d_clear_2d_depth_image() {
    if (depth_image_2d.values)
        std::fill(depth_values.begin(), depth_values.end(), DEPTH_2D_FAR);
}

void r3d_upload_2d_depth() {
    if (!hardware_3d_on || !depth_image_2d.values) return;
    host_gl3d_load_depth(depth_image_2d.values, depth_image_2d.width, depth_image_2d.height);
}

void r3d_blit_image(Image* image, i32 x, i32 y) { blit_unscaled(image, x, y, false); }

void r3d_blit_image_keyed(Image* image, i32 x, i32 y) { blit_unscaled(image, x, y, true); }

void r3d_blit_image_scaled(Image* image, i32 x, i32 y, u32 w, u32 h) {
    if (!image) return;
    image->x = x;
    image->y = y;
    const u16 depth = r3d_depth_bias_value(65535.0f);
    walk_scaled<12>(image, x, y, w, h, [depth](u16& t, u16 p, u16* z) {
        t = p;
        if (z) *z = depth;
    });
}

void r3d_blit_image_scaled_tinted(Image* image, i32 x, i32 y, u32 w, u32 h, i32 red, i32 green, i32 blue) {
    const u16 depth = r3d_depth_bias_value(65535.0f);
    walk_scaled<8>(image, x, y, w, h, [=](u16& t, u16 p, u16* z) {
        t = img_pixel(clamp31(img_red(p) + red), clamp31(img_green(p) + green), clamp31(img_blue(p) + blue));
        if (z) *z = depth;
    });
}

void r3d_draw_border(i32 x, i32 y, i32 w, i32 h) {
    r3d_begin_2d_depth();
    u16* depth = r3d_2d_depth_at(0, 0);
    img_draw_border_frame_depth(x, y, w, h, depth, depth ? depth_target_2d.pitch : 0, DEPTH_2D_HUD);
    r3d_end_2d_depth();
}

void r3d_mark_2d_depth_rect(i32 x, i32 y, i32 w, i32 h) {
    r3d_begin_2d_depth();
    i64 x0 = x, y0 = y, ww = w, hh = h;
    if (x0 < 0) {
        ww += x0;
        x0 = 0;
    }
    if (y0 < 0) {
        hh += y0;
        y0 = 0;
    }
    if (x0 + ww >= draw_target.width) ww = draw_target.width - x0;
    if (y0 + hh >= draw_target.height) hh = draw_target.height - y0;
    for (i64 row = y0; row < y0 + hh && ww > 0; ++row) {
        u16* z = depth_row(static_cast<i32>(row));
        if (z) std::fill(z + x0, z + x0 + ww, DEPTH_2D_HUD);
    }
    r3d_end_2d_depth();
}
