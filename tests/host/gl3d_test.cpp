// The 3D device on the headless driver's OpenGL: pages, run states, the
// depth load and the batch drawn over the frame, all read back from the
// frame-sized target.
#include "host/gl3d.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/display.h"
#include "platform/startup.h"
#include "support/harness.h"

namespace gl3d_test_cpp {

namespace {

constexpr i32 W = 64, H = 48;

u16 rgb(i32 r, i32 g, i32 b) { return static_cast<u16>(r << 10 | g << 5 | b); }

Gl3dVertex vertex(f32 x, f32 y, f32 z, f32 u, f32 v, u32 diffuse = 0xFFFFFFFF, u32 specular = 0) {
    return {x, y, z, 1.0f, diffuse, specular, u, v};
}

// Two triangles over (x0, y0)..(x1, y1), counter-clockwise on the screen as
// the game's quads are, texel coordinates across the whole page.
std::vector<Gl3dVertex> quad(f32 x0, f32 y0, f32 x1, f32 y1, f32 z, u32 diffuse = 0xFFFFFFFF, u32 specular = 0) {
    return {vertex(x0, y0, z, 0, 0, diffuse, specular), vertex(x0, y1, z, 0, 1, diffuse, specular),
            vertex(x1, y1, z, 1, 1, diffuse, specular), vertex(x0, y0, z, 0, 0, diffuse, specular),
            vertex(x1, y1, z, 1, 1, diffuse, specular), vertex(x1, y0, z, 1, 0, diffuse, specular)};
}

struct Gl3d : ::testing::Test {
    FakeClock clock;
    ExitGuard exits;
    MainWindow window;
    std::vector<u16> frame = std::vector<u16>(W * H);
    void SetUp() override {
        ASSERT_TRUE(window.ok());
        ASSERT_EQ(host_display_open(main_window, {W, H, false, W, H, true}), HOST_DISPLAY_OK);
        ASSERT_TRUE(host_gl3d_device_ready());
        for (i32 i = 0; i < W * H; ++i) frame[i] = rgb(i % 32, (i / 32) % 32, 7);
    }
    void TearDown() override { host_display_release(); }
    // The frame goes up and the states of a run are set as the batch sets them.
    void begin() {
        ASSERT_TRUE(host_display_upload(frame.data(), W, H));
        host_gl3d_set_viewport(0, 0, W, H);
        host_gl3d_set_blending();
        host_gl3d_set_depth(1, GL3D_DEPTH_LESS);
        host_gl3d_set_specular(1);
        host_gl3d_set_point_filter(1);
    }
    std::vector<u16> picture() {
        std::vector<u16> back(W * H, 0xFFFF);
        EXPECT_TRUE(host_display_read_back(back.data(), W, H));
        return back;
    }
    void draw(const std::vector<Gl3dVertex>& v) {
        host_gl3d_draw_triangles(v.data(), static_cast<i32>(v.size() / 3));
    }
};

TEST_F(Gl3d, PagesGiveBackWhatTheyWereGiven) {
    struct Case {
        Gl3dPageFormat format;
        const char* what;
    };
    for (const Case& c : {Case{GL3D_PAGE_1555, "1:5:5:5"}, Case{GL3D_PAGE_4444, "4:4:4:4"},
                          Case{GL3D_PAGE_565, "5:6:5"}}) {
        SCOPED_TRACE(c.what);
        std::vector<u16> texels(128 * 256);
        for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<u16>(i * 40503u);
        if (c.format == GL3D_PAGE_1555)
            for (u16& t : texels) t &= 0x7FFF;
        const u32 page = host_gl3d_create_page(c.format, 128, 256, texels.data());
        ASSERT_NE(page, 0u);
        std::vector<u16> back(texels.size());
        ASSERT_TRUE(host_gl3d_read_page(page, back.data()));
        EXPECT_EQ(back, texels);
        for (u16& t : texels) t = static_cast<u16>(~t & (c.format == GL3D_PAGE_1555 ? 0x7FFF : 0xFFFF));
        host_gl3d_update_page(page, texels.data());
        ASSERT_TRUE(host_gl3d_read_page(page, back.data()));
        EXPECT_EQ(back, texels);
        host_gl3d_release_page(page);
        EXPECT_FALSE(host_gl3d_read_page(page, back.data()));
    }
    EXPECT_EQ(host_gl3d_create_page(GL3D_PAGE_1555, 0, 128, frame.data()), 0u);
}

TEST_F(Gl3d, WithoutTrianglesThePictureIsTheFrame) {
    begin();
    std::vector<u16> want = frame;
    EXPECT_EQ(picture(), want);
    ASSERT_TRUE(host_display_show());
}

// A page of four colours, the top-left one the key: the frame shows through
// the key, the rest is texel times diffuse, specular added on top.
TEST_F(Gl3d, KeyZeroShowsTheFrameAndTheRestIsTexelTimesDiffusePlusSpecular) {
    std::vector<u16> texels(128 * 128);
    for (i32 y = 0; y < 128; ++y)
        for (i32 x = 0; x < 128; ++x) texels[y * 128 + x] = x < 64 && y < 64 ? 0 : rgb(31, 31, 0);
    const u32 page = host_gl3d_create_page(GL3D_PAGE_1555, 128, 128, texels.data());
    ASSERT_NE(page, 0u);
    begin();
    host_gl3d_bind_page(page);
    // Half red, full green and blue from the diffuse; blue comes from the specular.
    draw(quad(0, 0, 32, 32, 0.5f, 0xFFFF8000u, 0x000000FFu));
    const std::vector<u16> back = picture();
    for (i32 y = 0; y < 32; ++y)
        for (i32 x = 0; x < 32; ++x) {
            const u16 got = back[y * W + x];
            if (x < 16 && y < 16) {
                ASSERT_EQ(got, frame[y * W + x]) << x << "," << y;
            } else if (x >= 17 || y >= 17) {
                ASSERT_EQ(got, rgb(31, 16, 31)) << x << "," << y;
            }
        }
    EXPECT_EQ(back[40 * W + 40], frame[40 * W + 40]);
    host_gl3d_release_page(page);
}

// Translucent diffuse blends source alpha over one minus source alpha;
// untextured runs take the diffuse alone.
TEST_F(Gl3d, UntexturedTranslucentRunsBlendOverTheFrame) {
    for (u16& p : frame) p = rgb(0, 0, 31);
    begin();
    host_gl3d_bind_page(0);
    draw(quad(0, 0, W, H, 0.5f, 0x80FF0000u));
    const std::vector<u16> back = picture();
    const i32 r = back[10 * W + 10] >> 10 & 31, b = back[10 * W + 10] & 31;
    EXPECT_NEAR(r, 16, 1);
    EXPECT_NEAR(b, 15, 1);
}

TEST_F(Gl3d, TheViewportClipsAndScreenClockwiseTrianglesAreNotDrawn) {
    begin();
    host_gl3d_bind_page(0);
    host_gl3d_set_viewport(8, 4, 20, 10);
    draw(quad(0, 0, W, H, 0.5f, 0xFF00FF00u));
    host_gl3d_set_viewport(0, 0, W, H);
    // The same rectangle the other way round.
    std::vector<Gl3dVertex> back_facing = quad(30, 30, 40, 40, 0.5f, 0xFFFF0000u);
    std::swap(back_facing[1], back_facing[2]);
    std::swap(back_facing[4], back_facing[5]);
    draw(back_facing);
    const std::vector<u16> back = picture();
    for (i32 y = 0; y < H; ++y)
        for (i32 x = 0; x < W; ++x) {
            const bool inside = x >= 8 && x < 20 && y >= 4 && y < 10;
            ASSERT_EQ(back[y * W + x], inside ? rgb(0, 31, 0) : frame[y * W + x]) << x << "," << y;
        }
}

// The depth image hides what lies behind it, LESS and LESS-EQUAL as asked;
// the next frame starts far again even when no depth is loaded.
TEST_F(Gl3d, TheLoadedDepthHidesWhatLiesBehindAndGoesWithTheFrame) {
    std::vector<u16> depth(W * H, 0xFFFF);
    for (i32 y = 0; y < H; ++y)
        for (i32 x = 0; x < W / 2; ++x) depth[y * W + x] = 0x8000;  // about 0.5
    begin();
    host_gl3d_load_depth(depth.data(), W, H);
    host_gl3d_bind_page(0);
    draw(quad(0, 0, W, H, 0.75f, 0xFFFF0000u));  // behind the left half
    draw(quad(0, 0, W, 8, 0.25f, 0xFF0000FFu));  // in front of everything
    std::vector<u16> back = picture();
    EXPECT_EQ(back[20 * W + 5], frame[20 * W + 5]);
    EXPECT_EQ(back[20 * W + 50], rgb(31, 0, 0));
    EXPECT_EQ(back[2 * W + 5], rgb(0, 0, 31));
    // A second quad at the same depth: LESS keeps the first, LESS-EQUAL draws.
    host_gl3d_set_depth(1, GL3D_DEPTH_LESS);
    draw(quad(40, 20, 48, 28, 0.75f, 0xFF00FF00u));
    EXPECT_EQ(picture()[24 * W + 44], rgb(31, 0, 0));
    host_gl3d_set_depth(1, GL3D_DEPTH_LESS_EQUAL);
    draw(quad(40, 20, 48, 28, 0.75f, 0xFF00FF00u));
    EXPECT_EQ(picture()[24 * W + 44], rgb(0, 31, 0));

    begin();
    host_gl3d_bind_page(0);
    draw(quad(0, 0, W, H, 0.75f, 0xFFFF0000u));
    back = picture();
    EXPECT_EQ(back[20 * W + 5], rgb(31, 0, 0));
    // A depth image of another size is not the frame's: nothing is loaded.
    std::vector<u16> small(32 * 24, 0);
    host_gl3d_load_depth(small.data(), 32, 24);
    draw(quad(0, 0, W, H, 0.5f, 0xFF00FF00u));
    EXPECT_EQ(picture()[20 * W + 5], rgb(0, 31, 0));
}

// Windowed and full screen show the same target, and the window shows it
// scaled: read-back never depends on how it is shown.
TEST_F(Gl3d, ReadBackIsTheSameWindowedAndFullScreen) {
    std::vector<u16> pictures[2];
    for (bool full : {false, true}) {
        ASSERT_EQ(host_display_open(main_window, {W, H, full, W, H, true}), HOST_DISPLAY_OK);
        begin();
        host_gl3d_bind_page(0);
        draw(quad(10, 10, 30, 20, 0.5f, 0xFF00FFFFu));
        ASSERT_TRUE(host_display_show());
        pictures[full] = picture();
    }
    EXPECT_EQ(pictures[0], pictures[1]);
    EXPECT_EQ(pictures[0][15 * W + 15], rgb(0, 31, 31));
}

}  // namespace

}  // namespace gl3d_test_cpp
