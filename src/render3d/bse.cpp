/*
 * Reads and writes the binary model format that starts with a header of counts followed by tagged
 * blocks. Reading walks a Cursor through the whole file and checks block sizes and face offsets
 * first. Only then does it replace the row's arrays, so a refused file leaves the row's mesh as it
 * was. The row's draw scale and first texture must be set beforehand, because the mesh is rescaled
 * to the one and copies its picture from the other. Writing puts the blocks out in the order in
 * which the reader takes them.
 */
#include "render3d/bse.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/memory.h"

namespace {

constexpr i64 ALLOC_LIMIT = 0x7FFFFFFF;

// Puts the value together byte by byte, lowest first, so neither the host's byte order nor the
// alignment of p matters.
u32 get_u32(const u8* p) {
    return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
           static_cast<u32>(p[3]) << 24;
}

f32 get_f32(const u8* p) {
    const u32 bits = get_u32(p);
    f32 v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void get_f32s(const u8* p, f32* out, i64 count) {
    for (i64 i = 0; i < count; ++i) out[i] = get_f32(p + i * 4);
}

// Gives false so that a caller can log and return 0 in one statement.
bool refuse(const char* why) {
    std::fprintf(stderr, "Damaged model file: %s\n", why);
    return false;
}

// A block of bytes held by the file: its start, or null when the file ends first.
struct Cursor {
    const u8* data;
    u64 size;
    u64 at;
    const u8* take(u64 n) {
        // The position never passes size, so the subtraction cannot wrap, whereas at + n could for
        // a huge n. A refused take leaves the position where it was.
        if (n > size - at) return nullptr;
        const u8* p = data + at;
        at += n;
        return p;
    }
    bool tag_is(const char* tag) const {
        // Only looks at the tag. The caller still has to take it.
        return size - at >= BSE_TAG_SIZE && std::memcmp(data + at, tag, BSE_TAG_SIZE) == 0;
    }
};

// A fresh zeroed array of n bytes in place of *p; none for 0 bytes.
template <typename T> void replace_array(T*& p, i64 n) {
    // The old contents are gone after this call, so it must not run before the file has passed its
    // checks.
    plat_free_ptr(p);
    p = n > 0 ? static_cast<T*>(plat_alloc(static_cast<i32>(n))) : nullptr;
}

bool offsets_valid(const u8* faces, u64 face_count, u64 vertex_count) {
    for (u64 f = 0; f < face_count; ++f)
        for (u32 c = 0; c < 3; ++c) {
            // Offsets count floats, not vertices: with 4 vertices only 0, 3, 6 and 9 are valid. A
            // stored value above the signed range turns negative and is refused.
            const i64 off = static_cast<i32>(get_u32(faces + f * BSE_FACE_BYTES + c * 4));
            if (off < 0 || off % 3 != 0 || off >= static_cast<i64>(vertex_count) * 3) return false;
        }
    return true;
}

void put_u32(std::vector<u8>& out, u32 v) {
    for (i32 i = 0; i < 4; ++i) out.push_back(static_cast<u8>(v >> (8 * i)));
}

void put_f32(std::vector<u8>& out, f32 v) {
    u32 bits;
    std::memcpy(&bits, &v, sizeof bits);
    put_u32(out, bits);
}

void put_tag(std::vector<u8>& out, const char* tag) { out.insert(out.end(), tag, tag + BSE_TAG_SIZE); }

void put_f32s(std::vector<u8>& out, const f32* v, i64 count) {
    // A missing array is written as zeros, so the block keeps the length its count promises.
    for (i64 i = 0; i < count; ++i) put_f32(out, v ? v[i] : 0.0f);
}

}  // namespace

i32 mdl_parse_bse(const u8* data, u32 size, i32 row) {
    ModelRecord* m = mdl_row(row);
    if (!m || !data) return 0;
    Cursor c{data, size, 0};
    const u8* head = c.take(BSE_HEADER_SIZE);
    if (!head) return refuse("no header");
    // Held in 64 bits, so that a 32-bit count times a record size cannot overflow in the checks
    // below.
    const u64 F = get_u32(head + 4), V = get_u32(head + 8), N = get_u32(head + 12);

    // Every count is held against the bytes there before anything is made of it.
    const u8* verts = c.take(BSE_TAG_SIZE) ? c.take(V * BSE_VERTEX_BYTES) : nullptr;
    if (!verts) return refuse("vertex block shorter than its count");
    const u8* faces = c.take(BSE_TAG_SIZE) ? c.take(F * BSE_FACE_BYTES) : nullptr;
    if (!faces) return refuse("face block shorter than its count");
    const u8* colours = c.take(BSE_TAG_SIZE) ? c.take(F * BSE_COLOUR_BYTES) : nullptr;
    // A failed block leaves a null that passes down the chain, so the one test on flags covers
    // colours, texture coordinates and flags. An empty block still gives a pointer and is
    // accepted.
    const u8* uvs = colours && c.take(BSE_TAG_SIZE) ? c.take(F * BSE_UV_BYTES) : nullptr;
    const u8* flags = uvs && c.take(BSE_TAG_SIZE) ? c.take(F * BSE_FLAG_BYTES) : nullptr;
    if (!flags) return refuse("face data shorter than the face count");
    if (!offsets_valid(faces, F, V)) return refuse("a face names a vertex the file does not have");

    const u8* frames = nullptr;
    u64 frame_floats = 0;
    if (N > 0) {
        if (!c.take(BSE_TAG_SIZE)) return refuse("frames missing");
        // Divides instead of multiplying, because V * N * 12 could overflow even 64 bits. A file
        // of 1200 bytes has room for 100 vertices, so with V = 10 it may claim at most 10 frames.
        if (V > 0 && N > (size / BSE_VERTEX_BYTES) / V) return refuse("frame block shorter than its count");
        frame_floats = V * N * 3;
        frames = c.take(frame_floats * 4);
        if (!frames) return refuse("frame block shorter than its count");
    }
    // Starting from the row's own scale means that a file without a usable scale is not rescaled.
    f32 stored = m->draw_scale;
    if (c.tag_is("SCAL")) {
        c.take(BSE_TAG_SIZE);
        const u8* s = c.take(4);
        if (!s) return refuse("scale cut short");
        const f32 v = get_f32(s);
        // A scale of 0 or one that is no number cannot rescale anything.
        if (v != 0.0f && std::isfinite(v)) stored = v;
    } else {
        // Some other tag here is stepped over. At the end of the data the take fails, which is no
        // error because the blocks from here on are optional.
        c.take(BSE_TAG_SIZE);
    }
    const u8* anim_uvs = nullptr;
    u64 anim_uv_floats = 0;
    if (c.tag_is("AUVS")) {
        c.take(BSE_TAG_SIZE);
        if (F > 0 && N > (size / BSE_UV_BYTES) / F) return refuse("animated UVs shorter than their count");
        anim_uv_floats = F * N * 6;
        anim_uvs = c.take(anim_uv_floats * 4);
        if (!anim_uvs) return refuse("animated UVs shorter than their count");
    }
    // Each block is no larger than the file, but a block is made in memory
    // with one size word: keep to what it can hold.
    if (static_cast<i64>(F) * BSE_FACE_BYTES > ALLOC_LIMIT || static_cast<i64>(V) * BSE_VERTEX_BYTES > ALLOC_LIMIT ||
        static_cast<i64>(frame_floats) * 4 > ALLOC_LIMIT || static_cast<i64>(anim_uv_floats) * 4 > ALLOC_LIMIT)
        return refuse("model too large");

    // No check follows from here on, so the row can be changed.
    Mesh& mesh = m->mesh;
    mesh.face_count = static_cast<i32>(F);
    mesh.vertex_count = static_cast<i32>(V);
    replace_array(mesh.vertices, static_cast<i64>(V) * BSE_VERTEX_BYTES);
    replace_array(mesh.faces, static_cast<i64>(F) * BSE_FACE_BYTES);
    replace_array(mesh.face_colours, static_cast<i64>(F) * BSE_COLOUR_BYTES);
    replace_array(mesh.face_uvs, static_cast<i64>(F) * BSE_UV_BYTES);
    replace_array(mesh.face_flags, static_cast<i64>(F) * BSE_FLAG_BYTES);
    get_f32s(verts, mesh.vertices, static_cast<i64>(V) * 3);
    for (u64 f = 0; f < F; ++f) {
        const u8* r = faces + f * BSE_FACE_BYTES;
        MeshFace& face = mesh.faces[f];
        for (i32 k = 0; k < 3; ++k) face.vertex_offset[k] = static_cast<i32>(get_u32(r + k * 4));
        face.material = static_cast<i32>(get_u32(r + 12));
        // The row and the face's own index come from this load, not from the file, since the model
        // may sit in another row than when it was written.
        face.model_row = row;
        face.face_index = static_cast<i32>(f);
        face.depth_link = static_cast<i32>(get_u32(r + 24));
        face.unused = static_cast<i32>(get_u32(r + 28));
        mesh.face_flags[f] = get_u32(flags + f * BSE_FLAG_BYTES);
    }
    // With no faces the destination is null, which memcpy must not be given.
    if (F) std::memcpy(mesh.face_colours, colours, F * BSE_COLOUR_BYTES);
    get_f32s(uvs, mesh.face_uvs, static_cast<i64>(F) * 6);
    mesh.texture_pixels = m->textures[0].image.pixels;
    mesh.texture_width = m->textures[0].image.width;
    mesh.texture_height = m->textures[0].image.height;

    m->frame_count = static_cast<i32>(N);
    if (N > 0) {
        replace_array(m->frames, static_cast<i64>(frame_floats) * 4);
        get_f32s(frames, m->frames, static_cast<i64>(frame_floats));
    }
    // A model written at one scale is read at the scale its definition asks for.
    if (stored != m->draw_scale) {
        // A coordinate of 4 stored at scale 2 and wanted at scale 3 becomes 4 / 2 * 3 = 6. Frames
        // get the same treatment, so the animation keeps the size of the mesh.
        const f32 scale = m->draw_scale;
        for (i64 i = 0; i < static_cast<i64>(V) * 3; ++i) mesh.vertices[i] = mesh.vertices[i] / stored * scale;
        for (u64 i = 0; i < frame_floats; ++i) m->frames[i] = m->frames[i] / stored * scale;
    }
    if (anim_uvs) {
        replace_array(mesh.animated_uvs, static_cast<i64>(anim_uv_floats) * 4);
        get_f32s(anim_uvs, mesh.animated_uvs, static_cast<i64>(anim_uv_floats));
    }
    return 1;
}

i32 mdl_read_bse(const char* file, i32 row) {
    if (!mdl_row(row) || !file) return 0;
    const u32 size = plat_data_file_size(file);
    if (size == 0) return refuse("empty or missing");
    u8* bytes = static_cast<u8*>(plat_alloc(static_cast<i32>(size > ALLOC_LIMIT ? ALLOC_LIMIT : size)));
    // A file above the limit is not read at all: got stays 0, differs from size, and the file is
    // refused.
    const u32 got = size > ALLOC_LIMIT ? 0 : plat_read_data_file(file, bytes);
    const i32 ok = got == size ? mdl_parse_bse(bytes, size, row) : refuse("could not be read whole");
    // Parsing has copied what it needs, so the buffer is freed on success and on refusal alike.
    plat_free_ptr(bytes);
    return ok;
}

i32 mdl_write_bse(Mesh* mesh, const char* name, i32 frame_count, const f32* frames, f32 scale) {
    if (!mesh || !name || mesh->face_count < 0 || mesh->vertex_count < 0 || frame_count < 0) return 0;
    std::string path(name);
    // The extension is taken from the first dot on: "tank.ase" gives "tank.BSE", and a name
    // without a dot gets ".BSE" added.
    const size_t dot = path.find('.');
    path = dot == std::string::npos ? path + ".BSE" : path.substr(0, dot + 1) + "BSE";

    const i64 F = mesh->face_count, V = mesh->vertex_count, N = frame_count;
    if (!mesh->face_colours && F > 0) {
        // The white colours are made in the caller's mesh and stay there after the write.
        replace_array(mesh->face_colours, F * BSE_COLOUR_BYTES);
        std::memset(mesh->face_colours, 255, static_cast<size_t>(F * BSE_COLOUR_BYTES));
    }
    std::vector<u8> out;
    put_tag(out, "BSE1");
    put_u32(out, static_cast<u32>(F));
    put_u32(out, static_cast<u32>(V));
    put_u32(out, static_cast<u32>(N));
    put_tag(out, "VERT");
    put_f32s(out, mesh->vertices, V * 3);
    put_tag(out, "POLY");
    for (i64 f = 0; f < F; ++f) {
        // Without a face array zeroed records are written, so the block still matches the face
        // count in the header.
        const MeshFace* face = mesh->faces ? &mesh->faces[f] : nullptr;
        const MeshFace none{};
        const MeshFace& r = face ? *face : none;
        for (i32 k = 0; k < 3; ++k) put_u32(out, static_cast<u32>(r.vertex_offset[k]));
        put_u32(out, static_cast<u32>(r.material));
        put_u32(out, static_cast<u32>(r.model_row));
        put_u32(out, static_cast<u32>(r.face_index));
        put_u32(out, static_cast<u32>(r.depth_link));
        put_u32(out, 0);
    }
    put_tag(out, "COLR");
    if (F > 0) out.insert(out.end(), mesh->face_colours, mesh->face_colours + F * BSE_COLOUR_BYTES);
    put_tag(out, "UVS0");
    put_f32s(out, mesh->face_uvs, F * 6);
    put_tag(out, "FLAG");
    for (i64 f = 0; f < F; ++f) put_u32(out, mesh->face_flags ? mesh->face_flags[f] : 0);
    // The reader expects this tag exactly when the frame count is above 0, so both sides must keep
    // the same condition.
    if (N > 0) {
        put_tag(out, "FRMS");
        put_f32s(out, frames, V * N * 3);
    }
    put_tag(out, "SCAL");
    put_f32(out, scale);
    if (mesh->animated_uvs) {
        put_tag(out, "AUVS");
        // The array must hold six floats for each face of each frame, the same length the reader
        // works out from the counts.
        put_f32s(out, mesh->animated_uvs, F * N * 6);
    }
    if (out.size() > 0xFFFFFFFFu) return 0;
    const u32 n = static_cast<u32>(out.size());
    // A write that falls short counts as a failure.
    return plat_write_file(path.c_str(), out.data(), n) == n ? 1 : 0;
}
