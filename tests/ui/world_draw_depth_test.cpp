// The world drawing with hardware 3D on: what of the 2D art goes into the
// 2D depth image, so that the models of the batch sort with it.
#include <vector>

#include "render3d/batch.h"
#include "render3d/depth_image.h"
#include "render3d/device.h"
#include "render3d/shadow_params.h"
#include "ui/hud_art.h"
#include "world_draw_fixture.h"

namespace world_draw_depth_test_cpp {

namespace {

constexpr u16 RED = img_pixel(28, 2, 2);
constexpr u16 GREY = img_pixel(16, 16, 16);
constexpr u16 FAR = DEPTH_2D_FAR;

class WorldDepth : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        saved_frame_ = display_frame_buffer;
        saved_width_ = display_width;
        saved_bias_ = depth_bias;
        display_frame_buffer = frame.data();
        display_width = W;
        hardware_3d_on = 1;
        r3d_create_2d_depth_image(W, H);
    }
    void TearDown() override {
        r3d_free_2d_depth_image();
        hardware_3d_on = 0;
        display_frame_buffer = saved_frame_;
        display_width = saved_width_;
        depth_bias = saved_bias_;
        WorldFixture::TearDown();
    }
    static u16 depth(i32 x, i32 y) { return depth_image_2d.values[y * W + x]; }

private:
    u16* saved_frame_ = nullptr;
    i32 saved_width_ = 0;
    f32 saved_bias_ = 0.95f;
};

}  // namespace

// Buildings on the ground (those with a base picture) take the depth of
// their turn in the walk; other pictures, and anything below the ground,
// are plain 2D art without depth.
TEST_F(WorldDepth, GroundBuildingsWriteTheCurrentDepth) {
    struct Case {
        const char* what;
        bool base;
        i32 altitude;
        bool depth;
    };
    const Case cases[] = {
        {"a building on the ground", true, 0, true},
        {"a building up high", true, 40, true},
        {"a sunken building", true, -1, false},
        {"a unit without a base picture", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        obj_reset_tables();
        object_count = 1;
        clear_frame();
        r3d_clear_2d_depth_image();
        def(1, "Hut", picture(10, 10, RED, 1));
        resource_def_table[1].link_image[1] = c.base ? picture(4, 4, GREY) : Image{};
        unit(1, 100, 100, SIDE_OWN, GFX_IMAGE, c.altitude);
        depth_bias = 0.5f;
        terrain_view_origin = {};
        view_draw_world_objects(0, 0, W, H, 0, 0, 1.0f);
        r3d_set_shadow_params(c.altitude, 1.0f, 0);
        const i32 y = 100 - altitude_lift;
        ASSERT_EQ(at(100, y), RED);
        EXPECT_EQ(depth(100, y), c.depth ? 32767 : FAR);
        EXPECT_EQ(depth(95, y - 5), FAR);  // the keyed edge of the picture
        EXPECT_EQ(depth_target_2d.active, 0);
    }
}

// Merged terrain rows take the depth at their merge (x 65536), so the
// models of the objects drawn after them still cover them.
TEST_F(WorldDepth, MergedTerrainRowsTakeTheDepthOfTheirMerge) {
    std::vector<u16> layer;
    std::vector<u8> dirty;
    terrain_layer(layer, dirty);
    for (i32 x = 80; x < 90; ++x) layer[static_cast<size_t>(60) * W + x] = static_cast<u16>(0x8000 | RED);
    dirty[60] = 1;
    def(1, "Unit", picture(4, 4, RED));
    unit(1, 10, 10);
    depth_bias = 0.25f;
    draw();
    EXPECT_EQ(at(85, 60), RED);
    EXPECT_EQ(depth(85, 60), 16384);
    EXPECT_EQ(depth(79, 60), FAR);
    EXPECT_EQ(depth(85, 61), FAR);
}

// A frame composed elsewhere (another draw target) leaves the screen's
// depth alone: the values would land at the wrong screen pixels.
TEST_F(WorldDepth, DrawingIntoAnotherTargetWritesNoDepth) {
    std::vector<u16> other(static_cast<size_t>(W) * H, BACKGROUND);
    draw_target.image_pixels = draw_target.text_pixels = other.data();
    def(1, "Hut", picture(10, 10, RED));
    resource_def_table[1].link_image[1] = picture(4, 4, GREY);
    unit(1, 100, 100);
    draw();
    EXPECT_EQ(other[static_cast<size_t>(100) * W + 100], RED);
    for (i32 i = 0; i < W * H; ++i) ASSERT_EQ(depth_image_2d.values[i], FAR) << i;
}

// The placement preview stands in front of every model: depth 0, and the
// walk's depth comes back afterwards.
TEST_F(WorldDepth, ThePlacementPreviewIsDrawnInFront) {
    def(3, "Depot", picture(16, 16, GREY));
    def(1, "Unit", picture(4, 4, RED));
    unit(1, 10, 10);
    placement_preview.state = 1;
    placement_preview.def = 3;
    placement_preview.x = 200;
    placement_preview.y = 120;
    depth_bias = 0.6f;
    draw();
    EXPECT_EQ(at(200, 120), img_pixel(24, 12, 12));
    EXPECT_EQ(depth(200, 120), 0);
    EXPECT_EQ(depth_bias, 0.6f);
}

TEST_F(WorldDepth, WithoutHardware3DNothingGoesIntoTheDepthImage) {
    hardware_3d_on = 0;
    def(1, "Hut", picture(10, 10, RED));
    resource_def_table[1].link_image[1] = picture(4, 4, GREY);
    unit(1, 100, 100);
    draw();
    EXPECT_EQ(at(100, 100), RED);
    for (i32 i = 0; i < W * H; ++i) ASSERT_EQ(depth_image_2d.values[i], FAR) << i;
}

// The countdown bar under a selection marker stands in front of the models
// (depth 1 on its pixels), whatever the marker strip does.
TEST_F(WorldDepth, CountdownBarsUnderMarkersStandInFront) {
    constexpr u16 FULL = img_pixel(0, 31, 0), EMPTY = img_pixel(31, 0, 0);
    hud_art[HUD_ART_STATUS_1] = picture(20, 4, FULL);
    hud_art[HUD_ART_STATUS_1 + 1] = picture(20, 4, EMPTY);
    rank_marker[0] = Image{nullptr, 8, 32, 0, 0, 0, 0};  // the strip: four 8 x 8 quarters
    def(1, "Unit", picture(4, 4, RED));
    const i32 row = unit(1, 100, 150);
    object_table[row].selection = 1;
    object_table[row].max_health = 10;
    object_table[row].unit_damage = 5;
    view_draw_object_layer_b(0, 0, W, H, 0, 0, 1.0f);
    const Rect bar = painted(FULL);
    ASSERT_GE(bar.x1, 0);
    EXPECT_EQ(depth(bar.x0, bar.y0), DEPTH_2D_HUD);
    const Rect empty = painted(EMPTY);
    ASSERT_GE(empty.x1, 0);
    EXPECT_EQ(depth(empty.x1, empty.y1), DEPTH_2D_HUD);
    EXPECT_EQ(depth(bar.x0, bar.y0 - 1), FAR);
    hud_art[HUD_ART_STATUS_1] = hud_art[HUD_ART_STATUS_1 + 1] = {};
}

}  // namespace world_draw_depth_test_cpp
