/*
 * Exercises how model files become rows of the model table and how the rows are given back. The
 * first tests check the name that a path is cut down to. The table tests then write small files
 * through the fixture, load them, and look at the row, its mesh, its textures and the log. Loading
 * fills the first free row, and freeing returns rows, images and shared drawing state to their
 * empty values. The last tests work on a cube built in memory and check face and vertex normals
 * without the table.
 */
#include "render3d/model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/files.h"
#include "media/sprite.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "render3d/bse.h"
#include "render3d/raster.h"
#include "reader_files.h"
#include "support/bse_bytes.h"
#include "support/harness.h"

namespace model_test_cpp {

namespace {

// The model readers' folder serves the table's own tests too.
using ModelTable = ModelFiles;

TEST(ModelNames, BaseEndsAtTheFirstStopPastTheStart) {
    struct Case {
        const char* name;
        const char* base;
    };
    // The name is cut at a dot, blank, tab or byte outside ASCII, whichever comes first, and the
    // folder part is kept. The first two characters are never the cut, as "a..b" shows: its dot at
    // index 1 stays and the one at index 2 ends the name.
    const Case cases[] = {
        {"tank.bse", "tank"},
        {"tank", "tank"},
        {"tank.old.bse", "tank"},
        {".x", ".x"},
        {"a..b", "a."},
        {"data\\models\\tank.BSE", "data\\models\\tank"},
        {"tank bse", "tank"},
        {"tank\tx", "tank"},
        {"tank\xC3\xA9", "tank"},
    };
    for (const Case& c : cases) {
        char out[MODEL_NAME_SIZE];
        EXPECT_EQ(mdl_base_name(c.name, out), 1) << c.name;
        EXPECT_STREQ(out, c.base) << c.name;
    }
}

TEST(ModelNames, ABaseTooLongForItsExtensionIsRefused) {
    char out[MODEL_NAME_SIZE];
    testing::internal::CaptureStderr();
    // 251 letters, a four-character extension and the closing zero make 256 bytes; one letter more
    // would not fit.
    const std::string fits(251, 'a'), too_long(252, 'a');
    EXPECT_EQ(mdl_base_name(fits.c_str(), out), 1);
    EXPECT_EQ(std::string(out), fits);
    EXPECT_EQ(mdl_base_name(too_long.c_str(), out), 0);
    // The extension given does not count, as the base alone is already too long.
    EXPECT_EQ(mdl_base_name((too_long + ".bse").c_str(), out), 0);
    // A refusal empties the buffer, so the name from the earlier successful call cannot be
    // mistaken for a result.
    EXPECT_STREQ(out, "");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("too long"), std::string::npos);
}

TEST_F(ModelTable, LoadsABinaryModelIntoAFreshRow) {
    file("data\\models\\tank.bse", BseBytes::triangle().bytes());
    model_zero_depth = 3.5f;
    // The file on disk is tank.bse: the name asked for is cut at its first dot before the
    // extension is added.
    const i32 row = load("data\\models\\tank.old.bse", 2.0f);
    // The loader reads this global into the row, so it is put back at once, before an assertion
    // can end the test and leave it set for others.
    model_zero_depth = 0.0f;
    ASSERT_EQ(row, 0) << log;
    const ModelRecord& m = model_table[0];
    EXPECT_EQ(m.in_use, 1);
    EXPECT_FLOAT_EQ(m.load_scale, 2.0f);
    // The draw scale is the load scale times 1.35.
    EXPECT_FLOAT_EQ(m.draw_scale, 2.7f);
    EXPECT_FLOAT_EQ(m.below_ground_shadow, 3.5f);
    // No real pose matches these values of -1, and the row is also marked dirty, so the first draw
    // has to transform the mesh.
    EXPECT_EQ(m.cache_pitch, -1);
    EXPECT_EQ(m.cache_heading, -1);
    EXPECT_EQ(m.cache_roll, -1);
    EXPECT_FLOAT_EQ(m.cache_scale, -1.0f);
    EXPECT_EQ(m.transform_dirty, 1);
    EXPECT_EQ(m.frame_steps, 0);
    EXPECT_EQ(m.light_mode, MODEL_LIGHT_NONE);
    EXPECT_STREQ(m.name, "data\\models\\tank.BSE");
    EXPECT_EQ(bucket_reset_pending, 1);
    // Written at 1.35, read at 2.7: twice the size, normals ready.
    EXPECT_FLOAT_EQ(m.mesh.vertices[3], 20.0f);
    ASSERT_NE(m.mesh.face_normals, nullptr);
    EXPECT_FLOAT_EQ(m.mesh.face_normals[2], 256.0f);
    ASSERT_NE(m.mesh.vertex_normals, nullptr);
    EXPECT_FLOAT_EQ(m.mesh.vertex_normals[2], 256.0f);
    EXPECT_EQ(mdl_level_loaded(m, 0), 1);
}

TEST_F(ModelTable, TheSameModelTwiceTakesTwoRows) {
    file("data\\models\\tank.bse", BseBytes::triangle().bytes());
    EXPECT_EQ(load("data\\models\\tank"), 0);
    EXPECT_EQ(load("data\\models\\tank"), 1);
    // Each row owns its mesh, so freeing or animating one copy leaves the other as it was.
    EXPECT_NE(model_table[0].mesh.vertices, model_table[1].mesh.vertices);
}

TEST_F(ModelTable, TheTableHoldsTwoHundredAndFiftyAndStartsAgainAtRowZero) {
    file("data\\models\\tank.bse", BseBytes::triangle().bytes());
    for (i32 i = 0; i < MODEL_TABLE_SIZE; ++i) ASSERT_EQ(load("data\\models\\tank"), i);
    // A full table refuses the load with -1 and overwrites no row.
    EXPECT_EQ(load("data\\models\\tank"), -1);
    mdl_free(17);
    // Row 17 is the only gap, so the next load must find it.
    EXPECT_EQ(load("data\\models\\tank"), 17);
    mdl_free_all();
    EXPECT_EQ(rows_in_use(), 0);
    EXPECT_EQ(load("data\\models\\tank"), 0);
}

TEST_F(ModelTable, MissingAndRefusedFilesLeaveNoRowBehind) {
    // Thirty bytes are too few for the whole triangle, so the reader runs into the end of the
    // file.
    file("data\\models\\bad.bse", BseBytes::triangle().bytes().substr(0, 30));
    EXPECT_EQ(load("data\\models\\none"), -1);
    EXPECT_EQ(load("data\\models\\bad"), -1);
    EXPECT_NE(log.find("Damaged model file"), std::string::npos);
    EXPECT_EQ(rows_in_use(), 0);
    // The refused row is the next one handed out.
    file("data\\models\\tank.bse", BseBytes::triangle().bytes());
    EXPECT_EQ(load("data\\models\\tank"), 0);
}

TEST_F(ModelTable, TheBinaryFileWinsUnlessTheSwitchSaysOtherwise) {
    file("data\\models\\tank.bse", BseBytes::triangle().bytes());
    file("data\\models\\tank.ase", "*3DSMAX_ASCIIEXPORT 200\n");
    EXPECT_EQ(load("data\\models\\tank"), 0);
    EXPECT_EQ(model_table[0].mesh.face_count, 1);
    // With the switch at 0 the text export is the source; the binary file is
    // not read in its place.
    mesh_loader_prefers_bse = 0;
    // Whether this short text export loads is left open. Either way the call must not disturb row
    // 0, and a failed load must not leave a second row in use.
    const i32 row = load("data\\models\\tank");
    if (row >= 0) {
        EXPECT_NE(model_table[row].mesh.vertices, nullptr);
    }
    EXPECT_FLOAT_EQ(model_table[0].mesh.vertices[3], 10.0f * 2.7f / 1.35f);
    EXPECT_EQ(rows_in_use(), row >= 0 ? 2 : 1);
}

TEST_F(ModelTable, TheTextureIsTheModelsTgaOrElseItsBmp) {
    file("data\\models\\tank.bse", BseBytes::triangle().bytes());
    // A 2 x 1 16-bit TGA, top-down.
    std::string tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 16, 0x20};
    // The length is given because the last byte is zero, and a plain literal would end before it.
    tga += std::string("\x01\x7C\x02\x00", 4);
    file("data\\models\\tank.tga", tga);
    ASSERT_EQ(load("data\\models\\tank"), 0) << log;
    const ModelRecord& m = model_table[0];
    ASSERT_NE(m.textures[0].image.pixels, nullptr);
    // The image is two pixels wide in the file but 128 wide once loaded; the added pixels, such as
    // pixel 2 below, are 0.
    EXPECT_EQ(m.textures[0].image.width, 128);
    // The mesh borrows the row's texture pixels instead of holding a copy of its own.
    EXPECT_EQ(m.mesh.texture_pixels, m.textures[0].image.pixels);
    EXPECT_EQ(m.mesh.texture_width, 128);
    EXPECT_EQ(m.mesh.texture_height, 1);
    EXPECT_EQ(m.mesh.texture_pixels[0], 0x7C01);
    EXPECT_EQ(m.mesh.texture_pixels[2], 0);
    EXPECT_STREQ(m.textures[0].path, "DATA\\MODELS\\TANK.TGA");
}

TEST_F(ModelTable, FreeingTakesEverythingBack) {
    file("data\\models\\tank.bse", BseBytes::triangle().bytes());
    ASSERT_EQ(load("data\\models\\tank"), 0);
    current_cammo_slot = 2;
    // A fill cut short leaves spans in the tables.
    span_left[3][0] = 10;
    span_right[3][0] = 20;
    mdl_free(0);
    EXPECT_EQ(model_table[0].in_use, 0);
    EXPECT_EQ(model_table[0].mesh.vertices, nullptr);
    // Indices from saved games and peers: past the table or free, nothing happens.
    for (i32 row : {-1, 0, MODEL_TABLE_SIZE, 0x1FFF}) mdl_free(row);
    // The lookup gives null for a free row as well as for one outside the table.
    EXPECT_EQ(mdl_row(0), nullptr);
    EXPECT_EQ(mdl_row(MODEL_TABLE_SIZE), nullptr);
    EXPECT_EQ(mdl_row(-5), nullptr);
    // Freeing everything waits for no clock: under a fake one that never
    // moves it still returns.
    host_clock_use_fake(true, 1000);
    mdl_free_all();
    host_clock_use_fake(false);
    EXPECT_EQ(current_cammo_slot, -1);
    EXPECT_EQ(span_left[3][0], -1);
    EXPECT_EQ(span_right[3][0], -1);
}

TEST_F(ModelTable, ShadowImagesComeFromTheModelsFolder) {
    std::string tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 16, 0x20};
    tga += std::string("\x05\x00", 2);
    file("data\\models\\shadow0.tga", tga);
    // The number in the file name is the slot, and the missing files between 0 and 31 leave their
    // slots empty without ending the search.
    file("data\\models\\shadow31.tga", tga);
    mdl_load_shadow_textures();
    EXPECT_EQ(shadow_textures_loaded, 1);
    ASSERT_NE(shadow_image_table[0].image.pixels, nullptr);
    EXPECT_EQ(shadow_image_table[0].image.width, 128);
    EXPECT_EQ(shadow_image_table[0].image.pixels[0], 5);
    EXPECT_EQ(shadow_image_table[1].image.pixels, nullptr);
    EXPECT_NE(shadow_image_table[31].image.pixels, nullptr);
    // Loading again does not leak the first set.
    mdl_load_shadow_textures();
    mdl_free_all();
    EXPECT_EQ(shadow_textures_loaded, 0);
    EXPECT_EQ(shadow_image_table[0].image.pixels, nullptr);
}

// The eight corners of a cube of side 2 round the origin, two triangles a
// side wound so that their normals point out.
Mesh cube() {
    static f32 v[] = {-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1, -1, -1, 1, 1, -1, 1, 1, 1, 1, -1, 1, 1};
    static const i32 tri[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                   {3, 6, 2}, {3, 7, 6}, {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}};
    Mesh m{};
    m.vertex_count = 8;
    m.face_count = 12;
    // Allocated with plat_alloc because mdl_free_mesh releases the arrays at the end of each test.
    m.vertices = static_cast<f32*>(plat_alloc(sizeof v));
    std::memcpy(m.vertices, v, sizeof v);
    m.faces = static_cast<MeshFace*>(plat_alloc(12 * sizeof(MeshFace)));
    // Faces refer to vertices by the index of their first float, hence three times the vertex
    // number.
    for (i32 f = 0; f < 12; ++f)
        for (i32 k = 0; k < 3; ++k) m.faces[f].vertex_offset[k] = tri[f][k] * 3;
    return m;
}

TEST(ModelNormals, FaceNormalsOfACubePointOutAtLength256) {
    // Taken before the cube is built, so the last check covers the mesh arrays and the normals
    // computed for it.
    const i64 baseline = memory_tracked_total;
    Mesh m = cube();
    mdl_compute_face_normals(&m);
    const f32 expected[6][3] = {{0, 0, -256}, {0, 0, 256}, {0, -256, 0}, {0, 256, 0}, {-256, 0, 0}, {256, 0, 0}};
    // The triangles come in pairs, one pair to a side, so f / 2 picks the side's normal.
    for (i32 f = 0; f < 12; ++f)
        for (i32 k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(m.face_normals[f * 3 + k], expected[f / 2][k]) << f << " " << k;
    mdl_free_mesh(&m);
    EXPECT_EQ(memory_tracked_total, baseline);
}

TEST(ModelNormals, VertexNormalsAverageTheUnitNormalsAround) {
    Mesh m = cube();
    mdl_compute_vertex_normals(&m);
    // Corner 0 is touched by both triangles of the bottom, the front and the
    // left side: six unit normals, two along each axis, all pointing out.
    for (i32 k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(m.vertex_normals[k], -256.0f / 3.0f) << k;
    // Corner 1 by one bottom, one front and both right triangles.
    EXPECT_FLOAT_EQ(m.vertex_normals[3], 128.0f);
    EXPECT_FLOAT_EQ(m.vertex_normals[4], -64.0f);
    EXPECT_FLOAT_EQ(m.vertex_normals[5], -64.0f);
    // Every corner points away from the centre and is no longer than 256.
    for (i32 v = 0; v < 8; ++v) {
        f32 len = 0;
        for (i32 k = 0; k < 3; ++k) {
            // The cube is centred on the origin, so a normal component that points outward has the
            // same sign as the corner's coordinate.
            EXPECT_GT(m.vertex_normals[v * 3 + k] * m.vertices[v * 3 + k], 0.0f) << v;
            len += m.vertex_normals[v * 3 + k] * m.vertex_normals[v * 3 + k];
        }
        EXPECT_LE(std::sqrt(len), 256.0f + 1e-3f) << v;
    }
    mdl_free_mesh(&m);
}

TEST(ModelNormals, AFaceWithNoAreaGetsNoNormal) {
    Mesh m = cube();
    // Face 0 collapsed onto one corner; its neighbours keep theirs.
    for (i32& off : m.faces[0].vertex_offset) off = 0;
    mdl_compute_face_normals(&m);
    mdl_compute_vertex_normals(&m);
    // Three equal corners span no area, so there is no direction to scale to 256 and the normal
    // stays zero.
    for (i32 k = 0; k < 3; ++k) EXPECT_EQ(m.face_normals[k], 0.0f);
    EXPECT_FLOAT_EQ(m.face_normals[5], -256.0f);
    // Dividing by the zero length of face 0 would spread values that are not numbers to the
    // corners it touches.
    for (i32 i = 0; i < 24; ++i) EXPECT_TRUE(std::isfinite(m.vertex_normals[i])) << i;
    mdl_free_mesh(&m);
}

}  // namespace

}  // namespace model_test_cpp
