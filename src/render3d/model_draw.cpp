/*
 * Draws the mesh models of the table and measures their extent on screen. r3d_draw_model sets the
 * row's light mode and hands over to r3d_model_pipeline, which turns the vertices (or recalls a
 * stored pose), sorts the faces into depth buckets and draws the shadow, then the faces from the
 * highest bucket key down. Each face goes to the hardware batch or to the software rasterizers,
 * depending on hardware_3d_on. The pose caches rely on being told of vertices changed in place,
 * which mdl_interpolate_frame does when it blends animation frames. The buckets, the working
 * polygon and the light mode are shared globals, so one model is drawn to its end before the next.
 */
#include "render3d/model_draw.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/display.h"
#include "platform/memory.h"
#include "render3d/batch.h"
#include "render3d/depth_image.h"
#include "render3d/device.h"
#include "render3d/shadow_params.h"
#include "render3d/textures.h"
#include "render3d/view_switches.h"
#include "sim/rotation.h"

i32 current_light_mode = 0;
// 0 means no fade. Levels 1 to 8 and 9 to 16 select two strengths of see-through drawing, and any
// nonzero level also turns face shading off and gives vertex-lit corners one flat colour.
i32 model_fade_level = 0;
i32 backface_culling_on = 0;
i32 force_retransform = 0;
f32 object_draw_scale = 1.0f;
i32 object_shadow_allowed = 0;
i32 model_screen_width = 0;
i32 model_screen_height = 0;
i32 model_extent_width = 0;
i32 model_extent_height = 0;
// List heads by depth key: [0][key] for keys from 0 up, [1][-key] for negative ones, and -1 for an
// empty bucket. The lists run through the faces' depth_link, and the heads must all be -1 between
// two models.
i32 face_depth_buckets[2][FACE_BUCKETS];
PolygonRecord shadow_polygons[2];
// Scratch polygon overwritten for each face by both the software and the hardware path, so nothing
// in it outlives one face.
PolygonRecord software_polygon;

namespace {

constexpr i32 KEY_LIMIT = FACE_BUCKETS - 1;
constexpr i32 KEY_BEHIND = -510;  // see-through faces reaching behind the origin
// One bit for each key from -KEY_LIMIT to KEY_LIMIT, rounded up to whole words: with a limit of
// 511 that is 1023 bits in 16 words.
constexpr i32 BUCKET_WORDS = (2 * KEY_LIMIT + 1 + 63) / 64;
constexpr f32 PAINTER_DEPTH = 1000.0f;
constexpr i32 EXTENT_START = 16384;
constexpr f32 FULL_FADE_COLOUR = 250.0f;

// The remainder keeps the sign of a negative angle, so a full turn is added before the second one:
// -10 becomes ANGLE_UNITS - 10. The result can then index heading_table.
i32 wrap_angle(i32 a) { return ((a % ANGLE_UNITS) + ANGLE_UNITS) % ANGLE_UNITS; }

// M = Z(h) x X(pitch) x Y(roll), the heading already on-screen.
Matrix3 attitude(i32 screen_heading, i32 pitch, i32 roll) {
    Matrix3 m, x, y;
    r3d_get_rotation_matrix(&m, AXIS_Z, screen_heading);
    r3d_get_rotation_matrix(&x, AXIS_X, pitch);
    r3d_get_rotation_matrix(&y, AXIS_Y, roll);
    // The order matters: with the product built this way a vertex is rolled first, then pitched,
    // and turned to its heading last.
    r3d_multiply_matrix_in_place(&m, &x);
    r3d_multiply_matrix_in_place(&m, &y);
    return m;
}

// v = m x v, the same arithmetic as r3d_rotate_vector in the same order,
// inlined for the per-vertex loops.
inline void turn(const Matrix3& matrix, f32& x, f32& y, f32& z) {
    // The inputs are copied because x, y and z are overwritten one by one while the later rows
    // still need the old values.
    const f32 vx = x, vy = y, vz = z;
    const auto& m = matrix.m;
    x = m[0][0] * vx + m[0][1] * vy + m[0][2] * vz;
    y = m[1][0] * vx + m[1][1] * vy + m[1][2] * vz;
    z = m[2][0] * vx + m[2][1] * vy + m[2][2] * vz;
}

// out = tilt x (rot x in); no tilt when it is null.
void rotate_into(f32* out, const f32* in, const Matrix3& rot, const Matrix3* tilt) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
    turn(rot, out[0], out[1], out[2]);
    if (tilt) turn(*tilt, out[0], out[1], out[2]);
}

// Allocates on first use and afterwards returns the same block without looking at its size. The
// mesh's counts therefore must not grow while the array stands.
f32* mesh_array(f32** slot, i32 floats) {
    if (!*slot) *slot = static_cast<f32*>(plat_alloc(floats * static_cast<i32>(sizeof(f32))));
    return *slot;
}

// A face's corners name vertices by float offset; one past the mesh is no corner.
bool face_ok(const Mesh& mesh, const MeshFace& f) {
    for (i32 k = 0; k < 3; ++k) {
        // With 8 vertices the offsets 0, 3, ... 21 pass; 24 names vertex 8 and is refused, as is
        // 4, which would start in the middle of a vertex.
        const i32 o = f.vertex_offset[k];
        if (o < 0 || o % 3 != 0 || o / 3 >= mesh.vertex_count) return false;
    }
    return true;
}

const Image* shadow_image_of(const ModelRecord& m) {
    if (m.shadow_image < 0 || m.shadow_image >= SHADOW_IMAGE_COUNT) return nullptr;
    const Image& im = shadow_image_table[m.shadow_image].image;
    return im.pixels && im.width > 0 && im.height > 0 ? &im : nullptr;
}

// Fills the mesh's transformed vertices, the rotated vertex normals when the model is lit, and the
// four shadow corners. Screen positions come out relative to the target's centre: with s = 2 and
// cx = 320, a turned x of 10 becomes 20.5 - 320 = -299.5, and the drawing position is added per
// face later. Face normals only get their array here; the pipeline turns them in its face loop.
void transform(ModelRecord& m, const Matrix3& rot, f32 s, f32 cx, f32 cy, f32 zf) {
    Mesh& mesh = m.mesh;
    const i32 n = mesh.vertex_count;
    r3d_init_camera_tilt();
    // The top of the model is searched once and kept while max_z_known stays set, so later vertex
    // changes do not move it by themselves.
    if (!m.max_z_known) {
        m.max_z = -10000.0f;
        for (i32 i = 0; i < n; ++i) m.max_z = std::max(m.max_z, mesh.vertices[i * 3 + 2]);
        m.max_z_known = 1;
    }
    mesh_array(&mesh.transformed, n * 3);
    if (mesh.face_normals) mesh_array(&mesh.rotated_face_normals, mesh.face_count * 3);
    if (mesh.vertex_normals) mesh_array(&mesh.rotated_vertex_normals, n * 3);
    // Each corner starts at the far opposite end of the range, so that the first vertex taken
    // replaces it through min or max.
    const f32 ox[4] = {16384.0f, -16384.0f, -16384.0f, 16384.0f};
    const f32 oy[4] = {16384.0f, 16384.0f, -16384.0f, -16384.0f};
    for (i32 c = 0; c < 4; ++c) {
        m.shadow_x[c] = ox[c];
        m.shadow_y[c] = oy[c];
        m.shadow_z[c] = m.max_z;
    }
    // Only vertices near the top shape the shadow. With max_z 40, draw_scale 1.35 and a tolerance
    // of 10, those at z 26.5 or higher count.
    const f32 outline_z = m.max_z - m.draw_scale * m.shadow_tolerance;
    const bool lit_vertices = current_light_mode != 0 && mesh.vertex_normals;
    const Matrix3 tilt = camera_tilt_matrix;
    for (i32 i = 0; i < n; ++i) {
        const f32* v = mesh.vertices + i * 3;
        if (v[2] >= outline_z) {
            // Corners 0..3: (small x, small y), (large x, small y), (large, large), (small, large).
            m.shadow_x[0] = std::min(m.shadow_x[0], v[0]);
            m.shadow_y[0] = std::min(m.shadow_y[0], v[1]);
            m.shadow_x[1] = std::max(m.shadow_x[1], v[0]);
            m.shadow_y[1] = std::min(m.shadow_y[1], v[1]);
            m.shadow_x[2] = std::max(m.shadow_x[2], v[0]);
            m.shadow_y[2] = std::max(m.shadow_y[2], v[1]);
            m.shadow_x[3] = std::min(m.shadow_x[3], v[0]);
            m.shadow_y[3] = std::max(m.shadow_y[3], v[1]);
        }
        f32 x = v[0], y = v[1], z = v[2];
        turn(rot, x, y, z);
        turn(tilt, x, y, z);
        f32* t = mesh.transformed + i * 3;
        t[0] = s * x + 0.5f - cx;
        t[1] = s * y + 0.5f - cy;
        t[2] = s * z * zf;
        // Vertex normals are lit in the model's own frame: no camera tilt.
        if (lit_vertices) rotate_into(mesh.rotated_vertex_normals + i * 3, mesh.vertex_normals + i * 3, rot, nullptr);
    }
    // The height is put back to max_z between the two turns, so a banked or pitched model still
    // casts a flat shadow; only the camera tilt then changes its depth.
    for (i32 c = 0; c < 4; ++c) {
        r3d_rotate_vector(&rot, &m.shadow_x[c], &m.shadow_y[c], &m.shadow_z[c]);
        m.shadow_z[c] = m.max_z;
        r3d_rotate_vector(&camera_tilt_matrix, &m.shadow_x[c], &m.shadow_y[c], &m.shadow_z[c]);
    }
}

// Puts the face at the head of its bucket, so faces with the same key are drawn in the reverse of
// their mesh order. Key -3 goes to [1][3], while key 0 belongs to [0][0]. The key must already be
// held within KEY_LIMIT.
void push_face(MeshFace& f, i32 face, i32 key) {
    i32& head = key >= 0 ? face_depth_buckets[0][key] : face_depth_buckets[1][-key];
    f.depth_link = head;
    head = face;
}

// k is the corner within the triangle and c the corner of the model's shadow outline. The depth
// takes the same factor of 0.25 as the faces, so that shadow and faces can be compared in one
// depth buffer.
void shadow_corner(PolygonRecord& p, i32 k, const ModelRecord& m, i32 c, i32 x, i32 y, i32 u, i32 v) {
    p.screen_x[k] = static_cast<f32>(x) + m.shadow_x[c];
    p.screen_y[k] = static_cast<f32>(y) + m.shadow_y[c];
    p.depth[k] = m.shadow_z[c] * 0.25f;
    p.texel_u[k] = u;
    p.texel_v[k] = v;
    p.red[k] = p.green[k] = p.blue[k] = 255;
}

// The shadow outline to the screen, at every new transform whether or not a
// shadow is drawn this time: a shadow switched on later, with the model
// unchanged, finds its corners already in place.
void place_shadow(ModelRecord& m, i32 altitude, f32 s, f32 cx, f32 cy, f32 zf) {
    // Only a model below ground gets a larger shadow.
    const f32 f = altitude < 0 ? static_cast<f32>(100 + (-altitude) / 10) / 100.0f : 1.0f;
    // At altitude -200 the factor is (100 + 20) / 100 = 1.2; the division by 10 is in whole
    // numbers, so -205 gives the same. The corners are overwritten in place, so this must run
    // exactly once after each transform, or they would be scaled and shifted twice.
    for (i32 c = 0; c < 4; ++c) {
        m.shadow_x[c] = f * m.shadow_x[c] * s + 0.5f - cx;
        m.shadow_y[c] = f * m.shadow_y[c] * s + 0.5f - cy;
        m.shadow_z[c] = s * m.shadow_z[c] * zf;
    }
}

// Draws the shadow quad as two textured triangles from the corners that place_shadow left in the
// row. It runs before the faces, so that the model is painted over its shadow.
void draw_shadow(const ModelRecord& m, i32 x, i32 y, i32 altitude) {
    const Image* im = shadow_image_of(m);
    if (!r3d_shadows_enabled || !object_shadow_allowed || !im) return;
    // Below ground a shadow is drawn only for models that ask for it.
    if (altitude < 0 && m.below_ground_shadow == 0.0f) return;
    const i32 w = im->width, h = im->height;
    for (PolygonRecord& p : shadow_polygons) {
        p = PolygonRecord{};
        p.corners = 3;
        p.textured = POLY_TEXTURED;
        p.texture_pixels = im->pixels;
        p.texture_width = static_cast<i16>(w);
        p.texture_height = static_cast<i16>(h);
        p.texture_pitch = static_cast<i16>(w);
    }
    // The quad is split along the diagonal from corner 1 to corner 3: triangles 1, 0, 3 and 1, 3,
    // 2. The texels end two short of the picture's size, so a picture 64 wide is read from 0 to
    // 62.
    shadow_corner(shadow_polygons[0], 0, m, 1, x, y, w - 2, 0);
    shadow_corner(shadow_polygons[0], 1, m, 0, x, y, 0, 0);
    shadow_corner(shadow_polygons[0], 2, m, 3, x, y, 0, h - 2);
    shadow_corner(shadow_polygons[1], 0, m, 1, x, y, w - 2, 0);
    shadow_corner(shadow_polygons[1], 1, m, 3, x, y, 0, h - 2);
    shadow_corner(shadow_polygons[1], 2, m, 2, x, y, w - 2, h - 2);
    if (hardware_3d_on) {
        for (const PolygonRecord& p : shadow_polygons) r3d_emit_shadow_polygon(&p, shadow_level, im);
        return;
    }
    for (const PolygonRecord& p : shadow_polygons) {
        if (depth_buffering_on)
            r3d_fill_textured_depth(&p, shadow_level);
        else
            r3d_fill_textured(&p, shadow_level);
    }
}

// The model a face belongs to (its flags, colours and texture are read there).
const ModelRecord& owner_of(const MeshFace& f, const ModelRecord& fallback) {
    // A face whose row number is out of range or names a free row is taken to belong to the model
    // being drawn.
    if (f.model_row >= 0 && f.model_row < MODEL_TABLE_SIZE && model_table[f.model_row].in_use)
        return model_table[f.model_row];
    return fallback;
}

// A face's flags, colours and UVs: at its own index in its owning model's mesh.
struct FaceOrigin {
    // A reference into the model table or to the model being drawn, so it is meant for use within
    // one face only.
    const ModelRecord& owner;
    i32 index;
    u32 flags;
};

// Finds where a face's attributes are kept. A face_index outside the owner's mesh falls back to
// the face's position in the drawn mesh, and the flags are 0 when the owner has none for that
// index.
FaceOrigin origin_of(const ModelRecord& m, i32 face) {
    const MeshFace& f = m.mesh.faces[face];
    const ModelRecord& owner = owner_of(f, m);
    const Mesh& om = owner.mesh;
    const i32 oi = f.face_index >= 0 && f.face_index < om.face_count ? f.face_index : face;
    return {owner, oi, om.face_flags && oi < om.face_count ? om.face_flags[oi] : 0};
}

// Multiplies each corner colour by the model's light colour and the brightness of its vertex
// normal: a red of 200 with a factor of 0.5 and a light of 1.5 becomes 150. The callers check that
// rotated_vertex_normals exists. During a fade every corner takes the flat fade colour instead.
void light_vertices(PolygonRecord& p, const ModelRecord& m, const MeshFace& f) {
    const Mesh& mesh = m.mesh;
    for (i32 k = 0; k < 3; ++k) {
        if (model_fade_level != 0) {
            p.red[k] = p.green[k] = p.blue[k] = static_cast<u16>(FULL_FADE_COLOUR);
            continue;
        }
        // The offset + 1 picks the y component of the normal, the only one that vertex lighting
        // looks at.
        const f32 l = r3d_vertex_light(mesh.rotated_vertex_normals[f.vertex_offset[k] + 1], m.light_bands);
        u16* channel[3] = {&p.red[k], &p.green[k], &p.blue[k]};
        for (i32 c = 0; c < 3; ++c) {
            const f32 value = static_cast<f32>(*channel[c]) * m.light_colour[c] * l;
            *channel[c] = static_cast<u16>(value < 0.0f ? 0 : r3d_saturate_int(value));
        }
    }
}

// With hardware 3D a face goes into the frame's batch as it is: unrounded
// corners, its texture by id, see-through faces unlit and in white, and the
// colours from the batch's shading rule.
void batch_face(const ModelRecord& m, i32 face, i32 x, i32 y) {
    // Once the batch is full, further faces are dropped rather than written past its vertex array.
    if (r3d_triangle_count >= MAX_BATCH_TRIANGLES) return;
    const Mesh& mesh = m.mesh;
    const MeshFace& f = mesh.faces[face];
    const auto [owner, oi, flags] = origin_of(m, face);
    const Mesh& om = owner.mesh;
    const bool translucent = flags & FACE_TRANSLUCENT;
    const Image& picture = owner.textures[0].image;
    // Texture ids count from 1, so an id of 0 gives index -1 and the face is drawn without a
    // texture.
    const i32 index = picture.texture_id - 1;
    const TextureRecord* page =
        (flags & FACE_TEXTURED) && om.face_uvs && index >= 0 && index < MAX_TEXTURES ? &texture_table[index] : nullptr;
    i32 mode = BATCH_MODE_NORMAL;
    f32 alpha = 1.0f;
    // When both see-through bits are set, alpha 0.6 wins.
    if (flags & FACE_ALPHA_60) {
        alpha = 0.6f;
        mode |= BATCH_POINT_FILTER;
    } else if (flags & FACE_ALPHA_35) {
        alpha = 0.35f;
        mode |= BATCH_POINT_FILTER;
    }
    if (flags & FACE_UNFILTERED) mode |= BATCH_POINT_FILTER;
    // The corner colours pass through a polygon so that vertex lighting is
    // the software path's own.
    PolygonRecord& p = software_polygon;
    p = PolygonRecord{};
    BatchVertex* v = &triangle_batch.vertices[r3d_triangle_count * 3];
    for (i32 k = 0; k < 3; ++k) {
        const f32* t = mesh.transformed + f.vertex_offset[k];
        // The transformed corner is relative to the drawing position, which is added here. For the
        // depth, a z of 400 becomes 100 / 32768, about 0.003, plus the current bias.
        v[k].x = static_cast<f32>(x) + t[0];
        v[k].y = static_cast<f32>(y) + t[1] - static_cast<f32>(altitude_lift);
        v[k].z = t[2] * 0.25f * (1.0f / 32768.0f) + depth_bias;
        v[k].rhw = 1.0f;
        v[k].u = v[k].v = 0.0f;
        // A page only one texel wide or high would make the divisor below zero, so it keeps u and
        // v at 0. Otherwise the fraction of the picture is converted to a fraction of its page: a
        // picture 100 wide on a page of 129 turns u = 0.5 into 50.5 / 128, about 0.39.
        if (page && page->page_width > 1 && page->page_height > 1) {
            v[k].u = (static_cast<f32>(picture.width) * om.face_uvs[oi * 6 + k * 2] + 0.5f) /
                     (static_cast<f32>(page->page_width) - 1.0f);
            v[k].v = (static_cast<f32>(picture.height) * om.face_uvs[oi * 6 + k * 2 + 1] + 0.5f) /
                     (static_cast<f32>(page->page_height) - 1.0f);
        }
        const u8* c = om.face_colours && !translucent ? om.face_colours + oi * 9 + k * 3 : nullptr;
        p.red[k] = c ? c[0] : 255;
        p.green[k] = c ? c[1] : 255;
        p.blue[k] = c ? c[2] : 255;
    }
    i32 shade = 0;
    if (current_light_mode == MODEL_LIGHT_FACE && model_fade_level == 0 && mesh.rotated_face_normals && !translucent)
        shade = r3d_face_shade(mesh.rotated_face_normals + face * 3);
    else if (current_light_mode == MODEL_LIGHT_VERTEX && mesh.rotated_vertex_normals)
        light_vertices(p, m, f);
    // A fade replaces the alpha chosen from the face flags; levels outside 1 to 16 leave it as it
    // was.
    if (model_fade_level >= 1 && model_fade_level <= 8) alpha = 0.25f;
    if (model_fade_level >= 9 && model_fade_level <= 16) alpha = 0.6f;
    const i32 reds[3] = {p.red[0], p.red[1], p.red[2]};
    const i32 greens[3] = {p.green[0], p.green[1], p.green[2]};
    const i32 blues[3] = {p.blue[0], p.blue[1], p.blue[2]};
    r3d_shade_batch_triangle(shade, alpha, reds, greens, blues);
    r3d_close_batch_triangle(page ? index : -1, mode);
}

// Draws one face whose corners are already transformed. In software it fills the working polygon
// and picks one of four rasterizers, by texture and by depth buffering; the batch path above is
// taken instead with hardware 3D.
void draw_face(const ModelRecord& m, i32 face, i32 x, i32 y) {
    if (hardware_3d_on) {
        batch_face(m, face, x, y);
        return;
    }
    const Mesh& mesh = m.mesh;
    const MeshFace& f = mesh.faces[face];
    const auto [owner, oi, flags] = origin_of(m, face);
    const Mesh& om = owner.mesh;
    PolygonRecord& p = software_polygon;
    p = PolygonRecord{};
    p.corners = 3;
    // Without the flag, the pixels or the UVs, the polygon stays untextured and is filled from its
    // corner colours alone.
    if ((flags & FACE_TEXTURED) && om.texture_pixels && om.face_uvs) {
        p.texture_pixels = om.texture_pixels;
        p.texture_width = static_cast<i16>(om.texture_width);
        p.texture_height = static_cast<i16>(om.texture_height);
        p.texture_pitch = static_cast<i16>(om.texture_width);
        p.textured = POLY_TEXTURED;
        for (i32 k = 0; k < 3; ++k) {
            // The texel is the fraction times the width plus 1.5: u = 0.5 on a texture 64 wide
            // gives 32.75 before it is made a whole number.
            p.texel_u[k] = r3d_saturate_int((static_cast<f32>(om.texture_width) + 1.5f) * om.face_uvs[oi * 6 + k * 2]);
            p.texel_v[k] =
                r3d_saturate_int((static_cast<f32>(om.texture_height) + 1.5f) * om.face_uvs[oi * 6 + k * 2 + 1]);
        }
    }
    if (flags & FACE_ALPHA_60) p.flags |= POLY_HALF_BLEND;
    if (flags & FACE_ALPHA_35) p.flags |= POLY_MASK_BLEND;
    if (flags & FACE_UNFILTERED) p.flags |= POLY_UNFILTERED;
    for (i32 k = 0; k < 3; ++k) {
        const f32* t = mesh.transformed + f.vertex_offset[k];
        // Unlike the batch, the software path works on whole-number corners.
        p.screen_x[k] = static_cast<f32>(r3d_saturate_int(static_cast<f32>(x) + t[0]));
        p.screen_y[k] = static_cast<f32>(r3d_saturate_int(static_cast<f32>(y) + t[1] - static_cast<f32>(altitude_lift)));
        p.depth[k] = static_cast<f32>(r3d_saturate_int(t[2])) * 0.25f;
        const u8* c = om.face_colours ? om.face_colours + oi * 9 + k * 3 : nullptr;
        p.red[k] = c ? c[0] : 255;
        p.green[k] = c ? c[1] : 255;
        p.blue[k] = c ? c[2] : 255;
    }
    // The shade goes into bits 3 to 5 above the corner count: shade 4 gives 3 | 4 << 3 = 35. With
    // normals of length 256 the shade is at most 6, so it fits its three bits.
    if (current_light_mode == MODEL_LIGHT_FACE && model_fade_level == 0 && mesh.rotated_face_normals)
        p.corners = static_cast<u8>(p.corners | r3d_face_shade(mesh.rotated_face_normals + face * 3) << 3);
    else if (current_light_mode == MODEL_LIGHT_VERTEX && mesh.rotated_vertex_normals)
        light_vertices(p, m, f);
    p.model_row = f.model_row;
    if (model_fade_level >= 1 && model_fade_level <= 8) p.flags |= POLY_MASK_BLEND;
    if (model_fade_level >= 9 && model_fade_level <= 16) p.flags |= POLY_HALF_BLEND;
    const bool textured = p.texture_pixels && p.textured;
    if (depth_buffering_on)
        (textured ? r3d_fill_textured_depth : r3d_fill_gouraud_depth)(&p, 0);
    else
        (textured ? r3d_fill_textured : r3d_fill_gouraud)(&p, 0);
}

// The two rows lie one after the other in memory, so a single fill covers both. The mark is -1
// because 0 is a valid face number.
void empty_buckets() {
    std::fill_n(&face_depth_buckets[0][0], 2 * FACE_BUCKETS, -1);
}

// Runs during static initialisation: the array would otherwise start as zeros, and each bucket
// would seem to hold face 0.
[[maybe_unused]] const bool buckets_ready = (empty_buckets(), true);

// Poses turned before, per model row: copies of one model standing at other
// headings, heights or zooms find their turned vertices, normals and shadow
// outline here instead of turning them again. Keyed by everything the
// turning reads; dropped whenever the mesh changes.
struct PoseKey {
    // The altitude is part of the key because it sizes the stored shadow, and the culling switch
    // because culled faces do not get their normals turned.
    i32 heading, pitch, roll, altitude, light_mode, culling;
    u32 scale, cx, cy, zf;  // bit patterns: the same floats, not merely equal ones
    bool operator==(const PoseKey&) const = default;
};

struct Pose {
    PoseKey key{};
    u32 generation = 0;  // the cache's generation when stored; stale once it moves on
    u32 used = 0;        // pose clock at the last use
    u32 parts = 0;       // which arrays the pose holds (POSE_* bits)
    std::vector<f32> floats;  // turned vertices, vertex normals, face normals, shadow corners
};

constexpr u32 POSE_VERTEX_NORMALS = 1, POSE_FACE_NORMALS = 2;
// The most slots one model gets; pose_cache_of halves this for large meshes until their poses fit
// in POSE_BYTES_PER_MODEL.
constexpr i32 POSE_SLOTS_MAX = 256;
constexpr i64 POSE_BYTES_PER_MODEL = 1 << 20;
constexpr i64 POSE_BYTES_IN_ALL = 32 << 20;  // past this, new poses are not kept
i64 pose_bytes = 0;                           // held by every row's poses

struct PoseCache {
    // Only compared with the mesh's pointer, never read through or freed here.
    const f32* vertices = nullptr;  // the mesh the poses were turned from
    i32 vertex_count = 0, face_count = 0;
    // Starts at 1 while a fresh Pose has 0, so empty slots count as stale from the beginning.
    u32 generation = 1;
    std::vector<Pose> slots;  // a power of two, searched two at a time
};

PoseCache pose_caches[MODEL_TABLE_SIZE];
// Shared by all rows and advanced at each store and recall, so a larger value means a more recent
// use.
u32 pose_clock = 0;

// Makes all of the row's poses stale at once without visiting them. Their buffers stay allocated,
// and counted in pose_bytes, for reuse by later poses.
void forget_poses(PoseCache& c) { ++c.generation; }

// The floats are compared by their bits, so 0.0 and -0.0 make different keys and a NaN matches
// itself.
PoseKey pose_key(i32 h, i32 pitch, i32 roll, i32 altitude, f32 s, f32 cx, f32 cy, f32 zf) {
    return PoseKey{h,
                   pitch,
                   roll,
                   altitude,
                   current_light_mode,
                   backface_culling_on,
                   std::bit_cast<u32>(s),
                   std::bit_cast<u32>(cx),
                   std::bit_cast<u32>(cy),
                   std::bit_cast<u32>(zf)};
}

// Tells which optional arrays exist at this moment. A pose is recalled only when this equals what
// it was stored with, so the copies never target an array the mesh does not have.
u32 pose_parts(const Mesh& mesh) {
    return (mesh.rotated_vertex_normals ? POSE_VERTEX_NORMALS : 0) | (mesh.rotated_face_normals ? POSE_FACE_NORMALS : 0);
}

// The final 12 are the shadow corners, four each of x, y and z. A mesh of 100 vertices and 180
// faces with both kinds of normals needs 300 + 300 + 540 + 12 = 1152 floats.
size_t pose_floats(const Mesh& mesh, u32 parts) {
    const size_t v = static_cast<size_t>(mesh.vertex_count) * 3, f = static_cast<size_t>(mesh.face_count) * 3;
    return v + (parts & POSE_VERTEX_NORMALS ? v : 0) + (parts & POSE_FACE_NORMALS ? f : 0) + 12;
}

// The first of the two slots a pose may take.
size_t pose_slot(const PoseCache& c, const PoseKey& k) {
    u64 h = 0;
    for (const u32 w : {static_cast<u32>(k.heading), static_cast<u32>(k.pitch), static_cast<u32>(k.roll),
                        static_cast<u32>(k.altitude), static_cast<u32>(k.light_mode), static_cast<u32>(k.culling),
                        k.scale, k.cx, k.cy, k.zf})
        h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    // The slot count is a power of two and at least 2, so the mask clears the lowest bit: with 256
    // slots the result is an even number from 0 to 254, and the slot after it always exists.
    return static_cast<size_t>(h >> 32) & (c.slots.size() - 2);
}

// The cache of the row, emptied when its mesh is no longer the one the
// poses were turned from.
PoseCache& pose_cache_of(i32 row, const Mesh& mesh) {
    PoseCache& c = pose_caches[row];
    // This notices a replaced array or changed counts, but not vertices rewritten in place;
    // whoever does that has to call r3d_forget_mesh_poses.
    if (c.vertices != mesh.vertices || c.vertex_count != mesh.vertex_count || c.face_count != mesh.face_count) {
        forget_poses(c);
        c.vertices = mesh.vertices;
        c.vertex_count = mesh.vertex_count;
        c.face_count = mesh.face_count;
        // Sized for the largest pose the mesh can have. At 1152 floats a pose takes 4608 bytes;
        // 256 of them come to 1179648, over the limit of 1048576, so the model gets 128 slots.
        const i64 bytes = static_cast<i64>(pose_floats(mesh, POSE_VERTEX_NORMALS | POSE_FACE_NORMALS)) * 4;
        i32 n = POSE_SLOTS_MAX;
        while (n > 2 && static_cast<i64>(n) * bytes > POSE_BYTES_PER_MODEL) n /= 2;
        // The old buffers leave the total before the new vector replaces them.
        for (const Pose& p : c.slots) pose_bytes -= static_cast<i64>(p.floats.capacity() * sizeof(f32));
        c.slots = std::vector<Pose>(static_cast<size_t>(n));
    }
    return c;
}

// Puts a pose stored before back into the mesh; false when there is none.
bool recall_pose(PoseCache& c, ModelRecord& m, const PoseKey& k) {
    Mesh& mesh = m.mesh;
    // The array is first allocated by transform, so a mesh that was never turned has nothing to
    // copy into.
    if (!mesh.transformed) return false;
    const size_t at = pose_slot(c, k);
    for (size_t i = at; i < at + 2; ++i) {
        Pose& p = c.slots[i];
        if (p.generation != c.generation || !(p.key == k) || p.parts != pose_parts(mesh)) continue;
        const size_t v = static_cast<size_t>(mesh.vertex_count) * 3, f = static_cast<size_t>(mesh.face_count) * 3;
        // The parts are read in the order store_pose writes them: vertices, vertex normals, face
        // normals, shadow corners. A change to one side must be made in the other.
        const f32* from = p.floats.data();
        std::memcpy(mesh.transformed, from, v * sizeof(f32));
        from += v;
        if (p.parts & POSE_VERTEX_NORMALS) {
            std::memcpy(mesh.rotated_vertex_normals, from, v * sizeof(f32));
            from += v;
        }
        if (p.parts & POSE_FACE_NORMALS) {
            std::memcpy(mesh.rotated_face_normals, from, f * sizeof(f32));
            from += f;
        }
        std::memcpy(m.shadow_x, from, 4 * sizeof(f32));
        std::memcpy(m.shadow_y, from + 4, 4 * sizeof(f32));
        std::memcpy(m.shadow_z, from + 8, 4 * sizeof(f32));
        p.used = ++pose_clock;
        return true;
    }
    return false;
}

// Keeps the pose just turned, in place of the less recently used of its two slots.
void store_pose(PoseCache& c, const ModelRecord& m, const PoseKey& k) {
    const Mesh& mesh = m.mesh;
    if (!mesh.transformed) return;
    const size_t at = pose_slot(c, k);
    Pose* p = &c.slots[at];
    Pose& other = c.slots[at + 1];
    // A stale first slot is taken at once. Otherwise the second one is taken if it is stale or was
    // used longer ago, so a current pose is overwritten only when both slots hold one.
    if (p->generation == c.generation && (other.generation != c.generation || other.used < p->used)) p = &other;
    const size_t floats = pose_floats(mesh, pose_parts(mesh));
    // Only growth beyond the buffer the slot already has counts against the shared limit. When it
    // does not fit, the new pose is not kept and the slot's old content stays.
    const i64 more = static_cast<i64>(floats > p->floats.capacity() ? floats - p->floats.capacity() : 0) * 4;
    if (more > 0 && pose_bytes + more > POSE_BYTES_IN_ALL) return;
    pose_bytes += more;
    p->key = k;
    p->generation = c.generation;
    p->parts = pose_parts(mesh);
    p->used = ++pose_clock;
    // Reserving first asks for just the size needed; a resize alone may take more capacity than
    // pose_bytes was charged for.
    p->floats.reserve(floats);
    p->floats.resize(floats);
    const size_t v = static_cast<size_t>(mesh.vertex_count) * 3, f = static_cast<size_t>(mesh.face_count) * 3;
    f32* to = p->floats.data();
    std::memcpy(to, mesh.transformed, v * sizeof(f32));
    to += v;
    if (p->parts & POSE_VERTEX_NORMALS) {
        std::memcpy(to, mesh.rotated_vertex_normals, v * sizeof(f32));
        to += v;
    }
    if (p->parts & POSE_FACE_NORMALS) {
        std::memcpy(to, mesh.rotated_face_normals, f * sizeof(f32));
        to += f;
    }
    std::memcpy(to, m.shadow_x, 4 * sizeof(f32));
    std::memcpy(to + 4, m.shadow_y, 4 * sizeof(f32));
    std::memcpy(to + 8, m.shadow_z, 4 * sizeof(f32));
}

}  // namespace

// To be called when a mesh's vertices change in place. It keeps the buffers, and a mesh outside
// the model table matches no row. It does not by itself make an unchanged view turn the model
// again: that takes transform_dirty or force_retransform.
void r3d_forget_mesh_poses(const Mesh* mesh) {
    for (i32 row = 0; row < MODEL_TABLE_SIZE; ++row)
        if (&model_table[row].mesh == mesh) forget_poses(pose_caches[row]);
}

// Also gives the memory back, unlike forgetting. The cleared cache holds a null vertex pointer, so
// a later mesh in this row is set up afresh even if its vertices land at the same address.
void r3d_release_mesh_poses(const Mesh* mesh) {
    for (i32 row = 0; row < MODEL_TABLE_SIZE; ++row) {
        if (&model_table[row].mesh != mesh) continue;
        PoseCache& c = pose_caches[row];
        for (const Pose& p : c.slots) pose_bytes -= static_cast<i64>(p.floats.capacity() * sizeof(f32));
        c = PoseCache{};
    }
}

// Shade of a turned face normal of length 256, from its x and y. For (200, 160, 0), a is 280 / 42
// = 6 and b is 56 / 24 = 2, giving 4; for (0, -256, 0), a is 3 and b is 10, which is held at 0.
i32 r3d_face_shade(const f32* n) {
    const i32 a = std::min(std::abs(r3d_saturate_int(-120.0f - n[1])) / 42, 6);
    const i32 b = (256 - std::abs(r3d_saturate_int(n[0]))) / 24;
    return std::max(a - b, 0);
}

// Shifts the normal's y from -256..256 to 0..512 and divides by the band it falls in. With bands
// {300, 400, 200}, y = 0 gives 256 / 300, about 0.85; y = 194 gives 450 / 400 = 1.125; y = -156
// gives 100 / 200 = 0.5. The divisors must not be zero.
f32 r3d_vertex_light(f32 normal_y, const f32 bands[3]) {
    const f32 middle = bands[0], upper = bands[1], lower = bands[2];
    f32 v = normal_y + 256.0f;
    if (v < 0.0f) v = 0.0f;
    if (v > upper) return v / upper;
    if (v >= middle * 0.5f) return v / middle;
    return v / lower;
}

void r3d_draw_model(i32 row, i32 x, i32 y, i32 roll, i32 heading, i32 pitch, f32 zoom, i32 altitude, i32 ground) {
    // Rows come from graphic words in saves and from peers: one past the
    // table, or free, draws nothing.
    if (row < 0 || row >= MODEL_TABLE_SIZE || !model_table[row].in_use) return;
    const ModelRecord& m = model_table[row];
    // The pipeline, its face drawing and the pose key all read the global light mode, so it is set
    // for this one call and then put back for other callers.
    const i32 saved = current_light_mode;
    current_light_mode = m.light_mode;
    // A row with only raw polygon lists has no mesh faces and draws nothing here.
    if (m.mesh.face_count > 0 && m.mesh.faces && m.mesh.vertices && m.mesh.vertex_count > 0)
        r3d_model_pipeline(row, x, y, roll, heading, pitch, zoom, altitude, ground);
    current_light_mode = saved;
}

// Draws the mesh of one row with the light mode already set. It settles the pose, makes one pass
// over the faces to measure and bucket them, and a second pass over the filled buckets to draw
// them.
void r3d_model_pipeline(i32 row, i32 x, i32 y, i32 roll, i32 heading, i32 pitch, f32 zoom, i32 altitude,
                        i32 ground) {
    if (row < 0 || row >= MODEL_TABLE_SIZE) return;
    ModelRecord& m = model_table[row];
    Mesh& mesh = m.mesh;
    if (!mesh.faces || !mesh.vertices || mesh.face_count <= 0) return;
    if (!shadow_textures_loaded) mdl_load_shadow_textures();
    const bool hw = hardware_3d_on != 0;
    // Software drawing works relative to the middle of its target, so half the size is taken off
    // in the transform; with hardware 3D nothing is.
    const f32 cx = hw ? 0.0f : static_cast<f32>(software_width >> 1);
    const f32 cy = hw ? 0.0f : static_cast<f32>(software_height >> 1);
    const f32 zf = hw || depth_buffering_on ? 1.0f : PAINTER_DEPTH;
    r3d_build_heading_table();
    const i32 h = heading_table[wrap_angle(heading)];
    r3d_set_shadow_params(altitude, zoom, ground);
    const f32 s = object_draw_scale * view_zoom;
    // After a load the old list heads could name faces of another mesh, so the buckets are emptied
    // before any face is pushed.
    if (bucket_reset_pending) {
        empty_buckets();
        bucket_reset_pending = 0;
    }
    PoseCache& poses = pose_cache_of(row, mesh);
    // A forced or marked change means the vertices may no longer match the stored poses, so these
    // are dropped and none is looked up.
    const bool changed = force_retransform || m.transform_dirty;
    if (changed) forget_poses(poses);
    const PoseKey key = pose_key(h, pitch, roll, altitude, s, cx, cy, zf);
    bool dirty = changed || pitch != m.cache_pitch || roll != m.cache_roll || h != m.cache_heading ||
                 altitude != m.cache_altitude || s != m.cache_scale;
    // A successful recall puts the vertices, normals and shadow corners in place, so the
    // transform, the shadow placement and the face normals below are all skipped.
    if (dirty && !changed) dirty = !recall_pose(poses, m, key);
    // Written after a recall too, because the mesh arrays now hold this pose whichever way it
    // came.
    m.cache_pitch = pitch;
    m.cache_roll = roll;
    m.cache_heading = h;
    m.cache_altitude = altitude;
    m.cache_scale = s;
    m.transform_dirty = 0;
    const Matrix3 rot = attitude(h, pitch, roll);
    if (dirty) {
        transform(m, rot, s, cx, cy, zf);
        place_shadow(m, altitude, s, cx, cy, zf);
    }
    if (!mesh.transformed) return;

    const bool depth_keys = hw || depth_buffering_on;
    // Face normals are turned only together with a new transform and for a lit model; otherwise
    // the array still holds those of the current pose.
    const bool rotate_normals = dirty && current_light_mode != 0 && mesh.face_normals && mesh.rotated_face_normals;
    // The corners' extent in floats, held to whole numbers once at the end:
    // holding them is monotonic, so the ends are the same as holding every
    // corner; a corner that is not a number counts as 0, as held.
    constexpr f32 NO_CORNER = std::numeric_limits<f32>::infinity();
    f32 low_x = NO_CORNER, high_x = -NO_CORNER, low_y = NO_CORNER, high_y = -NO_CORNER;
    bool odd_x = false, odd_y = false;
    // One bit per bucket that holds faces (key + 511): the draw pass walks
    // only those, from the highest key down.
    u64 filled[BUCKET_WORDS] = {};
    for (i32 i = 0; i < mesh.face_count; ++i) {
        MeshFace& f = mesh.faces[i];
        // A face with a bad corner is left out of the extent and the buckets, so the drawing pass
        // never meets it.
        if (!face_ok(mesh, f)) continue;
        const f32* t[3] = {mesh.transformed + f.vertex_offset[0], mesh.transformed + f.vertex_offset[1],
                           mesh.transformed + f.vertex_offset[2]};
        f32 zmax = t[0][2], zsum = 0.0f;
        // The extent is taken before the culling test, so faces turned away still count towards
        // the model's size.
        for (i32 k = 0; k < 3; ++k) {
            zmax = std::max(zmax, t[k][2]);
            zsum += t[k][2];
            const f32 cx_k = t[k][0], cy_k = t[k][1];
            low_x = std::min(low_x, cx_k);  // a NaN second leaves the first
            high_x = std::max(high_x, cx_k);
            low_y = std::min(low_y, cy_k);
            high_y = std::max(high_y, cy_k);
            odd_x |= cx_k != cx_k;
            odd_y |= cy_k != cy_k;
        }
        // Twice the signed area of the face on screen. Corners (0, 0), (10, 0), (0, 10) give 100
        // and are culled; the reverse order gives -100 and is drawn. A face of zero area is kept,
        // and one with a NaN corner is skipped because the comparison fails.
        if (backface_culling_on) {
            const f32 turn = t[0][0] * (t[1][1] - t[2][1]) + t[1][0] * (t[2][1] - t[0][1]) + t[2][0] * (t[0][1] - t[1][1]);
            if (!(turn <= 0.0f)) continue;
        }
        if (rotate_normals)
            rotate_into(mesh.rotated_face_normals + i * 3, mesh.face_normals + i * 3, rot, &camera_tilt_matrix);
        // With a depth buffer or hardware the largest z decides, otherwise the average: z values
        // of 10, 20 and 30 give a key of 120 in the first case and about 80 in the second.
        i32 key = depth_keys ? r3d_saturate_int(4.0f * zmax) : r3d_saturate_int(4.0f * zsum * 0.3333333f);
        const ModelRecord& owner = owner_of(f, m);
        const i32 oi = f.face_index >= 0 && f.face_index < owner.mesh.face_count ? f.face_index : i;
        const u32 flags = owner.mesh.face_flags && oi < owner.mesh.face_count ? owner.mesh.face_flags[oi] : 0;
        // Such faces get a key near the low end, so they are drawn after nearly all the others and
        // blend over them.
        if ((flags & FACE_TRANSLUCENT) && t[0][2] < 0.0f)
            key = KEY_BEHIND;
        else
            key = std::clamp(key, -KEY_LIMIT, KEY_LIMIT);
        push_face(f, i, key);
        // With a limit of 511, key -511 is bit 0 and key 0 is bit 511, which is bit 63 of word 7.
        const i32 bit = key + KEY_LIMIT;
        filled[bit >> 6] |= u64{1} << (bit & 63);
    }
    // Stored once the face normals are turned too; not while every draw turns again anyway.
    if (dirty && !force_retransform) store_pose(poses, m, key);
    i32 min_x = std::min(EXTENT_START, r3d_saturate_int(low_x)), max_x = std::max(-EXTENT_START, r3d_saturate_int(high_x));
    i32 min_y = std::min(EXTENT_START, r3d_saturate_int(low_y)), max_y = std::max(-EXTENT_START, r3d_saturate_int(high_y));
    if (odd_x) min_x = std::min(min_x, 0), max_x = std::max(max_x, 0);
    if (odd_y) min_y = std::min(min_y, 0), max_y = std::max(max_y, 0);
    // Twice the span plus 2: corners from -10 to 20 give 62.
    model_screen_width = 2 * (max_x - min_x) + 2;
    model_screen_height = 2 * (max_y - min_y) + 2;
    if (!hw && depth_buffering_on) r3d_ensure_software_depth_buffer();

    draw_shadow(m, x, y, altitude);

    // Put back after the last face, so that callers find this model's extent and the software
    // target as they were before the faces were drawn.
    const i32 saved_w = model_screen_width, saved_h = model_screen_height;
    u16* const saved_pixels = software_pixels;
    const i32 saved_tw = software_width, saved_th = software_height;
    for (i32 w = BUCKET_WORDS - 1; w >= 0; --w)
        while (filled[w]) {
            // The highest bit set is the highest key left in this word. Bit 0 of word 8 stands for
            // key 512 - 511 = 1.
            const i32 top = 63 - std::countl_zero(filled[w]);
            filled[w] &= ~(u64{1} << top);
            const i32 key = w * 64 + top - KEY_LIMIT;
            i32& head = key >= 0 ? face_depth_buckets[0][key] : face_depth_buckets[1][-key];
            i32 face = head;
            // Emptying each bucket as it is taken leaves all of them at -1 for the next model,
            // without clearing the whole table on every draw.
            head = -1;
            // A list never holds more faces than the mesh: a broken link ends it.
            for (i32 guard = 0; face >= 0 && face < mesh.face_count && guard < mesh.face_count; ++guard) {
                const i32 next = mesh.faces[face].depth_link;
                draw_face(m, face, x, y);
                face = next;
            }
        }
    r3d_set_software_target(saved_pixels, saved_tw, saved_th);
    model_screen_width = saved_w;
    model_screen_height = saved_h;
    r3d_step_depth_bias();
}

// Measures the model's size on screen without drawing it and without touching the row's cached
// pose. Both results stay 0 when there is nothing to measure.
void r3d_measure_model_extent(i32 row, i32 roll, i32 heading, i32 pitch, f32 scale) {
    model_extent_width = model_extent_height = 0;
    if (row < 0 || row >= MODEL_TABLE_SIZE || !model_table[row].in_use) return;
    const ModelRecord& m = model_table[row];
    const Mesh& mesh = m.mesh;
    // A model with faces is measured by its mesh; one without, by the first
    // three corners of each polygon of the detail level it would draw.
    const bool by_mesh = mesh.face_count > 0 && mesh.vertices && mesh.vertex_count > 0;
    const PolygonList* list = by_mesh ? nullptr : m.lod_polygons[r3d_select_frame_slot(row)];
    if (!by_mesh && (!list || !list->polygons || list->count <= 0)) return;
    r3d_build_heading_table();
    r3d_init_camera_tilt();
    const Matrix3 rot = attitude(heading_table[wrap_angle(heading)], pitch, roll);
    i32 min_x = EXTENT_START, max_x = -EXTENT_START, min_y = EXTENT_START, max_y = -EXTENT_START;
    const auto take = [&](f32 x, f32 y, f32 z) {
        r3d_rotate_vector(&rot, &x, &y, &z);
        r3d_rotate_vector(&camera_tilt_matrix, &x, &y, &z);
        // No centre or drawing position is added, since only the differences between corners are
        // used.
        const i32 sx = r3d_saturate_int(x * scale), sy = r3d_saturate_int(y * scale);
        min_x = std::min(min_x, sx);
        max_x = std::max(max_x, sx);
        min_y = std::min(min_y, sy);
        max_y = std::max(max_y, sy);
    };
    if (by_mesh) {
        for (i32 i = 0; i < mesh.vertex_count; ++i)
            take(mesh.vertices[i * 3], mesh.vertices[i * 3 + 1], mesh.vertices[i * 3 + 2]);
    } else {
        for (i32 p = 0; p < list->count; ++p) {
            const PolygonRecord& poly = list->polygons[p];
            for (i32 c = 0; c < 3; ++c) take(poly.model_x[c], poly.model_y[c], poly.model_z[c]);
        }
    }
    // Both end pixels count: from -10 to 20 is 31. The figures of the pipeline follow another rule
    // and are not interchangeable with these.
    model_extent_width = max_x - min_x + 1;
    model_extent_height = max_y - min_y + 1;
}

// Gives the requested detail level or the nearest lower one that has a polygon list. A request for
// 5 starts at level 2, and falls to 1 and then 0 when the lists are missing.
i32 r3d_select_frame_slot(i32 row) {
    const ModelRecord* m = mdl_row(row);
    if (requested_lod <= 0 || !m) return 0;
    for (i32 level = std::min(requested_lod, MODEL_DETAIL_LEVELS - 1); level > 0; --level)
        if (m->lod_polygons[level]) return level;
    return 0;
}

// Writes one animation pose into the mesh's vertices in one of three ways: from an earlier frame
// to position when previous is at least 1, along a sequence when there are steps, or as a plain
// copy of frame position. Frames out of range leave the mesh as it was.
void mdl_interpolate_frame(Mesh* mesh, const f32* frames, i32 frame_count, i32 position, i32 count, i32 steps,
                           i32 wrap, i32 previous) {
    if (!mesh || !frames || !mesh->vertices || mesh->vertex_count <= 0 || frame_count <= 0) return;
    // The vertices are rewritten in the same array, which the pose cache cannot notice by itself.
    r3d_forget_mesh_poses(mesh);
    const i32 n = mesh->vertex_count * 3;
    i32 from = 0, to = 0, t = 0, uv_set = position;
    bool blend = true;
    if (previous >= 1) {
        // previous counts from 1, so that 0 can mean none. Here count runs down: with steps = 4, a
        // count of 4 gives t = 1 and a count of 1 gives t = 4, out of 5.
        from = previous - 1;
        to = position;
        if (steps < 0) return;  // no step count to blend over
        // Counts and steps can come from a file as written: work in 64 bits.
        t = static_cast<i32>((static_cast<i64>(steps) - count + 1) % (static_cast<i64>(steps) + 1));
    } else if (steps >= 1) {
        // Each frame spans steps + 1 positions. With steps = 4, position 7 gives frame 1 and t =
        // 2, two fifths of the way to frame 2. Here count is the number of frames in the sequence:
        // k is held to the last of them, which blends towards frame wrap.
        i32 k = static_cast<i32>(position / (static_cast<i64>(steps) + 1));
        t = static_cast<i32>(position % (static_cast<i64>(steps) + 1));
        k = static_cast<i32>(std::min<i64>(k, static_cast<i64>(count) - 1));
        from = k;
        to = static_cast<i64>(k) + 1 < count ? k + 1 : wrap;
        uv_set = k;
    } else {
        from = to = position;
        blend = false;
    }
    // Both frame numbers are checked before any address is formed from them.
    if (from < 0 || from >= frame_count || to < 0 || to >= frame_count) return;
    const f32* a = frames + static_cast<i64>(from) * n;
    const f32* b = frames + static_cast<i64>(to) * n;
    if (blend) {
        // With t = 2 and d = 5, a coordinate going from 10 to 20 becomes 14.
        const f32 tf = static_cast<f32>(t), d = static_cast<f32>(static_cast<i64>(steps) + 1);
        for (i32 i = 0; i < n; ++i) mesh->vertices[i] = a[i] + tf * (b[i] - a[i]) / d;
    } else {
        std::memcpy(mesh->vertices, a, static_cast<size_t>(n) * sizeof(f32));
    }
    // Texture coordinates are not blended: the whole set of one frame is copied over the mesh's
    // own.
    if (mesh->animated_uvs && mesh->face_uvs && uv_set >= 0 && uv_set < frame_count)
        std::memcpy(mesh->face_uvs, mesh->animated_uvs + static_cast<i64>(uv_set) * mesh->face_count * 6,
                    static_cast<size_t>(mesh->face_count) * 6 * sizeof(f32));
    // The normals in the model's own frame must follow the new vertices; the turned copies are
    // remade at the next transform.
    mdl_compute_face_normals(mesh);
    mdl_compute_vertex_normals(mesh);
}
