// The demo's models in the authoring formats: the mission's definitions read
// the LightWave depot, the animated radar export and the raw tower with its
// second level, each standing on the ground with its faces turned outwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "demo_definitions.h"
#include "map/res_graphics.h"
#include "render3d/model.h"
#include "render3d/model_draw.h"

namespace source_models_test_cpp {

namespace {

class DemoSourceModels : public DemoDefinitions {
  protected:
    void SetUp() override {
        DemoDefinitions::SetUp();
        mdl_reset_all();
        messages = load("data\\missions\\miss01.mis");
    }
    void TearDown() override {
        DemoDefinitions::TearDown();
        mdl_reset_all();
    }
    // Every face's normal points away from the model's middle (each of these
    // models is convex parts round one upright axis), and nothing stands
    // below the ground; `height` is how far up the model reaches.
    static void expect_upright_and_outward(const Mesh& mesh, f32 height) {
        f32 top = 0.0f;
        for (i32 v = 0; v < mesh.vertex_count; ++v) {
            EXPECT_LE(mesh.vertices[v * 3 + 2], 0.01f);
            top = std::min(top, mesh.vertices[v * 3 + 2]);
        }
        EXPECT_NEAR(top, -height, 0.01f);
        i32 inward = 0;
        for (i32 f = 0; f < mesh.face_count; ++f) {
            f32 centre[3] = {0, 0, 0};
            for (i32 off : mesh.faces[f].vertex_offset)
                for (i32 k = 0; k < 3; ++k) centre[k] += mesh.vertices[off + k] / 3;
            const f32* n = mesh.face_normals + f * 3;
            // Sides face away from the upright axis, tops up (-z), bottoms down.
            const f32 out = n[0] * centre[0] + n[1] * centre[1];
            if (std::fabs(n[2]) > 200.0f ? false : out <= 0.0f) ++inward;
        }
        EXPECT_EQ(inward, 0);
    }
    std::string messages;
};

TEST_F(DemoSourceModels, TheLightWaveDepotIsTexturedFromItsSideFile) {
    EXPECT_EQ(messages, "");
    const ModelRecord* depot = model_of("Depot");
    ASSERT_NE(depot, nullptr);
    EXPECT_STREQ(depot->name, "data\\models\\depot.BSE");
    EXPECT_EQ(depot->mesh.face_count, 12);
    for (i32 f = 0; f < depot->mesh.face_count; ++f) EXPECT_EQ(depot->mesh.face_flags[f], FACE_TEXTURED) << f;
    EXPECT_NE(depot->mesh.texture_pixels, nullptr);
    // The second triangle of each side takes the picture's lower left corner last.
    EXPECT_FLOAT_EQ(depot->mesh.face_uvs[1 * 6 + 4], 0.0f);
    EXPECT_FLOAT_EQ(depot->mesh.face_uvs[1 * 6 + 5], 1.0f);
    expect_upright_and_outward(depot->mesh, 12.0f);
}

TEST_F(DemoSourceModels, TheRadarDishTurnsThroughItsFramesAndTheMastStandsStill) {
    const ModelRecord* radar = model_of("Radar");
    ASSERT_NE(radar, nullptr);
    const i32 V = radar->mesh.vertex_count;
    EXPECT_EQ(radar->mesh.face_count, 36);
    expect_upright_and_outward(radar->mesh, 33.0f);
    EXPECT_EQ(radar->frame_steps, 2);
    const DefGraphics& g = def_graphics_table[def_find_by_name("Radar")];
    EXPECT_EQ(g.frame_count, 16);
    ASSERT_EQ(g.anim_buffer_bytes[0], V * 16 * 12);
    const f32* frames = reinterpret_cast<const f32*>(g.anim_buffer[0]);
    // The mast's 72 corners are the same in every frame; the dish's move.
    const i32 mast = 24 * 3;
    for (i32 k = 1; k < 16; ++k) {
        EXPECT_EQ(std::memcmp(frames + k * V * 3, frames, mast * 3 * sizeof(f32)), 0) << k;
        EXPECT_NE(std::memcmp(frames + k * V * 3 + mast * 3, frames + mast * 3, (V - mast) * 3 * sizeof(f32)), 0) << k;
    }
    // A quarter of the way round, the dish's broad side faces the other way.
    const f32* quarter = frames + 4 * V * 3 + mast * 3;
    EXPECT_NEAR(frames[mast * 3 + 1], -quarter[0], 1e-3f);
}

TEST_F(DemoSourceModels, TheRawTowerKeepsASecondLevelBesideItsOwn) {
    ModelRecord* tower = model_of("Tower");
    ASSERT_NE(tower, nullptr);
    EXPECT_STREQ(tower->name, "data\\models\\tower.QMD");
    ASSERT_NE(tower->lod_polygons[0], nullptr);
    ASSERT_NE(tower->lod_polygons[1], nullptr);
    EXPECT_EQ(tower->lod_polygons[0]->count, 24);
    EXPECT_EQ(tower->lod_polygons[1]->count, 12);
    EXPECT_EQ(tower->mesh.face_count, 24);
    for (i32 f = 0; f < tower->mesh.face_count; ++f) EXPECT_EQ(tower->mesh.face_flags[f], FACE_TEXTURED) << f;
    expect_upright_and_outward(tower->mesh, 38.0f);
    const i32 row = static_cast<i32>(tower - model_table);
    requested_lod = 1;
    EXPECT_EQ(r3d_select_frame_slot(row), 1);
    requested_lod = 0;
    EXPECT_EQ(r3d_select_frame_slot(row), 0);
    i32 rows = 0;
    for (const ModelRecord& m : model_table) rows += m.in_use && std::strstr(m.name, "towerlo") != nullptr;
    EXPECT_EQ(rows, 0) << "the second level has no row of its own";
}

}  // namespace

}  // namespace source_models_test_cpp
