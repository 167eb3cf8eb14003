/*
 * Turns a LightWave object and its optional side file into the mesh of a model row. The file
 * reader loads both into memory and hands them to the parser, which walks the chunks: points are
 * turned and scaled into vertices, polygons become one triangle each, and the side file then sets
 * texture coordinates and flags on those faces. Points must come before the polygons that name
 * them, and the row's first texture must be loaded beforehand for faces to be marked textured. A
 * refusal returns 0 and leaves the partly filled mesh to the caller.
 */
#include "render3d/lwo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/memory.h"
#include "render3d/model.h"
#include "render3d/model_source.h"
#include "sim/rotation.h"

namespace {

constexpr u32 LWO_CHUNK_HEAD = 8;
constexpr u32 LWO_POINT_BYTES = 12;
// The %255s widths in read_side_file and the size of its word buffer depend on this value; change
// them together.
constexpr u32 SIDE_LINE_LONGEST = 255;

u32 get_be32(const u8* p) {
    return static_cast<u32>(p[0]) << 24 | static_cast<u32>(p[1]) << 16 | static_cast<u32>(p[2]) << 8 | p[3];
}

u16 get_be16(const u8* p) { return static_cast<u16>(p[0] << 8 | p[1]); }

// The bytes are put in order as an integer first, then copied bit for bit, so neither the host's
// byte order nor the alignment of p matters.
f32 get_bef32(const u8* p) {
    const u32 bits = get_be32(p);
    f32 v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Replaces any points read before. The count is 0 until the new array exists, so a failed growth
// leaves a mesh without vertices. Bytes after the last whole 12-byte point are ignored.
bool read_points(const u8* chunk, u32 size, Mesh& mesh, f32 scale, const f32 m[9]) {
    const i64 count = size / LWO_POINT_BYTES;
    plat_free_ptr(mesh.vertices);
    mesh.vertex_count = 0;
    if (!mdl_grow(mesh.vertices, 3, 0, count)) return false;
    mesh.vertex_count = static_cast<i32>(count);
    f32 l[9];
    mdl_rotation(AXIS_X, -1024, l);
    for (i64 i = 0; i < count; ++i) {
        const u8* p = chunk + i * LWO_POINT_BYTES;
        f32 x = get_bef32(p), y = get_bef32(p + 4), z = get_bef32(p + 8);
        // The fixed turn comes first and the caller's orientation second. Rotations do not
        // commute, so swapping them would turn the model differently, and the sign change of y
        // below belongs after both.
        mdl_turn_point(l, &x, &y, &z);
        mdl_turn_point(m, &x, &y, &z);
        f32* v = mesh.vertices + i * 3;
        v[0] = x * scale;
        v[1] = -(y * scale);
        v[2] = z * scale;
    }
    return true;
}

// The polygons are counted first, every corner checked against the points,
// then the faces are made: the first three corners, with corners 0 and 2
// swapped so that the winding comes out as the game draws it. Every polygon
// is a face, so that the side file's polygon numbers find their faces; one
// of fewer than three corners repeats its last corner (a face without area,
// which draws nothing) rather than taking the words that follow it.
const char* read_polygons(const u8* chunk, u32 size, Mesh& mesh, i32 row) {
    const u32 words = size / 2;
    std::vector<u32> starts;
    for (u32 w = 0; w < words && starts.size() < static_cast<size_t>(LWO_MAX_POLYGONS);) {
        const u32 n = get_be16(chunk + w * 2);
        // A polygon takes n + 2 words: its corner count, n corners and one closing word. At w = 10
        // with n = 4 it fills words 10 to 15 and the next starts at 16. The sum is made in 64 bits
        // so that it cannot wrap.
        if (static_cast<u64>(w) + n + 2 > words) return "a polygon runs past its chunk";
        for (u32 k = 0; k < n; ++k)
            if (get_be16(chunk + (w + 1 + k) * 2) >= static_cast<u32>(mesh.vertex_count))
                return "a polygon names a point the object lacks";
        starts.push_back(w);
        w += n + 2;
    }
    const i32 count = static_cast<i32>(starts.size());
    // All checks have passed by now, so a refused chunk leaves the earlier faces alone. A good one
    // replaces them, and face_count stays 0 while the arrays are being made.
    plat_free_ptr(mesh.faces);
    plat_free_ptr(mesh.face_flags);
    plat_free_ptr(mesh.face_uvs);
    plat_free_ptr(mesh.face_colours);
    mesh.face_count = 0;
    mdl_grow(mesh.faces, 1, 0, count);
    mdl_grow(mesh.face_flags, 1, 0, count);
    mdl_grow(mesh.face_uvs, 6, 0, count);
    mdl_grow(mesh.face_colours, 9, 0, count);
    if (count > 0) std::memset(mesh.face_colours, 255, static_cast<size_t>(count) * 9);
    mesh.face_count = count;
    for (i32 f = 0; f < count; ++f) {
        const u8* p = chunk + starts[static_cast<size_t>(f)] * 2;
        const u32 n = get_be16(p);
        MeshFace& face = mesh.faces[f];
        for (i32 k = 0; k < 3; ++k) {
            // A polygon without corners stands on point 0.
            const u32 corner = n == 0 ? 0 : std::min<u32>(static_cast<u32>(k), n - 1);
            // Offsets count floats, not points, so point 5 is stored as 15. A polygon of two
            // corners a and b reads a, b, b here and becomes b, b, a after the swap.
            face.vertex_offset[k] = n == 0 ? 0 : 3 * get_be16(p + 2 + corner * 2);
        }
        std::swap(face.vertex_offset[0], face.vertex_offset[2]);
        face.material = static_cast<i16>(get_be16(p + 2 + n * 2));
        face.model_row = row;
        face.face_index = f;
        face.depth_link = -1;
    }
    return nullptr;
}

// The side file: "POLY n" picks a face (and textures it when the model has
// its picture), "VERT n" a corner, "VERT_CUV w u v" gives that corner its
// coordinates (w 0) or marks the face see-through (w above 0).
void read_side_file(const u8* text, u32 size, ModelRecord& m) {
    Mesh& mesh = m.mesh;
    ModelTextLines lines(text, size, SIDE_LINE_LONGEST);
    i32 p = 0, c = 0;
    char word[SIDE_LINE_LONGEST + 1];
    while (const char* line = lines.next()) {
        if (std::strstr(line, "POLY_")) continue;
        if (std::strstr(line, "POLY")) {
            std::sscanf(line, "%255s %d", word, &p);
            // A number out of range stays in p, which makes the VERT_CUV lines after it skip until
            // another POLY line names a real face.
            if (p >= 0 && p < mesh.face_count) {
                // Naming a face clears its flags, so a see-through mark holds only if it follows
                // the last POLY line for that face.
                mesh.face_flags[p] = 0;
                const Image& image = m.textures[0].image;
                if (image.pixels) {
                    // The pixels are borrowed from the row's first image, which remains their
                    // owner.
                    mesh.texture_pixels = image.pixels;
                    mesh.texture_width = image.width;
                    mesh.texture_height = image.height;
                    mesh.face_flags[p] |= FACE_TEXTURED;
                }
            }
        } else if (std::strstr(line, "VERT_")) {
            f32 w = 0.0f, u = 0.0f, v = 0.0f;
            if (!std::strstr(line, "VERT_CUV") || p < 0 || p >= mesh.face_count) continue;
            if (std::sscanf(line, "%255s %f %f %f", word, &w, &u, &v) < 4) continue;
            u = mdl_wrap_lwo_uv(u);
            v = mdl_wrap_lwo_uv(v);
            if (w == 0.0f) {
                // Each face has six floats, a u and v pair per corner: face 3, corner 2 lands at
                // 22 and 23.
                mesh.face_uvs[p * 6 + c * 2] = u;
                mesh.face_uvs[p * 6 + c * 2 + 1] = v;
            } else if (w > 0.0f) {
                mesh.face_flags[p] |= FACE_ALPHA_60;
            }
        } else if (std::strstr(line, "VERT")) {
            i32 corner = -1;
            std::sscanf(line, "%255s %d", word, &corner);
            // Mirrors the swap of corners 0 and 2 in read_polygons: corner 0 of the file is slot 2
            // of the face, and corner 1 stays. Change one and the other must follow.
            if (corner >= 0 && corner <= 2) c = 2 - corner;
        }
    }
}

}  // namespace

void mdl_lwo_side_name(const char* file, char* out, i32 out_size) {
    if (out_size <= 0) return;
    std::string name(file ? file : "");
    // The search starts at the third character so that a leading ".." in a path is not taken for
    // the extension.
    const size_t dot = name.size() > 2 ? name.find('.', 2) : std::string::npos;
    if (dot != std::string::npos) name.resize(dot);
    std::snprintf(out, static_cast<size_t>(out_size), "%s.uv", name.c_str());
}

i32 mdl_parse_lwo(const u8* object, u32 size, const u8* side, u32 side_size, i32 row, f32 scale,
                  const f32 orientation[9], const char* file) {
    ModelRecord* m = mdl_row(row);
    if (!m || !orientation) return 0;
    Mesh& mesh = m->mesh;
    u64 at = 0;
    // at never passes size, since each step forward is checked against what is left; the
    // subtraction therefore cannot go below zero.
    while (object && size - at >= 4) {
        const u8* id = object + at;
        if (size - at < LWO_CHUNK_HEAD) return mdl_refuse(file, "a chunk runs past the file");
        const u32 length = get_be32(id + 4);
        at += LWO_CHUNK_HEAD;
        if (std::memcmp(id, "FORM", 4) == 0) {
            if (size - at < 4) return mdl_refuse(file, "a chunk runs past the file");
            if (std::memcmp(object + at, "LWOB", 4) != 0) break;  // another kind of form: nothing to read
            // The form is entered rather than skipped: only its head and type are passed, and the
            // loop goes on with the chunks inside it.
            at += 4;
            continue;
        }
        if (length > size - at) return mdl_refuse(file, "a chunk runs past the file");
        const u8* chunk = object + at;
        if (std::memcmp(id, "PNTS", 4) == 0) {
            if (!read_points(chunk, length, mesh, scale, orientation)) return mdl_refuse(file, "too many points");
        } else if (std::memcmp(id, "POLS", 4) == 0) {
            if (const char* why = read_polygons(chunk, length, mesh, row)) return mdl_refuse(file, why);
        }
        at += length;
    }
    // Points read again after the polygons must still hold every corner.
    for (i32 f = 0; f < mesh.face_count; ++f)
        for (i32 off : mesh.faces[f].vertex_offset)
            if (off / 3 >= mesh.vertex_count) return mdl_refuse(file, "a polygon names a point the object lacks");
    // Comes last because it indexes faces by number, and a later POLS chunk would throw its work
    // away.
    if (side && mesh.face_count > 0) read_side_file(side, side_size, *m);
    return 1;
}

i32 mdl_read_lwo_mesh(const char* file, i32 row, f32 scale, const f32 orientation[9]) {
    std::vector<u8> object, side;
    if (!mdl_read_source(file, &object)) return mdl_refuse(file, "it cannot be read");
    char side_name[MODEL_NAME_SIZE + 8];
    mdl_lwo_side_name(file, side_name, sizeof side_name);
    // A missing side file is no failure; the faces simply get no coordinates or flags from one.
    const bool has_side = mdl_read_source(side_name, &side);
    return mdl_parse_lwo(object.data(), static_cast<u32>(object.size()), has_side ? side.data() : nullptr,
                         static_cast<u32>(side.size()), row, scale, orientation, file);
}
