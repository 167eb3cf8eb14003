// The alert banner as a player meets it (blinking, kept by the pointer,
// jumping the view on a click, keeping its clicks off the view) and the
// notice art a mission loads: clocks, rank markers and light filters.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "commands_fixture.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "platform/memory.h"
#include "ui/alert.h"
#include "ui/hot_rects.h"
#include "ui/hud_clocks.h"
#include "ui/hud_notices.h"

namespace hud_notices_test_cpp {

namespace {

constexpr i32 W = 800, H = 600;
constexpr u16 BACKGROUND = img_pixel(20, 20, 20);

struct Notices : CommandWorld {
    TempFolder folder;
    std::vector<u16> frame_pixels = std::vector<u16>(static_cast<size_t>(W) * H, BACKGROUND);

    void SetUp() override {
        CommandWorld::SetUp();
        ASSERT_EQ(img_load_font(12, nullptr), 1);
        draw_target.image_pixels = draw_target.text_pixels = frame_pixels.data();
        draw_target.width = W;
        draw_target.height = H;
        img_set_clip_rect(0, 0, W, H);
        ui_reset_hot_rects();
        hud_clear_alert_notice();
        hud_alert_box_width = 0;
        camera_x = camera_y = 1000;
    }
    void TearDown() override {
        img_free_font(12);
        hud_free_side_markers();
        hud_free_light_filter();
        hud_free_clock_images();
        hud_clear_alert_notice();
        draw_target = {};
        ui_reset_hot_rects();
        CommandWorld::TearDown();
    }
    u16 at(i32 x, i32 y) const { return frame_pixels[static_cast<size_t>(y) * W + x]; }
    // The banner darkens its box; a pixel in its left margin shows whether it was drawn.
    bool banner_shown() const { return at(W - 30, 26) != BACKGROUND; }
    void clear_frame() { std::fill(frame_pixels.begin(), frame_pixels.end(), BACKGROUND); }
    // One drawn (or undrawn) call on a clean frame; whether the banner showed.
    bool draw_once(i32 draw = 1) {
        clear_frame();
        plat_pump_frame();
        hud_draw_alert_notice(draw);
        return banner_shown();
    }
    void write_picture(const std::string& path, i32 w, i32 h, u16 colour) {
        std::vector<u16> px(static_cast<size_t>(w) * h, colour);
        ASSERT_EQ(img_write_tga(path.c_str(), px.data(), w, h), 1) << path;
    }
};

TEST_F(Notices, BannerBlinksFourDrawnFramesInEightAndEndsAfterSixtyFour) {
    move(10, 300);
    hud_show_alert_notice("Enemy sighted");
    std::string pattern;
    for (i32 i = 0; i < HUD_ALERT_FRAMES; ++i) pattern += draw_once() ? '#' : '.';
    // From 63 down: shown while the count's low three bits are 4..7.
    std::string expected;
    for (i32 c = HUD_ALERT_FRAMES - 1; c >= 0; --c) expected += (c & 7) >= 4 ? '#' : '.';
    EXPECT_EQ(pattern, expected);
    EXPECT_EQ(hud_alert_frames, 0);
    EXPECT_FALSE(draw_once());
}

TEST_F(Notices, UndrawnFramesDoNotAdvanceTheBanner) {
    move(10, 300);
    hud_show_alert_notice("Hold");
    for (i32 i = 0; i < 10; ++i) EXPECT_FALSE(draw_once(0));
    EXPECT_EQ(hud_alert_frames, HUD_ALERT_FRAMES);
    EXPECT_TRUE(draw_once());  // 63: a shown phase
}

TEST_F(Notices, HoverKeepsTheBannerAndAClickJumpsToItsTarget) {
    struct Case {
        const char* what;
        i32 target_x, target_y;
        i32 camera_x, camera_y;  // after the click
    };
    const Case cases[] = {
        {"a notice about a place", 4321, 1234, 4321, 1234},
        {"a target with x 0 is no target", 0, 1234, 1000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camera_x = camera_y = 1000;
        move(10, 300);
        hud_show_alert_notice("Missile launch");
        hud_set_alert_notice_target(7, c.target_x, c.target_y);
        for (i32 i = 0; i < 4; ++i) draw_once();  // 63..60: shown
        EXPECT_FALSE(draw_once());               // 59: hidden
        move(W - 25, 40);                        // over its right part
        EXPECT_TRUE(draw_once());                // kept while hovered
        EXPECT_EQ(camera_x, 1000);
        inject_mouse_button(HOST_BUTTON_LEFT, true);
        EXPECT_TRUE(draw_once());
        inject_mouse_button(HOST_BUTTON_LEFT, false);
        plat_pump_frame();
        EXPECT_EQ(camera_x, c.camera_x);
        EXPECT_EQ(camera_y, c.camera_y);
    }
}

TEST_F(Notices, TheBannerClaimsItsWholeClickRectangleForTheNextFrame) {
    move(10, 300);
    hud_show_alert_notice("Low ammo");
    draw_once();
    img_select_font(12, 255, 255, 255);
    const i32 w = img_text_width("Low ammo");
    ASSERT_GT(w, 0);
    EXPECT_EQ(hud_alert_box_width, w + 22);
    hud_erase_alert_notice();
    ASSERT_EQ(hot_rect_count, 1);
    EXPECT_EQ(hud_alert_box_width, 0);
    // The rim of the click rectangle: the left edge and the bottom row.
    for (auto [x, y] : {std::pair{W - w - 42, 30}, std::pair{W - 30, 60}, std::pair{W - 20, 24}}) {
        move(x, y);
        EXPECT_NE(ui_hot_rect_under_mouse(), 0) << x << "," << y;
    }
    move(W - w - 43, 30);
    EXPECT_EQ(ui_hot_rect_under_mouse(), 0);
    // Nothing drawn since: nothing claimed.
    ui_reset_hot_rects();
    hud_erase_alert_notice();
    EXPECT_EQ(hot_rect_count, 0);
}

TEST_F(Notices, ALongNoticeIsCutToTheBanner) {
    const std::string name(3000, 'x');
    hud_show_alert_notice(name.c_str());
    EXPECT_EQ(std::strlen(hud_alert_text), static_cast<size_t>(HUD_ALERT_TEXT_SIZE - 1));
    hud_show_alert_notice(nullptr);
    EXPECT_STREQ(hud_alert_text, "");
    hud_show_alert_notice("%s%s%n");  // taken as it stands, never as a format
    EXPECT_STREQ(hud_alert_text, "%s%s%n");
}

TEST_F(Notices, ClockImagesLoadInTheirSlotsAndAreFreed) {
    folder.write("data/clock/.keep", "");
    write_picture("data\\clock\\clocka.tga", 8, 8, img_pixel(31, 31, 31));
    for (i32 k = 1; k <= 17; ++k) write_picture("data\\clock\\clock" + std::to_string(k) + ".tga", 8 + k, 8, img_pixel(k, 0, 0));
    write_picture("data\\clock\\clocka1.tga", 8, 8, img_pixel(0, 31, 0));
    write_picture("data\\clock\\clocka2.tga", 6, 6, img_pixel(0, 0, 31));
    hud_load_clock_images();
    hud_load_clock_images();  // twice is safe
    EXPECT_STREQ(hud_clock_images[0].path, "data\\clock\\clocka.tga");
    EXPECT_STREQ(hud_clock_images[17].path, "data\\clock\\clock17.tga");
    EXPECT_STREQ(hud_clock_images[18].path, "data\\clock\\clocka1.tga");
    EXPECT_STREQ(hud_clock_images[19].path, "data\\clock\\clocka2.tga");
    for (i32 k = 1; k <= 17; ++k) EXPECT_EQ(hud_clock_images[k].image.width, 8 + k);
    EXPECT_EQ(hud_clock_images[19].image.width, 6);
    hud_free_clock_images();
    for (const ImageRecord& r : hud_clock_images) EXPECT_EQ(r.image.pixels, nullptr);
}

// A clock shows step n with clock n + 1 at the size of the picture before
// it; steps past the last show the last clock, a negative step nothing.
TEST_F(Notices, ClocksShowTheirStepAtTheSizeOfThePictureBefore) {
    folder.write("data/clock/.keep", "");
    // Clock art is keyed on its first pixel.
    const auto keyed = [&](const std::string& path, i32 w, i32 h, u16 colour) {
        std::vector<u16> px(static_cast<size_t>(w) * h, colour);
        px[0] = img_pixel(31, 0, 31);
        ASSERT_EQ(img_write_tga(path.c_str(), px.data(), w, h), 1) << path;
    };
    keyed("data\\clock\\clocka.tga", 8, 8, img_pixel(31, 31, 31));
    for (i32 k = 1; k <= 17; ++k)
        keyed("data\\clock\\clock" + std::to_string(k) + ".tga", 8 + 2 * k, 8 + k, img_pixel(31, 0, 0));
    keyed("data\\clock\\clocka1.tga", 8, 8, img_pixel(0, 31, 0));
    keyed("data\\clock\\clocka2.tga", 6, 6, img_pixel(0, 0, 31));
    hud_load_clock_images();
    // The drawn box: left, top, width, height (width 0: nothing drawn).
    const auto box = [&]() {
        i32 x0 = W, y0 = H, x1 = -1, y1 = -1;
        for (i32 y = 0; y < H; ++y)
            for (i32 x = 0; x < W; ++x)
                if (at(x, y) != BACKGROUND) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y);
                    x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        return std::vector<i32>{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    };
    struct Case {
        i32 n;
        f32 scale;
        i32 w, h;  // 0: nothing
    };
    const Case cases[] = {
        {0, 1.0f, 8, 8},             // clock 1 at clocka's size
        {3, 2.0f, 28, 22},           // clock 4 at clock 3's size, doubled
        {16, 1.0f, 40, 24},          // the last clock at clock 16's size
        {40, 1.0f, 40, 24},          // past the end: the same
        {-1, 1.0f, 0, 0},
        {5, 0.5f, 9, 6},             // halves truncate: trunc(0.5 x 18), trunc(0.5 x 13)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.n << " scale " << c.scale);
        for (i32 form = 0; form < 3; ++form) {
            SCOPED_TRACE(testing::Message() << "form " << form);
            clear_frame();
            (form == 0 ? hud_draw_clock_image : form == 1 ? hud_draw_clock_image_alt : hud_draw_clock_image_blended)(
                c.n, 400, 300, c.scale);
            if (c.w == 0) {
                EXPECT_LE(box()[2], 0) << "drawn";
                continue;
            }
            EXPECT_EQ(box(), (std::vector<i32>{400 - c.w / 2, 300 - c.h / 2, c.w, c.h}));
            // The clock mixed over the frame; the blended form its own picture.
            if (form < 2)
                EXPECT_GT(img_red(at(400, 300)), img_red(BACKGROUND));
            else
                EXPECT_EQ(at(400, 300), img_pixel(0, 0, 31));
        }
    }
    // A box that rounds to nothing draws nothing.
    clear_frame();
    hud_draw_clock_image_blended(2, 400, 300, 0.05f);
    EXPECT_LE(box()[2], 0);
}

TEST_F(Notices, RankMarkersTakeTheirAlphaTwins) {
    folder.write("data/tgas/.keep", "");
    const char* const names[] = {"usmark", "usmark1", "usmark2", "ilamark"};
    for (const char* n : names) {
        write_picture(std::string("data\\tgas\\") + n + ".tga", 16, 12, img_pixel(4, 28, 6));
        write_picture(std::string("data\\tgas\\") + n + "a.tga", 16, 12, img_pixel(31, 31, 31));
    }
    // A twin of another size would be read past its end.
    write_picture("data\\tgas\\usmark2a.tga", 8, 8, img_pixel(31, 31, 31));
    hud_load_side_markers();
    for (i32 i : {0, 1, 3}) {
        ASSERT_NE(rank_marker[i].pixels, nullptr) << i;
        EXPECT_EQ(img_alpha_at(rank_marker[i].pixels, 16 * 12, 5), 31) << i;
    }
    EXPECT_EQ(rank_marker[2].pixels, nullptr);
    hud_load_side_markers();
    hud_free_side_markers();
    for (const Image& m : rank_marker) EXPECT_EQ(m.pixels, nullptr);
}

TEST_F(Notices, LightFiltersLoadAndFree) {
    folder.write("data/tgas/.keep", "");
    const char* const names[] = {"lgtfilt", "lgtfilta", "lgtfilth", "lgtfiltb"};
    i32 size = 8;
    for (const char* n : names) write_picture(std::string("data\\tgas\\") + n + ".tga", size++, 8, img_pixel(9, 9, 9));
    hud_load_light_filter();
    hud_load_light_filter();
    EXPECT_EQ(hud_light_filter_night.width, 8);
    EXPECT_EQ(hud_light_filter_day.width, 9);
    EXPECT_EQ(hud_light_glow_colour.width, 10);
    EXPECT_EQ(hud_light_glow_alpha.width, 11);
    EXPECT_EQ(hud_light_filter_night.texture_id, 0);  // software: no texture
    hud_free_light_filter();
    for (const Image* i : {&hud_light_filter_night, &hud_light_filter_day, &hud_light_glow_colour, &hud_light_glow_alpha})
        EXPECT_EQ(i->pixels, nullptr);
}

}  // namespace

}  // namespace hud_notices_test_cpp
