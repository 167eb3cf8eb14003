// The settings screen as a player meets it: SETTINGS on the main menu opens
// it, a click on the shadows lamp puts it out, and Apply goes back to the
// menu with the switch kept in the settings file. Changed settings outlive
// the program: started again, the screen shows them as they were left.
#include <cstring>
#include <fstream>
#include <iterator>

#include "app/x_session.h"

namespace settings_e2e_test_cpp {

namespace {

using namespace e2e;

constexpr int SETTINGS_X = 500, SETTINGS_Y = 525;
constexpr int LAMP_X = 635, SHADOWS_Y = 121;
constexpr int APPLY_X = 600, APPLY_Y = 568;
// Byte offsets into config.gam, which both tests expect to be 3248 bytes long; the furthest,
// 0x628, is byte 1576.
constexpr int SHADOWS_OFFSET = 0x628;
constexpr int MUSIC_OFFSET = 0x608, RESOLUTION_OFFSET = 0x61C;
constexpr int BAR_X = 589, MUSIC_Y = 347;
constexpr int RES_X = 500, RES_1024_Y = 290;
// Somewhere on the backdrop, over no control.
constexpr int REST_X = 20, REST_Y = 20;

// The lamp of a switch that is on is bright green.
bool lamp_on(const Shot& s, int y) { return s.w >= 800 && near(s.at(LAMP_X, y), 66, 255, 66, 40); }
// The settings backdrop: its panel behind the switches is dark blue, not the menu's.
bool settings_shown(const Shot& s) { return s.w >= 800 && !menu_shown(s) && lamp_on(s, 142); }

TEST(SettingsEndToEnd, AClickPutsOutTheShadowsAndApplyKeepsIt) {
    // GTEST_SKIP returns from the test, so a machine lacking a tool leaves before GameRun is
    // built.
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!have_tool(tool)) GTEST_SKIP() << tool << " is missing: scripts/install-deps installs it";
    GameRun game;
    const std::string root = game.folder.root();
    Session& s = game.session;
    Shot shot;
    ASSERT_TRUE(open_main_menu(game, &shot));
    note("menu shown; clicking SETTINGS");

    s.click(SETTINGS_X, SETTINGS_Y);
    ASSERT_TRUE(s.wait_for(30000, &shot, settings_shown)) << "no settings screen\n" << s.log();
    // The starting state matters: if the lamp were out already, the wait for it to go out could
    // pass on a shot taken before the click took effect.
    EXPECT_TRUE(lamp_on(shot, SHADOWS_Y)) << "shadows start on";
    note("settings shown; clicking the shadows lamp");

    s.click(LAMP_X, SHADOWS_Y);
    // A dark lamp pixel alone would also fit other screens, so settings_shown must hold too. It
    // looks at a different lamp, at y 142, which this click leaves alone.
    EXPECT_TRUE(s.wait_for(20000, &shot, [](const Shot& sh) { return settings_shown(sh) && !lamp_on(sh, SHADOWS_Y); }))
        << "the shadows lamp stays on\n" << s.log();
    note("shadows off; applying");

    s.click(APPLY_X, APPLY_Y);
    const std::string file = root + "/data/gamesave/config.gam";
    // The menu alone would not prove that anything was saved, so the file has to exist in the same
    // poll.
    EXPECT_TRUE(s.wait_for(30000, &shot, [&](const Shot& sh) { return menu_shown(sh) && std::filesystem::exists(file); }))
        << "Apply did not go back to the menu with the file written\n" << s.log();
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened reads as an empty string; stopping here keeps the index
    // below within the bytes.
    ASSERT_EQ(bytes.size(), 3248u);
    EXPECT_EQ(bytes[SHADOWS_OFFSET], 0) << "shadows not stored off";
}

// Three parts of the screen that show a setting: the music bar, the shadows
// lamp and the resolution buttons.
struct Area {
    const char* what;
    int x0, y0, x1, y1;
};
// The edges are inclusive: the lamp's rectangle runs from x 627 to 643 and y 116 to 126, 17 x 11 =
// 187 pixels.
constexpr Area areas[] = {
    {"the music bar", BAR_X - 4, MUSIC_Y - 5, BAR_X + 96, MUSIC_Y + 5},
    {"the shadows lamp", LAMP_X - 8, SHADOWS_Y - 5, LAMP_X + 8, SHADOWS_Y + 5},
    {"the resolution buttons", RES_X - 50, RES_1024_Y - 50, RES_X + 50, RES_1024_Y + 8},
};
// Counts the pixels of r in which the two shots differ by more than a tolerance of 12, so slight
// shading differences do not count.
int differing(const Shot& a, const Shot& b, const Area& r) {
    int n = 0;
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x) {
            const unsigned char* p = b.at(x, y);
            n += !near(a.at(x, y), p[0], p[1], p[2], 12);
        }
    return n;
}

// A missing file gives an empty string, which the callers' size check or comparison then reports.
std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
// Copies the word in the machine's own byte order, with no need for alignment. The caller must
// first make sure that offset + 4 lies within bytes.
int word_at(const std::string& bytes, int offset) {
    int v = 0;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

// Clicks up to three times, waiting up to 10 seconds after each; on success the shot holds the
// settings screen.
bool open_settings(Session& s, Shot* shot) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        note("SETTINGS");
        s.click(SETTINGS_X, SETTINGS_Y);
        if (s.wait_for(10000, shot, settings_shown)) return true;
    }
    return false;
}
// The screen as it stands with the pointer resting off the controls.
bool settle(Session& s, Shot* shot, const char* name) {
    // The pointer goes to the same spot outside all the compared areas before each shot, so a
    // drawn cursor cannot count as a changed setting.
    s.point(REST_X, REST_Y);
    pause_ms(1000);
    return s.shoot(shot, name);
}

// Compares three settled shots: the defaults, the changed screen and the screen after a restart.
// The last must match the second and differ from the first, while the file's bytes stay as Apply
// left them.
TEST(SettingsEndToEnd, AVolumeASwitchAndTheResolutionOutliveARestart) {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!have_tool(tool)) GTEST_SKIP() << tool << " is missing: scripts/install-deps installs it";
    GameRun game;
    const std::string root = game.folder.root();
    Session& s = game.session;
    Shot shot, defaults, changed, reopened;
    ASSERT_TRUE(open_main_menu(game, &shot));
    ASSERT_TRUE(open_settings(s, &shot)) << "no settings screen\n" << s.log();
    ASSERT_TRUE(settle(s, &defaults, "defaults"));

    note("the music bar, the shadows lamp, 1024 x 768");
    s.click(BAR_X + 50, MUSIC_Y);
    s.click(LAMP_X, SHADOWS_Y);
    s.click(RES_X, RES_1024_Y);
    // This wait sees only the lamp; the music bar and the resolution get their time to redraw from
    // the pause in settle.
    ASSERT_TRUE(s.wait_for(20000, &shot, [](const Shot& sh) { return settings_shown(sh) && !lamp_on(sh, SHADOWS_Y); }))
        << "the shadows lamp stays on\n" << s.log();
    ASSERT_TRUE(settle(s, &changed, "changed"));
    // Shows that each area really reacts to its setting; otherwise the match after the restart
    // would prove nothing.
    for (const Area& a : areas) EXPECT_GT(differing(defaults, changed, a), 8) << a.what << " did not change";

    note("Apply");
    s.click(APPLY_X, APPLY_Y);
    const std::string file = root + "/data/gamesave/config.gam";
    ASSERT_TRUE(s.wait_for(30000, &shot, [&](const Shot& sh) { return menu_shown(sh) && std::filesystem::exists(file); }))
        << "Apply did not go back to the menu with the file written\n" << s.log();
    const std::string applied = file_bytes(file);
    ASSERT_EQ(applied.size(), 3248u);
    // The click fell 50 pixels right of BAR_X, at x 639, and the stored word for that is 550, not
    // 50.
    EXPECT_EQ(word_at(applied, MUSIC_OFFSET), 550) << "the music bar at 50";
    EXPECT_EQ(word_at(applied, SHADOWS_OFFSET), 0);
    EXPECT_EQ(word_at(applied, RESOLUTION_OFFSET), 4) << "1024 x 768";
    leave_program(s);
    // The first run must be over before the same session starts the program again on the same
    // folder.
    ASSERT_TRUE(s.game().wait_end(20000)) << "the game did not end\n" << s.log();
    EXPECT_EQ(s.game().code(), 0) << s.log();

    note("started again");
    ASSERT_TRUE(s.start(root));
    ASSERT_TRUE(s.find_window(60000)) << s.log();
    ASSERT_TRUE(s.wait_for(60000, &shot, menu_shown)) << "no main menu after the restart\n" << s.log();
    // The bytes were read before the program left, so a rewrite on the way out would show here as
    // well.
    EXPECT_EQ(file_bytes(file), applied) << "starting changed the settings file";
    const bool shown = open_settings(s, &shot);
    ASSERT_TRUE(shown) << "no settings screen after the restart\n" << s.log();
    ASSERT_TRUE(settle(s, &reopened, "reopened"));
    // At most 4 stray pixels may differ from the changed screen, but more than 8 must differ from
    // the defaults, so one picture cannot pass for both.
    for (const Area& a : areas) {
        EXPECT_LE(differing(changed, reopened, a), 4) << a.what << " is not shown as it was left";
        EXPECT_GT(differing(defaults, reopened, a), 8) << a.what << " shows the default";
    }
    EXPECT_FALSE(lamp_on(reopened, SHADOWS_Y));
    // Opening the screen without Apply must leave the file untouched.
    EXPECT_EQ(file_bytes(file), applied);
}

}  // namespace

}  // namespace settings_e2e_test_cpp
