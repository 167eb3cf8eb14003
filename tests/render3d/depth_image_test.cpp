// The 2D depth image and the blits that write it: pixels as the software
// blits draw them, depth exactly under the drawn pixels, nothing outside the
// target, and no depth where there is no hardware 3D or the target is not
// the frame.
#include <gtest/gtest.h>

#include <vector>

#include "media/blit.h"
#include "media/draw_target.h"
#include "media/image.h"
#include "platform/display.h"
#include "render3d/batch.h"
#include "render3d/depth_image.h"
#include "render3d/device.h"
#include "support/harness.h"

namespace depth_image_test_cpp {

namespace {

constexpr u16 FAR = DEPTH_2D_FAR;
constexpr u16 PAPER = 0x1111;  // what the frame holds before a blit

// A frame of w x h as the display's, with hardware 3D on and its depth image.
class DepthFrame {
public:
    DepthFrame(i32 w, i32 h, i32 hardware = 1) : w_(w), h_(h), px(static_cast<size_t>(w * h), PAPER) {
        saved_target_ = draw_target;
        saved_ = {display_frame_buffer, display_width, display_height, hardware_3d_on};
        saved_bias_ = depth_bias;
        saved_zbuffer_ = zbuffer_present;
        zbuffer_present = 1;
        display_frame_buffer = px.data();
        display_width = w;
        display_height = h;
        hardware_3d_on = hardware;
        draw_target = {px.data(), px.data(), w, h, 0, 0, w, h};
        r3d_create_2d_depth_image(w, h);
    }
    ~DepthFrame() {
        r3d_free_2d_depth_image();
        draw_target = saved_target_;
        display_frame_buffer = saved_.frame;
        display_width = saved_.w;
        display_height = saved_.h;
        hardware_3d_on = saved_.hw;
        depth_bias = saved_bias_;
        zbuffer_present = saved_zbuffer_;
    }
    DepthFrame(const DepthFrame&) = delete;
    DepthFrame& operator=(const DepthFrame&) = delete;

    u16 at(i32 x, i32 y) const { return px[static_cast<size_t>(y * w_ + x)]; }
    u16 depth(i32 x, i32 y) const { return depth_image_2d.values[y * w_ + x]; }
    std::vector<u16> depths() const { return {depth_image_2d.values, depth_image_2d.values + w_ * h_}; }

    i32 w_, h_;
    std::vector<u16> px;

private:
    DrawTarget saved_target_{};
    struct {
        u16* frame;
        i32 w, h, hw;
    } saved_{};
    f32 saved_bias_ = 0.95f;
    i32 saved_zbuffer_ = 0;
};

// An image whose pixel i is base + i, with the key at the given indices.
struct TestImage {
    std::vector<u16> px;
    Image image{};
    TestImage(i32 w, i32 h, u16 base, std::vector<i32> keyed = {}, u16 key = 0x7C1F) : px(static_cast<size_t>(w * h)) {
        for (i32 i = 0; i < w * h; ++i) px[static_cast<size_t>(i)] = static_cast<u16>(base + i);
        for (i32 i : keyed) px[static_cast<size_t>(i)] = key;
        image = {px.data(), w, h, key, -1, -1, 0};
    }
};

}  // namespace

// The unscaled blits against the painter's model: image pixel (sx - x, sy - y)
// lands on every screen pixel it covers, keyed ones skipped, with depth 1
// exactly where a pixel was written.
TEST(DepthBlits, UnscaledBlitsDrawTheImageAndMarkTheDrawnPixels) {
    struct Case {
        const char* what;
        i32 x, y;
        bool keyed;
    };
    const Case cases[] = {
        {"inside", 3, 2, false},
        {"cut at the left: shows from column 10", -10, 1, false},
        {"cut at the top and right", 10, -2, false},
        {"wholly off to the left", -20, 0, false},
        {"wholly below", 0, 12, false},
        {"keyed, inside", 3, 2, true},
        {"keyed, cut at the left", -10, 4, true},
        {"keyed, cut at the bottom right", 14, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DepthFrame f(24, 12);
        TestImage t(20, 4, 100, {0, 5, 21, 79});
        if (c.keyed)
            r3d_blit_image_keyed(&t.image, c.x, c.y);
        else
            r3d_blit_image(&t.image, c.x, c.y);
        EXPECT_EQ(t.image.x, c.x);
        EXPECT_EQ(t.image.y, c.y);
        for (i32 y = 0; y < 12; ++y)
            for (i32 x = 0; x < 24; ++x) {
                const i32 ix = x - c.x, iy = y - c.y;
                const bool inside = ix >= 0 && ix < 20 && iy >= 0 && iy < 4;
                const u16 s = inside ? t.px[static_cast<size_t>(iy * 20 + ix)] : 0;
                const bool drawn = inside && (!c.keyed || s != t.image.colour_key);
                ASSERT_EQ(f.at(x, y), drawn ? s : PAPER) << x << "," << y;
                ASSERT_EQ(f.depth(x, y), drawn ? DEPTH_2D_HUD : FAR) << x << "," << y;
            }
    }
}

TEST(DepthBlits, AFullyKeyedImageChangesNeitherPixelsNorDepth) {
    DepthFrame f(16, 8);
    std::vector<i32> all(12);
    for (i32 i = 0; i < 12; ++i) all[static_cast<size_t>(i)] = i;
    TestImage t(4, 3, 1, all);
    r3d_blit_image_keyed(&t.image, 2, 2);
    EXPECT_EQ(f.px, std::vector<u16>(16 * 8, PAPER));
    EXPECT_EQ(f.depths(), std::vector<u16>(16 * 8, FAR));
}

// Scaled blits step in fixed point from the drawn rectangle's corner, cut to
// the clip rectangle, and write the current depth.
TEST(DepthBlits, ScaledBlitsStepFromTheCornerAndWriteTheCurrentDepth) {
    struct Case {
        const char* what;
        i32 x, y;
        u32 w, h;
        f32 bias;
        u16 depth;
    };
    const Case cases[] = {
        {"doubled at bias 0.5", 2, 1, 8, 2, 0.5f, 32767},
        {"doubled, cut at the left by the clip", -3, 0, 8, 2, 0.95f, 62258},
        {"halved at bias 1", 1, 0, 2, 1, 1.0f, 65535},
        {"stretched tall at bias 0", 5, -1, 4, 6, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DepthFrame f(12, 6);
        img_set_clip_rect(1, 0, 10, 5);
        TestImage t(4, 1, 10, {2});
        depth_bias = c.bias;
        r3d_blit_image_scaled(&t.image, c.x, c.y, c.w, c.h);
        EXPECT_EQ(t.image.x, c.x);
        const u64 sx = (4u << 12) / c.w, sy = (1u << 12) / c.h;
        for (i32 y = 0; y < 6; ++y)
            for (i32 x = 0; x < 12; ++x) {
                const bool in_rect = x >= c.x && x < c.x + static_cast<i32>(c.w) && y >= c.y && y < c.y + static_cast<i32>(c.h);
                const bool in_clip = x >= 1 && x < 11 && y >= 0 && y < 5;
                u16 s = 0;
                if (in_rect) s = t.px[static_cast<size_t>(((y - c.y) * sy >> 12) * 4 + ((x - c.x) * sx >> 12))];
                const bool drawn = in_rect && in_clip && s != t.image.colour_key;
                ASSERT_EQ(f.at(x, y), drawn ? s : PAPER) << x << "," << y;
                ASSERT_EQ(f.depth(x, y), drawn ? c.depth : FAR) << x << "," << y;
            }
    }
}

TEST(DepthBlits, ScaledBlitsOfNoSizeDrawNothing) {
    DepthFrame f(8, 8);
    TestImage t(4, 4, 1);
    for (const auto& [w, h] : {std::pair<u32, u32>{0, 4}, {4, 0}, {0, 0}}) {
        r3d_blit_image_scaled(&t.image, 1, 1, w, h);
        r3d_blit_image_scaled_tinted(&t.image, 1, 1, w, h, 1, 1, 1);
    }
    EXPECT_EQ(f.px, std::vector<u16>(64, PAPER));
    EXPECT_EQ(f.depths(), std::vector<u16>(64, FAR));
    // Sizes past the screen are cut to it.
    r3d_blit_image_scaled(&t.image, -5, -5, 0xFFFFFFFFu, 100);
    EXPECT_EQ(f.depth(0, 0), r3d_depth_bias_value(65535.0f));
}

TEST(DepthBlits, TintedBlitsOffsetEachChannelWithinItsRange) {
    DepthFrame f(8, 4);
    TestImage t(2, 1, 0, {1});
    t.px[0] = img_pixel(30, 2, 10);
    depth_bias = 0.5f;
    r3d_blit_image_scaled_tinted(&t.image, 1, 1, 4, 2, 8, -4, -4);
    EXPECT_EQ(f.at(1, 1), img_pixel(31, 0, 6));
    EXPECT_EQ(f.at(2, 2), img_pixel(31, 0, 6));
    EXPECT_EQ(f.at(3, 1), PAPER);  // the key half
    EXPECT_EQ(f.depth(1, 1), 32767);
    EXPECT_EQ(f.depth(3, 1), FAR);
    EXPECT_EQ(t.image.x, -1);  // its position is not recorded
}

TEST(DepthBlits, MarkedRectanglesAreHeldToTheTarget) {
    struct Case {
        const char* what;
        i32 x, y, w, h;
        i32 x0, y0, x1, y1;  // marked columns and rows, exclusive ends
    };
    const Case cases[] = {
        {"cut at the left", -5, 0, 20, 10, 0, 0, 15, 10},
        {"inside", 3, 4, 2, 2, 3, 4, 5, 6},
        {"past the right and bottom", 30, 20, 100, 100, 30, 20, 40, 30},
        {"wholly off", -30, 2, 10, 4, 0, 0, 0, 0},
        {"no size", 5, 5, 0, 3, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DepthFrame f(40, 30);
        r3d_mark_2d_depth_rect(c.x, c.y, c.w, c.h);
        for (i32 y = 0; y < 30; ++y)
            for (i32 x = 0; x < 40; ++x) {
                const bool in = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                ASSERT_EQ(f.depth(x, y), in ? DEPTH_2D_HUD : FAR) << x << "," << y;
            }
        EXPECT_EQ(f.px, std::vector<u16>(40 * 30, PAPER));
    }
}

// The border shares the software border's drawing; here every drawn pixel
// also gets depth 1, and a frame reaching past the screen is cut to it.
TEST(DepthBlits, TheBorderMarksItsDrawnPixelsAndIsCutToTheScreen) {
    TempFolder folder;
    ExitGuard guard;
    std::vector<u16> border(32 * 32);
    for (i32 i = 0; i < 32 * 32; ++i) border[static_cast<size_t>(i)] = static_cast<u16>(i + 1);
    folder.write("data/tgas/.keep", "");
    ASSERT_TRUE(img_write_tga("data\\tgas\\border.tga", border.data(), 32, 32));
    {
        DepthFrame f(200, 130);
        r3d_draw_border(50, 50, 100, 60);
        // Corner pieces at (42, 42), (142, 42), (42, 102), (142, 102).
        EXPECT_EQ(f.at(43, 42), 2);
        EXPECT_EQ(f.at(142 + 15, 42), 32);
        EXPECT_EQ(f.at(42, 102), 16 * 32 + 1);
        EXPECT_EQ(f.at(142 + 15, 102 + 15), 32 * 32);
        // Side edges on rows 58..101, top and bottom edges from column 58.
        EXPECT_EQ(f.at(42, 58), 16 * 32 + 1);
        EXPECT_EQ(f.at(42, 101), 16 * 32 + 1);
        EXPECT_EQ(f.at(58, 42), 17);
        EXPECT_EQ(f.at(141, 102), 16 * 32 + 17);
        for (i32 y = 0; y < 130; ++y)
            for (i32 x = 0; x < 200; ++x)
                ASSERT_EQ(f.depth(x, y), f.at(x, y) != PAPER ? DEPTH_2D_HUD : FAR) << x << "," << y;
    }
    {
        // The right-hand corners' keyed pixels stay see-through: the top and
        // bottom edges stop at column 141, where those corners start.
        std::vector<u16> keyed = border;
        for (i32 row : {0, 31})
            for (i32 col = 17; col < 32; ++col) keyed[static_cast<size_t>(row * 32 + col)] = 1;
        ASSERT_TRUE(img_write_tga("data\\tgas\\border.tga", keyed.data(), 32, 32));
        img_free_border();
        DepthFrame f(200, 130);
        r3d_draw_border(50, 50, 100, 60);
        EXPECT_EQ(f.at(141, 42), 17);
        EXPECT_EQ(f.at(142, 42), 17);
        EXPECT_EQ(f.at(141, 117), 31 * 32 + 17);
        for (i32 x = 143; x < 158; ++x) {
            EXPECT_EQ(f.at(x, 42), PAPER) << x;
            EXPECT_EQ(f.at(x, 117), PAPER) << x;
        }
        ASSERT_TRUE(img_write_tga("data\\tgas\\border.tga", border.data(), 32, 32));
        img_free_border();
    }
    {
        DepthFrame f(40, 30);
        r3d_draw_border(-20, -20, 100, 100);
        r3d_draw_border(30, 25, 30, 30);
        EXPECT_EQ(f.depth(0, 0) == DEPTH_2D_HUD, f.at(0, 0) != PAPER);
    }
    img_free_border();
}

// Without hardware 3D the blits draw as ever and write no depth; with it,
// depth is only written while the frame is the draw target.
TEST(DepthBlits, NoDepthWithoutHardware3DOrAwayFromTheFrame) {
    TestImage t(4, 2, 50);
    {
        DepthFrame f(10, 6, 0);
        r3d_blit_image(&t.image, 1, 1);
        r3d_blit_image_scaled(&t.image, 1, 3, 4, 2);
        r3d_mark_2d_depth_rect(0, 0, 10, 6);
        EXPECT_EQ(f.at(1, 1), 50);
        EXPECT_EQ(f.at(2, 4), 55);
        EXPECT_EQ(f.depths(), std::vector<u16>(60, FAR));
    }
    {
        DepthFrame f(10, 6);
        std::vector<u16> other(10 * 6, 0);
        draw_target.image_pixels = draw_target.text_pixels = other.data();
        r3d_blit_image(&t.image, 1, 1);
        r3d_mark_2d_depth_rect(0, 0, 10, 6);
        EXPECT_EQ(other[11], 50);
        EXPECT_EQ(f.depths(), std::vector<u16>(60, FAR));
    }
}

TEST(DepthBlits, ClearingPutsEveryValueFarAndTheImageFollowsTheDisplay) {
    DepthFrame f(6, 4);
    r3d_mark_2d_depth_rect(0, 0, 6, 4);
    r3d_clear_2d_depth_image();
    EXPECT_EQ(f.depths(), std::vector<u16>(24, FAR));
    // After a mode change the next frame's drawing gets an image of the new size.
    std::vector<u16> bigger(8 * 5, PAPER);
    display_frame_buffer = bigger.data();
    display_width = 8;
    display_height = 5;
    draw_target = {bigger.data(), bigger.data(), 8, 5, 0, 0, 8, 5};
    r3d_mark_2d_depth_rect(7, 4, 1, 1);
    ASSERT_EQ(depth_image_2d.width, 8);
    EXPECT_EQ(depth_image_2d.values[39], DEPTH_2D_HUD);
    // A device without a depth buffer draws without the image.
    r3d_free_2d_depth_image();
    zbuffer_present = 0;
    r3d_mark_2d_depth_rect(0, 0, 8, 5);
    EXPECT_EQ(depth_image_2d.values, nullptr);
    EXPECT_EQ(bigger[0], PAPER);
}

}  // namespace depth_image_test_cpp
