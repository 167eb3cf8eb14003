// Loading screens: the picture chosen by the screen width, the strip's steps
// and their timing on the fake clock, missing pictures, the remembered message.
#include "media/loading_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "host/clock.h"
#include "media/cursor.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "platform/display.h"
#include "platform/memory.h"
#include "support/harness.h"

namespace loading_screen_test_cpp {

namespace {

std::string tga(i32 w, i32 h, u16 colour) {
    u8 header[TGA_HEADER_SIZE];
    img_tga_header(header, w, h);
    std::string s(reinterpret_cast<const char*>(header), TGA_HEADER_SIZE);
    for (i32 i = 0; i < w * h; ++i) {
        s.push_back(static_cast<char>(colour & 0xFF));
        s.push_back(static_cast<char>(colour >> 8));
    }
    return s;
}

constexpr u16 BACKGROUND = 0x0C63;
constexpr u16 STRIP = 0x03E0;
constexpr i32 STRIP_W = 96;  // a step moves it 16 pixels
constexpr i32 STRIP_H = 9;   // drawn 6 rows high

struct Loading : ::testing::Test {
    TempFolder folder;
    FakeClock clock{5000};
    ExitGuard exits;
    MainWindow window;
    void SetUp() override {
        ASSERT_TRUE(window.ok());
        hardware_3d_on = 0;
        plat_reset_loading_screen();
    }
    void TearDown() override {
        plat_reset_loading_screen();
        plat_close_display();
    }
    void write_images() {
        folder.write("data/tgas/load640.tga", tga(640, 480, BACKGROUND));
        folder.write("data/tgas/strip.tga", tga(STRIP_W, STRIP_H, STRIP));
    }
    void open(i32 w, i32 h) { ASSERT_EQ(plat_open_windowed_display(w, h, 16), 1); }
    static u16 pixel(i32 x, i32 y) { return draw_target.image_pixels[y * draw_target.width + x]; }
};

TEST_F(Loading, EachCallMovesTheStripOneSixthInAtLeast4Ms) {
    write_images();
    open(640, 480);
    const i32 offsets[] = {16, 32, 48, 64, 80, 0, 16, 32};
    for (i32 expected : offsets) {
        const u32 start = host_tick_ms();
        plat_show_loading_screen("Loading map");
        EXPECT_EQ(host_tick_ms() - start, 4u);
        EXPECT_EQ(loading_screen.strip_offset, expected);
    }
    EXPECT_EQ(pixel(5, 5), BACKGROUND);
    // Two copies of the strip side by side, 6 rows from row 474, inside the
    // clip band of rows 472..477.
    EXPECT_EQ(pixel(10, 474), STRIP);
    EXPECT_EQ(pixel(10, 477), STRIP);
    EXPECT_EQ(pixel(10, 478), BACKGROUND);
    EXPECT_EQ(pixel(10, 473), BACKGROUND);
    EXPECT_EQ(pixel(2 * STRIP_W, 475), BACKGROUND);
    EXPECT_EQ(draw_target.clip_top, 480 - 6 - 2);
}

TEST_F(Loading, TheNetworkScreenMovesTwoPixelsAtATimeForATwelfthOfTheStrip) {
    write_images();
    open(640, 480);
    const u32 start = host_tick_ms();
    plat_show_network_loading_screen("Waiting for players");
    EXPECT_EQ(host_tick_ms() - start, 8u * 25u);  // 96 / 12 steps of 25 ms
    EXPECT_EQ(loading_screen.strip_offset, 16);
}

TEST_F(Loading, MissingPicturesLeaveTheScreenClearedAndTheStripStill) {
    open(640, 480);
    draw_target.image_pixels[0] = 0x1234;
    const u32 start = host_tick_ms();
    const i32 tag = plat_set_alloc_tag(ALLOC_TAG_SHELL);
    plat_enable_software_cursor(1);
    plat_show_loading_screen("Loading map");
    EXPECT_EQ(host_tick_ms(), start);
    EXPECT_EQ(pixel(0, 0), 0);
    EXPECT_EQ(loading_screen.background.pixels, nullptr);
    EXPECT_EQ(loading_screen.strip.pixels, nullptr);
    // The caller's tag and cursor come back.
    EXPECT_EQ(plat_get_alloc_tag(), ALLOC_TAG_SHELL);
    EXPECT_EQ(software_cursor_on, 1);
    plat_set_alloc_tag(tag);
    plat_enable_software_cursor(0);
}

TEST_F(Loading, EachWidthHasItsPictureAndOthersHaveNone) {
    write_images();
    folder.write("data/tgas/jfldng.tga", tga(800, 600, 0x2108));
    open(640, 480);
    plat_show_loading_screen("a");
    EXPECT_EQ(loading_screen.background.width, 640);
    open(800, 600);
    plat_show_loading_screen("a");
    EXPECT_EQ(loading_screen.background.width, 800);
    EXPECT_EQ(pixel(5, 5), 0x2108);
    open(1280, 960);
    plat_show_loading_screen("a");
    EXPECT_EQ(loading_screen.background.pixels, nullptr);
    EXPECT_EQ(pixel(5, 5), 0);
    EXPECT_EQ(pixel(10, 955), STRIP);  // the strip still runs
}

// The demo's message is drawn dark (its font scaled well down); at every
// width its picture gives it a light place to stand on, so it can be read.
TEST_F(Loading, TheDemoMessageStandsOutFromItsPicture) {
    ASSERT_TRUE(copy_demo_data(folder.root()));
    ASSERT_EQ(img_load_font(4, "data\\fonts\\fontk16.tga"), 1);
    for (const auto [w, h] : {std::pair{640, 480}, std::pair{800, 600}, std::pair{1024, 768}}) {
        open(w, h);
        plat_show_loading_screen("Loading Map");
        const i32 baseline = h - h / 12;
        i32 darkest = 31, lightest = 0;
        for (i32 y = baseline - 12; y < baseline; ++y)
            for (i32 x = w / 2 - 50; x < w / 2 + 50; ++x) {
                const u16 p = pixel(x, y);
                const i32 level = (((p >> 10) & 31) + ((p >> 5) & 31) + (p & 31)) / 3;
                darkest = std::min(darkest, level);
                lightest = std::max(lightest, level);
            }
        EXPECT_GE(lightest - darkest, 12) << w << " x " << h;
        plat_close_display();
    }
    img_free_font(4);
}

// A step selects the loading font before it looks at the message, so even a
// step with nothing to say leaves that font and its colours selected.
TEST_F(Loading, EveryStepLeavesTheLoadingFontSelected) {
    open(640, 480);
    for (const bool with_font_4 : {false, true}) {
        plat_reset_loading_screen();
        ASSERT_EQ(img_load_font(0, nullptr), 1);
        if (with_font_4) ASSERT_EQ(img_load_font(4, nullptr), 1);
        img_select_font(0, 256, 256, 256);
        plat_show_loading_screen("");
        i32 slot = -1, r = 0, g = 0, b = 0;
        img_get_font_state(&slot, &r, &g, &b, nullptr);
        EXPECT_EQ(slot, with_font_4 ? 4 : 0);
        EXPECT_EQ(r, 80);
        EXPECT_EQ(g, 80);
        EXPECT_EQ(b, 15);
        img_free_font(4);
        img_free_font(0);
    }
}

TEST_F(Loading, AShortMessageShowsThePreviousOneAgain) {
    open(640, 480);
    plat_show_loading_screen("Loading map");
    for (const char* next : {static_cast<const char*>(""), "x", static_cast<const char*>(nullptr)}) {
        plat_show_loading_screen(next);
        EXPECT_STREQ(loading_screen.message, "Loading map");
    }
    plat_show_loading_screen("Placing units");
    EXPECT_STREQ(loading_screen.message, "Placing units");
    const std::string long_text(1000, 'L');
    plat_show_loading_screen(long_text.c_str());
    EXPECT_EQ(std::string(loading_screen.message), long_text.substr(0, LOADING_MESSAGE_SIZE - 1));
}

}  // namespace

}  // namespace loading_screen_test_cpp
