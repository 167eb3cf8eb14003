/*
 * Feeds BSE model bytes to the reader, checks the model table row they fill, and writes meshes
 * back out to compare them with the bytes expected. Input comes from BseBytes, a builder
 * independent of the writer, so a mistake shared by reader and writer cannot hide itself. A row
 * must be claimed before it is parsed into, and it stays claimed even when the parse is refused.
 * The fixture clears the table around each test and compares the tracked memory total, so a leak
 * on any path fails too.
 */
#include "render3d/bse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "host/files.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "render3d/model.h"
#include "support/bse_bytes.h"
#include "support/harness.h"

namespace bse_test_cpp {

namespace {

class BseFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // Reset first: models left by an earlier test would otherwise count in the baseline and
        // upset the comparison in TearDown.
        mdl_reset_all();
        baseline = memory_tracked_total;
    }
    void TearDown() override {
        mdl_reset_all();
        EXPECT_EQ(memory_tracked_total, baseline) << "models left blocks behind";
    }
    // A cleared row as the loader hands it to the reader.
    static i32 fresh_row(f32 draw_scale = 1.35f) {
        // Takes the first free row, so a second call while the first row is still in use gives a
        // different one. A full table gives -1, which the reader refuses.
        for (i32 r = 0; r < MODEL_TABLE_SIZE; ++r)
            if (!model_table[r].in_use) {
                model_table[r] = ModelRecord{};
                model_table[r].in_use = 1;
                model_table[r].draw_scale = draw_scale;
                return r;
            }
        return -1;
    }
    static i32 parse(const std::string& bytes, i32 row) {
        // The reader reports damage on stderr. Capturing it keeps expected refusals out of the
        // test log and lets a test look for the message; each parse overwrites the last text.
        testing::internal::CaptureStderr();
        const i32 ok = mdl_parse_bse(reinterpret_cast<const u8*>(bytes.data()), static_cast<u32>(bytes.size()), row);
        last_errors = testing::internal::GetCapturedStderr();
        return ok;
    }
    static std::string read_file(const std::string& rel) {
        const u32 n = plat_data_file_size(rel.c_str());
        std::string s(n, '\0');
        plat_read_data_file(rel.c_str(), s.data());
        return s;
    }
    static inline std::string last_errors;
    i64 baseline = 0;
};

// Two triangles over four vertices, two frames, animated UVs.
BseBytes animated_quad() {
    BseBytes b;
    b.vertices = {0, 0, 0, 4, 0, 0, 4, 4, 0, 0, 4, 2};
    b.corners = {0, 1, 2, 0, 2, 3};
    b.frame_count = 2;
    // 24 floats: 2 frames of 4 vertices with 3 coordinates each. The animated UVs below are also
    // 24, but as 2 frames of 2 faces with 3 corners of u and v.
    for (i32 i = 0; i < 2 * 12; ++i) b.frames.push_back(static_cast<f32>(i) * 0.5f);
    for (i32 i = 0; i < 2 * 2 * 6; ++i) b.animated_uvs.push_back(static_cast<f32>(i) / 32.0f);
    b.face_flags = FACE_TEXTURED | FACE_ALPHA_35;
    return b;
}

TEST_F(BseFile, ReadsEveryBlockIntoTheRow) {
    const BseBytes b = animated_quad();
    const i32 row = fresh_row();
    ASSERT_EQ(parse(b.bytes(), row), 1) << last_errors;
    const ModelRecord& m = model_table[row];
    ASSERT_EQ(m.mesh.face_count, 2);
    ASSERT_EQ(m.mesh.vertex_count, 4);
    for (i32 i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(m.mesh.vertices[i], b.vertices[i]) << i;
    for (i32 f = 0; f < 2; ++f) {
        // The builder holds vertex numbers, the mesh holds offsets into its float array. Vertex 3
        // therefore becomes offset 9.
        for (i32 k = 0; k < 3; ++k) EXPECT_EQ(m.mesh.faces[f].vertex_offset[k], b.corners[f * 3 + k] * 3);
        EXPECT_EQ(m.mesh.faces[f].material, 100 + f);
        // Who owns a face and where it stands are this row's, not the writer's.
        EXPECT_EQ(m.mesh.faces[f].model_row, row);
        EXPECT_EQ(m.mesh.faces[f].face_index, f);
        EXPECT_EQ(m.mesh.face_flags[f], FACE_TEXTURED | FACE_ALPHA_35);
    }
    for (i32 i = 0; i < 18; ++i) EXPECT_EQ(m.mesh.face_colours[i], i * 7 & 0xFF);
    for (i32 i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(m.mesh.face_uvs[i], i / 8.0f);
    ASSERT_EQ(m.frame_count, 2);
    for (i32 i = 0; i < 24; ++i) EXPECT_FLOAT_EQ(m.frames[i], b.frames[i]);
    ASSERT_NE(m.mesh.animated_uvs, nullptr);
    for (i32 i = 0; i < 24; ++i) EXPECT_FLOAT_EQ(m.mesh.animated_uvs[i], b.animated_uvs[i]);
}

TEST_F(BseFile, WrittenAndReadBackByteForByte) {
    TempFolder folder;
    // Writing an empty file makes the folders that the two model files go into.
    folder.write("data/v1.2/x", "");
    const i32 row = fresh_row();
    ASSERT_EQ(parse(animated_quad().bytes(), row), 1) << last_errors;
    ModelRecord& m = model_table[row];
    // The name loses what follows its first full stop.
    ASSERT_EQ(mdl_write_bse(&m.mesh, "data\\tank.ase", m.frame_count, m.frames, m.draw_scale), 1);
    // Asked for as TANK here and as tank below, so the lookup must ignore case.
    const std::string first = read_file("data\\TANK.BSE");
    ASSERT_FALSE(first.empty());

    // The first row is still in use, so this is a second one. Both have the same draw scale, which
    // makes the rescaling factor 1 and lets the coordinates come back bit for bit.
    const i32 again = fresh_row();
    ASSERT_EQ(mdl_read_bse("data\\tank.BSE", again), 1);
    ModelRecord& n = model_table[again];
    // Rows differ, so line the face owners up before comparing the files.
    for (i32 f = 0; f < n.mesh.face_count; ++f) n.mesh.faces[f].model_row = row;
    // The full stop in the folder name must not cut the path; only one in the file name itself
    // counts.
    ASSERT_EQ(mdl_write_bse(&n.mesh, "data\\v1.2\\copy", n.frame_count, n.frames, n.draw_scale), 1);
    EXPECT_EQ(read_file("data\\v1.2\\copy.BSE"), first);
}

TEST_F(BseFile, WriterFollowsTheBlockTable) {
    TempFolder folder;
    // A mesh as a text reader leaves it: no colours, no frames.
    Mesh mesh{};
    mesh.face_count = 1;
    mesh.vertex_count = 3;
    // The arrays come from plat_alloc because mdl_free_mesh releases them at the end. This mesh is
    // in no table row, so the reset in TearDown would not reach it.
    mesh.vertices = static_cast<f32*>(plat_alloc(36));
    for (i32 i = 0; i < 9; ++i) mesh.vertices[i] = static_cast<f32>(i);
    mesh.faces = static_cast<MeshFace*>(plat_alloc(sizeof(MeshFace)));
    mesh.faces[0] = MeshFace{{0, 3, 6}, 5, 0, 0, -1, 0};
    mesh.face_uvs = static_cast<f32*>(plat_alloc(24));
    mesh.face_flags = static_cast<u32*>(plat_alloc(4));
    ASSERT_EQ(mdl_write_bse(&mesh, "data\\plain", 0, nullptr, 2.7f), 1);
    // The colours made for the file stay with the mesh.
    ASSERT_NE(mesh.face_colours, nullptr);
    for (i32 i = 0; i < 9; ++i) EXPECT_EQ(mesh.face_colours[i], 255);

    BseBytes b;
    b.vertices = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    b.corners = {0, 1, 2};
    b.scale = 2.7f;
    std::string expected = b.bytes();
    // The reference builder marks its faces; this mesh's are plain.
    const std::string file = read_file("data\\plain.BSE");
    // Offsets for one face and three vertices: 16 header + 4 tag + 36 vertex bytes = 56, + 4 + 32
    // for the face = 92, + 4 + 9 colours = 105, + 4 + 24 UVs = 133, + 4 + 4 flags = 141. Of the
    // face, UV and flag blocks only the tags are compared.
    ASSERT_EQ(file.size(), expected.size());
    EXPECT_EQ(file.substr(0, 56), expected.substr(0, 56));  // header and vertices
    EXPECT_EQ(file.substr(56, 4), "POLY");
    EXPECT_EQ(file.substr(92, 4), "COLR");
    EXPECT_EQ(file.substr(96, 9), std::string(9, '\xFF'));
    EXPECT_EQ(file.substr(105, 4), "UVS0");
    EXPECT_EQ(file.substr(133, 4), "FLAG");
    // No frames: the scale follows the flags.
    EXPECT_EQ(file.substr(141, 4), "SCAL");
    EXPECT_EQ(file.substr(141), expected.substr(141));
    mdl_free_mesh(&mesh);
}

TEST_F(BseFile, StoredScaleRescalesToTheDefinitionsScale) {
    struct Case {
        const char* what;
        bool with_scale;
        f32 stored;
        f32 factor;  // what a coordinate of 8 is multiplied by
    };
    // The factor is the row's draw scale over the stored one: 1.35 / 2.7 = 0.5, so a coordinate of
    // 8 becomes 4. A stored scale of 0, infinity or NaN would spoil the coordinates if it were
    // used.
    const Case cases[] = {
        {"written at twice the scale", true, 2.7f, 0.5f},
        {"written at the same scale", true, 1.35f, 1.0f},
        {"no scale block", false, 0.0f, 1.0f},
        {"a scale of 0 is ignored", true, 0.0f, 1.0f},
        {"an infinite scale is ignored", true, std::numeric_limits<f32>::infinity(), 1.0f},
        {"a scale that is no number is ignored", true, std::numeric_limits<f32>::quiet_NaN(), 1.0f},
    };
    for (const Case& c : cases) {
        BseBytes b = BseBytes::triangle();
        b.vertices[3] = 8.0f;
        b.frame_count = 1;
        b.frames = {0, 0, 0, 8, 0, 0, 0, 8, 0};
        b.with_scale = c.with_scale;
        b.scale = c.stored;
        const i32 row = fresh_row(1.35f);
        ASSERT_EQ(parse(b.bytes(), row), 1) << c.what << ": " << last_errors;
        EXPECT_FLOAT_EQ(model_table[row].mesh.vertices[3], 8.0f * c.factor) << c.what;
        // Frames hold their own copies of the positions and must shrink with the mesh, or the
        // model would change size once animated.
        EXPECT_FLOAT_EQ(model_table[row].frames[3], 8.0f * c.factor) << c.what;
        EXPECT_TRUE(std::isfinite(model_table[row].mesh.vertices[3])) << c.what;
        mdl_free(row);
    }
}

TEST_F(BseFile, DamagedFilesAreRefused) {
    const std::string good = animated_quad().bytes();
    auto with_u32 = [&](size_t at, u32 v) {
        std::string s = good;
        // Little-endian, lowest byte first. The shift binds tighter than the mask.
        for (i32 i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
        return s;
    };
    const size_t poly = 16 + 4 + 4 * 12 + 4;  // first face record
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The header holds the face, vertex and frame counts at bytes 4, 8 and 12. The huge counts
    // catch 32-bit size sums: 0x10000000 faces of 32 bytes, or 0x40000000 frames of 48, wrap to 0
    // and would seem to fit. Corner offsets must be multiples of 3 from 0 to 9 for four vertices,
    // so 12 is one vertex too far, 4 falls between two, and 0xFFFFFFFD is -3, on the grid but
    // negative.
    const Case cases[] = {
        {"empty", ""},
        {"header only", good.substr(0, 16)},
        {"cut inside the vertices", good.substr(0, 40)},
        {"cut inside the faces", good.substr(0, poly + 40)},
        {"cut inside the flags", good.substr(0, poly + 64 + 4 + 18 + 4 + 48 + 4 + 4)},
        {"frames announced but missing", good.substr(0, poly + 64 + 4 + 18 + 4 + 48 + 4 + 8)},
        {"cut inside the animated UVs", good.substr(0, good.size() - 4)},
        {"more faces than bytes", with_u32(4, 0x10000000)},
        {"more vertices than bytes", with_u32(8, 0xFFFFFFFF)},
        {"more frames than bytes", with_u32(12, 0x40000000)},
        {"a corner past the vertices", with_u32(poly + 4, 12)},
        {"a corner off the vertex grid", with_u32(poly + 4, 4)},
        {"a negative corner", with_u32(poly + 8, 0xFFFFFFFD)},
    };
    for (const Case& c : cases) {
        const i32 row = fresh_row();
        EXPECT_EQ(parse(c.bytes, row), 0) << c.what;
        EXPECT_NE(last_errors.find("Damaged model file"), std::string::npos) << c.what;
        // A refused parse leaves the row to its caller, so it is freed here before the next case
        // claims one.
        mdl_free(row);
    }
}

TEST_F(BseFile, ReaderNeedsARowInUse) {
    const std::string bytes = BseBytes::triangle().bytes();
    // One below the table, one past its end, and a row inside it that the reset left unused.
    for (i32 row : {-1, MODEL_TABLE_SIZE, 3}) EXPECT_EQ(parse(bytes, row), 0) << row;
}

}  // namespace

}  // namespace bse_test_cpp
