// The settings screen as a player meets it: SETTINGS on the main menu opens
// it, a click on the shadows lamp puts it out, and Apply goes back to the
// menu with the switch kept in the settings file.
#include <fstream>
#include <iterator>

#include "app/x_session.h"

namespace {

using namespace e2e;

constexpr int SETTINGS_X = 500, SETTINGS_Y = 525;
constexpr int LAMP_X = 635, SHADOWS_Y = 121;
constexpr int APPLY_X = 600, APPLY_Y = 568;
constexpr int SHADOWS_OFFSET = 0x628;

// The lamp of a switch that is on is bright green.
bool lamp_on(const Shot& s, int y) { return s.w >= 800 && near(s.at(LAMP_X, y), 66, 255, 66, 40); }
// The settings backdrop: its panel behind the switches is dark blue, not the menu's.
bool settings_shown(const Shot& s) { return s.w >= 800 && !menu_shown(s) && lamp_on(s, 142); }

TEST(SettingsEndToEnd, AClickPutsOutTheShadowsAndApplyKeepsIt) {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!have_tool(tool)) GTEST_SKIP() << tool << " is missing: scripts/install-deps installs it";
    GameRun game;
    const std::string root = game.folder.root();
    ASSERT_TRUE(copy_demo_data(root)) << "no demo data set";
    std::filesystem::create_directories(root + "/data/gamesave");
    ASSERT_FALSE(game.server.display().empty()) << "the virtual X server did not start";
    Session& s = game.session;
    ASSERT_TRUE(s.start(root));
    ASSERT_TRUE(s.find_window(60000)) << s.log();
    Shot shot;
    ASSERT_TRUE(s.wait_for(60000, &shot, menu_shown)) << "no main menu\n" << s.log();
    note("menu shown; clicking SETTINGS");

    s.click(SETTINGS_X, SETTINGS_Y);
    ASSERT_TRUE(s.wait_for(30000, &shot, settings_shown)) << "no settings screen\n" << s.log();
    EXPECT_TRUE(lamp_on(shot, SHADOWS_Y)) << "shadows start on";
    note("settings shown; clicking the shadows lamp");

    s.click(LAMP_X, SHADOWS_Y);
    EXPECT_TRUE(s.wait_for(20000, &shot, [](const Shot& sh) { return settings_shown(sh) && !lamp_on(sh, SHADOWS_Y); }))
        << "the shadows lamp stays on\n" << s.log();
    note("shadows off; applying");

    s.click(APPLY_X, APPLY_Y);
    const std::string file = root + "/data/gamesave/config.gam";
    EXPECT_TRUE(s.wait_for(30000, &shot, [&](const Shot& sh) { return menu_shown(sh) && std::filesystem::exists(file); }))
        << "Apply did not go back to the menu with the file written\n" << s.log();
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 3248u);
    EXPECT_EQ(bytes[SHADOWS_OFFSET], 0) << "shadows not stored off";
}

}  // namespace
