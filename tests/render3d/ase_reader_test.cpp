/*
 * Checks the reader for ASE text exports and the texture coordinate wraps used by the model
 * readers. The wrap tests compare the closed forms with plain loops. The reader tests write a
 * fixture or a hand-built export into the data folder, load it into model_table and inspect the
 * mesh, the materials and the ase_object arrays, which list the objects of the loaded export. The
 * animation tests must load a model first, because frames are matched to its objects by name and
 * laid over its vertices.
 */
#include "render3d/ase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "render3d/model_source.h"
#include "reader_files.h"

namespace ase_reader_test_cpp {

namespace {

// The wraps as whole units taken off one at a time, the way the file
// formats' own tools describe them.
f32 lwo_wrap_by_steps(f32 u) {
    while (u > 1.0f) u -= 1.0f;
    while (u < -1.0f) u += 1.0f;
    // The loops leave -1 to 1; adding 1 to a negative rest gives 0 to 1. Both loops stop at the
    // limit itself, so 2 ends as 1 but -2 goes to -1 and then 0.
    if (u < 0.0f) u += 1.0f;
    return u;
}

// Wraps like the function above, but keeps the result off both edges by a distance that depends on
// the picture's size in texels. Needs a size above 0.
f32 ase_wrap_by_steps(f32 u, i32 size) {
    while (u <= -1.0f) u += 1.0f;
    // A tiny negative such as -1e-10 rounds to exactly 1 here, which the edge step below then
    // catches.
    if (u < 0.0f) u += 1.0f;
    while (u > 1.0f) u -= 1.0f;
    // Moves 1 half a texel inwards: for size 128 it becomes 1 - 0.5/128 = 0.99609375.
    if (u == 1.0f) u = 1.0f - 0.5f / static_cast<f32>(size);
    // Likewise 0 becomes 0.99/size, just short of one whole texel. Whole numbers thus split by
    // sign: 3 ends near 1, while -3 ends near 0.
    if (u == 0.0f) u = 0.99f / static_cast<f32>(size);
    return u;
}

TEST(UvWrap, TheClosedFormIsTheStepByStepLoopUpToTwoToTheTwenty) {
    // Fixed values cover both zeros, whole numbers and fractions of either sign, and the limit
    // 2^20 = 1048576. In this range taking 1 off a float is exact, so the loops can serve as the
    // reference.
    std::vector<f32> values = {0.0f, -0.0f, 1.0f, -1.0f, 2.0f, -2.0f, 0.5f, -0.5f, 1.5f, -1.5f, 1.25f,
                               0.999f, -0.999f, 3.75f, -3.75f, 1048576.0f, -1048576.0f, 1048575.5f, -1048575.5f};
    // A fixed seed repeats the same values from run to run, so a failure can be reproduced.
    std::mt19937 gen(20261215);
    std::uniform_int_distribution<i32> whole(-(1 << 20), 1 << 20);
    const f32 fractions[] = {0.0f, 0.25f, 0.5f, 0.1f, 0.9f, 0.75f};
    // 48 values use each of the six fractions eight times. The number stays small because the
    // loops may need about a million steps for a single value.
    for (i32 i = 0; i < 48; ++i) {
        const i32 w = whole(gen);
        const f32 f = fractions[static_cast<size_t>(i) % 6];
        // The fraction is added away from zero: -5 with 0.25 becomes -5.25, not -4.75.
        values.push_back(static_cast<f32>(w) + (w < 0 ? -f : f));
    }
    for (f32 v : values) {
        SCOPED_TRACE(v);
        EXPECT_EQ(mdl_wrap_lwo_uv(v), lwo_wrap_by_steps(v));
        for (i32 size : {128, 64})
            EXPECT_EQ(mdl_wrap_ase_uv(v, size), ase_wrap_by_steps(v, size));
    }
}

TEST(UvWrap, HugeValuesEndAndValuesThatAreNoNumberBecomeZero) {
    struct Case {
        f32 in, lwo, ase;
    };
    const f32 inf = std::numeric_limits<f32>::infinity(), nan = std::numeric_limits<f32>::quiet_NaN();
    // At 1e30 taking 1 off changes nothing, so a loop would never end; such values count as whole
    // numbers and land on the edge for their sign. Infinities and NaN give a plain 0 from both
    // functions, without the ASE wrap's shift to 0.99/size.
    const Case cases[] = {
        {1e30f, 1.0f, 1.0f - 0.5f / 128},
        {-1e30f, 0.0f, 0.99f / 128},
        {16777216.0f, 1.0f, 1.0f - 0.5f / 128},
        {inf, 0.0f, 0.0f},
        {-inf, 0.0f, 0.0f},
        {nan, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(mdl_wrap_lwo_uv(c.in), c.lwo);
        EXPECT_EQ(mdl_wrap_ase_uv(c.in, 128), c.ase);
    }
}

using AseReader = ModelFiles;

// Loaded at scale 2 (draw scale 2.7): the export's turn X(-1024) x Y(2048) x
// Z(-1024) and the scene orientation X(1024) x Y(-1024), worked on paper,
// take (x, y, z) to (x, -y, -z) x 2.7.
TEST_F(AseReader, OutsideExportsGiveTheirObjectsCountsAndPoints) {
    struct Case {
        const char* fixture;
        i32 vertices, faces;
        std::vector<std::string> names;
        // Bases are running totals of the objects before: with 8 vertices and 12 faces to a cube,
        // the third starts at vertex 16 and face 24.
        std::vector<i32> vertex_bases, face_bases;
        f32 vertex0[3];
    };
    const Case cases[] = {
        {"RotatingCube.ASE", 8, 12, {"Box01"}, {0}, {0}, {-29.3447f, -34.1813f, 4.0862f}},
        {"ThreeCubesGreen.ASE", 24, 36, {"Quader01", "Quader02", "Quader03"}, {0, 8, 16}, {0, 12, 24},
         {0.0f, -52.4931f, -13.4349f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        // Empties the model table on each pass, so the load below gets row 0 again.
        mdl_reset_all();
        file("data\\models\\thing.ase", fixture_bytes(c.fixture));
        const i32 row = load("data\\models\\thing", 2.0f);
        ASSERT_EQ(row, 0) << log;
        const Mesh& mesh = model_table[row].mesh;
        EXPECT_EQ(mesh.vertex_count, c.vertices);
        EXPECT_EQ(mesh.face_count, c.faces);
        ASSERT_EQ(ase_object_count, static_cast<i32>(c.names.size()));
        for (size_t o = 0; o < c.names.size(); ++o) {
            EXPECT_EQ(ase_object_names[o], c.names[o]);
            EXPECT_EQ(ase_object_vertex_base[o], c.vertex_bases[o]);
            EXPECT_EQ(ase_object_face_base[o], c.face_bases[o]);
        }
        // Load scale 2 times 1.35, the factor that the animation tests use for load scale 1.
        const f32 s = 2.7f;
        EXPECT_NEAR(mesh.vertices[0], c.vertex0[0] * s, 1e-3f);
        EXPECT_NEAR(mesh.vertices[1], -c.vertex0[1] * s, 1e-3f);
        EXPECT_NEAR(mesh.vertices[2], -c.vertex0[2] * s, 1e-3f);
        // "*MESH_FACE 0: A: 0 B: 2 C: 3 ... *MESH_MTLID 1" in every object,
        // each appended after the ones before it.
        for (size_t o = 0; o < c.names.size(); ++o) {
            const MeshFace& f = mesh.faces[c.face_bases[o]];
            const i32 base = c.vertex_bases[o];
            // Offsets count floats, not vertices, hence the factor 3: corner B of the second cube
            // is vertex 8 + 2, offset 30.
            EXPECT_EQ(f.vertex_offset[0], 3 * base);
            EXPECT_EQ(f.vertex_offset[1], 3 * (base + 2));
            EXPECT_EQ(f.vertex_offset[2], 3 * (base + 3));
            EXPECT_EQ(f.material, 1);
            EXPECT_EQ(f.model_row, row);
            // The face number runs through the whole mesh and does not restart with each object.
            EXPECT_EQ(f.face_index, c.face_bases[o]);
        }
        for (i32 f = 0; f < mesh.face_count; ++f) EXPECT_EQ(mesh.face_flags[f], 0u);
        // A face without colour data has its colours at 255.
        EXPECT_EQ(mesh.face_colours[0], 255);
    }
}

// In UTF-16 each ASCII letter has a zero byte beside it, so no keyword matches in text that is
// read byte by byte.
TEST_F(AseReader, TextSavedAsUtf16AndEmptyExportsHaveNoGeometry) {
    for (const char* fixture : {"ThreeCubesGreen_UTF16BE.ASE", "ThreeCubesGreen_UTF16LE.ASE", "empty.ase"}) {
        SCOPED_TRACE(fixture);
        const std::string bytes = fixture_bytes(fixture);
        const i32 row = bare_row(1.0f);
        f32 turn[9];
        mdl_ase_orientation(turn);
        // The parser reports success with empty counts: finding no geometry is not an error at
        // this level. It is the loader, tried further down, that turns it into a refusal.
        EXPECT_EQ(mdl_parse_ase(reinterpret_cast<const u8*>(bytes.data()), static_cast<u32>(bytes.size()), row, 1.0f,
                                turn, fixture),
                  1);
        EXPECT_EQ(model_table[row].mesh.face_count, 0);
        EXPECT_EQ(model_table[row].mesh.vertex_count, 0);
        // Gives back the row taken by bare_row; the final check expects none in use.
        mdl_free(row);
        // Through the loader such a file is refused: there is nothing to draw.
        file("data\\models\\blank.ase", bytes);
        EXPECT_EQ(load("data\\models\\blank"), -1);
        EXPECT_NE(log.find("no geometry"), std::string::npos) << log;
    }
    EXPECT_EQ(rows_in_use(), 0);
}

// A hand-written export: two materials, the second with a picture, see-
// through and glowing; an object named like a skeleton part; two objects
// that follow one another.
const char* const MATERIALS = R"(*3DSMAX_ASCIIEXPORT	200
*MATERIAL_LIST {
	*MATERIAL_COUNT 1
	*MATERIAL 0 {
		*NUMSUBMTLS 2
		*SUBMATERIAL 0 {
			*MATERIAL_TRANSPARENCY 0.3000
			*MATERIAL_SELFILLUM 0.0000
		}
		*SUBMATERIAL 1 {
			*MATERIAL_TRANSPARENCY 0.9000
			*MATERIAL_SELFILLUM 0.7000
			*MAP_DIFFUSE {
				*BITMAP "C:\maps\..\skin.tga"
				*BITMAP_FILTER Pyramidal
			}
		}
	}
}
)";

// Builds one object with a triangle of three vertices. It announces two faces whatever the faces
// text holds, so a test can supply fewer lines, repeated ones or numbers out of range. The extra
// text goes inside the mesh block, after the face list.
std::string object(const char* name, const char* faces, const char* extra = "") {
    return std::string("*GEOMOBJECT {\n\t*NODE_NAME \"") + name + "\"\n\t*MESH {\n\t\t*TIMEVALUE 0\n" +
           "\t\t*MESH_NUMVERTEX 3\n\t\t*MESH_NUMFACES 2\n\t\t*MESH_VERTEX_LIST {\n" +
           "\t\t\t*MESH_VERTEX 0\t0.0\t0.0\t0.0\n\t\t\t*MESH_VERTEX 1\t10.0\t0.0\t0.0\n" +
           "\t\t\t*MESH_VERTEX 2\t0.0\t10.0\t0.0\n\t\t}\n\t\t*MESH_FACE_LIST {\n" + faces + "\t\t}\n" + extra +
           "\t}\n}\n";
}

TEST_F(AseReader, MaterialsGiveFacesTheirPictureTranslucencyAndGlow) {
    // The faces use submaterials 1 and 0, in that order, so a mix-up of material and face numbers
    // would show in the flags.
    const std::string faces =
        "\t\t\t*MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1 *MESH_MTLID 1\n"
        "\t\t\t*MESH_FACE 1: A: 2 B: 1 C: 0 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1 *MESH_MTLID 0\n";
    // One texture face for two mesh faces: only face 0 gets coordinates from the file.
    const std::string uvs =
        "\t\t*MESH_NUMTVERTEX 3\n\t\t*MESH_TVERTLIST {\n\t\t\t*MESH_TVERT 0\t1.0\t0.0\t0.0\n"
        "\t\t\t*MESH_TVERT 1\t0.0\t-0.25\t0.0\n\t\t\t*MESH_TVERT 2\t-1.5\t1e30\t0.0\n\t\t}\n"
        "\t\t*MESH_NUMTVFACES 1\n\t\t*MESH_TFACELIST {\n\t\t\t*MESH_TFACE 0\t0\t1\t2\n\t\t}\n";
    // The export names the picture as C:\maps\..\skin.tga, but it lies beside the model, so only
    // the last part of that path can lead to it.
    file("data\\models\\skin.tga", tga_bytes(4, 64));
    file("data\\models\\lamp.ase", std::string(MATERIALS) + object("Lamp", faces.c_str(), uvs.c_str()));
    ASSERT_EQ(load("data\\models\\lamp"), 0) << log;
    const ModelRecord& m = model_table[0];
    ASSERT_NE(m.textures[0].image.pixels, nullptr) << "the picture named in the export, beside the model";
    EXPECT_EQ(m.mesh.texture_pixels, m.textures[0].image.pixels);
    // Submaterial 1: picture, transparency 0.9 (alpha 0.35), self-illumination 0.7.
    EXPECT_EQ(m.mesh.face_flags[0], FACE_TEXTURED | FACE_ALPHA_35 | FACE_UNFILTERED);
    // Submaterial 0: no picture though the file has one, transparency 0.3 (alpha 0.6).
    EXPECT_EQ(m.mesh.face_flags[1], FACE_ALPHA_60);
    // u 1 -> 1 - 0.5/128; v is turned over first: 0 -> 0.99/64; 0.25 stays 0.25;
    // u -1.5 -> 0.5; v -1e30 (turned) -> 0.99/64 without a hang.
    const f32* uv = m.mesh.face_uvs;
    // Six floats make a face, a u and v pair for each corner. The wrap for u works with size 128
    // and the one for v with 64.
    EXPECT_FLOAT_EQ(uv[0], 1.0f - 0.5f / 128);
    EXPECT_FLOAT_EQ(uv[1], 0.99f / 64);
    EXPECT_FLOAT_EQ(uv[2], 0.99f / 128);
    EXPECT_FLOAT_EQ(uv[3], 0.25f);
    EXPECT_FLOAT_EQ(uv[4], 0.5f);
    EXPECT_FLOAT_EQ(uv[5], 0.99f / 64);
}

TEST_F(AseReader, ObjectsAppendSkeletonPartsAreLeftOutAndIndicesAreHeldToWhatWasRead) {
    // Tries material numbers on either side of the valid range, a face number equal to the
    // announced count, a second line for face 1 with a missing vertex, and a negative face number.
    const std::string faces = "\t\t\t*MESH_FACE 0: A: 0 B: 1 C: 2 *MESH_MTLID 40\n"
                              "\t\t\t*MESH_FACE 1: A: 2 B: 1 C: 0 *MESH_MTLID -3\n"
                              "\t\t\t*MESH_FACE 2: A: 0 B: 1 C: 2 *MESH_MTLID 0\n"
                              "\t\t\t*MESH_FACE 1: A: 0 B: 9 C: 2 *MESH_MTLID 0\n"
                              "\t\t\t*MESH_FACE -1: A: 0 B: 1 C: 2\n";
    // Two colours are announced, so the line numbered 5 is outside, and the second colour face
    // refers to a colour 7 that does not exist.
    const std::string colours = "\t\t*MESH_NUMCVERTEX 2\n\t\t*MESH_CVERTLIST {\n"
                                "\t\t\t*MESH_VERTCOL 0\t0.5\t1.0\t0.0\n\t\t\t*MESH_VERTCOL 1\t2.0\t-1.0\tnan\n"
                                "\t\t\t*MESH_VERTCOL 5\t1.0\t1.0\t1.0\n\t\t}\n"
                                "\t\t*MESH_NUMCVFACES 2\n\t\t*MESH_CFACELIST {\n"
                                "\t\t\t*MESH_CFACE 0\t0\t1\t0\n\t\t\t*MESH_CFACE 1\t0\t7\t0\n\t\t}\n";
    const std::string text = "*3DSMAX_ASCIIEXPORT\t200\n" + object("Hull", faces.c_str()) +
                             object("Bip01 Pelvis", faces.c_str()) + object("Turret", faces.c_str(), colours.c_str());
    file("data\\models\\car.ase", text);
    ASSERT_EQ(load("data\\models\\car"), 0) << log;
    const Mesh& mesh = model_table[0].mesh;
    // Hull and turret give three vertices and two faces each; the skeleton part adds nothing to
    // either count.
    EXPECT_EQ(mesh.vertex_count, 6);
    EXPECT_EQ(mesh.face_count, 4);
    // The skeleton part still counts as an object, with no name to be found by.
    ASSERT_EQ(ase_object_count, 3);
    EXPECT_EQ(ase_object_names[0], "Hull");
    EXPECT_EQ(ase_object_names[1], "");
    EXPECT_EQ(ase_object_names[2], "Turret");
    // 3 and not 6, since the pelvis between them took no vertices; the face base is 2 for the same
    // reason.
    EXPECT_EQ(ase_object_vertex_base[2], 3);
    EXPECT_EQ(ase_object_face_base[2], 2);
    // The turret's first face uses its own vertices 3..5.
    EXPECT_EQ(mesh.faces[2].vertex_offset[0], 9);
    // Corner C is the turret's vertex 2: 3 x (3 + 2) = 15.
    EXPECT_EQ(mesh.faces[2].vertex_offset[2], 15);
    // Material numbers above 31 and below 0 are 0.
    EXPECT_EQ(mesh.faces[0].material, 0);
    EXPECT_EQ(mesh.faces[1].material, 0);
    // Face 2 of an object of two faces, and vertex 9 of three, are not there:
    // those lines are passed over (the turret's face 1 keeps its first line).
    EXPECT_EQ(mesh.faces[3].vertex_offset[1], 12);
    // Colours: trunc(255 x component), held to 0..255.
    const u8* c = mesh.face_colours + 2 * 9;
    // A face has nine colour bytes, three for each corner, and the turret's first face is mesh
    // face 2. 0.5 x 255 = 127.5 is cut to 127.
    EXPECT_EQ(c[0], 127);
    EXPECT_EQ(c[1], 255);
    EXPECT_EQ(c[2], 0);
    // The second corner uses colour 1: 2.0 is held to 255, -1.0 to 0, and NaN becomes 0.
    EXPECT_EQ(c[3], 255);
    EXPECT_EQ(c[4], 0);
    EXPECT_EQ(c[5], 0);
    // The turret's colour face 1 is mesh face 2 + 1 = 3, so its bytes start at 27.
    EXPECT_EQ(mesh.face_colours[3 * 9], 255) << "a colour face naming a missing colour changes nothing";
    // Vertex 1 of the hull: (10, 0, 0) x 2.7.
    EXPECT_NEAR(mesh.vertices[3], 27.0f, 1e-4f);
}

TEST_F(AseReader, CountsTheFileCannotHoldAreRefused) {
    struct Case {
        const char* what;
        std::string text;
        const char* why;
    };
    // The object is left open on purpose: the count has to be refused when it is met, not at a
    // closing brace. What bounds a count is the file itself, as a few dozen bytes cannot hold a
    // million vertex lines.
    const std::string head = "*GEOMOBJECT {\n*NODE_NAME \"Box\"\n";
    const Case cases[] = {
        {"a negative vertex count", head + "*MESH_NUMVERTEX -4\n", "vertex count"},
        {"more vertices than lines", head + "*MESH_NUMVERTEX 1000000\n", "vertex count"},
        {"a negative face count", head + "*MESH_NUMFACES -1\n", "face count"},
        {"more faces than lines", head + "*MESH_NUMFACES 2000000000\n", "face count"},
        {"more colours than lines", head + "*MESH_NUMCVERTEX 99\n", "colour count"},
        {"a negative colour count", head + "*MESH_NUMCVERTEX -99\n", "colour count"},
        {"faces and no vertex", head + "*MESH_NUMFACES 1\n", "faces without vertices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        file("data\\models\\bad.ase", c.text);
        EXPECT_EQ(load("data\\models\\bad"), -1);
        // The message carries the path with the extension in capitals, though the file was written
        // as .ase.
        EXPECT_NE(log.find("data\\models\\bad.ASE"), std::string::npos) << log;
        EXPECT_NE(log.find(c.why), std::string::npos) << log;
        // A refused load must give back the row it had taken, or repeated failures would fill the
        // table.
        EXPECT_EQ(rows_in_use(), 0);
    }
}

// Two objects; the second moves over three frames. Its section holds no
// vertex line for frame 1, which therefore copies frame 0.
const char* const ANIMATION = R"(*GEOMOBJECT {
	*NODE_NAME "Base"
}
*GEOMOBJECT {
	*NODE_NAME "Arm"
	*NODE_TM {
		*NODE_NAME "Arm"
	}
	*MESH_ANIMATION {
		*MESH {
			*TIMEVALUE 0
			*MESH_NUMVERTEX 3
			*MESH_VERTEX_LIST {
				*MESH_VERTEX 0	1.0	2.0	3.0
				*MESH_VERTEX 7	9.0	9.0	9.0
			}
		}
		*MESH {
			*TIMEVALUE 160
		}
		*MESH {
			*TIMEVALUE 320
			*MESH_VERTEX_LIST {
				*MESH_VERTEX 1	-1.0	0.0	5.0
			}
		}
	}
}
)";

TEST_F(AseReader, AnimationFramesLandOnTheirObjectByName) {
    const std::string faces = "\t\t\t*MESH_FACE 0: A: 0 B: 1 C: 2\n\t\t\t*MESH_FACE 1: A: 2 B: 1 C: 0\n";
    file("data\\models\\crane.ase", "*3DSMAX_ASCIIEXPORT\t200\n" + object("Base", faces.c_str()) +
                                        object("Arm", faces.c_str()));
    // Scale 1 gives the factor 1.35, which the calls below must pass as well for the frames to
    // match the mesh.
    ASSERT_EQ(load("data\\models\\crane", 1.0f), 0) << log;
    const ModelRecord& m = model_table[0];
    const i32 V = m.mesh.vertex_count, F = m.mesh.face_count;
    ASSERT_EQ(V, 6);
    const u8* text = reinterpret_cast<const u8*>(ANIMATION);
    const u32 size = static_cast<u32>(std::strlen(ANIMATION));
    // Without a block only the frames are counted, up to what the caller takes.
    EXPECT_EQ(mdl_parse_ase_animation(text, size, nullptr, V, 1.35f, 8, F, nullptr, 0, "crane.ase"), 3);
    // The same three frames with a limit of 2: the result never exceeds what the caller has room
    // for.
    EXPECT_EQ(mdl_parse_ase_animation(text, size, nullptr, V, 1.35f, 2, F, nullptr, 0, "crane.ase"), 2);

    // One frame more than the file holds, to see what the spare one is filled with.
    const i32 frames = 4;
    // No vertex of this mesh has a coordinate of -7, so a float the parser leaves unwritten fails
    // the checks below.
    std::vector<f32> block(static_cast<size_t>(frames * V * 3), -7.0f);
    // Starts as null; the parser allocates the coordinates and the caller has to free them.
    f32* uvs = nullptr;
    EXPECT_EQ(mdl_parse_ase_animation(text, size, block.data(), V, 1.35f, frames, F, &uvs, 0, "crane.ase"), 3);
    EXPECT_EQ(ase_frame_count, 3);
    // The block is ordered by frame, then vertex, then axis. With V = 6, frame 1 and vertex 3
    // start at (6 + 3) x 3 = 27.
    auto at = [&](i32 k, i32 v, i32 axis) { return block[static_cast<size_t>((k * V + v) * 3 + axis)]; };
    // The base (vertices 0..2) never moves: every frame holds the mesh's own.
    for (i32 k = 0; k < frames; ++k)
        for (i32 v = 0; v < 3; ++v)
            for (i32 a = 0; a < 3; ++a) EXPECT_EQ(at(k, v, a), m.mesh.vertices[v * 3 + a]) << k << " " << v;
    // The arm's vertex 0 in frame 0: (1, 2, 3) x 1.35 -> (x, -y, -z).
    EXPECT_NEAR(at(0, 3, 0), 1.35f, 1e-4f);
    // The arm's own vertex 0 is mesh vertex 3, since the base takes 0 to 2. Frames go through the
    // same turn as the mesh, so y and z change sign here too.
    EXPECT_NEAR(at(0, 3, 1), -2.7f, 1e-4f);
    EXPECT_NEAR(at(0, 3, 2), -4.05f, 1e-4f);
    // Frame 1 copies frame 0; frame 2 keeps that and moves vertex 1.
    for (i32 a = 0; a < 3; ++a) {
        EXPECT_EQ(at(1, 3, a), at(0, 3, a));
        EXPECT_EQ(at(2, 3, a), at(0, 3, a));
    }
    // Mesh vertex 4 is the arm's vertex 1, which only frame 2 moves: (-1, 0, 5) gives x -1.35 and
    // z -6.75.
    EXPECT_NEAR(at(2, 4, 0), -1.35f, 1e-4f);
    EXPECT_NEAR(at(2, 4, 2), -6.75f, 1e-4f);
    // The arm has three vertices, so frame 0's line for vertex 7 is dropped. Stored, it would fall
    // on slot 3 + 7 = 10, which is this very vertex of frame 1.
    EXPECT_EQ(at(1, 4, 0), m.mesh.vertices[4 * 3]);
    // Frame 3 was never in the file: the mesh as it stands.
    for (i32 a = 0; a < 3; ++a) EXPECT_EQ(at(3, 3, a), m.mesh.vertices[3 * 3 + a]);
    // Every frame the caller can ask for has its coordinates.
    ASSERT_NE(uvs, nullptr);
    // Coordinates take six floats for each face in each frame, so the last frame starts at 3 x 2 x
    // 6 = 36.
    EXPECT_EQ(uvs[static_cast<size_t>((frames - 1) * F * 6)], m.mesh.face_uvs[0]);
    plat_free_ptr(uvs);
}

TEST_F(AseReader, AnUnknownNameAnimatesTheFirstObjectAndAMissingFileNothing) {
    const std::string faces = "\t\t\t*MESH_FACE 0: A: 0 B: 1 C: 2\n";
    file("data\\models\\box.ase", "*3DSMAX_ASCIIEXPORT\t200\n" + object("Box", faces.c_str()));
    ASSERT_EQ(load("data\\models\\box", 1.0f), 0) << log;
    std::string renamed = ANIMATION;
    // Both node names have to change. The search can start over each time because the replacement
    // does not contain the quoted "Arm".
    for (size_t at = renamed.find("\"Arm\""); at != std::string::npos; at = renamed.find("\"Arm\""))
        renamed.replace(at, 5, "\"Crane\"");
    // Three frames of three vertices with three axes each.
    std::vector<f32> block(3 * 3 * 3, 0.0f);
    EXPECT_EQ(mdl_parse_ase_animation(reinterpret_cast<const u8*>(renamed.data()), static_cast<u32>(renamed.size()),
                                      block.data(), 3, 1.35f, 3, 2, nullptr, 0, "box.ase"),
              3);
    // No object is called Crane, so its first vertex, x = 1, lands on the box's vertex 0 as 1 x
    // 1.35.
    EXPECT_NEAR(block[0], 1.35f, 1e-4f);
    // An animation file is optional: when it is missing the result is 0 frames and nothing is
    // printed.
    testing::internal::CaptureStderr();
    EXPECT_EQ(mdl_load_ase_animation("data\\models\\gone.ase", block.data(), 3, 1.35f, 3, 2, nullptr, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace

}  // namespace ase_reader_test_cpp
