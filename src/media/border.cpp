// The nine-part frame drawn around panels, cut from one 32-pixel-wide image.
#include <algorithm>

#include "media/blit.h"
#include "media/blit_internal.h"
#include "platform/memory.h"

namespace {

constexpr i32 BORDER_PART = 16;

Image border_image;
i32 border_tried;

// Where the frame's pixels also leave a depth (null: nowhere).
struct DepthPlane {
    u16* values;
    i32 pitch;
    u16 value;
};

// Draws the part (sx, sy, sw, sh) of the border keyed at (dx, dy).
void draw_part(i32 sx, i32 sy, i32 sw, i32 sh, i32 dx, i32 dy, const DepthPlane& depth) {
    BlitSpan s;
    if (!blit_cut(dx, dy, sw, sh, blit_target_bounds(), &s)) return;
    const u16 key = static_cast<u16>(border_image.colour_key);
    for (i32 row = s.y0; row < s.y1; ++row) {
        const u16* src = border_image.pixels + static_cast<i64>(sy + row - dy) * border_image.width + sx - dx;
        u16* t = blit_row(row);
        u16* z = depth.values ? depth.values + static_cast<i64>(row) * depth.pitch : nullptr;
        for (i32 col = s.x0; col < s.x1; ++col) {
            if (src[col] == key) continue;
            t[col] = src[col];
            if (z) z[col] = depth.value;
        }
    }
}

}  // namespace

namespace {

// The two frames differ only at the right-hand corners. The 3D layer's frame
// draws its corners first and stops the top and bottom edges where the
// right-hand corners start. The software frame runs those edges on to the
// frame's right end, drawn first so the corners lie over them: a corner's
// keyed pixels then show the edge beneath.
enum class EdgeEnd { at_right_corners, at_frame_end };

void corners(i32 x, i32 y, i32 w, i32 h, const DepthPlane& z) {
    const i32 p = BORDER_PART;
    const i32 half = p / 2;
    draw_part(0, 0, p, p, x - half, y - half, z);
    draw_part(p, 0, p, p, x + w - half, y - half, z);
    draw_part(0, p, p, p, x - half, y + h - half, z);
    draw_part(p, p, p, p, x + w - half, y + h - half, z);
}

void draw_border(i32 x, i32 y, i32 w, i32 h, const DepthPlane& z, EdgeEnd end) {
    if (!border_tried) {
        border_tried = 1;
        img_load_image("data\\tgas\\border.tga", &border_image);
    }
    // The parts are cut at fixed places: art smaller than that draws nothing.
    if (!blit_has_target() || !border_image.pixels || border_image.width < 2 * BORDER_PART ||
        border_image.height < 2 * BORDER_PART)
        return;
    const i32 p = BORDER_PART;
    const i32 half = p / 2;
    if (end == EdgeEnd::at_right_corners) corners(x, y, w, h, z);
    // Edge pieces are one row (column) each: only those on the target matter.
    const i64 first_row = std::max<i64>(static_cast<i64>(y) + half, 0);
    const i64 last_row = std::min<i64>(static_cast<i64>(y) + h - half - 1, draw_target.height - 1);
    for (i64 row = first_row; row <= last_row; ++row) {
        draw_part(0, p, p, 1, x - half, static_cast<i32>(row), z);
        draw_part(p, p, p, 1, x + w - half, static_cast<i32>(row), z);
    }
    const i64 first_col = std::max<i64>(static_cast<i64>(x) + half, 0);
    const i64 edge_end = end == EdgeEnd::at_right_corners ? static_cast<i64>(x) + w - half - 1 : static_cast<i64>(x) + w - 1;
    const i64 last_col = std::min<i64>(edge_end, draw_target.width - 1);
    for (i64 col = first_col; col <= last_col; ++col) {
        draw_part(p, 0, 1, p, static_cast<i32>(col), y - half, z);
        draw_part(p, p, 1, p, static_cast<i32>(col), y + h - half, z);
    }
    if (end == EdgeEnd::at_frame_end) corners(x, y, w, h, z);
}

}  // namespace

void img_draw_border_frame(i32 x, i32 y, i32 w, i32 h) { draw_border(x, y, w, h, DepthPlane{}, EdgeEnd::at_frame_end); }

void img_draw_border_frame_depth(i32 x, i32 y, i32 w, i32 h, u16* depth, i32 depth_pitch, u16 value) {
    draw_border(x, y, w, h, DepthPlane{depth, depth_pitch, value}, EdgeEnd::at_right_corners);
}

void img_draw_border_frame_at(i32 x, i32 y, i32 w, i32 h) { img_draw_border_frame(x, y, w, h); }

void img_free_border() {
    plat_free_ptr(border_image.pixels);
    border_image = Image{};
    border_tried = 0;
}
