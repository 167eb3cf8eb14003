#include "render3d/raster.h"

#include <algorithm>
#include <cmath>

#include "media/shade.h"
#include "platform/draw_target.h"
#include "platform/memory.h"
#include "render3d/batch.h"

u16* r3d_software_pixels = nullptr;
i32 r3d_software_width = 0;
i32 r3d_software_height = 0;
u16* software_depth_buffer = nullptr;
i32 span_left[SPAN_ROWS][SPAN_VALUES];
i32 span_right[SPAN_ROWS][SPAN_VALUES];

namespace {

i32 depth_width = 0;
i32 depth_height = 0;

// Fixed-point values of a span end, in this order.
enum SpanValue { SX, SZ, SU, SV, SR, SG, SB, SPAN_USED };
constexpr i32 FRACTION = 10;
constexpr i32 EMPTY = -1;
constexpr i32 COORD_LIMIT = 1 << 19;
// Corner depths stay clear of the shadow mark and of the far value.
constexpr i32 DEPTH_LIMIT = SHADOW_DEPTH_MARK - 1;
constexpr i32 TEXTURE_ROW = 128;
constexpr i32 COLOURS_ALL_FULL = 9 * 255;

enum class Fill { Flat, Gouraud, Textured, TexturedShaded };

struct Clip {
    i32 left, top, right, bottom;
};

// The draw target's clip rectangle held to the software target and the span tables.
Clip software_clip() {
    Clip c{draw_target.clip_left, draw_target.clip_top, draw_target.clip_right, draw_target.clip_bottom};
    c.left = std::max(c.left, 0);
    c.top = std::max(c.top, 0);
    c.right = std::min(c.right, r3d_software_width);
    c.bottom = std::min({c.bottom, r3d_software_height, SPAN_ROWS});
    return c;
}

i32 floor_mod(i32 value, i32 m) {
    const i32 r = value % m;
    return r < 0 ? r + m : r;
}

i32 clamp31(i32 c) { return std::clamp(c, 0, 31); }

u16 pack(i32 r, i32 g, i32 b) { return static_cast<u16>((r << 10) | (g << 5) | b); }

u16 shade_page(u16 colour, i32 page) {
    return shade_table[static_cast<i64>(page) * COLOUR_COUNT + (colour & 0x7FFF)];
}

u16 brighten(u16 c, i32 b) { return pack(clamp31(img_red(c) + b), clamp31(img_green(c) + b), clamp31(img_blue(c) + b)); }

u16 halfway(u16 a, u16 f) {
    return pack((img_red(a) + img_red(f)) / 2, (img_green(a) + img_green(f)) / 2, (img_blue(a) + img_blue(f)) / 2);
}

// A colour of 0..255 as a 5-bit channel.
i32 colour5(i32 c) { return c >= 256 ? 31 : std::max(c, 0) / 8; }

i32 modulate(i32 channel, i32 colour) { return std::min(31, channel * std::max(colour, 0) / 256); }

// Shadow triangles darken by a shade page chosen from the level.
i32 shadow_page(i32 level) {
    const i32 p = -(level / 4);
    if (p > 15) return 15;
    return p <= 0 ? 1 : p;
}

struct Texture {
    const u16* pixels;
    i32 width, height, row;
};

bool texture_of(const PolygonRecord& p, Texture* t) {
    if (!p.textured || !p.texture_pixels || p.texture_height <= 0 || p.texture_width <= 0) return false;
    // Model textures are 128 wide; anything else wraps at its own width.
    t->pixels = p.texture_pixels;
    t->width = p.texture_width == TEXTURE_ROW ? TEXTURE_ROW : p.texture_width;
    t->height = p.texture_height;
    t->row = p.texture_pitch >= p.texture_width ? p.texture_pitch : p.texture_width;
    return true;
}

// Sizes that are powers of two wrap with a mask (the same as the floor modulo).
i32 wrap(i32 value, i32 m) { return (m & (m - 1)) == 0 ? value & (m - 1) : floor_mod(value, m); }

u16 texel_at(const Texture& t, i32 u, i32 v) {
    return t.pixels[wrap(v >> FRACTION, t.height) * t.row + wrap(u >> FRACTION, t.width)];
}

i32 fixed(i32 value) { return value * (1 << FRACTION); }

void corner_values(const PolygonRecord& p, i32 k, i32 cx, i32 out[SPAN_USED]) {
    out[SX] = fixed(r3d_saturate_int(static_cast<f32>(cx) + p.screen_x[k]));
    const i32 z = r3d_saturate_int(static_cast<f32>(depth_bias_int) + p.depth[k]);
    out[SZ] = fixed(std::clamp(z, 0, DEPTH_LIMIT));
    out[SU] = fixed(std::clamp(p.texel_u[k], -COORD_LIMIT, COORD_LIMIT));
    out[SV] = fixed(std::clamp(p.texel_v[k], -COORD_LIMIT, COORD_LIMIT));
    out[SR] = fixed(p.red[k]);
    out[SG] = fixed(p.green[k]);
    out[SB] = fixed(p.blue[k]);
}

// One edge into the span tables, only over the rows top..bottom (already
// inside the clip and the tables).
void walk_edge(const PolygonRecord& p, i32 a, i32 b, i32 cx, i32 cy, i32 top, i32 bottom) {
    i32 dy = r3d_saturate_int((static_cast<f32>(cy) + p.screen_y[b]) - (static_cast<f32>(cy) + p.screen_y[a]));
    if (dy < 0) {
        std::swap(a, b);
        dy = -dy;
    }
    const i32 start_row = r3d_saturate_int(static_cast<f32>(cy) + p.screen_y[a]);
    i32 from[SPAN_USED], to[SPAN_USED];
    i64 step[SPAN_USED];
    corner_values(p, a, cx, from);
    corner_values(p, b, cx, to);
    for (i32 i = 0; i < SPAN_USED; ++i) {
        const i64 diff = static_cast<i64>(to[i]) - from[i];
        step[i] = dy == 0 ? diff : diff / dy;
    }
    const i64 first = std::max<i64>(start_row, top);
    const i64 last = std::min<i64>(static_cast<i64>(start_row) + dy, bottom);
    for (i64 row = first; row <= last; ++row) {
        const i64 k = row - start_row;
        i32 values[SPAN_USED];
        for (i32 i = 0; i < SPAN_USED; ++i) values[i] = static_cast<i32>(from[i] + k * step[i]);
        i32* left = span_left[row];
        i32* right = span_right[row];
        if (left[SX] == EMPTY || values[SX] <= left[SX]) std::copy(values, values + SPAN_USED, left);
        if (right[SX] == EMPTY || values[SX] >= right[SX]) std::copy(values, values + SPAN_USED, right);
    }
}

i32 blend_kind(const PolygonRecord& p) {
    if (p.flags & POLY_HALF_BLEND) return 1;
    return (p.flags & POLY_MASK_BLEND) ? 2 : 0;
}

i32 brightness(const PolygonRecord& p) {
    const i32 s = (p.corners >> 3) & 15;
    if (s == 0) return 0;
    return (s & 8) ? 2 * (s & 7) : -2 * (s & 7);
}

template <Fill F, bool Depth>
void fill(const PolygonRecord& p, i32 level) {
    constexpr bool textured = F == Fill::Textured || F == Fill::TexturedShaded;
    constexpr bool coloured = F == Fill::Gouraud || F == Fill::TexturedShaded;
    if (!r3d_software_pixels || r3d_software_width <= 0 || r3d_software_height <= 0) return;
    Texture tex{};
    if constexpr (textured) {
        if (!texture_of(p, &tex)) return;
    }
    if (!shade_table) img_build_shade_tables();
    u16* depth = nullptr;
    if constexpr (Depth) {
        depth = r3d_ensure_software_depth_buffer();
        if (!depth) return;
    }
    const Clip clip = software_clip();
    if (clip.right <= clip.left || clip.bottom <= clip.top) return;
    const i32 cx = r3d_software_width >> 1, cy = r3d_software_height >> 1;
    f32 min_y = p.screen_y[0], max_y = p.screen_y[0];
    i32 first = 0;
    for (i32 k = 1; k < 3; ++k) {
        if (p.screen_y[k] < min_y) {
            min_y = p.screen_y[k];
            first = k;
        }
        max_y = std::max(max_y, p.screen_y[k]);
    }
    i32 top = r3d_saturate_int(static_cast<f32>(cy) + min_y);
    i32 bottom = r3d_saturate_int(static_cast<f32>(cy) + max_y);
    if (bottom < clip.top || top >= clip.bottom) return;
    top = std::clamp(top, clip.top, clip.bottom - 1);
    bottom = std::clamp(bottom, clip.top, clip.bottom - 1);
    if (bottom <= top) return;
    for (i32 e = 0; e < 3; ++e) walk_edge(p, (first + e) % 3, (first + e + 1) % 3, cx, cy, top, bottom);

    const i32 kind = blend_kind(p);
    const i32 b = kind == 0 ? brightness(p) : 0;
    const i32 page = level != 0 ? shadow_page(level) : 0;
    const bool truncate_ends = textured && !Depth && kind != 0;
    const i32 round = truncate_ends ? 0 : 511;
    const u16 flat = pack(colour5(p.red[0]), colour5(p.green[0]), colour5(p.blue[0]));
    for (i32 row = top; row <= bottom; ++row) {
        i32* lv = span_left[row];
        i32* rv = span_right[row];
        if (lv[SX] != EMPTY && rv[SX] != EMPTY) {
            i32 left = (lv[SX] + round) >> FRACTION;
            const i32 right = (rv[SX] + round) >> FRACTION;
            const i32 n = right - left + 1;
            if (n > 1) {
                i32 cur[SPAN_USED], step[SPAN_USED];
                for (i32 i = SZ; i < SPAN_USED; ++i) {
                    step[i] = static_cast<i32>((static_cast<i64>(rv[i]) - lv[i]) / n);
                    cur[i] = lv[i];
                }
                if (left < clip.left) {
                    const i64 skip = clip.left - left;
                    for (i32 i = SZ; i < SPAN_USED; ++i) cur[i] = static_cast<i32>(lv[i] + skip * step[i]);
                    left = clip.left;
                }
                const i32 end = std::min(right, clip.right - 1);
                u16* frame = r3d_software_pixels + static_cast<i64>(row) * r3d_software_width;
                u16* zrow = Depth ? depth + static_cast<i64>(row) * r3d_software_width : nullptr;
                for (i32 x = left; x <= end; ++x) {
                    // Only what this fill reads is stepped; the last pixel
                    // takes the right end's values exactly.
                    const bool last = x == right;
                    i32 z = 0, u = 0, v = 0, cr = 0, cg = 0, cb = 0;
                    if constexpr (Depth) {
                        z = cur[SZ];
                        if ((step[SZ] > 0 && z > rv[SZ]) || (step[SZ] < 0 && z < rv[SZ])) z = rv[SZ];
                        cur[SZ] += step[SZ];
                    }
                    if constexpr (textured) {
                        u = last ? rv[SU] : cur[SU];
                        v = last ? rv[SV] : cur[SV];
                        cur[SU] += step[SU];
                        cur[SV] += step[SV];
                    }
                    if constexpr (coloured) {
                        cr = (last ? rv[SR] : cur[SR]) >> FRACTION;
                        cg = (last ? rv[SG] : cur[SG]) >> FRACTION;
                        cb = (last ? rv[SB] : cur[SB]) >> FRACTION;
                        cur[SR] += step[SR];
                        cur[SG] += step[SG];
                        cur[SB] += step[SB];
                    }
                    u16 texel = 0;
                    if constexpr (textured) {
                        texel = texel_at(tex, u, v);
                        if (texel == 0) continue;
                        if (level != 0) {
                            if constexpr (Depth) {
                                if (zrow[x] == SHADOW_DEPTH_MARK) continue;
                                zrow[x] = SHADOW_DEPTH_MARK;
                            }
                            frame[x] = shade_page(frame[x], page);
                            continue;
                        }
                    }
                    const i32 zi = z >> FRACTION;
                    if constexpr (Depth) {
                        if (kind == 0 && zi >= zrow[x]) continue;
                        zrow[x] = static_cast<u16>(zi);
                    }
                    const u16 f = frame[x];
                    u16 out = 0;
                    if (kind == 2) {
                        if constexpr (F == Fill::TexturedShaded)
                            out = pack(modulate(img_red(f), cr), modulate(img_green(f), cg), modulate(img_blue(f), cb));
                        else
                            out = f & 0x7FFF;
                    } else if constexpr (F == Fill::Textured) {
                        if (kind == 1)
                            out = halfway(texel, f);
                        else if (b < 0)
                            out = shade_page(texel, -b / 2);
                        else
                            out = b > 0 ? brighten(texel, b) : texel;
                    } else if constexpr (F == Fill::TexturedShaded) {
                        const u16 t = kind == 1 ? halfway(texel, f) : (b != 0 ? brighten(texel, b) : texel);
                        out = pack(modulate(img_red(t), cr), modulate(img_green(t), cg), modulate(img_blue(t), cb));
                    } else {
                        const u16 c = coloured ? pack(colour5(cr), colour5(cg), colour5(cb)) : flat;
                        if (kind == 1)
                            out = halfway(c, f);
                        else
                            out = b != 0 ? brighten(c, b) : c;
                    }
                    frame[x] = out;
                }
            }
        }
        lv[SX] = EMPTY;
        rv[SX] = EMPTY;
    }
}

bool all_colours_full(const PolygonRecord& p) {
    i32 sum = 0;
    for (i32 k = 0; k < 3; ++k) sum += p.red[k] + p.green[k] + p.blue[k];
    return sum >= COLOURS_ALL_FULL;
}

bool one_colour(const PolygonRecord& p) {
    return p.red[0] == p.red[1] && p.red[1] == p.red[2] && p.green[0] == p.green[1] && p.green[1] == p.green[2] &&
           p.blue[0] == p.blue[1] && p.blue[1] == p.blue[2];
}

// A textured fill without a usable texture draws the face in its colours;
// a shadow without one draws nothing.
bool untextured(const PolygonRecord& p, i32 level, void (*gouraud)(const PolygonRecord*, i32)) {
    Texture t{};
    if (texture_of(p, &t)) return false;
    if (level == 0) gouraud(&p, level);
    return true;
}

}  // namespace

i32 r3d_saturate_int(f32 value) {
    if (!(value == value)) return 0;
    if (value >= static_cast<f32>(COORD_LIMIT)) return COORD_LIMIT;
    if (value <= -static_cast<f32>(COORD_LIMIT)) return -COORD_LIMIT;
    return static_cast<i32>(value);
}

void r3d_set_software_target(u16* pixels, i32 width, i32 height) {
    // Transformed models hold screen offsets from the target's centre: a
    // target of another size turns them all again.
    if (width != r3d_software_width || height != r3d_software_height)
        for (ModelRecord& m : model_table)
            if (m.in_use) m.transform_dirty = 1;
    r3d_software_pixels = pixels;
    r3d_software_width = width;
    r3d_software_height = height;
}

u16* r3d_ensure_software_depth_buffer() {
    if (r3d_software_width <= 0 || r3d_software_height <= 0) return nullptr;
    if (software_depth_buffer && depth_width == r3d_software_width && depth_height == r3d_software_height)
        return software_depth_buffer;
    r3d_free_software_depth_buffer();
    const i64 bytes = static_cast<i64>(r3d_software_width) * r3d_software_height * 2;
    if (bytes > 0x7FFFFFFF) return nullptr;
    software_depth_buffer = static_cast<u16*>(plat_alloc(static_cast<i32>(bytes)));
    depth_width = r3d_software_width;
    depth_height = r3d_software_height;
    r3d_clear_software_depth_buffer();
    return software_depth_buffer;
}

void r3d_clear_software_depth_buffer() {
    if (software_depth_buffer)
        std::fill_n(software_depth_buffer, static_cast<i64>(depth_width) * depth_height, SOFTWARE_DEPTH_FAR);
}

void r3d_free_software_depth_buffer() {
    if (software_depth_buffer) plat_free(reinterpret_cast<void**>(&software_depth_buffer));
    software_depth_buffer = nullptr;
    depth_width = depth_height = 0;
}

void r3d_reset_span_buffers() {
    std::fill_n(&span_left[0][0], SPAN_ROWS * SPAN_VALUES, EMPTY);
    std::fill_n(&span_right[0][0], SPAN_ROWS * SPAN_VALUES, EMPTY);
}

// The tables start empty, as after a reset.
namespace {
[[maybe_unused]] const bool spans_ready = (r3d_reset_span_buffers(), true);
}

void r3d_fill_textured_depth(const PolygonRecord* p, i32 level) {
    if (!p || untextured(*p, level, r3d_fill_gouraud_depth)) return;
    if (level == 0 && !all_colours_full(*p))
        fill<Fill::TexturedShaded, true>(*p, level);
    else
        fill<Fill::Textured, true>(*p, level);
}

void r3d_fill_textured_shaded_depth(const PolygonRecord* p, i32 level) {
    if (!p || untextured(*p, level, r3d_fill_gouraud_depth)) return;
    fill<Fill::TexturedShaded, true>(*p, level);
}

void r3d_fill_gouraud_depth(const PolygonRecord* p, i32 level) {
    if (!p) return;
    if (one_colour(*p))
        fill<Fill::Flat, true>(*p, level);
    else
        fill<Fill::Gouraud, true>(*p, level);
}

void r3d_fill_flat_depth(const PolygonRecord* p, i32 level) {
    if (p) fill<Fill::Flat, true>(*p, level);
}

void r3d_fill_textured(const PolygonRecord* p, i32 level) {
    if (!p || untextured(*p, level, r3d_fill_gouraud)) return;
    if (level == 0 && !all_colours_full(*p))
        fill<Fill::TexturedShaded, false>(*p, level);
    else
        fill<Fill::Textured, false>(*p, level);
}

void r3d_fill_textured_shaded(const PolygonRecord* p, i32 level) {
    if (!p || untextured(*p, level, r3d_fill_gouraud)) return;
    fill<Fill::TexturedShaded, false>(*p, level);
}

void r3d_fill_gouraud(const PolygonRecord* p, i32 level) {
    if (!p) return;
    if (one_colour(*p))
        fill<Fill::Flat, false>(*p, level);
    else
        fill<Fill::Gouraud, false>(*p, level);
}

void r3d_fill_flat(const PolygonRecord* p, i32 level) {
    if (p) fill<Fill::Flat, false>(*p, level);
}
