// A model nobody here made: the cube of a public 3D test-model collection
// (tests/render3d/fixtures/Cube.off, with its licence beside it), written
// through our binary model writer and loaded back like any game model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/files.h"
#include "platform/memory.h"
#include "render3d/bse.h"
#include "render3d/model.h"
#include "support/harness.h"

namespace outside_model_test_cpp {

namespace {

// The OFF text: counts, vertices, then polygons fanned into triangles.
bool read_off(const std::string& path, std::vector<f32>* vertices, std::vector<i32>* triangles) {
    std::ifstream in(path);
    std::string magic;
    i32 nv = 0, nf = 0, ne = 0;
    if (!(in >> magic >> nv >> nf >> ne) || magic != "OFF") return false;
    for (i32 i = 0; i < nv * 3; ++i) {
        f32 v;
        if (!(in >> v)) return false;
        vertices->push_back(v);
    }
    for (i32 f = 0; f < nf; ++f) {
        i32 n = 0;
        if (!(in >> n) || n < 3) return false;
        std::vector<i32> corner(static_cast<size_t>(n));
        for (i32& c : corner)
            if (!(in >> c) || c < 0 || c >= nv) return false;
        for (i32 k = 1; k + 1 < n; ++k) triangles->insert(triangles->end(), {corner[0], corner[k], corner[k + 1]});
    }
    return true;
}

// Writes the OFF model as a binary model file at the given name.
bool write_off_as_bse(const std::string& off, const char* name) {
    std::vector<f32> v;
    std::vector<i32> t;
    if (!read_off(off, &v, &t)) return false;
    Mesh mesh{};
    mesh.vertex_count = static_cast<i32>(v.size() / 3);
    mesh.face_count = static_cast<i32>(t.size() / 3);
    mesh.vertices = static_cast<f32*>(plat_alloc(static_cast<i32>(v.size() * 4)));
    std::memcpy(mesh.vertices, v.data(), v.size() * 4);
    mesh.faces = static_cast<MeshFace*>(plat_alloc(mesh.face_count * static_cast<i32>(sizeof(MeshFace))));
    for (i32 f = 0; f < mesh.face_count; ++f)
        for (i32 k = 0; k < 3; ++k) mesh.faces[f].vertex_offset[k] = t[f * 3 + k] * 3;
    const bool ok = mdl_write_bse(&mesh, name, 0, nullptr, 1.35f) == 1;
    mdl_free_mesh(&mesh);
    return ok;
}

TEST(OutsideModel, TheCubeComesBackAsTwelveFacesWithAxisNormals) {
    TempFolder folder;
    folder.write("data/models/x", "");
    mdl_reset_all();
    const i64 baseline = memory_tracked_total;
    ASSERT_TRUE(write_off_as_bse(std::string(DUNMERE_FIXTURES) + "/Cube.off", "data\\models\\cube.off"));
    host_files_forget_listings();
    const i32 row = mdl_load("data\\models\\cube", 1.0f, 0, -1);
    ASSERT_GE(row, 0);
    const Mesh& m = model_table[row].mesh;
    ASSERT_EQ(m.face_count, 12);
    ASSERT_EQ(m.vertex_count, 8);
    i32 per_axis[3] = {0, 0, 0};
    for (i32 f = 0; f < 12; ++f) {
        const f32* n = m.face_normals + f * 3;
        i32 axis = -1;
        for (i32 k = 0; k < 3; ++k) {
            if (std::fabs(n[k]) == 256.0f) {
                axis = k;
            } else {
                EXPECT_EQ(n[k], 0.0f) << "face " << f;
            }
        }
        ASSERT_GE(axis, 0) << "face " << f;
        ++per_axis[axis];
        // Outward: the same side as the face's corners.
        const f32 corner = m.vertices[m.faces[f].vertex_offset[0] + axis];
        EXPECT_GT(n[axis] * corner, 0.0f) << "face " << f;
    }
    for (i32 k = 0; k < 3; ++k) EXPECT_EQ(per_axis[k], 4) << k;
    mdl_reset_all();
    EXPECT_EQ(memory_tracked_total, baseline);
}

}  // namespace

}  // namespace outside_model_test_cpp
