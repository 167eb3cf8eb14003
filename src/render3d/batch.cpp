/*
 * Turns sprites, glows, shadows and lit polygons into screen-space triangles, collects them in
 * triangle_batch and later draws them through the batch_device function table. An emitter writes
 * three vertices at r3d_triangle_count * 3, then r3d_close_batch_triangle stores the texture, mode
 * and clip and advances the count. Depth comes from depth_bias, which is stepped nearer between
 * objects and borrowed for a moment by glows. r3d_take_batch hands over the count and resets it
 * but leaves the vertices in place, so r3d_flush_batch has to draw them before new triangles
 * overwrite them.
 */
#include "render3d/batch.h"

#include <algorithm>

#include "map/res_reader.h"
#include "media/image.h"
#include "platform/display.h"
#include "platform/draw_target.h"
#include "render3d/depth_image.h"
#include "render3d/device.h"
#include "render3d/model.h"
#include "render3d/raster.h"
#include "render3d/textures.h"
#include "sim/rotation.h"

TriangleBatch triangle_batch;
i32 r3d_triangle_count = 0;
i32 screen_fade_level = 0;
i32 glow_counter = 0;
i32 night_sprite_flag = 0;
f32 depth_step = HARDWARE_DEPTH_STEP;
// The integer copy starts at 32685, the whole part of the software start depth.
i32 depth_bias_int = static_cast<i32>(SOFTWARE_DEPTH_START);

namespace {

// Filled by position, so the entries must stay in the order of the BatchDevice fields.
constexpr BatchDevice HOST_DEVICE = {
    host_gl3d_set_viewport, host_gl3d_set_blending,     host_gl3d_set_depth,      host_gl3d_set_specular,
    host_gl3d_bind_page,    host_gl3d_set_point_filter, host_gl3d_draw_triangles,
};

// A shade of 280 is a channel at full; what lies above full turns partly
// into highlight.
constexpr f32 FULL_SHADE = 280.0f;
// Night takes most of the red and some of the green out of lit triangles.
constexpr f32 NIGHT_TINT[3] = {0.6f, 0.4f, 0.1f};
// One step of a brightness code: 2 x 10 / 256 of full.
constexpr f32 BRIGHTNESS_STEP = 2.0f * 10.0f / 256.0f;
constexpr i32 BRIGHTER_BIT = 8;
// Depths of polygon corners are 2^15 times finer than the bias.
constexpr f32 CORNER_DEPTH_SCALE = 1.0f / 32768.0f;
constexpr f32 GLOW_ALPHA = 0.4f;
constexpr f32 FAINT_ALPHA = 0.15f;  // glows of day missions
constexpr f32 FLASH_ALPHA = 0.8f;
// Glow centres: 64 times the light's colour (84 at night, over a doubled
// rectangle); the rim a quarter of it.
constexpr i32 GLOW_SHADE = 64;
constexpr i32 NIGHT_GLOW_SHADE = 84;
constexpr u16 GLOW_NIGHT_FLAGS = POLY_HALF_BLEND;
constexpr u16 GLOW_DAY_FLAGS = POLY_MASK_BLEND;
constexpr u32 SHADOW_GREY = 0x3F3F3F;

i32 free_triangles() { return MAX_BATCH_TRIANGLES - r3d_triangle_count; }

// trunc(c x 255), held to a byte.
u32 unit_byte(f32 c) {
    // Written as a negated test so that a NaN also gives 0 and never reaches the cast. 0.5 becomes
    // 127.5 and is cut to 127.
    const f32 v = c * 255.0f;
    if (!(v > 0.0f)) return 0;
    return v >= 255.0f ? 255u : static_cast<u32>(v);
}

u32 argb(f32 a, f32 r, f32 g, f32 b) {
    return unit_byte(a) << 24 | unit_byte(r) << 16 | unit_byte(g) << 8 | unit_byte(b);
}

// Null stands for untextured: callers pass -1 on purpose, and any index outside the table ends the
// same way.
const TextureRecord* record_of(i32 index) {
    return index >= 0 && index < MAX_TEXTURES ? &texture_table[index] : nullptr;
}

// A texel position as 0..1 from the first to the last texel of the page.
f32 across(f32 texel, i32 page_size) {
    // On a 256-texel page, texel 255 gives 1.0. The test keeps a page of one texel, or the 0 used
    // for no texture, from dividing by zero.
    return page_size > 1 ? texel / static_cast<f32>(page_size - 1) : 0.0f;
}

// Takes 64 bits so that callers can add a position and a size without overflowing 32 bits first.
f32 pixel(i64 v) { return static_cast<f32>(v); }

// The diffuse and specular colours of one corner by the shading rule.
void shade_corner(BatchVertex& v, const i32 shade[3], f32 offset, f32 alpha) {
    u32 diffuse = unit_byte(alpha) << 24, specular = 0;
    for (i32 ch = 0; ch < 3; ++ch) {
        f32 c = static_cast<f32>(shade[ch]) / FULL_SHADE + offset;
        // Subtracting the tint leaves a full channel at 0.4 red, 0.6 green and 0.9 blue, the same
        // night colour that r3d_sprite_colour gives to sprites.
        if (night_sprite_flag) c -= NIGHT_TINT[ch];
        // A shade of 280 gives 255 and no highlight. A shade of 560 gives 510: the channel is held
        // at 255 and (510 - 255) * 2 / 3 = 170 goes into the highlight.
        i32 value = r3d_saturate_int(c * 255.0f), highlight = 0;
        if (value > 255) {
            // Two thirds of what lies above full comes back as highlight.
            highlight = std::min((value - 255) * 2 / 3, 255);
            value = 255;
        } else if (value < 0) {
            value = 0;
        }
        // Red lands in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, below the alpha byte.
        const i32 shift = 16 - 8 * ch;
        diffuse |= static_cast<u32>(value) << shift;
        specular |= static_cast<u32>(highlight) << shift;
    }
    v.diffuse = diffuse;
    v.specular = specular;
}

// Leaves diffuse and specular alone. The vertex slots are reused from frame to frame, so whoever
// calls this must also set both colours.
void put(BatchVertex& v, f32 x, f32 y, f32 z, f32 u, f32 t) {
    v.x = x;
    v.y = y;
    v.z = z;
    v.rhw = 1.0f;
    v.u = u;
    v.v = t;
}

// The texture index a polygon is drawn with: -1 unless it is textured and
// the index names a record.
i32 polygon_texture(const PolygonRecord& p, i32 index) {
    // A polygon without pixels or without its textured mark is drawn plain even when the image
    // names a valid record.
    return p.texture_pixels && p.textured && record_of(index) ? index : -1;
}

// Corners of a polygon into the triangle at the count: position, depth and
// texel coordinates across the page of `index`.
void put_polygon(const PolygonRecord& p, i32 index, BatchVertex* out) {
    const TextureRecord* r = record_of(index);
    for (i32 k = 0; k < 3; ++k) {
        // The half texel aims at the middle of the texel: texel 127 on a 256-texel page gives
        // 127.5 / 255 = 0.5. Without a record the coordinates are simply 0.
        const f32 u = r ? across(static_cast<f32>(p.texel_u[k]) + 0.5f, r->page_width) : 0.0f;
        const f32 t = r ? across(static_cast<f32>(p.texel_v[k]) + 0.5f, r->page_height) : 0.0f;
        put(out[k], p.screen_x[k], p.screen_y[k], p.depth[k] * CORNER_DEPTH_SCALE + depth_bias, u, t);
    }
}

// Builds a glow as four triangles around a bright centre, so the colour falls off towards the
// rectangle's edge, and sends them through r3d_emit_polygon for shading and batching.
void emit_glow(i32 texture_id, i32 x, i32 y, i32 w, i32 h, i32 r, i32 g, i32 b, u16 night_flags, u16 day_flags) {
    // r3d_emit_polygon reads the global depth_bias, so the glow's own depth is put there and the
    // old value restored at the end. Otherwise the next object would be drawn at glow depth.
    const f32 saved = depth_bias;
    depth_bias = std::max(GLOW_DEPTH_START - static_cast<f32>(glow_counter) * GLOW_DEPTH_STEP, GLOW_DEPTH_FLOOR);
    i32 k = GLOW_SHADE;
    if (night_mission) {
        // Doubles the rectangle about its centre: x = 100 with w = 10 becomes x = 95 with w = 20,
        // and the centre stays at 105.
        x = x + w / 2 - w;
        y = y + h / 2 - h;
        w *= 2;
        h *= 2;
        k = NIGHT_GLOW_SHADE;
    }
    // Colours travel as 16-bit words that r3d_emit_polygon reads back as signed. Without the clamp
    // a strong light would wrap: 600 * 64 = 38400 would turn negative and draw black instead of
    // stopping at 32767.
    const auto held = [](i64 s) { return static_cast<u16>(std::clamp<i64>(s, -32768, 32767)); };
    const u16 centre[3] = {held(static_cast<i64>(r) * k), held(static_cast<i64>(g) * k), held(static_cast<i64>(b) * k)};
    // The cast back to signed comes before the division so that a negative shade keeps its sign.
    const u16 rim[3] = {held(static_cast<i16>(centre[0]) / 4), held(static_cast<i16>(centre[1]) / 4),
                        held(static_cast<i16>(centre[2]) / 4)};
    // Texture ids start at 1 and table indices at 0. Id 0 finds no record, which leaves the pixel
    // pointer null and the glow untextured.
    const TextureRecord* rec = texture_id >= 1 ? record_of(texture_id - 1) : nullptr;
    const i32 tw = rec ? rec->image_width : 0, th = rec ? rec->image_height : 0;
    Image image{};
    image.pixels = rec ? const_cast<u16*>(rec->source_pixels) : nullptr;
    image.width = tw;
    image.height = th;
    image.texture_id = rec ? texture_id : 0;

    struct Corner {
        f32 x, y;
        i32 u, v;
        const u16* shade;
    };
    const Corner c{pixel(x) + static_cast<f32>(w) / 2.0f, pixel(y) + static_cast<f32>(h) / 2.0f, tw / 2, th / 2, centre};
    const Corner tl{pixel(x), pixel(y), 0, 0, rim};
    const Corner tr{pixel(static_cast<i64>(x) + w), pixel(y), tw - 1, 0, rim};
    const Corner br{pixel(static_cast<i64>(x) + w), pixel(static_cast<i64>(y) + h), tw - 1, th - 1, rim};
    const Corner bl{pixel(x), pixel(static_cast<i64>(y) + h), 0, th - 1, rim};
    // Neighbouring triangles share the centre and one rim corner, so the four close the rectangle
    // without a gap.
    const Corner* fan[4][3] = {{&c, &tr, &tl}, {&c, &br, &tr}, {&c, &bl, &br}, {&c, &tl, &bl}};
    for (const auto& triangle : fan) {
        PolygonRecord p{};
        p.corners = 3;
        p.textured = POLY_TEXTURED;
        // The flags decide the opacity in r3d_emit_polygon: POLY_MASK_BLEND selects the faint
        // alpha, so an ordinary glow is weaker by day than at night.
        p.flags = night_mission ? night_flags : day_flags;
        p.texture_pixels = image.pixels;
        p.texture_width = static_cast<i16>(tw);
        p.texture_height = static_cast<i16>(th);
        p.texture_pitch = static_cast<i16>(tw);
        for (i32 n = 0; n < 3; ++n) {
            const Corner& q = *triangle[n];
            p.screen_x[n] = q.x;
            p.screen_y[n] = q.y;
            p.texel_u[n] = q.u;
            p.texel_v[n] = q.v;
            p.red[n] = q.shade[0];
            p.green[n] = q.shade[1];
            p.blue[n] = q.shade[2];
        }
        r3d_emit_polygon(&p, &image);
    }
    depth_bias = saved;
    // Counts once per glow, not per triangle, so its four triangles share one depth and the next
    // glow lies nearer.
    ++glow_counter;
}

bool same_clip(const i32* a, const i32* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3]; }

// What the device was last told during a flush.
struct FlushState {
    // These start values match no real triangle, so the first run sets every one of these states.
    // The texture starts at -2 because -1 already means untextured.
    i32 mode = -1;
    i32 texture = -2;
    i32 filter = -1;
    i32 clip[4] = {};
};

void set_mode_states(i32 mode) {
    // Shadows and late triangles may lie at equal depth over what is there.
    // Without a depth buffer nothing is tested and the batch order decides.
    batch_device.set_depth(zbuffer_present ? 1 : 0, mode == BATCH_MODE_NORMAL ? GL3D_DEPTH_LESS : GL3D_DEPTH_LESS_EQUAL);
    // Needed in every mode, since shade_corner keeps the light above full in the specular colour.
    batch_device.set_specular(1);
}

void bind_texture(i32 index) {
    const TextureRecord* r = record_of(index);
    // An untextured triangle binds page 0.
    batch_device.bind_page(r ? r->page : 0);
}

// Draws the triangles of one pass: the late ones or all the others.
void flush_pass(i32 count, bool late, FlushState& s) {
    const TriangleBatch& b = triangle_batch;
    // The step is made in the body: by one over a triangle of the other pass, by the whole run
    // after a draw.
    for (i32 t = 0; t < count;) {
        const i32 word = b.mode[t];
        if (((word & BATCH_MODE_MASK) == BATCH_MODE_LATE) != late) {
            ++t;
            continue;
        }
        if (!same_clip(b.clip[t], s.clip)) {
            std::copy_n(b.clip[t], 4, s.clip);
            batch_device.set_viewport(s.clip[0], s.clip[1], s.clip[2], s.clip[3]);
        }
        // FlushState keeps no record of blending, so it is set again for each run.
        batch_device.set_blending();
        const i32 mode = word & BATCH_MODE_MASK;
        if (mode != s.mode) {
            set_mode_states(mode);
            s.mode = mode;
        }
        const i32 texture = b.texture_index[t];
        if (texture != s.texture) {
            s.texture = texture;
            bind_texture(texture);
        }
        const i32 filter = word & BATCH_POINT_FILTER ? 1 : 0;
        if (filter != s.filter) {
            s.filter = filter;
            batch_device.set_point_filter(filter);
        }
        i32 run = 1;
        // Compares the whole mode word, so a run agrees in point filter as well as in mode. A
        // triangle of the other pass has a different word and ends the run, which keeps the
        // drawing order.
        while (t + run < count && b.mode[t + run] == word && b.texture_index[t + run] == texture &&
               same_clip(b.clip[t + run], b.clip[t]))
            ++run;
        batch_device.draw_triangles(&b.vertices[t * 3], run);
        t += run;
    }
}

}  // namespace

BatchDevice batch_device = HOST_DEVICE;

void r3d_use_host_batch_device() { batch_device = HOST_DEVICE; }

i32 r3d_take_batch() {
    const i32 triangles = r3d_triangle_count;
    r3d_triangle_count = 0;
    glow_counter = 0;
    return triangles;
}

void r3d_close_batch_triangle(i32 texture_index, i32 mode) {
    const i32 t = r3d_triangle_count;
    // A full batch drops the triangle here without counting it.
    if (t < 0 || t >= MAX_BATCH_TRIANGLES) return;
    triangle_batch.texture_index[t] = texture_index;
    triangle_batch.mode[t] = mode;
    i32* clip = triangle_batch.clip[t];
    // The clip is copied now because draw_target may have changed by the time the batch is
    // flushed.
    clip[0] = draw_target.clip_left;
    clip[1] = draw_target.clip_top;
    clip[2] = draw_target.clip_right;
    clip[3] = draw_target.clip_bottom;
    r3d_triangle_count = t + 1;
}

u32 r3d_sprite_colour(f32 alpha) {
    return night_sprite_flag ? argb(alpha, 0.4f, 0.6f, 0.9f) : argb(alpha, 1.0f, 1.0f, 1.0f);
}

void r3d_append_quad(i32 texture_index, i32 mode, u32 diffuse, i32 x, i32 y, i32 w, i32 h, f32 s0, f32 t0, f32 s1,
                     f32 t1) {
    // Asks for room for both triangles up front, so a nearly full batch never shows half a quad.
    if (free_triangles() < 2) return;
    const f32 left = pixel(x), top = pixel(y);
    const f32 right = pixel(static_cast<i64>(x) + w), bottom = pixel(static_cast<i64>(y) + h);
    // The two triangles share the diagonal from top left to bottom right.
    const f32 corners[6][4] = {{left, top, s0, t0},     {left, bottom, s0, t1}, {right, bottom, s1, t1},
                               {left, top, s0, t0},     {right, bottom, s1, t1}, {right, top, s1, t0}};
    for (i32 tri = 0; tri < 2; ++tri) {
        BatchVertex* v = &triangle_batch.vertices[r3d_triangle_count * 3];
        for (i32 k = 0; k < 3; ++k) {
            const f32* c = corners[tri * 3 + k];
            put(v[k], c[0], c[1], depth_bias, c[2], c[3]);
            v[k].diffuse = diffuse;
            v[k].specular = 0;
        }
        r3d_close_batch_triangle(texture_index, mode);
    }
}

void r3d_emit_sprite_quad(i32 texture_id, i32 x, i32 y, i32 w, i32 h, i32 tu0, i32 tv0, i32 tu1, i32 tv1) {
    // An id that names no record becomes -1, and the quad is drawn in its plain colour.
    const i32 index = record_of(texture_id - 1) ? texture_id - 1 : -1;
    const TextureRecord* r = record_of(index);
    const i32 pw = r ? r->page_width : 0, ph = r ? r->page_height : 0;
    r3d_append_quad(index, BATCH_MODE_NORMAL | BATCH_POINT_FILTER, r3d_sprite_colour(1.0f), x, y, w, h,
                    across(static_cast<f32>(tu0), pw), across(static_cast<f32>(tv0), ph),
                    across(static_cast<f32>(tu1), pw), across(static_cast<f32>(tv1), ph));
}

void r3d_emit_rotated_quad(i32 texture_id, i32 x, i32 y, i32 w, i32 h, i32 angle) {
    if (free_triangles() < 3) return;
    const i32 index = record_of(texture_id - 1) ? texture_id - 1 : -1;
    const TextureRecord* r = record_of(index);
    const i32 tw = r ? r->image_width : 0, th = r ? r->image_height : 0;
    const i64 cx = static_cast<i64>(x) + w / 2, cy = static_cast<i64>(y) + h / 2;
    // Offsets from the centre that still span the full size when it is odd: w = 5 gives left -3
    // and right 2.
    const i32 left = w / 2 - w, right = w / 2, top = h / 2 - h, bottom = h / 2;
    Matrix3 turn;
    r3d_get_rotation_matrix(&turn, AXIS_Z, angle);
    struct Corner {
        i32 dx, dy, u, v;
    };
    // Before the turn the left edge takes the last texel column and the bottom edge the first row,
    // so the picture lies half a turn round from its stored order.
    const Corner corners[6] = {{left, bottom, tw - 1, 0}, {right, bottom, 0, 0},        {right, top, 0, th - 1},
                               {left, bottom, tw - 1, 0}, {right, top, 0, th - 1}, {left, top, tw - 1, th - 1}};
    for (i32 tri = 0; tri < 2; ++tri) {
        BatchVertex* v = &triangle_batch.vertices[r3d_triangle_count * 3];
        for (i32 k = 0; k < 3; ++k) {
            const Corner& c = corners[tri * 3 + k];
            f32 dx = static_cast<f32>(c.dx), dy = static_cast<f32>(c.dy), dz = 0.0f;
            r3d_rotate_vector(&turn, &dx, &dy, &dz);
            const f32 u = r ? across(static_cast<f32>(c.u) + 0.5f, r->page_width) : 0.0f;
            const f32 t = r ? across(static_cast<f32>(c.v) + 0.5f, r->page_height) : 0.0f;
            // The corner is turned about the centre first and then moved into place. Passing
            // through an integer puts it on a whole pixel.
            put(v[k], static_cast<f32>(r3d_saturate_int(pixel(cx) + dx)),
                static_cast<f32>(r3d_saturate_int(pixel(cy) + dy)), depth_bias, u, t);
            v[k].diffuse = 0xFFFFFFFFu;
            v[k].specular = 0;
        }
        r3d_close_batch_triangle(index, BATCH_MODE_LATE);
    }
}

void r3d_emit_polygon(const PolygonRecord* polygon, const Image* image) {
    if (!polygon || free_triangles() < 1) return;
    const PolygonRecord& p = *polygon;
    const i32 index = polygon_texture(p, image ? image->texture_id - 1 : -1);
    BatchVertex* v = &triangle_batch.vertices[r3d_triangle_count * 3];
    put_polygon(p, index, v);
    const bool fading = screen_fade_level != 0;
    // The faint alpha wins over the other two. After it a running fade chooses the flash alpha,
    // and anything else gets the glow alpha.
    const f32 alpha = p.flags & POLY_MASK_BLEND ? FAINT_ALPHA : fading ? FLASH_ALPHA : GLOW_ALPHA;
    for (i32 k = 0; k < 3; ++k) {
        // Read back as signed, so a negative shade stays below 0 and is clamped to black rather
        // than seen as very bright.
        const i32 shade[3] = {static_cast<i16>(p.red[k]), static_cast<i16>(p.green[k]), static_cast<i16>(p.blue[k])};
        shade_corner(v[k], shade, 0.0f, alpha);
    }
    // During a fade the triangle is an overlay and goes into the first pass, so it is drawn before
    // the late glows.
    const i32 mode = (fading ? BATCH_MODE_OVERLAY : BATCH_MODE_LATE) | (p.flags & POLY_UNFILTERED ? BATCH_POINT_FILTER : 0);
    r3d_close_batch_triangle(index, mode);
}

void r3d_emit_shadow_polygon(const PolygonRecord* polygon, i32 level, const Image* shadow_image) {
    if (!polygon || free_triangles() < 1) return;
    const PolygonRecord& p = *polygon;
    // The given image is trusted for the id only when the polygon uses its pixels. Otherwise the
    // texture is looked up by the pixel pointer.
    const i32 found = shadow_image && p.texture_pixels == shadow_image->pixels ? shadow_image->texture_id - 1
                                                                                : r3d_find_texture_by_pixels(p.texture_pixels);
    const i32 index = polygon_texture(p, found);
    BatchVertex* v = &triangle_batch.vertices[r3d_triangle_count * 3];
    put_polygon(p, index, v);
    // Alpha falls with the level: level 0 gives 25, level 1 gives 15, level 2 gives 5, and from
    // level 3 on it is 0 and the shadow vanishes.
    const u32 diffuse = unit_byte(0.1f - static_cast<f32>(level) * 0.04f) << 24 | SHADOW_GREY;
    for (i32 k = 0; k < 3; ++k) {
        v[k].diffuse = diffuse;
        v[k].specular = 0;
    }
    r3d_close_batch_triangle(index, BATCH_MODE_OVERLAY | (p.flags & POLY_UNFILTERED ? BATCH_POINT_FILTER : 0));
}

void r3d_shade_batch_triangle(i32 brightness_code, f32 alpha, const i32* red, const i32* green, const i32* blue) {
    // Colours the slot at the count without advancing it, so this must run before
    // r3d_close_batch_triangle counts the triangle.
    const i32 t = r3d_triangle_count;
    if (t < 0 || t >= MAX_BATCH_TRIANGLES || !red || !green || !blue) return;
    // The low three bits are the number of steps and bit 3 the direction: code 11 adds 3 *
    // 0.078125 = 0.234375 to each channel, and code 3 takes the same amount away.
    const f32 step = static_cast<f32>(brightness_code & 7) * BRIGHTNESS_STEP;
    const f32 offset = brightness_code & BRIGHTER_BIT ? step : -step;
    BatchVertex* v = &triangle_batch.vertices[t * 3];
    for (i32 k = 0; k < 3; ++k) {
        const i32 shade[3] = {red[k], green[k], blue[k]};
        shade_corner(v[k], shade, offset, alpha);
    }
}

void r3d_emit_glow_quad(i32 texture_id, i32 x, i32 y, i32 w, i32 h, i32 r, i32 g, i32 b) {
    emit_glow(texture_id, x, y, w, h, r, g, b, GLOW_NIGHT_FLAGS, GLOW_DAY_FLAGS);
}

void r3d_emit_flash_quad(i32 texture_id, i32 x, i32 y, i32 w, i32 h, i32 r, i32 g, i32 b) {
    // Day and night pass the same flags, so the flash is not reduced to the faint alpha by day.
    emit_glow(texture_id, x, y, w, h, r, g, b, POLY_HALF_BLEND, POLY_HALF_BLEND);
}

void r3d_flush_batch(i32 triangle_count) {
    const i32 count = std::min(triangle_count, MAX_BATCH_TRIANGLES);
    if (count <= 0) return;
    batch_device.set_viewport(0, 0, display_width, display_height);
    // The batched vertices already carry their depth, so putting the bias back to the far start
    // does not move them.
    depth_bias = HARDWARE_DEPTH_START;
    glow_counter = 0;
    FlushState s;
    // The clip starts equal to the viewport just set, so runs that cover the whole display need no
    // further viewport call.
    s.clip[2] = display_width;
    s.clip[3] = display_height;
    flush_pass(count, false, s);
    // The same state goes on into the late pass, because the device still holds what the first
    // pass set.
    flush_pass(count, true, s);
}

void r3d_set_depth_bias(f32 bias) {
    // Sets both copies together, so the batch and the software fills start from the same depth.
    depth_bias = bias;
    depth_bias_int = r3d_saturate_int(bias);
}

void r3d_set_depth_step(f32 step) { depth_step = step; }

void r3d_step_depth_bias() {
    // Smaller is nearer: from 0.95 one hardware step leads to 0.947625.
    depth_bias -= depth_step;
    if (depth_bias < HARDWARE_DEPTH_FLOOR) depth_bias = HARDWARE_DEPTH_FLOOR;
    // The integer copy steps from its own truncated value.
    depth_bias_int = r3d_saturate_int(static_cast<f32>(depth_bias_int) - depth_step);
    if (depth_bias_int < SOFTWARE_DEPTH_FLOOR) depth_bias_int = SOFTWARE_DEPTH_FLOOR;
}

void r3d_begin_frame_depth() {
    if (!depth_buffering_on) {
        r3d_free_software_depth_buffer();
        return;
    }
    if (hardware_3d_on) {
        r3d_set_depth_bias(HARDWARE_DEPTH_START);
        r3d_set_depth_step(HARDWARE_DEPTH_STEP);
        return;
    }
    r3d_set_depth_step(SOFTWARE_DEPTH_STEP);
    r3d_set_depth_bias(SOFTWARE_DEPTH_START);
    // Cleared only when the buffer could be provided.
    if (r3d_ensure_software_depth_buffer()) r3d_clear_software_depth_buffer();
}
