#pragma once
// Models built face by face for the demo, written through the game's own
// model writer.
//
// Model space: x ahead (east at heading 0), y to the right (south), z down;
// the ground is z = 0 and everything stands above it at negative z.
#include <string>
#include <utility>
#include <vector>

#include "host/types.h"
#include "render3d/bse.h"
#include "render3d/model.h"

namespace demo_mesh {

// Models are written at the draw scale of a definition's scale 1.0.
inline constexpr f32 WRITTEN_SCALE = 1.35f;

struct V3 {
    f32 x, y, z;
};

inline V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline f32 dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A rectangle of the texture, as fractions.
struct UvRect {
    f32 u0, v0, u1, v1;
};

struct Rgb {
    u8 r, g, b;
};
inline constexpr Rgb WHITE{255, 255, 255};

// A mesh being built: each quad gets its own four corners, so that vertex
// lighting keeps the faces flat.
struct MeshBuilder {
    std::vector<f32> vertices;
    std::vector<MeshFace> faces;
    std::vector<u8> colours;
    std::vector<f32> uvs;
    std::vector<u32> flags;

    i32 vertex(V3 p) {
        vertices.insert(vertices.end(), {p.x, p.y, p.z});
        return static_cast<i32>(vertices.size() / 3 - 1);
    }
    void triangle(i32 a, i32 b, i32 c, const f32 uv[6], Rgb colour, u32 face_flags) {
        MeshFace f{};
        f.vertex_offset[0] = a * 3;
        f.vertex_offset[1] = b * 3;
        f.vertex_offset[2] = c * 3;
        f.face_index = static_cast<i32>(faces.size());
        f.depth_link = -1;
        faces.push_back(f);
        for (i32 k = 0; k < 3; ++k) colours.insert(colours.end(), {colour.r, colour.g, colour.b});
        uvs.insert(uvs.end(), uv, uv + 6);
        flags.push_back(face_flags);
    }
    // Corners in order round the quad; turned so that its normal points along `out`.
    void quad(V3 p0, V3 p1, V3 p2, V3 p3, V3 out, UvRect t, Rgb colour, u32 face_flags) {
        if (dot(cross(sub(p1, p0), sub(p2, p0)), out) < 0) {
            std::swap(p1, p3);
            std::swap(t.u0, t.u1);
        }
        const i32 a = vertex(p0), b = vertex(p1), c = vertex(p2), d = vertex(p3);
        const f32 first[6] = {t.u0, t.v0, t.u1, t.v0, t.u1, t.v1};
        const f32 second[6] = {t.u0, t.v0, t.u1, t.v1, t.u0, t.v1};
        triangle(a, b, c, first, colour, face_flags);
        triangle(a, c, d, second, colour, face_flags);
    }
    // An axis-aligned box; z0 is its top (the smaller z).
    void box(f32 x0, f32 x1, f32 y0, f32 y1, f32 z0, f32 z1, UvRect top, UvRect side, Rgb colour, u32 face_flags) {
        quad({x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}, {0, 0, -1}, top, colour, face_flags);
        quad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {0, 0, 1}, top, colour, face_flags);
        quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, {0, -1, 0}, side, colour, face_flags);
        quad({x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}, {0, 1, 0}, side, colour, face_flags);
        quad({x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}, {-1, 0, 0}, side, colour, face_flags);
        quad({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, {1, 0, 0}, side, colour, face_flags);
    }

    // Writes the model through the game's writer; frames, when given, hold
    // frame_count copies of every vertex.
    bool write(const std::string& path, i32 frame_count = 0, const std::vector<f32>& frames = {}) {
        Mesh mesh{};
        mesh.face_count = static_cast<i32>(faces.size());
        mesh.vertex_count = static_cast<i32>(vertices.size() / 3);
        mesh.vertices = vertices.data();
        mesh.faces = faces.data();
        mesh.face_colours = colours.data();
        mesh.face_uvs = uvs.data();
        mesh.face_flags = flags.data();
        return mdl_write_bse(&mesh, path.c_str(), frame_count, frame_count ? frames.data() : nullptr,
                             WRITTEN_SCALE) == 1;
    }
};

}  // namespace demo_mesh
