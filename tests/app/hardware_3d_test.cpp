// The game with hardware 3D on, as -H1 turns it on when the machine has the
// device: frames go through the 3D device and come out as they were drawn,
// textures live through display changes.
#include <gtest/gtest.h>

#include <vector>

#include "host/display.h"
#include "host/gl3d.h"
#include "platform/display.h"
#include "platform/startup.h"
#include "render3d/device.h"
#include "render3d/textures.h"
#include "shell/shell.h"
#include "support/game_harness.h"
#include "support/harness.h"

namespace {

// What the device shows against the frame buffer it was given, at each
// present: before the batch is drawn over it, and after a present that drew
// no batch.
struct PresentCheck {
    i32 frames_compared = 0;
    i32 pixels_wrong = 0;
    DisplayHooks saved{};
};
PresentCheck check;

void compare_with_frame_buffer() {
    const std::size_t n = static_cast<std::size_t>(display_width) * display_height;
    std::vector<u16> back(n);
    if (!host_display_read_back(back.data(), display_width, display_height)) {
        ++check.pixels_wrong;
        return;
    }
    for (std::size_t i = 0; i < n; ++i) check.pixels_wrong += back[i] != (display_frame_buffer[i] & 0x7FFF);
    ++check.frames_compared;
}

void flush_after_check(i32 triangles) {
    compare_with_frame_buffer();
    check.saved.flush_3d(triangles);
}

void present_end_after_check() {
    if (frame_triangle_count == 0) compare_with_frame_buffer();
    check.saved.present_end();
}

struct Hardware3d : ::testing::Test {
    void SetUp() override { hardware_3d_on = 0; }
    void TearDown() override {
        if (check.saved.present_end) display_hooks = check.saved;
        check = PresentCheck{};
        // Pages go with the window; their records must not outlive it.
        tex_release_all();
        hardware_3d_on = 0;
    }
};

TEST_F(Hardware3d, DemoFramesComeThroughTheDeviceAsTheyWereDrawn) {
    GameHarness game;
    ASSERT_TRUE(game.ok());
    // As at start-up: the window first, then the device found, then the
    // display opened with it.
    hardware_3d_on = 1;
    ASSERT_EQ(plat_open_windowed_display(800, 600, 16), 1);
    shell_point_at_frame_buffer();
    ASSERT_EQ(hardware_3d_on, 1);
    ASSERT_TRUE(host_gl3d_device_ready());
    ASSERT_TRUE(game.load_mission(1));
    check.saved = display_hooks;
    display_hooks.flush_3d = flush_after_check;
    display_hooks.present_end = present_end_after_check;
    game.run_mission([&](i32) { game.advance_clock(40); }, 40);
    display_hooks = check.saved;
    EXPECT_GT(check.frames_compared, 30);
    EXPECT_EQ(check.pixels_wrong, 0);
}

// Menus in a window, a mission full screen at another size, and back: every
// texture keeps its id and its texels.
TEST_F(Hardware3d, TexturesSurviveModeChanges) {
    FakeClock clock;
    ExitGuard exits;
    MainWindow window;
    ASSERT_TRUE(window.ok());
    hardware_3d_on = 1;
    ASSERT_EQ(plat_open_windowed_display(800, 600, 16), 1);
    ASSERT_EQ(hardware_3d_on, 1);
    std::vector<u16> colour(96 * 80), alpha(96 * 80);
    for (std::size_t i = 0; i < colour.size(); ++i) {
        colour[i] = static_cast<u16>(i * 7 & 0x7FFF);
        alpha[i] = static_cast<u16>(i * 13 & 0x7FFF);
    }
    const i32 plain = tex_create("plain", colour.data(), 96, 80, 0);
    const i32 translucent = tex_create_alpha(colour.data(), alpha.data(), 96, 80, 0);
    ASSERT_GT(plain, 0);
    ASSERT_GT(translucent, 0);
    auto texels = [](i32 id) {
        std::vector<u16> t(static_cast<std::size_t>(texture_table[id - 1].page_width) * texture_table[id - 1].page_height);
        EXPECT_TRUE(host_gl3d_read_page(texture_table[id - 1].page, t.data()));
        return t;
    };
    const std::vector<u16> plain_texels = texels(plain), alpha_texels = texels(translucent);
    struct Step {
        i32 width, height;
        bool windowed;
    };
    for (const Step& s : {Step{640, 480, false}, Step{1024, 768, false}, Step{800, 600, true}}) {
        SCOPED_TRACE(::testing::Message() << s.width << "x" << s.height);
        ASSERT_EQ(s.windowed ? plat_open_windowed_display(s.width, s.height, 16)
                             : plat_open_display(s.width, s.height, 16),
                  1);
        ASSERT_EQ(hardware_3d_on, 1);
        EXPECT_EQ(tex_save_pending, 0);
        EXPECT_EQ(texels(plain), plain_texels);
        EXPECT_EQ(texels(translucent), alpha_texels);
        EXPECT_EQ(texture_table[translucent - 1].alpha_format, 1);
    }
    tex_release(plain);
    tex_release(translucent);
    plat_close_display();
}

}  // namespace
