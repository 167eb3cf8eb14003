// The ocean background: loading by tileset, the animation drawn over the
// work picture, and the tiled, scrolled fill of the view.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "map/res_reader.h"
#include "media/draw_target.h"
#include "media/image.h"
#include "media/sprite_writer.h"
#include "platform/memory.h"
#include "render3d/ocean.h"
#include "sim/mission_state.h"
#include "support/harness.h"

namespace ocean_test_cpp {

namespace {

constexpr i32 TW = 40, TH = 12;  // the frame the sea fills
constexpr u16 PAPER = 0x7FFF;

class OceanTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_target_ = draw_target;
        frame_.assign(TW * TH, PAPER);
        draw_target = {frame_.data(), frame_.data(), TW, TH, 0, 0, TW, TH};
        camera_x = camera_y = 0;
        camera_zoom = 1.0f;
    }
    void TearDown() override {
        r3d_free_ocean_images();
        plat_free_ptr(ocean_state.animation.pixels);
        ocean_state = {};
        draw_target = saved_target_;
        mission_tileset = 0;
        shell_reset_mission_state();
    }
    // A w x h picture whose pixel (c, r) is r * 256 + c, as both pictures.
    static void give_picture(i32 w, i32 h) {
        for (Image* im : {&ocean_state.work, &ocean_state.display}) {
            plat_free_ptr(im->pixels);
            im->pixels = static_cast<u16*>(plat_alloc(w * h * 2));
            im->width = w;
            im->height = h;
            for (i32 r = 0; r < h; ++r)
                for (i32 c = 0; c < w; ++c) im->pixels[r * w + c] = static_cast<u16>(r * 256 + c);
        }
        ocean_state.loaded = 1;
    }
    u16 at(i32 x, i32 y) const { return frame_[static_cast<size_t>(y * TW + x)]; }

    std::vector<u16> frame_;
    DrawTarget saved_target_{};
};

}  // namespace

// Rows and columns start at the camera modulo the picture (taken as a floor
// modulo, so a camera left of or above 0 starts inside it) and wrap at its
// edges; zoomed out, each screen pixel steps 256 / zoom in 8.8 fixed point.
TEST_F(OceanTest, TheSeaIsTiledFromTheCameraModuloThePicture) {
    struct Case {
        const char* what;
        i32 cam_x, cam_y;
        f32 zoom;
        i32 col0, row0;
        i64 step;  // 8.8
    };
    const Case cases[] = {
        {"camera at 700 over 256 columns starts at column 188", 700, 3, 1.0f, 188, 3, 256},
        {"camera at -1 starts at the last column and row", -1, -1, 1.0f, 255, 9, 256},
        {"far left of 0", -1000, -23, 1.0f, 24, 7, 256},
        {"zoomed in shows one picture pixel per screen pixel", 5, 2, 2.5f, 5, 2, 256},
        {"zoom 0.5 steps two pixels", 250, 8, 0.5f, 250, 8, 512},
        {"zoom 0.3 steps 853", 0, 0, 0.3f, 0, 0, 853},
        {"a tiny zoom steps far past the picture", 3, 0, 1e-6f, 3, 0, 256000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        give_picture(256, 10);
        camera_x = c.cam_x;
        camera_y = c.cam_y;
        camera_zoom = c.zoom;
        ASSERT_EQ(r3d_draw_ocean_background(), 1);
        const i64 step = c.zoom >= 1.0f ? 256 : static_cast<i64>(std::trunc(256.0 / static_cast<f64>(c.zoom)));
        EXPECT_EQ(step, c.step);
        for (i32 y = 0; y < TH; ++y)
            for (i32 x = 0; x < TW; ++x) {
                const i64 col = (c.col0 * 256 + x * step) % (256 * 256) / 256;
                const i64 row = (c.row0 * 256 + y * step) % (10 * 256) / 256;
                ASSERT_EQ(at(x, y), row * 256 + col) << x << "," << y;
            }
    }
}

TEST_F(OceanTest, NothingIsDrawnWithoutAPictureOrAZoom) {
    const std::vector<u16> blank(TW * TH, PAPER);
    EXPECT_EQ(r3d_draw_ocean_background(), 0);  // nothing loaded
    give_picture(16, 4);
    plat_free_ptr(ocean_state.display.pixels);
    EXPECT_EQ(r3d_draw_ocean_background(), 1);  // the work picture alone counts as drawn
    for (const f32 zoom : {0.0f, -1.0f, std::numeric_limits<f32>::quiet_NaN()}) {
        give_picture(16, 4);
        camera_zoom = zoom;
        EXPECT_EQ(r3d_draw_ocean_background(), 0) << zoom;
    }
    give_picture(16, 4);
    camera_zoom = 1.0f;
    ocean_state.display.width = 0;
    EXPECT_EQ(r3d_draw_ocean_background(), 0);
    EXPECT_EQ(frame_, blank);
}

// The pictures come from the tileset's files; each frame draws the next
// animation frame over the work picture (keyed pixels keep what was there)
// and shows it; a new tileset loads its own files.
TEST_F(OceanTest, TheAnimationIsDrawnOverTheWorkPictureAndTheTilesetPicksTheFiles) {
    TempFolder folder;
    ExitGuard guard;
    folder.write("data/ambient/.keep", "");
    std::vector<u16> sea(8 * 4, img_pixel(0, 0, 20));
    ASSERT_TRUE(img_write_tga("data\\ambient\\oceano.tga", sea.data(), 8, 4));
    std::vector<u16> desert(8 * 4, img_pixel(20, 20, 0));
    ASSERT_TRUE(img_write_tga("data\\ambient\\oceand.tga", desert.data(), 8, 4));
    // Two 2 x 2 frames: the first's top-left pixel is its key.
    const u16 k = 0x7C1F, a = img_pixel(31, 0, 0), b = img_pixel(0, 31, 0);
    const u16 f0[] = {k, a, a, a};
    const u16 f1[] = {k, b, b, k};
    const SpriteFrameSource frames[] = {{2, 2, f0, nullptr, 0, nullptr, nullptr}, {2, 2, f1, nullptr, 0, nullptr, nullptr}};
    ASSERT_TRUE(img_write_sprite_file("data\\ambient\\ocean.spt", SPRITE_FILE_PLAIN, frames, 2));

    mission_tileset = 0;
    r3d_animate_ocean_image();
    ASSERT_NE(ocean_state.work.pixels, nullptr);
    ASSERT_NE(ocean_state.animation.pixels, nullptr);
    const auto pixel = [](i32 x, i32 y) { return ocean_state.display.pixels[y * 8 + x]; };
    // The first frame drawn is number 1 (the counters move first).
    EXPECT_EQ(pixel(0, 0), sea[0]);
    EXPECT_EQ(pixel(1, 0), b);
    EXPECT_EQ(pixel(0, 1), b);
    EXPECT_EQ(pixel(1, 1), sea[0]);
    EXPECT_EQ(pixel(2, 0), sea[0]);
    r3d_animate_ocean_image();
    EXPECT_EQ(pixel(1, 1), a);
    EXPECT_EQ(pixel(0, 1), a);
    EXPECT_EQ(pixel(0, 0), sea[0]);  // keyed in both frames
    r3d_animate_ocean_image();
    EXPECT_EQ(pixel(1, 1), a);  // kept under the next frame's key
    EXPECT_EQ(pixel(1, 0), b);
    EXPECT_EQ(ocean_state.frame_counter, 3);
    EXPECT_EQ(draw_target.image_pixels, frame_.data());  // the draw target comes back
    EXPECT_EQ(draw_target.clip_right, TW);

    // The desert has no animation: a still sea of its own picture.
    mission_tileset = 1;
    r3d_animate_ocean_image();
    EXPECT_EQ(ocean_state.tileset, 1);
    EXPECT_EQ(ocean_state.animation.pixels, nullptr);
    EXPECT_EQ(pixel(1, 1), desert[0]);
    EXPECT_EQ(r3d_draw_ocean_background(), 1);
    EXPECT_EQ(at(0, 0), desert[0]);

    // A tileset without files leaves the sea undrawn and the mission running.
    mission_tileset = 2;
    r3d_animate_ocean_image();
    EXPECT_EQ(r3d_draw_ocean_background(), 0);
    // Freed at teardown, loaded again on the next frame.
    mission_tileset = 0;
    r3d_animate_ocean_image();
    r3d_free_ocean_images();
    EXPECT_EQ(ocean_state.work.pixels, nullptr);
    r3d_animate_ocean_image();
    EXPECT_NE(ocean_state.work.pixels, nullptr);
}

// The demo's seas swell through every frame of their animations without the
// key colour ever reaching the picture that fills the view.
TEST_F(OceanTest, TheDemoSeasNeverShowTheirKeyColour) {
    TempFolder folder;
    ExitGuard guard;
    ASSERT_TRUE(copy_demo_data(folder.root()));
    for (const i32 tileset : {0, 1, 2}) {
        mission_tileset = tileset;
        for (i32 frame = 0; frame < 16; ++frame) {
            r3d_animate_ocean_image();
            const Image& d = ocean_state.display;
            ASSERT_NE(d.pixels, nullptr) << tileset;
            i32 keyed = 0;
            for (i32 i = 0; i < d.width * d.height; ++i) keyed += (d.pixels[i] & 0x7FFF) == 0x7C1F;
            ASSERT_EQ(keyed, 0) << "tileset " << tileset << ", frame " << frame;
        }
        r3d_free_ocean_images();
        plat_free_ptr(ocean_state.animation.pixels);
        ocean_state = {};
    }
}

}  // namespace ocean_test_cpp
