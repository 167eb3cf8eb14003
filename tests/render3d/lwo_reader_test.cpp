#include "render3d/lwo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "render3d/model_source.h"
#include "sim/rotation.h"
#include "reader_files.h"

namespace lwo_reader_test_cpp {

namespace {

using LwoReader = ModelFiles;

// Loaded at scale 2 (draw scale 2.7). The object's turn X(-1024), then the
// LightWave orientation Y(2048) x Z(-1024), then y negated, take a point
// (x, y, z) of the file to (-z, -x, -y) x 2.7: worked on paper from the
// table turns (a quarter turn has cosine 0 and sine +-1).
TEST_F(LwoReader, OutsideObjectsGiveTheirCountsCornersAndPoints) {
    struct Case {
        const char* fixture;
        i32 points, faces;
        i32 first_face[3];  // corners 0..2 of polygon 0 as vertex offsets, 0 and 2 swapped
        f32 point0[3];      // point 0 as stored in the file
    };
    const Case cases[] = {
        {"sphere_with_mat_gloss_10pc.lwo", 266, 288, {6, 3, 0}, {0.0f, -2.1f, -0.05f}},
        {"bluewithcylindrictexz.lwo", 8, 6, {6, 3, 0}, {-1.2f, 0.0f, -1.25f}},
        // One polygon of 66 corners: one face, from its first three corners 30, 31, 28.
        {"ConcavePolygon.lwo", 64, 1, {84, 93, 90}, {-1.146f, 1.6575f, -2.348f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        mdl_reset_all();
        file("data\\models\\thing.lwo", fixture_bytes(c.fixture));
        const i32 row = load("data\\models\\thing", 2.0f);
        ASSERT_EQ(row, 0) << log;
        const ModelRecord& m = model_table[row];
        EXPECT_EQ(m.mesh.vertex_count, c.points);
        EXPECT_EQ(m.mesh.face_count, c.faces);
        EXPECT_EQ(m.below_ground_shadow, 0.0f);
        EXPECT_STREQ(m.name, "data\\models\\thing.BSE");
        for (i32 k = 0; k < 3; ++k) EXPECT_EQ(m.mesh.faces[0].vertex_offset[k], c.first_face[k]);
        EXPECT_EQ(m.mesh.faces[0].material, 1);
        for (i32 f = 0; f < m.mesh.face_count; ++f) {
            EXPECT_EQ(m.mesh.faces[f].model_row, row);
            EXPECT_EQ(m.mesh.faces[f].face_index, f);
            EXPECT_EQ(m.mesh.face_flags[f], 0u);  // no side file: untextured
        }
        const f32 s = 2.7f, x = c.point0[0], y = c.point0[1], z = c.point0[2];
        EXPECT_NEAR(m.mesh.vertices[0], -z * s, 1e-4f);
        EXPECT_NEAR(m.mesh.vertices[1], -x * s, 1e-4f);
        EXPECT_NEAR(m.mesh.vertices[2], -y * s, 1e-4f);
        ASSERT_NE(m.mesh.face_normals, nullptr);
    }
}

// Two triangles over four points, read straight from memory with a side file.
class SideFile : public LwoReader {
  protected:
    i32 read(const std::string& side, bool textured = true) {
        LwoWriter w;
        w.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        w.polygons = {{0, 1, 2}, {1, 3, 2}};
        const std::string object = w.bytes();
        row = bare_row(1.0f, textured ? 128 : 0, textured ? 4 : 0);
        f32 turn[9];
        mdl_orientation(AXIS_Y, 2048, AXIS_Z, -1024, turn);
        testing::internal::CaptureStderr();
        const i32 ok = mdl_parse_lwo(reinterpret_cast<const u8*>(object.data()), static_cast<u32>(object.size()),
                                     reinterpret_cast<const u8*>(side.data()), static_cast<u32>(side.size()), row,
                                     1.0f, turn, "tri.lwo");
        log = testing::internal::GetCapturedStderr();
        return ok;
    }
    const Mesh& mesh() const { return model_table[row].mesh; }
    i32 row = -1;
};

TEST_F(SideFile, LinesPickFacesAndCornersAndGiveThemCoordinates) {
    struct Case {
        const char* side;
        i32 face;
        u32 flags;
        i32 corner;  // whose UV is checked
        f32 u, v;
    };
    const Case cases[] = {
        // POLY_ lines are no face; p and c start at 0.
        {"POLY_1\nVERT_CUV 0 0.5 0.25\n", 0, 0, 0, 0.5f, 0.25f},
        {"POLY_1\nVERT_CUV 0 0.5 0.25\n", 1, 0, 0, 0.0f, 0.0f},
        // POLY 1 picks face 1 and textures it; VERT 0 is corner 2 after the swap.
        {"POLY 1\nVERT 0\nVERT_CUV 0 1.25 -0.5\n", 1, FACE_TEXTURED, 2, 0.25f, 0.5f},
        {"POLY 1\nVERT 2\nVERT_CUV 0 0.75 0.5\n", 1, FACE_TEXTURED, 0, 0.75f, 0.5f},
        {"POLY 1\nVERT 1\nVERT_CUV 0 -1.75 3\n", 1, FACE_TEXTURED, 1, 0.25f, 1.0f},
        // A weight above 0 marks the face see-through and sets no UV.
        {"POLY 1\nVERT_CUV 1 0.5 0.5\n", 1, FACE_TEXTURED | FACE_ALPHA_60, 0, 0.0f, 0.0f},
        // A corner outside 0..2 leaves the corner as it was.
        {"POLY 0\nVERT 7\nVERT_CUV 0 0.5 0.5\n", 0, FACE_TEXTURED, 0, 0.5f, 0.5f},
        // A face that is not there: nothing happens, and the later lines use it neither.
        {"POLY 9\nVERT_CUV 0 0.5 0.5\n", 0, 0, 0, 0.0f, 0.0f},
        {"POLY -2\nVERT_CUV 0 0.5 0.5\n", 0, 0, 0, 0.0f, 0.0f},
        // Huge and non-numbers are wrapped or dropped, never looped over.
        {"POLY 0\nVERT_CUV 0 1e30 -1e30\n", 0, FACE_TEXTURED, 0, 1.0f, 0.0f},
        {"POLY 0\nVERT_CUV 0 nan inf\n", 0, FACE_TEXTURED, 0, 0.0f, 0.0f},
        {"POLY 0\r\nVERT_CUV 0 0.5\r\n", 0, FACE_TEXTURED, 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        mdl_reset_all();
        ASSERT_EQ(read(c.side), 1) << log;
        EXPECT_EQ(mesh().face_flags[c.face], c.flags);
        EXPECT_FLOAT_EQ(mesh().face_uvs[c.face * 6 + c.corner * 2], c.u);
        EXPECT_FLOAT_EQ(mesh().face_uvs[c.face * 6 + c.corner * 2 + 1], c.v);
    }
}

TEST_F(SideFile, AModelWithoutItsPictureStaysUntexturedAndAPickedFaceTakesThePicture) {
    ASSERT_EQ(read("POLY 1\nVERT_CUV 0 0.5 0.5\n", false), 1);
    EXPECT_EQ(mesh().face_flags[1], 0u);
    EXPECT_EQ(mesh().texture_pixels, nullptr);
    mdl_reset_all();
    ASSERT_EQ(read("POLY 1\n"), 1);
    EXPECT_EQ(mesh().texture_pixels, model_table[row].textures[0].image.pixels);
    EXPECT_EQ(mesh().texture_width, 128);
    EXPECT_EQ(mesh().texture_height, 4);
}

TEST_F(LwoReader, TheSideFileIsFoundBesideTheObject) {
    LwoWriter w;
    w.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    w.polygons = {{0, 1, 2}};
    file("data\\models\\flag.lwo", w.bytes());
    file("data\\models\\flag.uv", "POLY 0\nVERT_CUV 1 0 0\n");
    ASSERT_EQ(load("data\\models\\flag"), 0) << log;
    EXPECT_EQ(model_table[0].mesh.face_flags[0], FACE_ALPHA_60);

    struct Case {
        const char* object;
        const char* side;
    };
    const Case names[] = {{"data\\models\\flag.LWO", "data\\models\\flag.uv"},
                          {"..\\models\\flag.LWO", "..\\models\\flag.uv"},
                          {"flag", "flag.uv"}};
    for (const Case& c : names) {
        char out[MODEL_NAME_SIZE + 8];
        mdl_lwo_side_name(c.object, out, sizeof out);
        EXPECT_STREQ(out, c.side);
    }
}

// Every polygon is a face, lines and single points too, so that the side
// file's polygon numbers land on the faces they mean; a polygon of fewer than
// three corners repeats its last one and has no area.
TEST_F(LwoReader, PolygonsOfFewerCornersKeepTheSideFilesNumbering) {
    LwoWriter w;
    w.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    w.polygons = {{0, 1}, {2}, {0, 1, 2}};
    file("data\models\mast.lwo", w.bytes());
    file("data\models\mast.uv", "POLY 2\nVERT_CUV 1 0 0\n");
    ASSERT_EQ(load("data\models\mast"), 0) << log;
    const Mesh& m = model_table[0].mesh;
    ASSERT_EQ(m.face_count, 3);
    EXPECT_EQ(m.face_flags[0], 0u);
    EXPECT_EQ(m.face_flags[2], FACE_ALPHA_60) << "the side file's polygon 2 is the triangle";
    // The line's corners 0, 1, 1 after the swap of corners 0 and 2: 1, 1, 0.
    EXPECT_EQ(m.faces[0].vertex_offset[0], 3);
    EXPECT_EQ(m.faces[0].vertex_offset[1], 3);
    EXPECT_EQ(m.faces[0].vertex_offset[2], 0);
    for (i32 k = 0; k < 3; ++k) EXPECT_EQ(m.faces[1].vertex_offset[k], 6);
    EXPECT_EQ(m.faces[2].vertex_offset[0], 6);
    EXPECT_EQ(m.faces[2].face_index, 2);
}

TEST_F(LwoReader, BrokenObjectsAreRefusedOrReadSafely) {
    LwoWriter good;
    good.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    good.polygons = {{0, 1, 2}, {1, 3, 2}};
    const std::string whole = good.bytes();
    // The chunks of `whole`: the FORM head and type 12 bytes, SRFS 14, PNTS
    // 8 + 48, POLS 8 + 20.
    constexpr size_t PNTS_AT = 12 + 14, POLS_BODY = PNTS_AT + 56 + 8;
    std::string chunk_past = whole;
    chunk_past[PNTS_AT + 6] = 1;  // the points claim 256 + 48 bytes
    std::string polygon_past = whole;
    polygon_past[POLS_BODY + 11] = 9;  // the second polygon claims nine corners
    LwoWriter far_point = good;
    far_point.polygons = {{0, 1, 2}, {1, 4, 2}};
    LwoWriter short_polygons = good;
    short_polygons.polygons = {{0, 1}, {2}, {}, {1, 3, 2}};
    LwoWriter many = good;
    many.polygons.assign(LWO_MAX_POLYGONS + 40, {0, 1, 2});
    std::string other_form = whole;
    std::memcpy(&other_form[8], "LWO2", 4);

    struct Case {
        const char* what;
        std::string bytes;
        i32 read;
        i32 faces;
        const char* why;
    };
    const Case cases[] = {
        {"a chunk past the file", chunk_past, 0, 0, "a chunk runs past the file"},
        {"a polygon past its chunk", polygon_past, 0, 0, "a polygon runs past its chunk"},
        {"a point the object lacks", far_point.bytes(), 0, 0, "names a point"},
        {"cut inside a chunk head", whole.substr(0, 12 + 14 + 6), 0, 0, "a chunk runs past the file"},
        {"cut inside the points", whole.substr(0, 12 + 14 + 30), 0, 0, "a chunk runs past the file"},
        {"fewer than three corners still count as faces", short_polygons.bytes(), 1, 4, ""},
        {"only the first polygons are read", many.bytes(), 1, LWO_MAX_POLYGONS, ""},
        {"another kind of form", other_form, 1, 0, ""},
        {"nothing at all", "", 1, 0, ""},
        {"three stray bytes", "FOR", 1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mdl_reset_all();
        const i32 row = bare_row(1.0f);
        f32 turn[9];
        mdl_orientation(AXIS_Y, 2048, AXIS_Z, -1024, turn);
        testing::internal::CaptureStderr();
        const i32 read = mdl_parse_lwo(reinterpret_cast<const u8*>(c.bytes.data()), static_cast<u32>(c.bytes.size()),
                                       nullptr, 0, row, 1.0f, turn, "data\\models\\bad.lwo");
        log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(read, c.read);
        if (c.read) EXPECT_EQ(model_table[row].mesh.face_count, c.faces);
        if (!c.read) {
            EXPECT_NE(log.find("data\\models\\bad.lwo"), std::string::npos) << log;
            EXPECT_NE(log.find(c.why), std::string::npos) << log;
        }
    }
}

TEST_F(LwoReader, ARefusedOrEmptyObjectGivesItsRowBack) {
    LwoWriter w;
    w.points = {{0, 0, 0}, {1, 0, 0}};
    w.polygons = {{0, 1, 5}};
    file("data\\models\\bad.lwo", w.bytes());
    file("data\\models\\none.lwo", "");
    EXPECT_EQ(load("data\\models\\bad"), -1);
    EXPECT_NE(log.find("data\\models\\bad.LWO"), std::string::npos) << log;
    EXPECT_EQ(load("data\\models\\none"), -1);
    EXPECT_NE(log.find("no geometry"), std::string::npos) << log;
    EXPECT_EQ(rows_in_use(), 0);
}

}  // namespace

}  // namespace lwo_reader_test_cpp
