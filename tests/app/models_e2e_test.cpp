// The demo's 3D models as a player sees them, in a real X window with real X
// input. The player holds the arrow keys until the view stops at the map's
// south-west corner, then drags it with Alt and the right button onto the
// corner where the models stand: each side's armoured car in its own
// camouflage, the jet overhead with its shadow on the ground below it, the
// windmill. The game is played twice, once with shadows on and once with the
// settings file saying off; round the models the two pictures differ only
// where shadows fall, and only by being darker there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/config.h"
#include "x_session.h"

namespace models_e2e_test_cpp {

namespace {

using namespace e2e;

// Where things stand on the screen once the view has stopped at the corner
// (camera 400, 4829 for an 800 x 600 window under its 18-row menu bar) and
// been dragged 250 east and 100 north: world (x, y) shows at (x - 250, y - 4420),
// the cars clear of the lower panel, which covers the window from row 449.
constexpr int DRAG_FROM_X = 500, DRAG_FROM_Y = 250, DRAG_TO_X = 250, DRAG_TO_Y = 350;
struct Place {
    const char* what;
    int x, y;
};
constexpr Place US_CAR{"the US armoured car", 550, 380};
constexpr Place ILA_CAR{"the I.L.A. armoured car", 700, 380};
constexpr Place JET{"the jet, lifted", 650, 104};
constexpr Place JET_GROUND{"the ground below the jet", 650, 230};
// The part of the view the shadow check looks at: the cars, the jet and the
// ground below it.
constexpr int MODELS_LEFT = 480, MODELS_RIGHT = 760, MODELS_TOP = 60, MODELS_BOTTOM = 420;
// The pointer rests here, out of the way of the models and of the grass
// sampled below: the game marks the ground under it.
constexpr Place POINTER{"the pointer", 200, 250};

// The settings file a player leaves behind: 800 x 600, shadows as given.
void write_settings(const std::string& root, bool shadows) {
    cfg_set_defaults(CFG_RESOLUTION_800, 0);
    config_block.shadows_on = shadows ? 1 : 0;
    std::vector<u8> image(CONFIG_BLOCK_SIZE);
    cfg_encode(config_block, image.data());
    std::filesystem::create_directories(root + "/data/gamesave");
    std::ofstream(root + "/data/gamesave/config.gam", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
}

// Plays the demo mission and brings the view onto the model corner.
::testing::AssertionResult view_the_models(GameRun& game, bool shadows, Shot* shot) {
    write_settings(game.folder.root(), shadows);
    Shot menu;
    const ::testing::AssertionResult up = play_demo_mission(game, &menu);
    if (!up) return up;
    Session& s = game.session;
    // The pointer rests mid-view, where it scrolls nothing.
    s.point(400, 300);
    note("holding Down, then Left, until the view stops at the corner");
    // Held long enough for a slow machine too: some 40 frames reach the edge.
    s.press_for("Down", 12000);
    s.press_for("Left", 6000);
    note("dragging the view onto the models");
    s.alt_drag(DRAG_FROM_X, DRAG_FROM_Y, DRAG_TO_X, DRAG_TO_Y);
    s.point(POINTER.x, POINTER.y);
    pause_ms(1500);
    if (!s.shoot(shot, shadows ? "models-shadows" : "models-no-shadows"))
        return ::testing::AssertionFailure() << "no screenshot\n" << s.log();
    return ::testing::AssertionSuccess();
}

bool within(int x, int y, Place p, int half_w, int half_h) {
    return std::abs(x - p.x) <= half_w && std::abs(y - p.y) <= half_h;
}

// The colours of the demo's grass, from a corner of the view where nothing
// stands (below the menu bar; the lower panel and its mini-map cover the
// bottom of the window). The grass is drawn from noise, so the corner holds
// a few hundred of them, all greens.
std::vector<unsigned> grass_colours(const Shot& s) {
    std::vector<unsigned> colours;
    for (int y = 40; y < 140; ++y)
        for (int x = 20; x < 120; ++x) {
            const unsigned char* p = s.at(x, y);
            const unsigned c = p[0] << 16 | p[1] << 8 | p[2];
            if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
        }
    return colours;
}

// Of what is not grass round a place: pixels with more green than red, and
// with more red than green.
struct Hues {
    int green = 0, red = 0, other = 0;
};
Hues hues_at(const Shot& s, Place p, const std::vector<unsigned>& grass) {
    Hues h;
    for (int y = p.y - 20; y <= p.y + 20; ++y)
        for (int x = p.x - 30; x <= p.x + 30; ++x) {
            const unsigned char* q = s.at(x, y);
            if (std::find(grass.begin(), grass.end(), unsigned(q[0] << 16 | q[1] << 8 | q[2])) != grass.end()) continue;
            if (q[1] > q[0])
                ++h.green;
            else if (q[0] > q[1])
                ++h.red;
            else
                ++h.other;
        }
    return h;
}

TEST(ModelsEndToEnd, EachSideInItsCamouflageAndShadowsOffTakesAwayOnlyTheShadows) {
    Shot with, without;
    {
        GameRun game;
        ASSERT_TRUE(view_the_models(game, true, &with));
    }
    {
        GameRun game;
        ASSERT_TRUE(view_the_models(game, false, &without));
    }
    ASSERT_EQ(with.w, 800);
    ASSERT_EQ(with.h, 600);
    ASSERT_EQ(without.w, with.w);
    ASSERT_EQ(without.h, with.h);

    // The models, drawn where the keys and the drag brought them; the cars
    // in the picture without shadows, where every pixel that is not grass
    // is the car's own.
    const std::vector<unsigned> grass = grass_colours(without);
    ASSERT_LE(grass.size(), 600u) << "the corner of the view is not plain grass";
    for (unsigned c : grass) ASSERT_GT((c >> 8) & 0xFF, c >> 16) << "the corner of the view is not plain grass";
    const Hues us = hues_at(without, US_CAR, grass), ila = hues_at(without, ILA_CAR, grass);
    EXPECT_GT(us.green + us.red + us.other, 200) << US_CAR.what << " is not in view";
    EXPECT_GT(ila.green + ila.red + ila.other, 200) << ILA_CAR.what << " is not in view";
    EXPECT_GT(us.green, 2 * us.red) << US_CAR.what << " is not in its green camouflage";
    EXPECT_GT(ila.red, 4 * ila.green) << ILA_CAR.what << " is not in its sand camouflage";
    for (const Shot* s : {&with, &without}) {
        const Hues jet = hues_at(*s, JET, grass);
        EXPECT_GT(jet.green + jet.red + jet.other, 150) << JET.what << " is not in view";
    }

    // Shadows off: round the cars and the jet only darker pixels come back
    // to the ground's colour, and only where shadows fall. (Elsewhere the
    // two games may differ: the windmill's sails, the pointer, notices.)
    int under_jet = 0, under_cars = 0, elsewhere = 0;
    for (int y = MODELS_TOP; y <= MODELS_BOTTOM; ++y)
        for (int x = MODELS_LEFT; x <= MODELS_RIGHT; ++x) {
            const unsigned char* a = with.at(x, y);
            const unsigned char* b = without.at(x, y);
            if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) continue;
            ASSERT_TRUE(a[0] <= b[0] && a[1] <= b[1] && a[2] <= b[2])
                << "at " << x << ", " << y << " shadows on shows " << int(a[0]) << " " << int(a[1]) << " " << int(a[2])
                << ", off " << int(b[0]) << " " << int(b[1]) << " " << int(b[2]);
            if (within(x, y, JET_GROUND, 35, 35))
                ++under_jet;
            else if (within(x, y, US_CAR, 30, 20) || within(x, y, ILA_CAR, 30, 20))
                ++under_cars;
            else
                ++elsewhere;
            EXPECT_FALSE(within(x, y, JET, 30, 20)) << "the jet itself changed at " << x << ", " << y;
        }
    EXPECT_GT(under_jet, 40) << "no shadow below the jet";
    EXPECT_GT(under_cars, 20) << "no shadows under the cars";
    EXPECT_EQ(elsewhere, 0) << "shadows off changed the picture away from the models";
}

// Shadows switched off from the mission's own menu go at once: the player
// opens the drop-down menu, picks SETTINGS, puts out the shadows lamp and
// applies, and back in the mission the ground below the jet is no longer
// darkened.
constexpr int MENU_BUTTON_X = 30, MENU_BUTTON_Y = 14;
constexpr int MENU_SETTINGS_X = 34, MENU_SETTINGS_Y = 90;
// The trails lamp, on in the settings file written here, tells the screen.
constexpr int LAMP_X = 635, SHADOWS_Y = 121, SWITCHES_Y = 163;
constexpr int APPLY_X = 600, APPLY_Y = 568;
bool lamp_on(const Shot& s, int y) { return s.w >= 800 && near(s.at(LAMP_X, y), 66, 255, 66, 40); }

TEST(ModelsEndToEnd, ShadowsSwitchedOffInTheMissionsSettingsGoAtOnce) {
    GameRun game;
    Shot with;
    ASSERT_TRUE(view_the_models(game, true, &with));
    Session& s = game.session;
    note("the mission's menu, then SETTINGS");
    Shot shot;
    bool shown = false;
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        s.click(MENU_BUTTON_X, MENU_BUTTON_Y);
        s.point(MENU_SETTINGS_X, MENU_SETTINGS_Y);
        pause_ms(1500);  // the sheet drops into place
        s.click(MENU_SETTINGS_X, MENU_SETTINGS_Y);
        shown = s.wait_for(15000, &shot, [](const Shot& sh) { return lamp_on(sh, SWITCHES_Y) && lamp_on(sh, SHADOWS_Y); });
    }
    ASSERT_TRUE(shown) << "no settings screen from the mission's menu\n" << s.log();
    note("putting out the shadows lamp and applying");
    s.click(LAMP_X, SHADOWS_Y);
    ASSERT_TRUE(s.wait_for(20000, &shot, [](const Shot& sh) { return lamp_on(sh, SWITCHES_Y) && !lamp_on(sh, SHADOWS_Y); }))
        << "the shadows lamp stays on\n" << s.log();
    s.click(APPLY_X, APPLY_Y);
    s.point(POINTER.x, POINTER.y);
    ASSERT_TRUE(s.wait_for(20000, &shot, [](const Shot& sh) { return sh.w >= 800 && !lamp_on(sh, SWITCHES_Y); }))
        << "the mission does not come back\n" << s.log();
    pause_ms(1500);
    Shot after;
    ASSERT_TRUE(s.shoot(&after, "models-shadows-switched-off")) << s.log();
    ASSERT_EQ(after.w, with.w);
    ASSERT_EQ(after.h, with.h);
    const std::vector<unsigned> grass = grass_colours(after);
    const Hues jet = hues_at(after, JET, grass);
    EXPECT_GT(jet.green + jet.red + jet.other, 150) << JET.what << " is not in view after the settings";
    // Below the jet the ground comes back lighter where its shadow lay.
    int lighter = 0;
    for (int y = JET_GROUND.y - 35; y <= JET_GROUND.y + 35; ++y)
        for (int x = JET_GROUND.x - 35; x <= JET_GROUND.x + 35; ++x) {
            const unsigned char* a = with.at(x, y);
            const unsigned char* b = after.at(x, y);
            lighter += a[0] + a[1] + a[2] < b[0] + b[1] + b[2];
        }
    EXPECT_GT(lighter, 40) << "the jet's shadow stays on the ground";
}

}  // namespace

}  // namespace models_e2e_test_cpp
