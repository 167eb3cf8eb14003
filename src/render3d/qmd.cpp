/*
 * Turns a raw polygon file into a drawable row of the model table. The bytes are checked and
 * decoded into a polygon list, which is mirrored, turned, scaled and tied to the picture loaded
 * for its detail level. Level 0 claims the row and also builds the mesh, copied out of the list
 * with its normals worked out after; further levels only add a list and a texture to a row that
 * already holds a model. Lists and mesh point at the row's pictures without owning them, so a
 * texture must be loaded before its list is placed.
 */
#include "render3d/qmd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "media/image.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "render3d/model_source.h"
#include "render3d/model_texture.h"
#include "sim/rotation.h"

namespace {

constexpr i32 QMD_MAX_CORNERS = 4;

// Builds the value low byte first, so p needs no alignment: bytes 34 12 read as an i16 give
// 0x1234. T may be at most four bytes wide, the size of v.
template <typename T> T get(const u8* p) {
    u32 v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<u32>(p[i]) << (8 * i);
    T out;
    std::memcpy(&out, &v, sizeof out);
    return out;
}

// The reverse of get. v starts at zero because a two-byte value fills only part of it.
template <typename T> void put(u8* p, T value) {
    u32 v = 0;
    std::memcpy(&v, &value, sizeof value);
    for (size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

// The stride is the size of T: four i16 take 8 bytes (50 to 58 in the record), four f32 take 16
// (68 to 84).
template <typename T> void get_all(const u8* p, T (&out)[4]) {
    for (i32 k = 0; k < 4; ++k) out[k] = get<T>(p + k * sizeof(T));
}

template <typename T> void put_all(u8* p, const T (&in)[4]) {
    for (i32 k = 0; k < 4; ++k) put<T>(p + k * sizeof(T), in[k]);
}

// Three bits can say up to 7 while the corner arrays hold four, hence the cap. The bits above are
// masked off because the rasteriser reads a brightness from them.
i32 corner_count(const PolygonRecord& p) { return std::min<i32>(p.corners & 7, QMD_MAX_CORNERS); }

// Positions and texels move together, so each point keeps its place in the picture.
void swap_corners(PolygonRecord& p, i32 a, i32 b) {
    std::swap(p.model_x[a], p.model_x[b]);
    std::swap(p.model_y[a], p.model_y[b]);
    std::swap(p.model_z[a], p.model_z[b]);
    std::swap(p.texel_u[a], p.texel_u[b]);
    std::swap(p.texel_v[a], p.texel_v[b]);
}

// The corners turned into model space at the model's scale, and the texture
// of the level in place of the one the file was written with: texels are
// held inside that picture, whatever size the file said it had.
void place_polygons(PolygonList& list, const ImageRecord& texture, f32 draw_scale, i32 row) {
    f32 turn[9];
    mdl_orientation(AXIS_Y, 1024, AXIS_Z, 1024, turn);
    const Image& image = texture.image;
    for (i32 j = 0; j < list.count; ++j) {
        PolygonRecord& p = list.polygons[j];
        // All four corners are treated, even of a triangle, so no texel is left outside the
        // picture.
        for (i32 k = 0; k < QMD_MAX_CORNERS; ++k) {
            mdl_turn_point(turn, &p.model_x[k], &p.model_y[k], &p.model_z[k]);
            p.model_x[k] *= draw_scale;
            p.model_y[k] *= draw_scale;
            p.model_z[k] *= draw_scale;
            // With a picture 128 wide, texel 130 becomes 127 and -5 becomes 0. Without pixels
            // there is no range to clamp to, so the texel is 0.
            p.texel_u[k] = image.pixels ? std::clamp(p.texel_u[k], 0, image.width - 1) : 0;
            p.texel_v[k] = image.pixels ? std::clamp(p.texel_v[k], 0, image.height - 1) : 0;
        }
        p.texture_pixels = image.pixels;
        p.texture_width = static_cast<i16>(image.pixels ? image.width : 0);
        p.texture_height = static_cast<i16>(image.pixels ? image.height : 0);
        // The pitch counts texels, not bytes, and equals the width: rows follow each other without
        // a gap.
        p.texture_pitch = p.texture_width;
        p.model_row = row;
    }
}

// Divides by size - 1 so that the last texel lands on 1.0: 127 of 128 gives 1.0. A side of one
// texel gives 0 instead of a division by zero.
f32 texel_fraction(i32 texel, i32 size) { return size > 1 ? static_cast<f32>(texel) / static_cast<f32>(size - 1) : 0.0f; }

// The mesh the pipeline draws: one triangle (corners 0..2) a polygon. Raw
// faces are opaque: the file carries no translucency.
void build_mesh(ModelRecord& m, i32 row) {
    const PolygonList& list = *m.lod_polygons[0];
    Mesh& mesh = m.mesh;
    mdl_free_mesh(&mesh);
    const i32 n = list.count;
    mesh.face_count = n;
    mesh.vertex_count = 3 * n;
    // Nine floats a face, x, y and z for three corners: faces share no vertices, even where their
    // corners coincide.
    mdl_grow(mesh.vertices, 9, 0, n);
    mdl_grow(mesh.faces, 1, 0, n);
    mdl_grow(mesh.face_colours, 9, 0, n);
    mdl_grow(mesh.face_uvs, 6, 0, n);
    mdl_grow(mesh.face_flags, 1, 0, n);
    if (n > 0) std::memset(mesh.face_colours, 255, static_cast<size_t>(n) * 9);
    const Image& image = m.textures[0].image;
    for (i32 j = 0; j < n; ++j) {
        const PolygonRecord& p = list.polygons[j];
        MeshFace& face = mesh.faces[j];
        for (i32 k = 0; k < 3; ++k) {
            f32* v = mesh.vertices + (j * 3 + k) * 3;
            v[0] = p.model_x[k];
            v[1] = p.model_y[k];
            v[2] = p.model_z[k];
            // The offset counts floats, not vertices: corner 1 of face 2 starts at 2 * 9 + 3 = 21,
            // the same place v points to.
            face.vertex_offset[k] = j * 9 + k * 3;
        }
        face.model_row = row;
        face.face_index = j;
        face.depth_link = -1;
        // A marker below 252, or a picture without pixels, skips the textured flag and the texture
        // coordinates; position and colours are already set.
        if (p.textured < QMD_TEXTURED_MARKER || !image.pixels) continue;
        mesh.face_flags[j] = FACE_TEXTURED;
        for (i32 k = 0; k < 3; ++k) {
            mesh.face_uvs[j * 6 + k * 2] = texel_fraction(p.texel_u[k], image.width);
            mesh.face_uvs[j * 6 + k * 2 + 1] = texel_fraction(p.texel_v[k], image.height);
        }
        mesh.texture_pixels = image.pixels;
        mesh.texture_width = image.width;
        mesh.texture_height = image.height;
    }
}

// Returns the failure value itself, so a caller can log and leave in one statement.
i32 refuse_load(const char* file, const char* why) {
    mdl_refuse(file, why);
    return -1;
}

}  // namespace

// Reads exactly QMD_RECORD_SIZE bytes without a check of its own; the caller must know they are
// there.
void qmd_decode_record(const u8* in, QmdRecord* out) {
    *out = QmdRecord{};
    out->corners = in[0];
    out->texture_marker = in[1];
    std::memcpy(out->unread_a, in + 2, sizeof out->unread_a);
    get_all(in + 50, out->texel_u);
    get_all(in + 58, out->texel_v);
    std::memcpy(out->unread_b, in + 66, sizeof out->unread_b);
    get_all(in + 68, out->x);
    get_all(in + 84, out->y);
    get_all(in + 100, out->z);
    out->texture_width = get<i16>(in + 116);
    out->texture_height = get<i16>(in + 118);
    out->texture_pitch = get<i16>(in + 120);
    out->unused = get<i16>(in + 122);
    out->texture_slot = get<i32>(in + 124);
}

// The offsets must match those of qmd_decode_record one for one, or a record no longer survives
// the round trip.
void qmd_encode_record(const QmdRecord& in, u8* out) {
    out[0] = in.corners;
    out[1] = in.texture_marker;
    std::memcpy(out + 2, in.unread_a, sizeof in.unread_a);
    put_all(out + 50, in.texel_u);
    put_all(out + 58, in.texel_v);
    std::memcpy(out + 66, in.unread_b, sizeof in.unread_b);
    put_all(out + 68, in.x);
    put_all(out + 84, in.y);
    put_all(out + 100, in.z);
    put<i16>(out + 116, in.texture_width);
    put<i16>(out + 118, in.texture_height);
    put<i16>(out + 120, in.texture_pitch);
    put<i16>(out + 122, in.unused);
    put<i32>(out + 124, in.texture_slot);
}

// A negative count gives an empty list. The polygons start right behind the list header in the
// same block, so they must not be freed on their own.
PolygonList* mdl_make_polygon_list(i32 count) {
    const i32 n = std::max(count, 0);
    auto* list = static_cast<PolygonList*>(
        plat_alloc(static_cast<i32>(sizeof(PolygonList) + static_cast<size_t>(n) * sizeof(PolygonRecord))));
    list->count = n;
    list->polygons = reinterpret_cast<PolygonRecord*>(list + 1);
    return list;
}

PolygonList* mdl_parse_qmd(const u8* data, u32 size, const char* file) {
    if (!data || size < QMD_HEADER_SIZE) {
        mdl_refuse(file, "no polygon count");
        return nullptr;
    }
    const u32 count = get<u32>(data);
    // The list is made in one block with one size word: keep within it.
    const u64 limit = (0x7FFFFFFFu - sizeof(PolygonList)) / sizeof(PolygonRecord);
    // Dividing the size avoids an overflow: 0x2000000 records of 128 bytes would wrap to 0 in 32
    // bits. A file of 260 bytes may claim at most (260 - 4) / 128 = 2 polygons; spare bytes at the
    // end are accepted, and so is a count of 0.
    if (count > (size - QMD_HEADER_SIZE) / QMD_RECORD_SIZE || count > limit) {
        mdl_refuse(file, "more polygons than the file holds");
        return nullptr;
    }
    // Every corner count is checked before the list is made, so a refusal has nothing to free.
    for (u32 j = 0; j < count; ++j) {
        const i32 corners = data[QMD_HEADER_SIZE + j * QMD_RECORD_SIZE] & 7;
        if (corners != 3 && corners != 4) {
            mdl_refuse(file, "a polygon with a corner count other than 3 or 4");
            return nullptr;
        }
    }
    PolygonList* list = mdl_make_polygon_list(static_cast<i32>(count));
    for (u32 j = 0; j < count; ++j) {
        QmdRecord r;
        qmd_decode_record(data + QMD_HEADER_SIZE + j * QMD_RECORD_SIZE, &r);
        PolygonRecord& p = list->polygons[j];
        // The whole byte is kept, not just the corner count, for the sake of its upper bits.
        p.corners = r.corners;
        p.textured = r.texture_marker;
        for (i32 k = 0; k < QMD_MAX_CORNERS; ++k) {
            p.texel_u[k] = r.texel_u[k];
            p.texel_v[k] = r.texel_v[k];
            p.model_x[k] = r.x[k];
            p.model_y[k] = r.y[k];
            p.model_z[k] = r.z[k];
        }
        p.texture_width = r.texture_width;
        p.texture_height = r.texture_height;
        p.texture_pitch = r.texture_pitch;
    }
    return list;
}

void mdl_mirror_polygons(PolygonList* list) {
    if (!list) return;
    for (i32 j = 0; j < list->count; ++j) {
        PolygonRecord& p = list->polygons[j];
        const i32 n = corner_count(p);
        for (i32 k = 0; k < n; ++k) p.model_x[k] = -p.model_x[k];
        // Corners 2, 1, 0 (and 3) run the other way round the mirrored
        // polygon, and the first triangle stays the same triangle.
        if (n >= 3) swap_corners(p, 0, 2);
    }
}

// Returns the model's row, or -1 when refused. At level 0 the row passed in is ignored; above it,
// it must be a row that level 0 has filled.
i32 mdl_load_qmd(const char* name, f32 scale, i32 level, i32 row) {
    char base[MODEL_NAME_SIZE];
    if (!mdl_base_name(name, base)) return -1;
    char qmd[MODEL_NAME_SIZE], bmp[MODEL_NAME_SIZE], tga[MODEL_NAME_SIZE];
    std::snprintf(qmd, sizeof qmd, "%s%s", base, ".QMD");
    std::snprintf(bmp, sizeof bmp, "%s%s", base, ".BMP");
    std::snprintf(tga, sizeof tga, "%s%s", base, ".TGA");
    if (level < 0 || level >= MODEL_DETAIL_LEVELS) return refuse_load(qmd, "detail level outside 0..2");
    if (level > 0 && !mdl_row(row)) return refuse_load(qmd, "a detail level for a row that holds no model");
    // The BMP wins when both exist.
    const char* texture = plat_data_file_exists(bmp) ? bmp : img_image_exists(tga) ? tga : nullptr;
    if (!texture) return refuse_load(qmd, "no texture beside it");
    const f32 draw_scale = scale + scale * 0.35f;
    if (level == 0) {
        // The same file at the same scale shares one row. The search stops at the first free row,
        // so it counts on used rows standing without gaps. Comparing the scales exactly works only
        // while both come from the same arithmetic.
        for (i32 i = 0; i < MODEL_TABLE_SIZE && model_table[i].in_use; ++i)
            if (std::strcmp(model_table[i].name, qmd) == 0 && model_table[i].draw_scale == draw_scale) return i;
    }
    std::vector<u8> bytes;
    if (!mdl_read_source(qmd, &bytes) || bytes.empty()) return refuse_load(qmd, "empty");
    PolygonList* list = mdl_parse_qmd(bytes.data(), static_cast<u32>(bytes.size()), qmd);
    if (!list) return -1;
    // The row is claimed only once the file has parsed, so a bad file uses none up. If the table
    // gives no row, the list is still owned here and must be freed.
    if (level == 0) {
        row = mdl_claim_row(scale, model_zero_depth);
        if (row < 0) {
            plat_free_ptr(list);
            return -1;
        }
    }
    ModelRecord& m = model_table[row];
    // The mirror negates x on the file's own axes, so it has to come before place_polygons turns
    // them.
    mdl_mirror_polygons(list);
    plat_free_ptr(m.lod_polygons[level]);
    m.lod_polygons[level] = list;
    mdl_free_image(m.textures[level]);
    tex_load_model_image(texture, &m.textures[level]);
    place_polygons(*list, m.textures[level], draw_scale, row);
    bucket_reset_pending = 1;
    // A further level sits beside the first, whose list, texture and mesh
    // the model keeps drawing from.
    if (level > 0) return row;
    // Together with the dirty flag, these values make the new mesh be transformed afresh rather
    // than drawn from an earlier result.
    m.cache_pitch = m.cache_heading = m.cache_roll = -1;
    m.cache_scale = -1.0f;
    m.transform_dirty = 1;
    std::memcpy(m.name, qmd, sizeof m.name);
    build_mesh(m, row);
    // The normals need the vertices and offsets that build_mesh has just filled in.
    mdl_compute_face_normals(&m.mesh);
    mdl_compute_vertex_normals(&m.mesh);
    return row;
}
