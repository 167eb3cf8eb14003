/*
 * These tests take raw polygon models through the record codec, the mirroring step and the full
 * loader. Records built in memory are encoded into files, loaded by name, and then checked in the
 * model table as both a polygon list for the detail level and a mesh with one triangle per
 * polygon. Further levels join an existing row, and the level drawn is picked from those the row
 * holds. The last tests cover which file format a bare name reaches and which loads are refused.
 * Table rows, the requested level and the format switch are globals, so several tests put them
 * back as they go.
 */
#include "render3d/qmd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "render3d/model_draw.h"
#include "support/bse_bytes.h"
#include "reader_files.h"

namespace qmd_reader_test_cpp {

namespace {

TEST(QmdRecord, TheCodecMovesEveryFieldToItsOffsetAndBack) {
    QmdRecord r = qmd_polygon(4, 252, {{1.5f, -2.0f, 3.0f}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}},
                              {{1, -2}, {300, 4}, {-5, 6}, {7, 32767}});
    // Distinct values in the fields the reader passes over let the final comparison notice bytes
    // that were lost or moved.
    for (size_t i = 0; i < sizeof r.unread_a; ++i) r.unread_a[i] = static_cast<u8>(i * 3 + 1);
    r.unread_b[1] = 0xEE;
    r.unused = -9;
    u8 bytes[QMD_RECORD_SIZE];
    qmd_encode_record(r, bytes);
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(bytes[1], 252);
    EXPECT_EQ(bytes[52], 0x2C);  // texel u of corner 1: 300 = 0x012C, low byte first
    EXPECT_EQ(bytes[53], 0x01);
    f32 x0;
    // The float is copied out because a byte buffer need not be aligned for a direct f32 read.
    // Corner positions start at byte 68.
    std::memcpy(&x0, bytes + 68, 4);
    EXPECT_EQ(x0, 1.5f);
    EXPECT_EQ(bytes[116], 999 & 0xFF);
    EXPECT_EQ(bytes[124], 0x78);
    QmdRecord back;
    qmd_decode_record(bytes, &back);
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
}

TEST(QmdMirror, XIsNegatedAndTheFirstTriangleKeepsItsWinding) {
    // Counter-clockwise in (x, y): the sign of the cross product of the first
    // triangle is the winding, and the triangle itself must stay the same
    // three (mirrored) points.
    auto winding = [](const PolygonRecord& p) {
        // For the corners used below, (1,0), (3,0), (3,1), this gives 2 * 1 - 0 * 2 = 2. After
        // mirroring and the swap they are (-3,1), (-3,0), (-1,0), which gives 0 * -1 - (-1 * 2) =
        // 2 again.
        return (p.model_x[1] - p.model_x[0]) * (p.model_y[2] - p.model_y[0]) -
               (p.model_y[1] - p.model_y[0]) * (p.model_x[2] - p.model_x[0]);
    };
    // The corner count sits in the low three bits. The last value, 0x2C, carries other bits as
    // well and must still be treated as a quad.
    for (u8 corners : {u8{3}, u8{4}, u8{4 | 0x28}}) {
        SCOPED_TRACE(corners);
        PolygonList* list = mdl_make_polygon_list(1);
        PolygonRecord& p = list->polygons[0];
        p.corners = corners;
        const f32 xs[4] = {0, 2, 2, 0}, ys[4] = {0, 0, 1, 1};
        for (i32 k = 0; k < 4; ++k) {
            // Adding 1 keeps every x away from zero, where a missing negation would not show.
            p.model_x[k] = xs[k] + 1;
            p.model_y[k] = ys[k];
            // Depth and texel differ at each corner, so the checks can tell that they travel with
            // the position when corners 0 and 2 change places.
            p.model_z[k] = static_cast<f32>(k);
            p.texel_u[k] = k * 10;
        }
        const f32 before = winding(p);
        mdl_mirror_polygons(list);
        EXPECT_GT(before, 0.0f);
        // Mirrored in x the winding would turn over; with corners 0 and 2
        // changing places it is the same again.
        EXPECT_GT(winding(p), 0.0f);
        EXPECT_EQ(p.model_x[0], -(xs[2] + 1));
        EXPECT_EQ(p.model_x[2], -(xs[0] + 1));
        EXPECT_EQ(p.model_z[0], 2.0f);
        EXPECT_EQ(p.texel_u[0], 20);
        // A fourth corner is mirrored only when the polygon has one.
        EXPECT_EQ(p.model_x[3], (corners & 7) == 4 ? -(xs[3] + 1) : xs[3] + 1);
        plat_free_ptr(list);
    }
}

using QmdLoader = ModelFiles;

// A textured triangle and an untextured quad (marker 251).
std::string two_polygons() {
    // The texel (200, -5) lies outside the texture on purpose, to exercise the limits applied on
    // loading.
    return qmd_bytes({qmd_polygon(3, 252, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{0, 0}, {127, 0}, {200, -5}}),
                      qmd_polygon(4, 251, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}})});
}

// The raw turn Y(1024) x Z(1024), worked on paper, with the mirror before
// it: (x, y, z) -> (-z, x, y) x draw scale.
TEST_F(QmdLoader, PolygonsBecomeALevelAndAMeshOfOneTriangleEach) {
    file("data\\models\\hut.qmd", two_polygons());
    file("data\\models\\hut.tga", tga_bytes(4, 5));
    // The load copies this global into the row as below_ground_shadow. It is set back right after
    // the load, before an assertion can end the test.
    model_zero_depth = 3.0f;
    const i32 row = load("data\\models\\hut", 2.0f);
    model_zero_depth = 0.0f;
    ASSERT_EQ(row, 0) << log;
    const ModelRecord& m = model_table[row];
    // The name was asked for without an extension; the row stores it with .QMD added.
    EXPECT_STREQ(m.name, "data\\models\\hut.QMD");
    EXPECT_EQ(m.below_ground_shadow, 3.0f);
    ASSERT_NE(m.lod_polygons[0], nullptr);
    EXPECT_EQ(m.lod_polygons[1], nullptr);
    const PolygonList& list = *m.lod_polygons[0];
    ASSERT_EQ(list.count, 2);
    // Corner 0 after mirroring is the file's corner 2, (7, 8, 9) -> (-9, 7, 8).
    const f32 s = 2.7f;
    // The draw scale is the asked scale 2 times 1.35, or 2.7, so the corner is expected at (-24.3,
    // 18.9, 21.6).
    EXPECT_NEAR(list.polygons[0].model_x[0], -9 * s, 1e-4f);
    EXPECT_NEAR(list.polygons[0].model_y[0], 7 * s, 1e-4f);
    EXPECT_NEAR(list.polygons[0].model_z[0], 8 * s, 1e-4f);
    // The texture of the level replaces the file's; texels are held inside it.
    EXPECT_EQ(list.polygons[0].texture_pixels, m.textures[0].image.pixels);
    // The TGA is 4 wide and 5 high; its width becomes 128 while the height stays, so u is held to
    // 0..127 and v to 0..4.
    EXPECT_EQ(list.polygons[0].texture_width, 128);
    EXPECT_EQ(list.polygons[0].texture_height, 5);
    EXPECT_EQ(list.polygons[0].texel_u[0], 127);  // 200, the file's corner 2
    EXPECT_EQ(list.polygons[0].texel_v[0], 0);    // -5
    EXPECT_EQ(list.polygons[1].model_row, row);

    const Mesh& mesh = m.mesh;
    EXPECT_EQ(mesh.face_count, 2);
    // Each polygon brings three vertices of its own, with none shared. The quad's fourth corner
    // stays in the polygon list and does not reach the mesh.
    EXPECT_EQ(mesh.vertex_count, 6);
    for (i32 k = 0; k < 3; ++k) {
        // Offsets count floats, not vertices: the second face starts at vertex 3, so its corners
        // are at 9, 12 and 15.
        EXPECT_EQ(mesh.faces[1].vertex_offset[k], 9 + 3 * k);
        EXPECT_EQ(mesh.vertices[(3 + k) * 3], list.polygons[1].model_x[k]);
    }
    EXPECT_EQ(mesh.face_flags[0], FACE_TEXTURED);
    EXPECT_EQ(mesh.face_flags[1], 0u) << "marker 251: untextured, and raw faces are opaque";
    EXPECT_FLOAT_EQ(mesh.face_uvs[0], 1.0f);   // 127 / (128 - 1)
    // Each corner has a u and a v, so index 4 is the u of corner 2, which the mirror took from the
    // file's corner 0.
    EXPECT_FLOAT_EQ(mesh.face_uvs[4], 0.0f);   // the file's corner 0
    EXPECT_EQ(mesh.texture_pixels, m.textures[0].image.pixels);
    EXPECT_EQ(mesh.face_colours[17], 255);
    EXPECT_NE(mesh.face_normals, nullptr);
}

TEST_F(QmdLoader, TheSameFileAtTheSameScaleIsSharedAndLevelsJoinTheirRow) {
    file("data\\models\\hut.qmd", two_polygons());
    file("data\\models\\hut.bmp", fixture_bytes("texture_bmp3.bmp"));
    file("data\\models\\far.qmd", qmd_bytes({qmd_polygon(3, 0, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})}));
    file("data\\models\\far.tga", tga_bytes(2, 2));
    const i32 row = load("data\\models\\hut", 2.0f);
    ASSERT_EQ(row, 0) << log;
    // Spelling out the extension finds the same row. Another scale needs a row of its own, since
    // the positions are stored already scaled.
    EXPECT_EQ(load("data\\models\\hut.qmd", 2.0f), row);
    EXPECT_EQ(load("data\\models\\hut", 1.0f), 1);
    EXPECT_EQ(rows_in_use(), 2);

    // Keeping the pointer lets the test show later that adding a level did not rebuild the mesh.
    const MeshFace* faces = model_table[row].mesh.faces;
    ASSERT_EQ(load("data\\models\\far", 4.0f, 2, row), row) << log;
    EXPECT_EQ(rows_in_use(), 2);
    const ModelRecord& m = model_table[row];
    ASSERT_NE(m.lod_polygons[2], nullptr);
    EXPECT_EQ(m.lod_polygons[2]->count, 1);
    // At the level's own scale 4 (draw scale 5.4): corner 1 is the file's
    // (1, 0, 0), mirrored to (-1, 0, 0) and turned to (0, 1, 0).
    EXPECT_NEAR(m.lod_polygons[2]->polygons[0].model_y[1], 5.4f, 1e-4f);
    // Corner 0 is the file's corner 2, (0, 1, 0), which ends up as (0, 0, 1) times 5.4.
    EXPECT_NEAR(m.lod_polygons[2]->polygons[0].model_z[0], 5.4f, 1e-4f);
    EXPECT_NE(m.textures[2].image.pixels, nullptr);
    // Level 0 stays: its list, texture and mesh.
    EXPECT_EQ(m.mesh.faces, faces);
    EXPECT_EQ(m.lod_polygons[0]->count, 2);
    EXPECT_STREQ(m.name, "data\\models\\hut.QMD");

    struct Case {
        i32 asked;
        i32 slot;
    };
    // The row holds levels 0 and 2. An ask gets the highest loaded level not above it, so 1 falls
    // back to 0 and 3 to 2; a negative ask gets 0.
    const Case slots[] = {{0, 0}, {1, 0}, {2, 2}, {3, 2}, {-1, 0}};
    for (const Case& c : slots) {
        requested_lod = c.asked;
        EXPECT_EQ(r3d_select_frame_slot(row), c.slot) << c.asked;
        EXPECT_EQ(r3d_select_frame_slot(1), 0) << "a row with one level";
        EXPECT_EQ(r3d_select_frame_slot(77), 0) << "a free row";
    }
    ASSERT_EQ(load("data\\models\\far", 4.0f, 1, row), row);
    requested_lod = 2;
    EXPECT_EQ(r3d_select_frame_slot(row), 2);
    // Row 0 is freed and filled again with levels 0 and 1 only, so a level 2 surviving from the
    // old model would show up in the selection.
    mdl_free(row);
    ASSERT_EQ(load("data\\models\\hut", 2.0f), 0);
    ASSERT_EQ(load("data\\models\\far", 4.0f, 1, 0), 0);
    EXPECT_EQ(r3d_select_frame_slot(0), 1) << "asked for 2, the model has 0 and 1";
    requested_lod = 0;
}

TEST_F(QmdLoader, BrokenFilesAndBadAsksAreRefusedAndLeaveNoRow) {
    const std::string one = qmd_bytes({qmd_polygon(3, 252, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})});
    std::string seven = one;
    // The file opens with a four-byte count, so byte 4 is the corner byte of the first record.
    seven[4] = 7;
    std::string zero_corners = one;
    // 0x40 sets a high bit only; the low three bits, which hold the count, are 0.
    zero_corners[4] = 0x40;
    struct Case {
        const char* what;
        std::string bytes;
        i32 level, row;
        const char* why;
    };
    // Valid levels are 0 to 2, and a level above 0 needs a row that already holds a model. Row 5
    // is free and row 4000 lies beyond the table, and both must be turned down with the same
    // message.
    const Case cases[] = {
        {"a count past the file", qmd_bytes({qmd_polygon(3, 0, {})}, 2), 0, 0, "more polygons"},
        {"a count of 2^32 - 1", qmd_bytes({}, 0xFFFFFFFEu), 0, 0, "more polygons"},
        {"a record cut short", one.substr(0, one.size() - 1), 0, 0, "more polygons"},
        {"no count", std::string("\x01\x00", 2), 0, 0, "no polygon count"},
        {"an empty file", "", 0, 0, "empty"},
        {"corner count 7", seven, 0, 0, "corner count"},
        {"corner count 0", zero_corners, 0, 0, "corner count"},
        {"level 3", one, 3, 0, "detail level"},
        {"level -1", one, -1, 0, "detail level"},
        {"a level for a free row", one, 1, 5, "holds no model"},
        {"a level for a row past the table", one, 2, 4000, "holds no model"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        file("data\\models\\bad.qmd", c.bytes);
        // A usable texture is supplied so that the refusal comes from the case itself and not from
        // a missing picture.
        file("data\\models\\bad.tga", tga_bytes(2, 2));
        EXPECT_EQ(load("data\\models\\bad", 1.0f, c.level, c.row), -1);
        EXPECT_NE(log.find("data\\models\\bad.QMD"), std::string::npos) << log;
        EXPECT_NE(log.find(c.why), std::string::npos) << log;
        EXPECT_EQ(rows_in_use(), 0);
    }
    // The reverse case: the polygons are valid and only the texture is absent.
    file("data\\models\\bare.qmd", one);
    EXPECT_EQ(load("data\\models\\bare"), -1);
    EXPECT_NE(log.find("no texture"), std::string::npos) << log;
}

// Which file a name reaches: each kind of file below holds a different
// number of faces, so the face count tells which was read.
TEST_F(ModelFiles, TheFormatChoiceFollowsTheBinarySwitch) {
    LwoWriter lwo;
    lwo.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    lwo.polygons = {{0, 1, 2}, {1, 3, 2}};
    std::string ase = "*GEOMOBJECT {\n*NODE_NAME \"T\"\n*MESH_NUMVERTEX 3\n*MESH_NUMFACES 3\n"
                      "*MESH_FACE 0: A: 0 B: 1 C: 2\n*MESH_FACE 1: A: 0 B: 1 C: 2\n*MESH_FACE 2: A: 0 B: 1 C: 2\n"
                      "}\n\n\n";
    std::vector<QmdRecord> polys(4, qmd_polygon(3, 0, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    const std::string bytes[4] = {BseBytes::triangle().bytes(), lwo.bytes(), ase, qmd_bytes(polys)};
    const char* names[4] = {"m.bse", "m.lwo", "m.ase", "m.qmd"};
    // Each bit matches the index of the same format in bytes and names, so 1 << k selects file k.
    enum { BSE = 1, LWO = 2, ASE = 4, QMD = 8 };
    struct Case {
        i32 files, prefers_bse, faces;
    };
    // With the switch on, the order is BSE, ASE, LWO, QMD; with it off, ASE, LWO, BSE, QMD. So BSE
    // with LWO gives 1 face when on and 2 when off, while QMD is reached only when it stands
    // alone.
    const Case cases[] = {
        {BSE | ASE, 1, 1}, {BSE | ASE, 0, 3}, {BSE | LWO, 1, 1}, {BSE | LWO, 0, 2},
        {LWO | ASE, 1, 3}, {LWO | ASE, 0, 3}, {BSE | LWO | ASE, 0, 3}, {BSE | QMD, 0, 1},
        {LWO | QMD, 1, 2}, {QMD, 1, 4}, {QMD, 0, 4}, {BSE, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "files " << c.files << " switch " << c.prefers_bse);
        // Every case gets a folder of its own, so a file written for an earlier case cannot answer
        // for this one.
        TempFolder own;
        host_files_forget_listings();
        for (i32 k = 0; k < 4; ++k)
            if (c.files & (1 << k)) own.write(std::string("data/models/") + names[k], bytes[k]);
        own.write("data/models/m.tga", tga_bytes(2, 2));
        host_files_forget_listings();
        mesh_loader_prefers_bse = c.prefers_bse;
        const i32 row = load("data\\models\\m");
        ASSERT_GE(row, 0) << log;
        EXPECT_EQ(model_table[row].mesh.face_count, c.faces);
        // All cases ask for the same name, so the table is emptied to stop a row from an earlier
        // case being shared.
        mdl_reset_all();
    }
    mesh_loader_prefers_bse = 1;
    host_files_forget_listings();
}

TEST_F(ModelFiles, AFurtherLevelNamingAMeshModelLeavesNoRow) {
    file("data\\models\\tank.bse", BseBytes::triangle().bytes());
    ASSERT_EQ(load("data\\models\\tank"), 0);
    // Row 0 exists and level 1 is in range, so the refusal rests on the format alone. The model
    // already in the row must stay as it was.
    EXPECT_EQ(load("data\\models\\tank", 2.0f, 1, 0), -1);
    EXPECT_NE(log.find("only raw models"), std::string::npos) << log;
    EXPECT_EQ(rows_in_use(), 1);
    EXPECT_EQ(model_table[0].lod_polygons[1], nullptr);
}

}  // namespace

}  // namespace qmd_reader_test_cpp
