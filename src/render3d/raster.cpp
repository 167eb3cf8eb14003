#include "render3d/raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "media/shade.h"
#include "platform/draw_target.h"
#include "platform/memory.h"
#include "render3d/batch.h"

u16* software_pixels = nullptr;
i32 software_width = 0;
i32 software_height = 0;
i32 software_pitch = 0;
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
constexpr i32 COORD_LIMIT = R3D_COORD_LIMIT;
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
    c.right = std::min(c.right, software_width);
    c.bottom = std::min({c.bottom, software_height, SPAN_ROWS});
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

// The fixed-point values of corner k that a fill reading `Used` steps.
template <u32 Used>
void corner_values(const PolygonRecord& p, i32 k, i32 cx, i32 out[SPAN_USED]) {
    out[SX] = fixed(r3d_saturate_int(static_cast<f32>(cx) + p.screen_x[k]));
    const i32 z = r3d_saturate_int(static_cast<f32>(depth_bias_int) + p.depth[k]);
    out[SZ] = fixed(std::clamp(z, 0, DEPTH_LIMIT));
    if constexpr ((Used & (1u << SU)) != 0) {
        out[SU] = fixed(std::clamp(p.texel_u[k], -COORD_LIMIT, COORD_LIMIT));
        out[SV] = fixed(std::clamp(p.texel_v[k], -COORD_LIMIT, COORD_LIMIT));
    }
    if constexpr ((Used & (1u << SR)) != 0) {
        out[SR] = fixed(p.red[k]);
        out[SG] = fixed(p.green[k]);
        out[SB] = fixed(p.blue[k]);
    }
}

// 1/n taken a hair above (2^-40 of it), for n from 1 to 2^21. For any d
// within 2^31 of zero, d times it never falls short of d / n nor reaches the
// next whole number, so truncating the product gives the truncated integer
// quotient: the steps of spans without a division, the common lengths from
// a table.
f64 fixed_inverse(i64 n) { return 1.0 / static_cast<f64>(n) * (1.0 + 0x1p-40); }
constexpr i32 SHORT_INVERSES = 1024;
const std::array<f64, SHORT_INVERSES> short_inverses = [] {
    std::array<f64, SHORT_INVERSES> t{};
    for (i32 n = 1; n < SHORT_INVERSES; ++n) t[static_cast<size_t>(n)] = fixed_inverse(n);
    return t;
}();
}  // namespace

f64 r3d_span_inverse(i64 n) {
    return n < SHORT_INVERSES ? short_inverses[static_cast<size_t>(n)] : fixed_inverse(n);
}

namespace {

// The span values a fill reads: x always, then what it steps.
constexpr u32 bit(SpanValue v) { return 1u << v; }
template <Fill F>
constexpr u32 USED = bit(SX) | bit(SZ) | (F == Fill::Textured || F == Fill::TexturedShaded ? bit(SU) | bit(SV) : 0) |
                     (F == Fill::Gouraud || F == Fill::TexturedShaded ? bit(SR) | bit(SG) | bit(SB) : 0);

// One edge into the span tables, only over the rows top..bottom (already
// inside the clip and the tables). Only the values the fill reads are
// written; each is from + k x step, stepped row by row.
template <u32 Used>
void walk_edge(const PolygonRecord& p, const i32 (&corners)[3][SPAN_USED], i32 a, i32 b, i32 cy, i32 top,
               i32 bottom) {
    i32 dy = r3d_saturate_int((static_cast<f32>(cy) + p.screen_y[b]) - (static_cast<f32>(cy) + p.screen_y[a]));
    if (dy < 0) {
        std::swap(a, b);
        dy = -dy;
    }
    const i32 start_row = r3d_saturate_int(static_cast<f32>(cy) + p.screen_y[a]);
    const i64 first = std::max<i64>(start_row, top);
    const i64 last = std::min<i64>(static_cast<i64>(start_row) + dy, bottom);
    if (first > last) return;
    const i32* from = corners[a];
    const i32* to = corners[b];
    // Corner values lie within 2^30 of each other and no row passes the far
    // corner, so every value and step fits in 32 bits once the start is found.
    i32 step[SPAN_USED], value[SPAN_USED];
    for (i32 i = 0; i < SPAN_USED; ++i) {
        if (!(Used & (1u << i))) continue;
        const i64 diff = static_cast<i64>(to[i]) - from[i];
        const i64 st = dy == 0 ? diff : diff / dy;
        step[i] = static_cast<i32>(st);
        value[i] = static_cast<i32>(from[i] + (first - start_row) * st);
    }
    for (i64 row = first; row <= last; ++row) {
        i32* left = span_left[row];
        i32* right = span_right[row];
        const i32 x = value[SX];
        if (left[SX] == EMPTY || x <= left[SX])
            for (i32 i = 0; i < SPAN_USED; ++i)
                if (Used & (1u << i)) left[i] = value[i];
        if (right[SX] == EMPTY || x >= right[SX])
            for (i32 i = 0; i < SPAN_USED; ++i)
                if (Used & (1u << i)) right[i] = value[i];
        for (i32 i = 0; i < SPAN_USED; ++i)
            if (Used & (1u << i)) value[i] += step[i];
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

// One row's span, ready to fill: pixels left..end (end inside the clip),
// `right` the span's own last pixel, which takes the right end's values
// exactly; cur holds the values at `left`.
struct Span {
    u16* frame;
    u16* depth;  // this row's depths; null without the depth buffer
    i32 left, end, right;
    i32 cur[SPAN_USED], step[SPAN_USED];
    const i32* rv;
};

// Every row of the polygon with a span of more than one pixel, handed to
// `body`; the tables are left empty behind it.
template <u32 Used, typename Body>
void for_each_span(i32 top, i32 bottom, i32 round, const Clip& clip, u16* depth, Body&& body) {
    for (i32 row = top; row <= bottom; ++row) {
        i32* lv = span_left[row];
        i32* rv = span_right[row];
        const i32 lx = lv[SX], rx = rv[SX];
        lv[SX] = EMPTY;
        rv[SX] = EMPTY;
        if (lx == EMPTY || rx == EMPTY) continue;
        Span s;
        s.left = (lx + round) >> FRACTION;
        s.right = (rx + round) >> FRACTION;
        const i32 n = s.right - s.left + 1;
        if (n <= 1) continue;
        s.end = std::min(s.right, clip.right - 1);
        const i32 left = std::max(s.left, clip.left);
        if (left > s.end) continue;  // wholly outside the clip: nothing to fill
        // One reciprocal for all the steps of the span (span values lie
        // within 2^31 of each other).
        const f64 inverse = r3d_span_inverse(n);
        for (i32 i = SZ; i < SPAN_USED; ++i) {
            if (!(Used & (1u << i))) continue;
            const i64 d = static_cast<i64>(rv[i]) - lv[i];
            const i64 q = static_cast<i64>(static_cast<f64>(d) * inverse);
            s.step[i] = static_cast<i32>(q);
            s.cur[i] = lv[i];
        }
        if (s.left < left) {
            const i64 skip = left - s.left;
            for (i32 i = SZ; i < SPAN_USED; ++i)
                if (Used & (1u << i)) s.cur[i] = static_cast<i32>(lv[i] + skip * s.step[i]);
            s.left = left;
        }
        s.frame = software_pixels + static_cast<i64>(row) * (software_pitch / 2);
        s.depth = depth ? depth + static_cast<i64>(row) * software_width : nullptr;
        s.rv = rv;
        body(s);
    }
}

// The values of each pixel of a span in turn: depth always stepped, never
// past the right end (a truncated step cannot overshoot it over the span's
// own pixels); texels and colours of the span's last pixel from the right
// end exactly.
template <Fill F, typename Pixel>
inline void step_span(Span& s, Pixel&& pixel) {
    constexpr bool textured = F == Fill::Textured || F == Fill::TexturedShaded;
    constexpr bool coloured = F == Fill::Gouraud || F == Fill::TexturedShaded;
    const i32 inner_end = std::min(s.end, s.right - 1);
    // Only the values the fill steps were set for the span.
    i32 z = s.cur[SZ], u = 0, v = 0, r = 0, g = 0, b = 0;
    const i32 dz = s.step[SZ];
    i32 du = 0, dv = 0, dr = 0, dg = 0, db = 0;
    if constexpr (textured) {
        u = s.cur[SU], v = s.cur[SV], du = s.step[SU], dv = s.step[SV];
    }
    if constexpr (coloured) {
        r = s.cur[SR], g = s.cur[SG], b = s.cur[SB], dr = s.step[SR], dg = s.step[SG], db = s.step[SB];
    }
    i32 x = s.left;
    for (; x <= inner_end; ++x) {
        pixel(x, z, u, v, coloured ? r >> FRACTION : 0, coloured ? g >> FRACTION : 0, coloured ? b >> FRACTION : 0);
        z += dz;
        if constexpr (textured) {
            u += du;
            v += dv;
        }
        if constexpr (coloured) {
            r += dr;
            g += dg;
            b += db;
        }
    }
    if (x <= s.end) {
        const i32* rv = s.rv;
        pixel(x, z, textured ? rv[SU] : 0, textured ? rv[SV] : 0, coloured ? rv[SR] >> FRACTION : 0,
              coloured ? rv[SG] >> FRACTION : 0, coloured ? rv[SB] >> FRACTION : 0);
    }
}

// Textures whose sides are powers of two, addressed by mask.
struct MaskedTexture {
    const u16* pixels;
    i32 u_mask, v_mask, row;
    u16 at(i32 u, i32 v) const { return pixels[((v >> FRACTION) & v_mask) * row + ((u >> FRACTION) & u_mask)]; }
};

bool power_of_two(i32 m) { return m > 0 && (m & (m - 1)) == 0; }

template <Fill F, bool Depth>
void fill(const PolygonRecord& p, i32 level) {
    constexpr bool textured = F == Fill::Textured || F == Fill::TexturedShaded;
    constexpr bool coloured = F == Fill::Gouraud || F == Fill::TexturedShaded;
    constexpr u32 used = USED<F>;
    if (!software_pixels || software_width <= 0 || software_height <= 0) return;
    Texture tex{};
    if constexpr (textured) {
        if (!texture_of(p, &tex)) return;
    }
    if (!shade_table) img_build_shade_tables();
    u16* depth = nullptr;
    if constexpr (Depth) {
        // The buffer is nearly always in place already: no call for it.
        const bool ready = software_depth_buffer && depth_width == software_width && depth_height == software_height;
        depth = ready ? software_depth_buffer : r3d_ensure_software_depth_buffer();
        if (!depth) return;
    }
    const Clip clip = software_clip();
    if (clip.right <= clip.left || clip.bottom <= clip.top) return;
    const i32 cx = software_width >> 1, cy = software_height >> 1;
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
    i32 corners[3][SPAN_USED];
    for (i32 k = 0; k < 3; ++k) corner_values<used>(p, k, cx, corners[k]);
    for (i32 e = 0; e < 3; ++e) walk_edge<used>(p, corners, (first + e) % 3, (first + e + 1) % 3, cy, top, bottom);

    const i32 kind = blend_kind(p);
    const i32 b = kind == 0 ? brightness(p) : 0;
    const i32 page = level != 0 ? shadow_page(level) : 0;
    const bool truncate_ends = textured && !Depth && kind != 0;
    const i32 round = truncate_ends ? 0 : 511;
    const u16 flat = pack(colour5(p.red[0]), colour5(p.green[0]), colour5(p.blue[0]));

    // Shadows: see-through texels skipped, each pixel darkened once (with
    // the depth buffer) whatever its depth.
    if (textured && level != 0 && power_of_two(tex.width) && power_of_two(tex.height)) {
        const MaskedTexture mt{tex.pixels, tex.width - 1, tex.height - 1, tex.row};
        const u16* shade = shade_table + static_cast<i64>(page) * COLOUR_COUNT;
        for_each_span<used>(top, bottom, round, clip, depth, [&](Span& s) {
            // Without branches: the texels of a shadow picture are see-through
            // or not in no order a predictor can learn.
            // The choices are made with masks, as compilers turn the
            // conditional forms back into jumps.
            step_span<F>(s, [&](i32 x, i32, i32 u, i32 v, i32, i32, i32) {
                u16 dark = static_cast<u16>(-static_cast<i32>(mt.at(u, v) != 0));
                if constexpr (Depth) {
                    const u16 d = s.depth[x];
                    dark = static_cast<u16>(dark & -static_cast<i32>(d != SHADOW_DEPTH_MARK));
                    s.depth[x] = static_cast<u16>(d ^ ((d ^ SHADOW_DEPTH_MARK) & dark));
                }
                const u16 f = s.frame[x];
                s.frame[x] = static_cast<u16>(f ^ ((f ^ shade[f & 0x7FFF]) & dark));
            });
        });
        return;
    }
    // Opaque faces: the nearer pixel wins.
    if (kind == 0 && level == 0 && (!textured || (power_of_two(tex.width) && power_of_two(tex.height)))) {
        const MaskedTexture mt{tex.pixels, tex.width - 1, tex.height - 1, tex.row};
        const u16 plain = b != 0 ? brighten(flat, b) : flat;
        for_each_span<used>(top, bottom, round, clip, depth, [&](Span& s) {
            step_span<F>(s, [&](i32 x, i32 z, i32 u, i32 v, i32 cr, i32 cg, i32 cb) {
                u16 texel = 0;
                if constexpr (textured) {
                    texel = mt.at(u, v);
                    if (texel == 0) return;
                }
                if constexpr (Depth) {
                    const i32 zi = z >> FRACTION;
                    if (zi >= s.depth[x]) return;
                    s.depth[x] = static_cast<u16>(zi);
                }
                u16 out = 0;
                if constexpr (F == Fill::Textured) {
                    if (b < 0)
                        out = shade_page(texel, -b / 2);
                    else
                        out = b > 0 ? brighten(texel, b) : texel;
                } else if constexpr (F == Fill::TexturedShaded) {
                    const u16 t = b != 0 ? brighten(texel, b) : texel;
                    out = pack(modulate(img_red(t), cr), modulate(img_green(t), cg), modulate(img_blue(t), cb));
                } else if constexpr (F == Fill::Gouraud) {
                    const u16 c = pack(colour5(cr), colour5(cg), colour5(cb));
                    out = b != 0 ? brighten(c, b) : c;
                } else {
                    out = plain;
                }
                s.frame[x] = out;
            });
        });
        return;
    }

    // Everything else (blends, textures wrapped by modulo) pixel by pixel.
    for_each_span<used>(top, bottom, round, clip, depth, [&](Span& s) {
        step_span<F>(s, [&](i32 x, i32 z, i32 u, i32 v, i32 cr, i32 cg, i32 cb) {
            u16* frame = s.frame;
            u16* zrow = s.depth;
            u16 texel = 0;
            if constexpr (textured) {
                texel = texel_at(tex, u, v);
                if (texel == 0) return;
                if (level != 0) {
                    if constexpr (Depth) {
                        if (zrow[x] == SHADOW_DEPTH_MARK) return;
                        zrow[x] = SHADOW_DEPTH_MARK;
                    }
                    frame[x] = shade_page(frame[x], page);
                    return;
                }
            }
            const i32 zi = z >> FRACTION;
            if constexpr (Depth) {
                if (kind == 0 && zi >= zrow[x]) return;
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
        });
    });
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

void r3d_set_software_target(u16* pixels, i32 width, i32 height) {
    // Transformed models hold screen offsets from the target's centre: a
    // target of another size turns them all again.
    if (width != software_width || height != software_height)
        for (ModelRecord& m : model_table)
            if (m.in_use) m.transform_dirty = 1;
    software_pixels = pixels;
    software_width = width;
    software_height = height;
    software_pitch = 2 * width;
}

u16* r3d_ensure_software_depth_buffer() {
    if (software_width <= 0 || software_height <= 0) return nullptr;
    if (software_depth_buffer && depth_width == software_width && depth_height == software_height)
        return software_depth_buffer;
    r3d_free_software_depth_buffer();
    const i64 bytes = static_cast<i64>(software_width) * software_height * 2;
    if (bytes > 0x7FFFFFFF) return nullptr;
    software_depth_buffer = static_cast<u16*>(plat_alloc(static_cast<i32>(bytes)));
    depth_width = software_width;
    depth_height = software_height;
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
