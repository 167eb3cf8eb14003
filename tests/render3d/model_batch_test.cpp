// Models with hardware 3D on: every face and the shadow quad go into the
// frame's triangle batch, nothing into the frame itself.
#include <gtest/gtest.h>

#include <vector>

#include "batch_recorder.h"
#include "map/fog.h"
#include "map/res_reader.h"
#include "map/terrain_draw.h"
#include "media/shade.h"
#include "platform/display.h"
#include "platform/draw_target.h"
#include "render3d/batch.h"
#include "render3d/depth_image.h"
#include "render3d/device.h"
#include "render3d/model_draw.h"
#include "render3d/shadow_params.h"
#include "render3d/textures.h"
#include "render3d/view_switches.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/rotation.h"
#include "test_models.h"
#include "ui/world_draw.h"

namespace model_batch_test_cpp {

namespace {

constexpr u16 GROUND = img_pixel(10, 18, 8);

// Fixture that draws into a 160 x 120 frame owned by the test, with hardware 3D on, and then reads
// what landed in triangle_batch. SetUp puts the drawing globals into a known state, and each test
// changes just the ones it is about. The tests with a table of cases call SetUp and TearDown
// themselves for each case, inside the pair the framework already runs, so both must stand being
// called twice in a row.
class ModelBatch : public ::testing::Test {
protected:
    void SetUp() override {
        mdl_reset_all();
        r3d_build_rotation_tables();
        img_build_shade_tables();
        // The frame gets its size before the next two calls take its address; resizing it later
        // would leave the drawing target pointing at freed memory.
        frame.assign(160 * 120, GROUND);
        draw_target = DrawTarget{frame.data(), frame.data(), 160, 120, 0, 0, 160, 120};
        r3d_set_software_target(frame.data(), 160, 120);
        hardware_3d_on = 1;
        r3d_set_depth_buffering(1);
        r3d_begin_frame_depth();
        // Empties the batch, so that the triangle counts and the indices in the tests start from
        // 0.
        r3d_take_batch();
        backface_culling_on = 0;
        force_retransform = 0;
        object_draw_scale = 1.0f;
        // No shadow unless a test asks for one: it would add two triangles ahead of the faces and
        // shift every index checked.
        object_shadow_allowed = 0;
        model_fade_level = 0;
        night_sprite_flag = 0;
        r3d_set_shadows_enabled(1);
        shadow_textures_loaded = 1;
        zbuffer_present = 1;
    }
    void TearDown() override {
        forget_test_textures();
        zbuffer_present = 0;
        mdl_reset_all();
        hardware_3d_on = 0;
        r3d_set_depth_buffering(0);
        r3d_free_software_depth_buffer();
        r3d_take_batch();
        // The targets let go of the frame here, as its memory goes away with the fixture.
        draw_target = DrawTarget{};
        r3d_set_software_target(nullptr, 0, 0);
    }
    // Texture ids count from 1 and table rows from 0, so id 4 fills row 3, which is also the index
    // the batch reports. The page handle is set to the id, so a recorded "bind 6" means texture id
    // 6. The whole record is cleared first; fields set earlier are lost.
    void give_texture(i32 id, i32 pw, i32 ph) {
        TextureRecord& r = texture_table[id - 1];
        r = TextureRecord{};
        r.page_width = pw;
        r.page_height = ph;
        r.page = static_cast<u32>(id);
    }
    // One flat triangle round the origin, grey 90, with the given flags on its single face. It
    // casts no more than one triangle into the batch, so the tests can look at triangle 0 alone.
    static i32 triangle_model(u32 flags = 0) {
        const i32 row = make_model({{-10, -10, 0}, {10, -10, 0}, {-10, 10, 0}}, {{0, 2, 1}}, {{90, 90, 90}});
        model_table[row].mesh.face_flags[0] = flags;
        return row;
    }
    // The batch keeps three vertices in a row for each triangle: corner 2 of triangle 1 is vertex
    // 5.
    const BatchVertex& vertex(i32 triangle, i32 corner) const { return triangle_batch.vertices[triangle * 3 + corner]; }

    BatchRecorder device;
    std::vector<u16> frame;
};

// A packed colour holds alpha in the top byte, then red, green and blue; the shift is done before
// the mask.
u32 red_of(u32 colour) { return colour >> 16 & 0xFF; }

}  // namespace

TEST_F(ModelBatch, FacesGoToTheBatchLiftedAndAtTheCurrentDepth) {
    const i32 row = make_box(10, 10, 20, {200, 200, 200}, {100, 100, 100});
    const std::vector<u16> before = frame;
    r3d_draw_model(row, 80, 100, 0, 0, 0, 1.0f, 500, 0);
    EXPECT_EQ(frame, before) << "nothing is drawn into the frame";
    // Six sides of two triangles each; no face is left out, as SetUp turns backface culling off.
    ASSERT_EQ(r3d_triangle_count, 12);
    // Altitude 500 lifts by 158 pixels, so the model standing at y 100 is drawn round y -58, above
    // the frame. It is batched all the same.
    EXPECT_EQ(altitude_lift, 158);
    const Mesh& mesh = model_table[row].mesh;
    // Every vertex of every batched face is a corner of the turned mesh,
    // moved to the screen position and lifted, its depth on the bias.
    for (i32 t = 0; t < 12; ++t)
        for (i32 k = 0; k < 3; ++k) {
            const BatchVertex& v = vertex(t, k);
            bool found = false;
            for (i32 i = 0; i < mesh.vertex_count && !found; ++i) {
                const f32* c = mesh.transformed + i * 3;
                // Compared with == and not with a tolerance, so the terms must be added in the
                // order the drawing adds them. A turned corner with z 20 lies 20 * 0.25 / 32768,
                // about 0.00015, past the start depth.
                found = v.x == 80.0f + c[0] && v.y == 100.0f + c[1] - 158.0f &&
                        v.z == c[2] * 0.25f * (1.0f / 32768.0f) + HARDWARE_DEPTH_START;
            }
            EXPECT_TRUE(found) << "triangle " << t << " corner " << k;
            EXPECT_FLOAT_EQ(v.rhw, 1.0f);
        }
    for (i32 t = 0; t < 12; ++t) {
        EXPECT_EQ(triangle_batch.mode[t], BATCH_MODE_NORMAL);
        EXPECT_EQ(triangle_batch.texture_index[t], -1);
    }
    EXPECT_FLOAT_EQ(depth_bias, HARDWARE_DEPTH_START - HARDWARE_DEPTH_STEP) << "the next object sits nearer";
}

TEST_F(ModelBatch, SeeThroughAndFadedFacesPickTheirAlphaAndFilter) {
    // The alphas are fractions of 255 cut to a whole number: 0.35 gives 89.25 and so 89, 0.6 gives
    // 153. Fade 3 expects about a quarter (63) and fade 12 the same 153 as the 0.6 face, but a
    // fade does not switch to point filtering as the see-through flags do.
    struct Case {
        const char* what;
        i32 fade;
        u32 flags;
        u32 alpha, red;
        i32 mode;
    };
    // The face colour 90 of 280 is byte 81; see-through faces take 255 (232).
    const Case cases[] = {
        {"opaque", 0, 0, 255, 81, BATCH_MODE_NORMAL},
        {"alpha 0.6", 0, FACE_ALPHA_60, 153, 232, BATCH_MODE_NORMAL | BATCH_POINT_FILTER},
        {"alpha 0.35", 0, FACE_ALPHA_35, 89, 232, BATCH_MODE_NORMAL | BATCH_POINT_FILTER},
        {"unfiltered", 0, FACE_UNFILTERED, 255, 81, BATCH_MODE_NORMAL | BATCH_POINT_FILTER},
        {"strongly faded", 3, 0, 63, 81, BATCH_MODE_NORMAL},
        {"lightly faded", 12, 0, 153, 81, BATCH_MODE_NORMAL},
        {"past the fades: only unlit", 17, 0, 255, 81, BATCH_MODE_NORMAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const i32 row = triangle_model(c.flags);
        // Set after SetUp, which puts the fade back to 0.
        model_fade_level = c.fade;
        r3d_draw_model(row, 80, 60, 0, 0, 0, 1.0f, 0, 0);
        ASSERT_EQ(r3d_triangle_count, 1);
        EXPECT_EQ(triangle_batch.mode[0], c.mode);
        for (i32 k = 0; k < 3; ++k) {
            EXPECT_EQ(vertex(0, k).diffuse >> 24, c.alpha);
            EXPECT_EQ(red_of(vertex(0, k).diffuse), c.red);
        }
        TearDown();
    }
}

TEST_F(ModelBatch, TexturedFacesTakeTheModelsTextureAcrossItsPage) {
    struct Case {
        const char* what;
        u32 flags;
        i32 texture_id;
        i32 index;
    };
    const Case cases[] = {
        {"textured", FACE_TEXTURED, 4, 3},
        {"a face not marked textured", 0, 4, -1},
        {"a model without a texture", FACE_TEXTURED, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // The texture is registered in all three cases, so an index of -1 comes from the face's
        // flag or the model's id and not from an empty table row.
        give_texture(4, 128, 128);
        const i32 row = triangle_model(c.flags);
        ModelRecord& m = model_table[row];
        m.textures[0].image.width = 64;
        m.textures[0].image.height = 32;
        m.textures[0].image.texture_id = c.texture_id;
        // Two numbers a corner: u stays at 0.5, v runs 0, 0.25, 0.5.
        for (i32 k = 0; k < 3; ++k) {
            m.mesh.face_uvs[k * 2] = 0.5f;
            m.mesh.face_uvs[k * 2 + 1] = 0.25f * static_cast<f32>(k);
        }
        r3d_draw_model(row, 80, 60, 0, 0, 0, 1.0f, 0, 0);
        ASSERT_EQ(r3d_triangle_count, 1);
        EXPECT_EQ(triangle_batch.texture_index[0], c.index);
        const bool textured = c.index >= 0;
        // The image fills only part of its page, so its coordinates are scaled down: half of 64
        // texels is 32, plus half a texel, over 127 (the page's 128 less one), about 0.256. In the
        // same way v is half of 32 plus a half, 16.5 / 127. Untextured faces get 0 even though the
        // mesh has coordinates.
        EXPECT_FLOAT_EQ(vertex(0, 0).u, textured ? 32.5f / 127.0f : 0.0f);
        EXPECT_FLOAT_EQ(vertex(0, 2).v, textured ? 16.5f / 127.0f : 0.0f);
        TearDown();
    }
}

TEST_F(ModelBatch, FaceLightingDarkensOpaqueFacesOnly) {
    for (const u32 flags : {0u, FACE_ALPHA_60}) {
        SCOPED_TRACE(flags);
        SetUp();
        // A wall facing along x: the light darkens it.
        const i32 row = make_model({{0, -10, 0}, {0, 10, 0}, {0, -10, -20}}, {{0, 2, 1}}, {{250, 250, 250}});
        ModelRecord& m = model_table[row];
        m.mesh.face_flags[0] = flags;
        m.light_mode = MODEL_LIGHT_FACE;
        // Differs from the 250 the model was made with, so the result shows which colour the light
        // starts from.
        m.mesh.face_colours[0] = 200;  // corner 0's red
        r3d_draw_model(row, 80, 60, 0, 0, 0, 1.0f, 0, 0);
        ASSERT_EQ(r3d_triangle_count, 1);
        // Worked out from the turned normals, so it has to come after the draw.
        const i32 shade = r3d_face_shade(m.mesh.rotated_face_normals);
        ASSERT_GT(shade, 0) << "the test face must be one the light darkens";
        if (flags == 0) {
            // shade / 280 less 0.078125 per level, to a byte.
            const f32 c = 200.0f / 280.0f - 0.078125f * static_cast<f32>(shade);
            EXPECT_EQ(red_of(vertex(0, 0).diffuse), static_cast<u32>(c * 255.0f));
        } else {
            EXPECT_EQ(red_of(vertex(0, 0).diffuse), 232u) << "see-through faces take 255 and stay unlit";
        }
        TearDown();
    }
}

TEST_F(ModelBatch, TheShadowComesFirstUnliftedAsAnOverlay) {
    const i32 row = make_model({{-12, -12, 0}, {12, -12, 0}, {12, 12, 0}, {-12, 12, 0}}, {{0, 2, 1}, {0, 3, 2}},
                               {{255, 255, 255}});
    give_test_shadow(0);
    Image& shadow = shadow_image_table[0].image;
    shadow.texture_id = 6;
    give_texture(6, 128, 128);
    // Row 5 belongs to id 6. This must follow give_texture, which clears the row.
    texture_table[5].source_pixels = shadow.pixels;
    model_table[row].shadow_image = 0;
    object_shadow_allowed = 1;
    r3d_draw_model(row, 80, 100, 0, 0, 0, 1.0f, 500, 0);
    ASSERT_EQ(r3d_triangle_count, 4);
    for (i32 t = 0; t < 2; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(triangle_batch.mode[t], BATCH_MODE_OVERLAY);
        EXPECT_EQ(triangle_batch.texture_index[t], 5);
        EXPECT_EQ(vertex(t, 0).diffuse, 45u << 24 | 0x3F3F3Fu) << "shadow level -2";
        // The shadow lies round the unlifted origin.
        EXPECT_NEAR(vertex(t, 1).y, 100.0f, 20.0f);
    }
    for (i32 t = 2; t < 4; ++t) {
        EXPECT_EQ(triangle_batch.mode[t], BATCH_MODE_NORMAL);
        EXPECT_NEAR(vertex(t, 0).y, 100.0f - 158.0f, 20.0f);
    }
    // The recorded flush draws the shadow with LESSEQUAL, then the faces with LESS.
    const i32 saved_width = display_width, saved_height = display_height;
    // The flush takes its viewport from the display size, here made equal to the frame.
    display_width = 160;
    display_height = 120;
    r3d_flush_batch(r3d_triangle_count);
    // Triangles that share mode and texture go out in one draw, so four triangles make two draws.
    // Untextured faces bind 0 and set no filter.
    const std::vector<std::string> expected = {
        "viewport 0 0 160 120",
        "blend", "depth on LESSEQUAL", "specular on", "bind 6", "linear", "draw 2",
        "blend", "depth on LESS", "specular on", "bind 0", "draw 2",
    };
    EXPECT_EQ(device.draw_calls(), expected);
    display_width = saved_width;
    display_height = saved_height;
}

TEST_F(ModelBatch, FacesPastAFullBatchAreDropped) {
    const i32 row = make_box(10, 10, 20, {200, 200, 200}, {100, 100, 100});
    // Fills the batch with empty triangles until five places are left. The box brings twelve: five
    // fit, seven are dropped, and the count stops exactly at the limit.
    for (i32 t = 0; t < MAX_BATCH_TRIANGLES - 5; ++t) r3d_close_batch_triangle(-1, BATCH_MODE_NORMAL);
    r3d_draw_model(row, 80, 100, 0, 0, 0, 1.0f, 0, 0);
    EXPECT_EQ(r3d_triangle_count, MAX_BATCH_TRIANGLES);
}

// The world drawing tints the models of a night mission: their triangles
// take the night shading while they are drawn, and nothing drawn after
// them (the interface's sprites) keeps the tint.
TEST_F(ModelBatch, ModelsOfANightMissionAreDrawnWithTheNightTint) {
    struct Case {
        const char* what;
        i32 night;
        u32 red, blue;
    };
    // The face colour 90 of 280 is byte 81; by night red loses 0.6, blue 0.1.
    const Case cases[] = {{"by day", 0, 81, 81}, {"by night", 1, 0, 56}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // Keeps triangle 0 the model's face, since a shadow would be batched before it.
        r3d_set_shadows_enabled(0);
        obj_reset_tables();
        // Definition row 1 and the globals saved here are not restored by TearDown, so each case
        // puts them back itself.
        ResourceDef saved_def = resource_def_table[1];
        const i32 saved_count = resource_def_count;
        const i32 saved_height = display_height;
        const i32 saved_fog = fog_mode;
        display_height = 120;
        fog_mode = FOG_MODE_OFF;
        terrain_view_origin = {};
        resource_def_table[1] = ResourceDef{};
        resource_def_table[1].obj_zoom = 1.0f;
        // Row 1 must lie inside the count; a larger table keeps its size.
        if (resource_def_count < 2) resource_def_count = 2;
        object_count = 2;
        ObjectRecord& o = object_table[1];
        o.def = 1;
        o.zoom = 1.0f;
        o.weapon_def = -1;
        // With the view origin at 0, 0 and zoom 1, world and screen positions are the same, so the
        // object lands in the middle of the frame.
        o.drawn_x = 80;
        o.drawn_y = 60;
        // A graphic word is the model flag joined with the row in the model table.
        placement_table[1].graphic = GFX_MODEL | static_cast<u32>(triangle_model());
        placement_table[1].x = 80.0f;
        placement_table[1].y = 60.0f;
        night_mission = c.night;
        view_draw_world_objects(0, 0, 160, 120, 0, 0, 1.0f);
        ASSERT_GE(r3d_triangle_count, 1);
        for (i32 k = 0; k < 3; ++k) {
            // By night red would be 0.32 - 0.6, below zero, and stops at 0; blue is 0.32 - 0.1 =
            // 0.22, byte 56.
            EXPECT_EQ(red_of(vertex(0, k).diffuse), c.red);
            EXPECT_EQ(vertex(0, k).diffuse & 0xFF, c.blue);
        }
        EXPECT_EQ(night_sprite_flag, 0);
        night_mission = 0;
        obj_reset_tables();
        resource_def_table[1] = saved_def;
        resource_def_count = saved_count;
        display_height = saved_height;
        fog_mode = saved_fog;
        TearDown();
    }
}

}  // namespace model_batch_test_cpp
