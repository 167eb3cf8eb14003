#pragma once
// Model rows built by the tests (and the benchmarks) the way a loader leaves
// them, and a shadow image for them, both owned by the model table (freed by
// its reset).
#include <array>
#include <vector>

#include "media/image.h"
#include "platform/memory.h"
#include "render3d/model.h"

using Vertex = std::array<f32, 3>;
using Face = std::array<i32, 3>;
struct Rgb {
    u8 r, g, b;
};

template <typename T>
inline T* block(i32 count) {
    return static_cast<T*>(plat_alloc(count * static_cast<i32>(sizeof(T))));
}

// A model row made here, the way a loader leaves it.
inline i32 make_model(const std::vector<Vertex>& vertices, const std::vector<Face>& faces, const std::vector<Rgb>& colours) {
    i32 row = 0;
    while (model_table[row].in_use) ++row;
    ModelRecord& m = model_table[row];
    m = ModelRecord{};
    m.in_use = 1;
    m.draw_scale = 1.0f;
    m.cache_pitch = m.cache_heading = m.cache_roll = -1;
    m.cache_scale = -1.0f;
    m.transform_dirty = 1;
    m.shadow_image = -1;
    m.shadow_tolerance = 50.0f;
    for (i32 c = 0; c < 3; ++c) m.light_colour[c] = 1.0f;
    m.light_bands[0] = 512.0f;
    m.light_bands[1] = 400.0f;
    m.light_bands[2] = 640.0f;
    Mesh& mesh = m.mesh;
    mesh.vertex_count = static_cast<i32>(vertices.size());
    mesh.face_count = static_cast<i32>(faces.size());
    mesh.vertices = block<f32>(mesh.vertex_count * 3);
    for (i32 i = 0; i < mesh.vertex_count; ++i)
        for (i32 c = 0; c < 3; ++c) mesh.vertices[i * 3 + c] = vertices[i][c];
    mesh.faces = block<MeshFace>(mesh.face_count);
    mesh.face_colours = block<u8>(mesh.face_count * 9);
    mesh.face_flags = block<u32>(mesh.face_count);
    mesh.face_uvs = block<f32>(mesh.face_count * 6);
    for (i32 i = 0; i < mesh.face_count; ++i) {
        MeshFace& f = mesh.faces[i];
        for (i32 k = 0; k < 3; ++k) f.vertex_offset[k] = faces[i][k] * 3;
        f.model_row = row;
        f.face_index = i;
        f.depth_link = -1;
        const Rgb c = colours[static_cast<size_t>(i) % colours.size()];
        for (i32 k = 0; k < 3; ++k) {
            mesh.face_colours[i * 9 + k * 3] = c.r;
            mesh.face_colours[i * 9 + k * 3 + 1] = c.g;
            mesh.face_colours[i * 9 + k * 3 + 2] = c.b;
        }
    }
    mdl_compute_face_normals(&mesh);
    mdl_compute_vertex_normals(&mesh);
    return row;
}

// An axis-aligned box from z = 0 (the ground) up to z = -height (up is -z),
// its twelve faces in one colour, the top two faces in `top`.
inline i32 make_box(f32 half_x, f32 half_y, f32 height, Rgb side, Rgb top) {
    const f32 x = half_x, y = half_y, z = -height;
    const std::vector<Vertex> v{{-x, -y, 0}, {x, -y, 0}, {x, y, 0}, {-x, y, 0},
                                {-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}};
    const std::vector<Face> f{{4, 5, 6}, {4, 6, 7}, {0, 2, 1}, {0, 3, 2}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    return make_model(v, f, {top, top, side, side, side, side, side, side, side, side, side, side});
}

// Shadow image slot n: a solid 128 x 16 block, owned by the table.
inline void give_test_shadow(i32 n) {
    Image& im = shadow_image_table[n].image;
    plat_free_ptr(im.pixels);
    im = Image{block<u16>(128 * 16), 128, 16, 0, 0, 0, 0};
    for (i32 i = 0; i < 128 * 16; ++i) im.pixels[i] = img_pixel(1, 1, 1);
    shadow_textures_loaded = 1;
}

