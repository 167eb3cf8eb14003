// The mission screen's frame as a player meets it: where the lower panel
// sits at each screen size and slide, the drop-down menu opening, closing
// and answering clicks, the side panel sliding, the supply and air gauges
// filling, the countdown bars, the arrow toward a tracked unit, and the
// selection cap.
#include <algorithm>
#include <string>
#include <vector>

#include "ai/process_tests.h"
#include "commands_fixture.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "net/net_state.h"
#include "platform/memory.h"
#include "sim/mission_state.h"
#include "sim/sim_step.h"
#include "ui/hot_rects.h"
#include "ui/hud_art.h"
#include "ui/hud_menu_bar.h"

namespace hud_menu_bar_test_cpp {

namespace {

constexpr u16 BACKGROUND = img_pixel(2, 9, 3);
constexpr u16 KEY = 0x7C1F;
constexpr u16 HIGHLIGHT = img_pixel(31, 31, 0);
constexpr i32 SHEET_H = 120, SHEET_W = 68;
constexpr i32 FRAME_W = 800, FRAME_H = 143, BAR_H = 10;

struct MenuBar : CommandWorld {
    TempFolder folder;
    i32 w = 800, h = 600;
    std::vector<u16> frame_pixels;
    std::vector<std::vector<u16>> art_pixels;

    void SetUp() override {
        CommandWorld::SetUp();
        folder.write("data/tgas/.keep", "");
        const struct {
            const char* name;
            i32 w, h;
        } files[] = {{"jmenu1", FRAME_W, BAR_H}, {"jmenu1c", 72, 28},   {"jmenu2d", FRAME_W, FRAME_H},
                     {"jpopdwn", SHEET_W, SHEET_H}, {"jmenuH2", 48, 16}, {"jmenuH1", 48, 16},
                     {"popdwn1", 53, 15},        {"popdwn2", 53, 27},   {"popdwn3", 53, 15},
                     {"popdwn4", 53, 15},        {"bordert", 32, 5},    {"popdwn5", 53, 15}};
        for (const auto& f : files)
            write_picture(std::string("data\\tgas\\") + f.name + ".tga", f.w, f.h,
                          std::string(f.name).starts_with("popdwn") ? HIGHLIGHT : img_pixel(9, 9, 9));
        ASSERT_EQ(img_load_font(0, nullptr), 1);
        screen(800, 600);
        side_panel_offset = 0;
        side_panel_step = 1;
        side_panel_auto = 0;
        supply_shown = low_supply_counter = supply_warning_word = 0;
        air_needle = air_spark_counter = low_power_counter = 0;
    }
    void TearDown() override {
        hud_free_menu_bar_images();
        for (Image& i : hud_art) i = {};
        img_free_font(0);
        draw_target = {};
        ui_reset_hot_rects();
        net_state = NET_STATE_OFF;
        // The supply and its warning clock as a mission starts them.
        side_supply_table[0] = side_supply_cap_table[0] = 0;
        low_supply_warned = 0;
        low_supply_warned_at = 0;
        pause_switch = simulation_paused = 0;
        side_panel_offset = 0;
        side_panel_step = 1;
        side_panel_auto = 0;
        camera_follow_mode = CAMERA_FREE;
        camera_followed_row = 0;
        CommandWorld::TearDown();
    }
    void screen(i32 width, i32 height) {
        w = width;
        h = height;
        view_width = width;
        view_height = height;
        frame_pixels.assign(static_cast<size_t>(w) * h, BACKGROUND);
        draw_target.image_pixels = draw_target.text_pixels = frame_pixels.data();
        draw_target.width = w;
        draw_target.height = h;
        img_set_clip_rect(0, 0, w, h);
        ui_reset_hot_rects();
    }
    void clear_frame() { std::fill(frame_pixels.begin(), frame_pixels.end(), BACKGROUND); }
    u16 at(i32 x, i32 y) const { return frame_pixels[static_cast<size_t>(y) * w + x]; }
    // A plain picture whose first pixel, the key of keyed drawing, is KEY.
    void write_picture(const std::string& path, i32 pw, i32 ph, u16 colour) {
        std::vector<u16> px(static_cast<size_t>(pw) * ph, colour);
        px[0] = KEY;
        ASSERT_EQ(img_write_tga(path.c_str(), px.data(), pw, ph), 1) << path;
    }
    // An art slot of a plain colour with a key pixel in its corner.
    void art(i32 slot, i32 pw, i32 ph, u16 colour) {
        art_pixels.emplace_back(static_cast<size_t>(pw) * ph, colour);
        art_pixels.back()[0] = KEY;
        hud_art[slot] = Image{art_pixels.back().data(), pw, ph, KEY, 0, 0, 0};
    }
    // Columns of row y (from x0, up to x1) that hold the colour.
    i32 count_in_row(i32 y, i32 x0, i32 x1, u16 colour) const {
        i32 n = 0;
        for (i32 x = x0; x < x1 && x < w; ++x) n += at(x, y) == colour;
        return n;
    }
    i32 menu_frame(i32 draw = 1) {
        plat_pump_frame();
        ui_reset_hot_rects();
        return hud_run_drop_down_menu(draw);
    }
};

TEST_F(MenuBar, ThePanelOriginFollowsTheScreenAndTheSlide) {
    struct Case {
        i32 w, h, offset;
        i32 panel_y, button_y;
    };
    const Case cases[] = {
        {800, 600, 0, 0, 600 - BAR_H - FRAME_H + 8},
        {800, 600, 260, 260, 860 - BAR_H - FRAME_H + 8},
        {1024, 768, 0, 168, 768 - BAR_H - FRAME_H + 8},
        {1280, 960, 96, 456, 1056 - BAR_H - FRAME_H + 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " slid " << c.offset);
        screen(c.w, c.h);
        side_panel_offset = c.offset;
        hud_draw_menu_bar(1);
        EXPECT_EQ(panel_x, -156);
        EXPECT_EQ(panel_y, c.panel_y);
        EXPECT_EQ(side_panel_button_y, c.button_y);
        // The left edge strip and the lower panel keep clicks off the view.
        ASSERT_EQ(hot_rect_count, 2);
        EXPECT_EQ(hot_rect_list[1].y0, c.h + c.offset - 143);
        EXPECT_EQ(hot_rect_list[1].x1, -156 + FRAME_W);
        // The border runs along the whole top edge, the frame's bar above the panel.
        EXPECT_NE(at(c.w - 1, 2), BACKGROUND);
        if (c.offset == 0) EXPECT_NE(at(10, c.h - 5), BACKGROUND);
    }
}

// A border picture without width (a broken file) is left out rather than
// tiled for ever; the rest of the frame is drawn.
TEST_F(MenuBar, ABorderWithoutWidthIsNotTiled) {
    hud_draw_menu_bar(1);
    const i32 width = menu_bar_images[MENU_ART_BORDER].width;
    menu_bar_images[MENU_ART_BORDER].width = 0;
    clear_frame();
    hud_draw_menu_bar(1);
    menu_bar_images[MENU_ART_BORDER].width = width;
    EXPECT_EQ(at(w - 1, 2), BACKGROUND);
    EXPECT_NE(at(10, 10), BACKGROUND) << "the corner";
    EXPECT_NE(at(10, h - 5), BACKGROUND) << "the lower panel";
}

TEST_F(MenuBar, TheSheetSlidesOpenAndClosesFromWhereItIs) {
    hud_draw_menu_bar(0);
    move(30, 14);
    inject_mouse_button(HOST_BUTTON_LEFT, true);
    std::vector<i32> offsets;
    menu_frame();
    offsets.push_back(drop_down_offset);
    inject_mouse_button(HOST_BUTTON_LEFT, false);
    for (i32 i = 0; i < 4; ++i) {
        menu_frame();
        offsets.push_back(drop_down_offset);
    }
    EXPECT_EQ(offsets, (std::vector<i32>{-88, -56, -24, -1, -1}));
    inject_mouse_move(400, 300);
    offsets.clear();
    for (i32 i = 0; i < 6; ++i) {
        menu_frame();
        offsets.push_back(drop_down_offset);
    }
    EXPECT_EQ(offsets, (std::vector<i32>{119, 87, 55, 23, 0, 0}));
}

TEST_F(MenuBar, ItemsAnswerClicksAndANetworkGameOffersOnlyTwo) {
    struct Case {
        i32 x, y;
        i32 net;
        i32 result;
    };
    const Case cases[] = {
        {20, 40, NET_STATE_OFF, MENU_ITEM_STAND_DOWN}, {20, 125, NET_STATE_OFF, MENU_ITEM_EXIT},
        {20, 60, NET_STATE_OFF, MENU_ITEM_SAVE_LOAD},  {20, 90, NET_STATE_OFF, MENU_ITEM_SETTINGS},
        {20, 105, NET_STATE_OFF, MENU_ITEM_HELP},      {20, 60, 1, MENU_ITEM_NONE},
        {20, 90, 1, MENU_ITEM_NONE},                   {20, 105, 1, MENU_ITEM_NONE},
        {20, 40, 1, MENU_ITEM_STAND_DOWN},             {20, 125, 1, MENU_ITEM_EXIT},
        {20, 51, NET_STATE_OFF, MENU_ITEM_NONE},  // between two items
    };
    hud_draw_menu_bar(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ") net " << c.net);
        net_state = NET_STATE_OFF;
        drop_down_offset = -1;  // open
        net_state = c.net;
        move(c.x, c.y);
        inject_mouse_button(HOST_BUTTON_LEFT, true);
        EXPECT_EQ(menu_frame(), c.result);
        inject_mouse_button(HOST_BUTTON_LEFT, false);
        plat_pump_frame();
    }
}

TEST_F(MenuBar, AHoveredItemIsHighlightedOnlyWhereItCanBeChosen) {
    hud_draw_menu_bar(0);
    for (i32 net : {NET_STATE_OFF, 1}) {
        net_state = net;
        drop_down_offset = -1;
        move(20, 60);
        clear_frame();
        menu_frame();
        // The save item's highlight stands over the sheet, drawn only where it can be chosen.
        EXPECT_EQ(at(9, 53) == HIGHLIGHT, net == NET_STATE_OFF) << net;
    }
}

TEST_F(MenuBar, AutomaticModeSlidesThePanelOutWhenNothingIsSelected) {
    side_panel_auto = 1;
    std::vector<i32> offsets;
    for (i32 i = 0; i < 10; ++i) {
        hud_auto_side_panel();
        offsets.push_back(side_panel_offset);
        hud_slide_side_panel();
    }
    EXPECT_EQ(offsets, (std::vector<i32>{32, 64, 96, 128, 160, 192, 224, 256, 260, 260}));
    // A builder selected brings it back in.
    const i32 row = tank(300, 300);
    resource_def_table[object_table[row].def].primary_command = CMD_BUILDER;
    hud_selected_unit = row;
    EXPECT_EQ(hud_auto_side_panel(), 1);
    EXPECT_EQ(side_panel_auto_opening, 1);
    for (i32 i = 0; i < 9; ++i) hud_slide_side_panel();
    EXPECT_EQ(side_panel_offset, 0);
    hud_slide_side_panel();  // at 0 it stays
    EXPECT_EQ(side_panel_offset, 0);
    resource_def_table[object_table[row].def].primary_command = CMD_ATTACK;
    hud_selected_unit = -1;
}

TEST_F(MenuBar, TheToggleOpensShutsAndTurnsBack) {
    struct Step {
        i32 offset, step;
        i32 after_offset, after_step, after_auto;
    };
    const Step steps[] = {
        {0, 1, 32, 32, 1},        // shown: starts sliding out, automatic
        {128, 32, 128, -32, 0},   // sliding out: turns back in, by hand
        {128, -32, 128, 32, 1},   // sliding in: turns out again
        {260, 32, 260, -32, 0},   // out of view: comes back
    };
    for (const Step& s : steps) {
        side_panel_offset = s.offset;
        side_panel_step = s.step;
        side_panel_auto = 0;
        hud_toggle_side_panel();
        EXPECT_EQ(side_panel_offset, s.after_offset) << s.offset << " " << s.step;
        EXPECT_EQ(side_panel_step, s.after_step) << s.offset << " " << s.step;
        EXPECT_EQ(side_panel_auto, s.after_auto) << s.offset << " " << s.step;
    }
}

TEST_F(MenuBar, SupplyShowsWholeAndPartIconsAndAFifthOfTheSupply) {
    const u16 full = img_pixel(31, 24, 4), empty = img_pixel(8, 8, 8);
    art(HUD_ART_SUPPLY_GAUGE, 16, 16, full);
    art(HUD_ART_SUPPLY_GAUGE_RED, 16, 16, empty);
    struct Case {
        i32 supply, cap;
        i32 empty_icons, full_columns;
        const char* text;
    };
    const Case cases[] = {
        {1730, 6000, 12, 3 * 16 + 7, " = 346"},  // 230 of an icon: trunc(16 x 0.002 x 230) = 7
        {9000, 6000, 12, 12 * 16, " = 1800"},    // above the capacity: drawn as the capacity
        {1001, 6000, 12, 2 * 16 + 1, " = 200"},  // a sliver is at least one column
        {200, 400, 0, 0, " = 40"},               // a capacity below one icon
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        side_supply_table[0] = c.supply;
        side_supply_cap_table[0] = c.cap;
        supply_shown = 0;
        for (i32 i = 0; i < 30; ++i) hud_draw_supply_gauge();
        clear_frame();
        hud_draw_supply_gauge();
        EXPECT_EQ(supply_shown, std::min({c.supply, c.cap, c.cap / 500 * 500}));
        // Icon row 8, past the key corner: full columns, then empty ones.
        EXPECT_EQ(count_in_row(8, 74, w, full), c.full_columns);
        EXPECT_EQ(count_in_row(8, 74, w, empty), c.empty_icons * 16 - c.full_columns);
        // The text, compared with the same text drawn on its own.
        std::vector<u16> drawn(frame_pixels);
        clear_frame();
        img_set_text_shadow(1, 1, 1);
        img_select_font(0, 230, 230, 230);
        img_draw_text(c.text, 74 + c.empty_icons * 16 + 2, 12);
        for (i32 y = 4; y < 30; ++y)
            for (i32 x = 74 + c.empty_icons * 16; x < w; ++x)
                ASSERT_EQ(drawn[static_cast<size_t>(y) * w + x], at(x, y)) << x << "," << y;
    }
}

// The gauge's low-supply warning and a big spend's share one clock: after
// the gauge warned, a spend that leaves the player broke stays quiet for ten
// seconds, then warns (a spend warns only in a network game).
TEST_F(MenuBar, TheGaugesLowSupplyWarningHoldsBackTheSpendingsOwn) {
    net_state = NET_STATE_HOST;
    art(HUD_ART_SUPPLY_GAUGE, 16, 16, img_pixel(31, 24, 4));
    art(HUD_ART_SUPPLY_GAUGE_RED, 16, 16, img_pixel(8, 8, 8));
    FakeClock clock(50000);
    low_supply_warned = 0;
    low_supply_warned_at = 0;
    side_supply_cap_table[0] = 6000;
    side_supply_table[0] = 100;
    hud_draw_supply_gauge();
    EXPECT_EQ(supply_warning_word, 1);
    EXPECT_EQ(low_supply_warned_at, 50000u);
    const i32 truck = tank(100, 100);
    struct Step {
        u32 wait_ms;
        u32 warned_at;
    } steps[] = {{4000, 50000u}, {6000, 50000u}, {1, 60001u}};
    for (const Step& st : steps) {
        clock.advance(st.wait_ms);
        side_supply_table[0] = 60;
        ai_spend_supply(truck, 60);
        EXPECT_EQ(low_supply_warned_at, st.warned_at) << st.wait_ms;
    }
}

// The low-supply warning keeps quiet once the player has paused, from the
// frame of the pause key on (the simulation takes the pause only at the
// start of the next frame).
TEST_F(MenuBar, NoLowSupplyWarningOnceThePauseIsOn) {
    art(HUD_ART_SUPPLY_GAUGE, 16, 16, img_pixel(31, 24, 4));
    art(HUD_ART_SUPPLY_GAUGE_RED, 16, 16, img_pixel(8, 8, 8));
    side_supply_cap_table[0] = 6000;
    side_supply_table[0] = 100;
    struct Case {
        i32 pause_switch, simulation_paused;
        i32 warned;
    } const cases[] = {{1, 0, 0}, {1, 1, 0}, {0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pause_switch * 10 + c.simulation_paused);
        low_supply_counter = supply_warning_word = 0;
        pause_switch = c.pause_switch;
        simulation_paused = c.simulation_paused;
        hud_draw_supply_gauge();
        EXPECT_EQ(supply_warning_word, c.warned);
    }
}

TEST_F(MenuBar, SupplyIconsStopAtTheScreensEdge) {
    art(HUD_ART_SUPPLY_GAUGE, 16, 16, img_pixel(31, 24, 4));
    art(HUD_ART_SUPPLY_GAUGE_RED, 16, 16, img_pixel(8, 8, 8));
    side_supply_cap_table[0] = 2000000000;
    side_supply_table[0] = 0;
    hud_draw_supply_gauge();  // four million icons would take a long time
    EXPECT_EQ(count_in_row(8, 74, w, img_pixel(8, 8, 8)), w - 74);
}

TEST_F(MenuBar, TheAirNeedleSettlesOnTheShareOfPower) {
    art(HUD_ART_AIR_GAUGE, 64, 8, img_pixel(20, 20, 20));
    art(HUD_ART_AIR_GAUGE_RED, 16, 16, img_pixel(31, 0, 0));
    struct Case {
        i32 produced, used;
        i32 needle;
        i32 warning;
    };
    const Case cases[] = {
        {0, 0, -32, 2},    // nothing made: short of power
        {0, -1, -32, 2},   // used below 0 counts as none
        {5, 9, 0, 0},      // half of what is used + 1
        {10, 4, 32, 0},    // more than used: full
        {3, 9, -12, 2},    // trunc(0.3 x 64 - 32) = -12
        {-5, 4, -32, 2},   // produced below 0: none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.produced << " of " << c.used);
        side_power_produced[0] = c.produced;
        side_power_used[0] = c.used;
        supply_warning_word = 0;
        for (i32 i = 0; i < 40; ++i) hud_draw_air_gauge();
        EXPECT_EQ(air_needle, c.needle);
        EXPECT_EQ(supply_warning_word, c.warning);
    }
    side_power_produced[0] = 1;
    side_power_used[0] = 0;
}

TEST_F(MenuBar, TheNeedleMovesTwoAFrame) {
    art(HUD_ART_AIR_GAUGE, 64, 8, img_pixel(20, 20, 20));
    side_power_produced[0] = 10;
    side_power_used[0] = 4;
    std::vector<i32> needles;
    for (i32 i = 0; i < 4; ++i) {
        hud_draw_air_gauge();
        needles.push_back(air_needle);
    }
    EXPECT_EQ(needles, (std::vector<i32>{2, 4, 6, 8}));
    // The face shows from the centre to the needle, and the eight centre columns.
    clear_frame();
    hud_draw_air_gauge();
    const i32 centre = w - 32 - 16;
    EXPECT_EQ(count_in_row(7, 0, w, img_pixel(20, 20, 20)), 4 + 10);
    EXPECT_NE(at(centre - 4, 7), BACKGROUND);
    EXPECT_EQ(at(centre - 5, 7), BACKGROUND);
    EXPECT_NE(at(centre + 9, 7), BACKGROUND);
    EXPECT_EQ(at(centre + 10, 7), BACKGROUND);
    side_power_produced[0] = 1;
    side_power_used[0] = 0;
}

TEST_F(MenuBar, CountdownBarsFillWithHealthAndEighths) {
    const u16 green = img_pixel(0, 31, 0), red = img_pixel(31, 0, 0), blue = img_pixel(0, 0, 31), grey = img_pixel(9, 9, 9);
    art(HUD_ART_STATUS_1, 20, 4, green);
    art(HUD_ART_STATUS_1 + 1, 20, 4, red);
    art(HUD_ART_STATUS_1 + 4, 20, 4, blue);
    art(HUD_ART_STATUS_1 + 5, 20, 4, grey);
    struct Case {
        const char* what;
        i32 max, per_unit, lost, damage, eighths;
        i32 green_columns, blue_columns;
    };
    const Case cases[] = {
        {"whole", 100, 100, 0, 0, 8, 19, 19},
        {"half", 100, 100, 0, 50, 4, 10, 10},
        {"past its maximum", 100, 100, 1, 50, 0, 0, 0},
        {"no maximum, damaged", 0, 10, 0, 5, 2, 0, 5},
        {"no maximum, whole", 0, 10, 0, 0, 1, 0, 2},
    };
    const i32 row = tank(300, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectRecord& o = object_table[row];
        o.max_health = c.max;
        o.unit_health = c.per_unit;
        o.units_lost = c.lost;
        o.unit_damage = c.damage;
        o.countdown_step = c.eighths;
        clear_frame();
        hud_draw_countdown_bar(row, 100, 100);
        EXPECT_EQ(count_in_row(101, 100, 120, green), c.green_columns);
        EXPECT_EQ(count_in_row(101, 100, 120, red), 20 - c.green_columns);
        EXPECT_EQ(count_in_row(113, 100, 120, blue), c.blue_columns);
        clear_frame();
        hud_draw_countdown_bar_depth(row, 100, 100);
        EXPECT_EQ(count_in_row(113, 100, 120, blue) + count_in_row(113, 100, 120, grey), 0);
    }
    // Too near the right or bottom edge: nothing.
    clear_frame();
    hud_draw_countdown_bar(row, w - 20, 100);
    hud_draw_countdown_bar(row, 100, h - 16);
    hud_draw_countdown_bar(row, -1, 100);
    EXPECT_EQ(std::count(frame_pixels.begin(), frame_pixels.end(), BACKGROUND), static_cast<i64>(w) * h);
}

TEST_F(MenuBar, TheEdgeArrowPointsTowardTheTrackedUnit) {
    const i32 arrows[] = {HUD_ART_ARROW_N, HUD_ART_ARROW_NE, HUD_ART_ARROW_E, HUD_ART_ARROW_SE,
                          HUD_ART_ARROW_S, HUD_ART_ARROW_SW, HUD_ART_ARROW_W, HUD_ART_ARROW_NW};
    for (i32 k = 0; k < 8; ++k) art(arrows[k], 16, 16, img_pixel(4 * k, 31, 0));
    struct Case {
        i32 dx, dy;
        i32 arrow;
        i32 x, y;
    };
    const i32 m = (600 - 18) / 2 + 18;
    const Case cases[] = {
        {0, -1, 0, 392, 18},  {1, -1, 1, 784, 18},  {1, 0, 2, 784, m},  {1, 1, 3, 784, 584},
        {0, 1, 4, 392, 584},  {-1, 1, 5, 0, 584},   {-1, 0, 6, 0, m},   {-1, -1, 7, 0, 18},
    };
    camera_x = 5000;
    camera_y = 5000;
    camera_follow_mode = CAMERA_FOLLOW;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arrow);
        const i32 row = tank(5000 + 2000 * c.dx, 5000 + 2000 * c.dy);
        object_table[row].screen_x = -50;  // off screen
        camera_followed_row = row;
        clear_frame();
        hud_draw_edge_arrow();
        EXPECT_EQ(at(c.x + 5, c.y + 5), img_pixel(4 * c.arrow, 31, 0));
        // On screen, however far the camera: nothing.
        object_table[row].screen_x = 300;
        object_table[row].screen_y = 300;
        clear_frame();
        hud_draw_edge_arrow();
        EXPECT_EQ(std::count(frame_pixels.begin(), frame_pixels.end(), BACKGROUND), static_cast<i64>(w) * h);
    }
}

TEST_F(MenuBar, TheEdgeArrowFollowsCarriersAndSurvivesALoopOfThem) {
    art(HUD_ART_ARROW_E, 16, 16, img_pixel(31, 31, 0));
    camera_x = camera_y = 5000;
    camera_follow_mode = CAMERA_LOCATE;
    const i32 rider = tank(5000, 5000), truck = tank(7000, 5000);
    object_table[rider].carrier = truck + 1;
    object_table[rider].screen_x = object_table[rider].screen_y = 300;  // not drawn while carried
    object_table[truck].screen_x = 900;
    camera_followed_row = rider;
    hud_draw_edge_arrow();
    EXPECT_EQ(at(784 + 5, (600 - 18) / 2 + 18 + 5), img_pixel(31, 31, 0));
    object_table[truck].carrier = rider + 1;  // a loop a save could hold
    hud_draw_edge_arrow();
    camera_follow_mode = CAMERA_FREE;
}

TEST_F(MenuBar, TheSelectionCapCountsClicksAcrossAWideScreen) {
    screen(1280, 960);
    std::vector<i32> rows;
    for (i32 i = 0; i < 300; ++i) {
        rows.push_back(tank(100 + i, 100));
        object_table[rows.back()].selection = 1;
    }
    hud_multi_selection_count = 1;
    move(1200, 900);  // right of x 1024
    inject_mouse_button(HOST_BUTTON_RIGHT, true);
    plat_pump_frame();
    hud_cap_selection_on_release();
    inject_mouse_button(HOST_BUTTON_RIGHT, false);
    plat_pump_frame();
    i32 kept = 0;
    for (i32 r : rows) kept += object_table[r].selection > 0;
    EXPECT_EQ(kept, 256);
    EXPECT_GT(object_table[rows[255]].selection, 0);
    EXPECT_EQ(object_table[rows[256]].selection, 0);
    hud_multi_selection_count = 0;
}

TEST_F(MenuBar, SmallTestsOfTheSelectionCode) {
    const i32 row = tank(300, 300);
    ObjectRecord& o = object_table[row];
    struct Case {
        i32 sx, sy, off;
    };
    for (const Case& c : {Case{0, 18, 0}, Case{800, 600, 0}, Case{-1, 300, 1}, Case{300, 17, 1}, Case{801, 300, 1},
                          Case{300, 601, 1}}) {
        o.screen_x = c.sx;
        o.screen_y = c.sy;
        EXPECT_EQ(hud_object_off_screen(row), c.off) << c.sx << "," << c.sy;
    }
    o.vel_x = o.vel_y = 0.0f;
    o.speed = 9.0f;
    EXPECT_EQ(hud_moving_unit_speed_factor(row), 0);
    o.vel_x = 0.5f;
    EXPECT_EQ(hud_moving_unit_speed_factor(row), 4);
    hud_multi_selection_count = 2;
    EXPECT_EQ(hud_has_multi_selection(), 1);
    hud_multi_selection_count = 0;
    EXPECT_EQ(hud_has_multi_selection(), 0);
    key('Q', true);
    EXPECT_NE(hud_key_down_without_ctrl('Q'), 0);
    key(VK_CONTROL, true);
    EXPECT_EQ(hud_key_down_without_ctrl('Q'), 0);
    key(VK_CONTROL, false);
    key('Q', false);
}

}  // namespace

namespace {

// The editor's attribute panels write their labels through the HUD: the text
// lands at the panel's corner plus the offset, exactly where the same text
// drawn straight at that point lands, and a panel dragged partly off the
// screen loses only what is off it.
TEST_F(MenuBar, PanelTextStandsAtThePanelsCornerPlusTheOffset) {
    img_set_text_shadow(0, 0, 0);
    img_select_font(0, 256, 256, 256);
    const auto bounds = [&](i32* x0, i32* y0, i32* x1, i32* y1) {
        *x0 = w, *y0 = h, *x1 = -1, *y1 = -1;
        for (i32 y = 0; y < h; ++y)
            for (i32 x = 0; x < w; ++x)
                if (at(x, y) != BACKGROUND) {
                    *x0 = std::min(*x0, x), *y0 = std::min(*y0, y);
                    *x1 = std::max(*x1, x), *y1 = std::max(*y1, y);
                }
    };
    struct Case {
        i32 ox, oy;  // the panel's corner
        i32 dx, dy;
    };
    const i32 saved_x = attribute_panel_x, saved_y = attribute_panel_y;
    EXPECT_EQ(saved_x, 0);
    EXPECT_EQ(saved_y, 0);
    for (const Case& c : {Case{0, 0, 56, 44}, Case{120, 80, 56, 44}, Case{300, 200, 150, 60}, Case{-40, 10, 56, 44},
                          Case{700, 550, 56, 44}}) {
        SCOPED_TRACE(testing::Message() << "corner " << c.ox << "," << c.oy << " offset " << c.dx << "," << c.dy);
        attribute_panel_x = c.ox;
        attribute_panel_y = c.oy;
        clear_frame();
        hud_draw_panel_text("Passable", c.dx, c.dy);
        const std::vector<u16> drawn(frame_pixels);
        clear_frame();
        img_draw_text("Passable", c.ox + c.dx, c.oy + c.dy);
        EXPECT_EQ(drawn, frame_pixels);
        i32 x0, y0, x1, y1;
        bounds(&x0, &y0, &x1, &y1);
        ASSERT_GE(x1, 0) << "nothing drawn";
        // The text starts at the point and stands on the baseline there.
        EXPECT_GE(x0, std::max(0, c.ox + c.dx));
        EXPECT_LT(x0, std::max(0, c.ox + c.dx) + 8);
        EXPECT_LE(y1, c.oy + c.dy + img_text_height("Passable"));
        EXPECT_GE(y0, c.oy + c.dy - img_text_height("Passable"));
    }
    attribute_panel_x = saved_x;
    attribute_panel_y = saved_y;
}

}  // namespace

}  // namespace hud_menu_bar_test_cpp
