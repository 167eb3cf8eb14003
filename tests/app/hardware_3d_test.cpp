// The game with hardware 3D on, as -H1 turns it on when the machine has the
// device: frames go through the 3D device and come out as they were drawn,
// textures live through display changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/dialog.h"
#include "host/display.h"
#include "host/gl3d.h"
#include "media/cursor.h"
#include "media/image.h"
#include "platform/display.h"
#include "platform/draw_target.h"
#include "platform/startup.h"
#include "platform/present_random.h"
#include "render3d/batch.h"
#include "render3d/depth_image.h"
#include "render3d/device.h"
#include "render3d/textures.h"
#include "shell/camera.h"
#include "shell/config.h"
#include "shell/shell.h"
#include "shell/shell_hooks.h"
#include "sim/mission_state.h"
#include "ui/hud_menu_bar.h"
#include "sim/random.h"
#include "support/game_harness.h"
#include "support/golden_frames.h"
#include "support/harness.h"

namespace hardware_3d_test_cpp {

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

// The demo mission played twice from the same seeds, in software and then
// through the device: at every present, what the device shows equals the
// software frame wherever the batch drew nothing, and stays close to it
// where the batch drew (the cursor in every frame, and whatever else of the
// scene goes through the batch).
struct FrameSet {
    std::vector<std::vector<u16>> frames;
    std::vector<std::vector<u8>> batch_areas;  // 1 where a batched triangle may have drawn
    std::vector<u8> area;
    DisplayHooks saved{};
};
FrameSet frame_set;

void mark_batch_area(i32 triangles) {
    const i32 w = display_width, h = display_height;
    frame_set.area.assign(static_cast<std::size_t>(w) * h, 0);
    for (i32 t = 0; t < std::min(triangles, MAX_BATCH_TRIANGLES); ++t) {
        const BatchVertex* v = &triangle_batch.vertices[t * 3];
        const i32* clip = triangle_batch.clip[t];
        f32 x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
        for (i32 k = 1; k < 3; ++k) {
            x0 = std::min(x0, v[k].x);
            x1 = std::max(x1, v[k].x);
            y0 = std::min(y0, v[k].y);
            y1 = std::max(y1, v[k].y);
        }
        // A pixel's worth of room round each triangle for the edge rules.
        // A glow in software spreads 1.45 times as wide as its quad (and
        // flatter): late triangles, the glows, get half their width again
        // on either side, as far as the software glow reaches.
        const f32 spread = (triangle_batch.mode[t] & BATCH_MODE_MASK) == BATCH_MODE_LATE ? (x1 - x0) / 2.0f : 0.0f;
        const i32 left = std::max({static_cast<i32>(std::floor(x0 - spread)) - 1, clip[0], 0});
        const i32 right = std::min({static_cast<i32>(std::ceil(x1 + spread)) + 1, clip[2], w});
        const i32 top = std::max({static_cast<i32>(std::floor(y0)) - 1, clip[1], 0});
        const i32 bottom = std::min({static_cast<i32>(std::ceil(y1)) + 1, clip[3], h});
        for (i32 y = top; y < bottom; ++y)
            std::fill_n(&frame_set.area[static_cast<std::size_t>(y) * w + left], std::max(right - left, 0), 1);
    }
    frame_set.saved.flush_3d(triangles);
}

// Before the cursor comes out of the frame again.
void keep_presented_frame() {
    const std::size_t n = static_cast<std::size_t>(display_width) * display_height;
    std::vector<u16> shown(n);
    if (hardware_3d_on) {
        if (!host_display_read_back(shown.data(), display_width, display_height)) shown.clear();
        if (frame_triangle_count == 0) frame_set.area.assign(n, 0);
        frame_set.batch_areas.push_back(frame_set.area);
    } else {
        for (std::size_t i = 0; i < n; ++i) shown[i] = display_frame_buffer[i] & 0x7FFF;
    }
    frame_set.frames.push_back(std::move(shown));
    frame_set.saved.present_end();
}

i32 channel_difference(u16 a, u16 b) {
    i32 most = 0;
    for (i32 shift : {0, 5, 10}) most = std::max(most, std::abs((a >> shift & 31) - (b >> shift & 31)));
    return most;
}

TEST_F(Hardware3d, DemoFramesMatchTheSoftwareFramesOutsideTheBatchAndComeCloseInIt) {
    constexpr i32 FRAMES = 30;
    // Each run with a harness of its own: the same clock from the start.
    const auto play = [&](i32 three_d) {
        GameHarness game;
        EXPECT_TRUE(game.ok());
        hardware_3d_on = three_d;
        EXPECT_EQ(plat_open_windowed_display(800, 600, 16), 1);
        shell_point_at_frame_buffer();
        EXPECT_EQ(hardware_3d_on, three_d);
        EXPECT_TRUE(game.load_mission(1));
        frame_set.frames.clear();
        frame_set.saved = display_hooks;
        display_hooks.flush_3d = mark_batch_area;
        display_hooks.present_end = keep_presented_frame;
        sim_seed_random(1);
        plat_seed_present_random(1);
        // The spark of the air gauge runs on from the last mission shown.
        air_spark_counter = 0;
        game.run_mission(
            [&](i32 frame) {
                if (frame == 0) {
                    // Over the armour on the southern front, the pointer
                    // mid-view where it scrolls nothing.
                    inject_mouse_move(view_width / 2, view_height / 2);
                    camera_tracked_id = 0;
                    camera_x = 2700;
                    camera_y = 4650;
                }
                game.advance_clock(40);
            },
            FRAMES);
        display_hooks = frame_set.saved;
        EXPECT_TRUE(!three_d || host_gl3d_device_ready());
        return std::move(frame_set.frames);
    };
    const std::vector<std::vector<u16>> software = play(0);
    const std::vector<std::vector<u16>> device = play(1);
    ASSERT_EQ(device.size(), software.size());
    ASSERT_EQ(frame_set.batch_areas.size(), device.size());
    // The first frames are the loading screen, whose stripes move with the
    // loading steps; in the menu bar the mission loop clears to 1 instead of
    // 0 with 3D, so its black differs by a level of blue: both are left out.
    // The mission view and the lower panel are compared whole.
    constexpr std::size_t LOADING_FRAMES = 2;
    constexpr i32 MENU_BAR_ROWS = 20;
    i64 outside = 0, outside_wrong = 0, inside = 0, inside_far = 0, inside_sum = 0;
    i32 frames_batched = 0;
    for (std::size_t f = LOADING_FRAMES; f < device.size(); ++f) {
        ASSERT_EQ(device[f].size(), software[f].size()) << "frame " << f;
        const std::vector<u8>& area = frame_set.batch_areas[f];
        // With DUNMERE_FRAME_DUMP set, both frames and the batch area are
        // kept there to be looked at.
        golden_dump_frame("hw3d_software_" + std::to_string(f), software[f]);
        golden_dump_frame("hw3d_device_" + std::to_string(f), device[f]);
        golden_dump_frame("hw3d_area_" + std::to_string(f), std::vector<u16>(area.begin(), area.end()));
        i64 in_frame = 0;
        for (std::size_t i = 0; i < device[f].size(); ++i) {
            if (!area[i]) {
                if (i < static_cast<std::size_t>(MENU_BAR_ROWS) * 800) continue;
                ++outside;
                outside_wrong += device[f][i] != software[f][i];
                continue;
            }
            ++in_frame;
            const i32 d = channel_difference(device[f][i], software[f][i]);
            inside_sum += d;
            inside_far += d > 6;
        }
        inside += in_frame;
        frames_batched += in_frame > 0;
    }
    EXPECT_GT(outside, 0);
    EXPECT_EQ(outside_wrong, 0) << "where the batch draws nothing the device shows the software frame";
    // The batch's pictures are sampled and blended by the device, edges
    // fall a little differently: close, not equal. Measured over the armour
    // (sprites, glows, the cursor; about 130,000 batched pixels): a mean of
    // 0.31 levels, 0.26% of pixels more than 6 off. Nearly all of those are
    // one sprite drawn early under a tank: the tank's direction picture
    // marks no depth, so with 3D the sprite shows over the turret where the
    // software frame draws the tank over it. The limits are twice that.
    EXPECT_GT(frames_batched, FRAMES / 2);
    ASSERT_GT(inside, 0);
    EXPECT_LE(static_cast<double>(inside_sum) / static_cast<double>(inside), 0.6);
    EXPECT_LE(inside_far * 200, inside) << "at most 1 in 200 batched pixels more than 6 levels off";
}

// A window with the device, a frame of its own, and the batch drawn over it
// as the present does: upload, the 2D depth marks, the flush.
struct DeviceFrame {
    FakeClock clock;
    ExitGuard exits;
    MainWindow window;
    std::vector<u16> frame;

    bool open(i32 w, i32 h) {
        if (!window.ok()) return false;
        hardware_3d_on = 1;
        if (plat_open_windowed_display(w, h, 16) != 1 || !hardware_3d_on || !host_gl3d_device_ready()) return false;
        frame.assign(static_cast<std::size_t>(w) * h, 0);
        r3d_take_batch();
        depth_bias = HARDWARE_DEPTH_START;
        draw_target = DrawTarget{frame.data(), frame.data(), w, h, 0, 0, w, h};
        return true;
    }
    // The batch over the frame; the device's picture.
    std::vector<u16> present(const std::vector<u16>& depth_marks) {
        std::vector<u16> shown(frame.size());
        EXPECT_TRUE(host_display_upload(frame.data(), display_width, display_height));
        if (!depth_marks.empty()) host_gl3d_load_depth(depth_marks.data(), display_width, display_height);
        r3d_flush_batch(r3d_take_batch());
        EXPECT_TRUE(host_display_read_back(shown.data(), display_width, display_height));
        return shown;
    }
    u16 at(const std::vector<u16>& p, i32 x, i32 y) const { return p[static_cast<std::size_t>(y) * display_width + x]; }
    ~DeviceFrame() {
        draw_target = DrawTarget{};
        plat_close_display();
    }
};

// A bar of the HUD marked near in the depth image hides the part of a
// model under it; the rest of the model covers the ground.
TEST_F(Hardware3d, TheHudHidesAModel) {
    DeviceFrame d;
    ASSERT_TRUE(d.open(320, 240));
    ASSERT_EQ(zbuffer_present, 1);
    constexpr u16 GROUND = img_pixel(4, 20, 4), HUD = img_pixel(10, 10, 14);
    constexpr i32 BAR = 40;
    std::vector<u16> depth(d.frame.size(), 0xFFFF);
    for (i32 y = 0; y < 240; ++y)
        for (i32 x = 0; x < 320; ++x) {
            d.frame[static_cast<std::size_t>(y) * 320 + x] = y < BAR ? HUD : GROUND;
            if (y < BAR) depth[static_cast<std::size_t>(y) * 320 + x] = 1;  // the HUD's marks
        }
    // The model's faces, as the model pipeline hands them over: opaque red,
    // from above the bar down into the view, at the first object's depth.
    r3d_append_quad(-1, BATCH_MODE_NORMAL, 0xFFF80000u, 100, 20, 100, 80, 0, 0, 0, 0);
    const std::vector<u16> shown = d.present(depth);
    const u16 red = img_pixel(31, 0, 0);
    struct Case {
        const char* what;
        i32 x, y;
        u16 want;
    };
    const Case cases[] = {
        {"the HUD over the model", 150, 30, HUD},
        {"the HUD beside the model", 50, 30, HUD},
        {"the model below the bar", 150, 60, red},
        {"the model's last row", 150, 98, red},
        {"ground beside the model", 250, 60, GROUND},
        {"ground under it", 150, 110, GROUND},
    };
    for (const Case& c : cases) EXPECT_EQ(d.at(shown, c.x, c.y), c.want) << c.what;
}

// A glow over a model lights it: the glow comes after the models and
// nearer, so the model under it brightens; the HUD bar hides both.
TEST_F(Hardware3d, AGlowLiesOverAModel) {
    DeviceFrame d;
    ASSERT_TRUE(d.open(320, 240));
    constexpr u16 GROUND = img_pixel(4, 12, 4), HUD = img_pixel(10, 10, 14);
    constexpr i32 BAR = 40;
    std::vector<u16> depth(d.frame.size(), 0xFFFF);
    for (i32 y = 0; y < 240; ++y)
        for (i32 x = 0; x < 320; ++x) {
            d.frame[static_cast<std::size_t>(y) * 320 + x] = y < BAR ? HUD : GROUND;
            if (y < BAR) depth[static_cast<std::size_t>(y) * 320 + x] = 1;
        }
    std::vector<u16> light(16 * 16, img_pixel(31, 31, 31));
    const i32 glow = tex_create("glow", light.data(), 16, 16, 0);
    ASSERT_GT(glow, 0);
    // The glow is emitted first, as the world drawing does while it walks
    // the objects; the model's faces come after it.
    r3d_emit_glow_quad(glow, 80, 10, 120, 120, 200, 160, 120);
    r3d_append_quad(-1, BATCH_MODE_NORMAL, 0xFF400000u, 100, 20, 160, 100, 0, 0, 0, 0);
    const std::vector<u16> shown = d.present(depth);
    const u16 model = img_pixel(8, 0, 0);
    const u16 lit = d.at(shown, 140, 70);
    EXPECT_NE(lit, model) << "the glow lies over the model";
    EXPECT_GE(img_red(lit), img_red(model));
    EXPECT_GT(img_green(lit) + img_blue(lit), 0);
    EXPECT_EQ(d.at(shown, 140, 30), HUD) << "the HUD over model and glow";
    EXPECT_EQ(d.at(shown, 20, 200), GROUND) << "away from both";
    // The model beyond the glow's reach keeps its colour.
    EXPECT_EQ(d.at(shown, 240, 100), model);
    tex_release(glow);
}

// The 2D depth marks of a frame whose batch was empty are gone by the next
// frame: a quad where the HUD stood a frame earlier shows.
TEST_F(Hardware3d, AnEmptyBatchLeavesNoDepthMarksBehind) {
    DeviceFrame d;
    ASSERT_TRUE(d.open(320, 240));
    // The game's own present steps, for this test only.
    struct HooksBack {
        DisplayHooks saved = display_hooks;
        ~HooksBack() { display_hooks = saved; }
    } hooks_back;
    shell_install_hooks();
    plat_free_cursors();
    shell_point_at_frame_buffer();
    const std::size_t n = static_cast<std::size_t>(display_width) * display_height;
    constexpr u16 GROUND = img_pixel(4, 12, 4);
    std::fill_n(display_frame_buffer, n, GROUND);
    // Frame 1: the HUD marks a bar, nothing is batched.
    r3d_mark_2d_depth_rect(0, 0, 320, 60);
    plat_present_frame();
    EXPECT_EQ(frame_triangle_count, 0);
    // Frame 2: a quad where the bar was, and no marks.
    std::fill_n(display_frame_buffer, n, GROUND);
    r3d_append_quad(-1, BATCH_MODE_NORMAL, 0xFFF80000u, 100, 10, 80, 80, 0, 0, 0, 0);
    plat_present_frame();
    EXPECT_GT(frame_triangle_count, 0);
    std::vector<u16> shown(n);
    ASSERT_TRUE(host_display_read_back(shown.data(), display_width, display_height));
    EXPECT_EQ(d.at(shown, 140, 30), img_pixel(31, 0, 0)) << "where the bar was marked a frame ago";
    EXPECT_EQ(d.at(shown, 140, 80), img_pixel(31, 0, 0));
    EXPECT_EQ(d.at(shown, 20, 30), GROUND);
}

// With its depth buffer the device brings the 2D depth image at the
// screen's size, all far, made anew at a mode change; shutting it down
// frees the image.
TEST_F(Hardware3d, TheDeviceMakesTheDepthImageAndItsShutdownFreesIt) {
    DeviceFrame d;
    ASSERT_TRUE(d.open(320, 240));
    ASSERT_EQ(zbuffer_present, 1);
    ASSERT_NE(depth_image_2d.values, nullptr);
    EXPECT_EQ(depth_image_2d.width, 320);
    EXPECT_EQ(depth_image_2d.height, 240);
    EXPECT_EQ(depth_image_2d.values[0], DEPTH_2D_FAR);
    depth_image_2d.values[5] = DEPTH_2D_HUD;
    ASSERT_EQ(plat_open_windowed_display(400, 300, 16), 1);
    ASSERT_EQ(hardware_3d_on, 1);
    ASSERT_NE(depth_image_2d.values, nullptr);
    EXPECT_EQ(depth_image_2d.width, 400);
    EXPECT_EQ(depth_image_2d.height, 300);
    EXPECT_EQ(depth_image_2d.values[5], DEPTH_2D_FAR);
    r3d_shutdown(nullptr);
    EXPECT_EQ(depth_image_2d.values, nullptr);
    EXPECT_EQ(depth_image_2d.width, 0);
    EXPECT_EQ(zbuffer_present, 0);
}

// The cursor is drawn at depth 0.00001, the HUD's marks are 1 in 65535:
// the cursor stays in front of the HUD, and so in front of everything.
TEST_F(Hardware3d, TheCursorStandsInFrontOfTheHud) {
    DeviceFrame d;
    ASSERT_TRUE(d.open(320, 240));
    constexpr u16 HUD = img_pixel(10, 10, 14), ARROW = img_pixel(30, 30, 20);
    std::fill(d.frame.begin(), d.frame.end(), HUD);
    const std::vector<u16> depth(d.frame.size(), 1);
    std::vector<u16> picture(64, ARROW);
    const i32 id = tex_create("arrow", picture.data(), 8, 8, 0);
    ASSERT_GT(id, 0);
    depth_bias = 0.00001f;
    r3d_emit_sprite_quad(id, 0, 0, 16, 16, 0, 0, 7, 7);
    const std::vector<u16> shown = d.present(depth);
    EXPECT_EQ(d.at(shown, 4, 4), ARROW);
    EXPECT_EQ(d.at(shown, 12, 12), ARROW);
    EXPECT_EQ(d.at(shown, 40, 40), HUD);
    tex_release(id);
}

// Black texels of a texture are its key: the frame shows through them,
// with the picture's other texels over it.
TEST_F(Hardware3d, KeyZeroShowsTheFrameThrough) {
    DeviceFrame d;
    ASSERT_TRUE(d.open(320, 240));
    constexpr u16 GROUND = img_pixel(4, 20, 4), PAINT = img_pixel(28, 24, 3);
    std::fill(d.frame.begin(), d.frame.end(), GROUND);
    // 8 x 8: the left half black, the right half paint.
    std::vector<u16> picture(64);
    for (i32 i = 0; i < 64; ++i) picture[static_cast<std::size_t>(i)] = i % 8 < 4 ? 0 : PAINT;
    const i32 id = tex_create("keyed", picture.data(), 8, 8, 0);
    ASSERT_GT(id, 0);
    r3d_emit_sprite_quad(id, 100, 100, 64, 64, 0, 0, 7, 7);
    const std::vector<u16> shown = d.present({});
    EXPECT_EQ(d.at(shown, 110, 130), GROUND) << "key 0";
    EXPECT_EQ(d.at(shown, 150, 130), PAINT);
    EXPECT_EQ(d.at(shown, 50, 130), GROUND);
    tex_release(id);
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

// A settings file with the 3D switch on, read after the menu display opened
// in software: the device is made and the display opens again on it, so
// textures are made without a word. Where the device cannot be made the
// player hears it once, the game draws in software, and the switch drops
// back; before, the switch went live without a device and every texture
// put up a box of its own.
const char* refuse_device(HostWindow*) {
    plat_show_message("Failed on Create 3D");
    return "Failed on Create 3D";
}

TEST_F(Hardware3d, ASettingsFileWithTheSwitchOnMakesTheDeviceOrSaysOnceThatItCannot) {
    FakeClock clock;
    ExitGuard exits;
    MainWindow window;
    ASSERT_TRUE(window.ok());
    const i32 windowed_before = windowed_display;
    windowed_display = 1;
    const ConfigBlock config_before = config_block;

    shell_open_menu_display();
    ASSERT_EQ(hardware_3d_on, 0);
    config_block.hardware_3d = 1;
    const i32 dialogs = host_dialog_count();
    shell_take_3d_setting();
    EXPECT_EQ(hardware_3d_on, 1);
    const u16 pixel = 0x1234;
    const i32 id = tex_create("tank.bmp", &pixel, 1, 1, 0);
    EXPECT_GT(id, 0);
    EXPECT_EQ(host_dialog_count(), dialogs);
    tex_release(id);

    // Again on a machine without the device.
    hardware_3d_on = 0;
    shell_open_menu_display();
    const DisplayHooks hooks = display_hooks;
    display_hooks.open_3d = refuse_device;
    config_block.hardware_3d = 1;
    shell_take_3d_setting();
    EXPECT_EQ(hardware_3d_on, 0);
    EXPECT_EQ(config_block.hardware_3d, 0);
    EXPECT_EQ(host_dialog_count(), dialogs + 1);
    shell_take_3d_setting();
    EXPECT_EQ(host_dialog_count(), dialogs + 1);
    EXPECT_NE(display_frame_buffer, nullptr) << "the software display stands";
    display_hooks = hooks;

    config_block = config_before;
    windowed_display = windowed_before;
    plat_close_display();
}

}  // namespace

}  // namespace hardware_3d_test_cpp
