// The campaign menu as a player meets it: a main menu page that lists the
// campaign's missions by their titles, the first one open and the next one
// locked; the pointer lights the open title up, and a click on it starts
// that mission.
#include <regex>

#include "app/x_session.h"

namespace campaign_menu_e2e_test_cpp {

namespace {

using namespace e2e;

constexpr int US_X = 362, FIRST_ROW_Y = 200, ROW_STEP = 16;

// Pixels of a title's row (its glyphs stand above the baseline) that the test holds.
template <typename F> int row_pixels(const Shot& s, int row, F test) {
    int n = 0;
    const int base = FIRST_ROW_Y + ROW_STEP * row;
    for (int y = base - 12; y < base + 3; ++y)
        for (int x = US_X; x < US_X + 200 && x < s.w; ++x) n += test(s.at(x, y)) ? 1 : 0;
    return n;
}
bool light(const unsigned char* p) { return p[0] > 150 && p[1] > 150 && p[2] > 150; }
bool amber(const unsigned char* p) { return p[0] > 170 && p[1] > 140 && p[2] < 110; }
bool bright(const unsigned char* p) { return p[0] > 120 || p[1] > 120 || p[2] > 120; }

// The demo mission under a campaign number, with a title of its own.
void copy_mission(const std::string& root, int number, const char* title) {
    const std::string missions = root + "/data/missions/";
    char to[16];
    std::snprintf(to, sizeof to, "miss%02d", number);
    for (const char* ext : {".mis", ".fis", ".trg"}) {
        std::ifstream in(missions + "miss01" + ext, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string renamed = std::regex_replace(text.str(), std::regex("MISSION_DESC \"[^\"]*\""),
                                                       std::string("MISSION_DESC \"") + title + "\"");
        std::ofstream(missions + to + ext, std::ios::binary | std::ios::trunc) << renamed;
    }
}

TEST(CampaignMenuEndToEnd, TheOpenTitleLightsUpAndAClickStartsItsMission) {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!have_tool(tool)) GTEST_SKIP() << tool << " is missing: scripts/install-deps installs it";
    GameRun game;
    const std::string root = game.folder.root();
    ASSERT_TRUE(copy_demo_data(root)) << "no demo data set";
    quiet_mission_messages(root);
    std::filesystem::create_directories(root + "/data/gamesave");
    copy_mission(root, 10, "First Landing");
    copy_mission(root, 11, "Second Wave");
    // The main menu becomes the campaign's page; its exit button carries
    // the menu.
    std::ofstream(root + "/data/mnc/gamesel/page1.pgs", std::ios::binary | std::ios::trunc)
        << "ENABLE_E\nBACKGROUND 1 14 22 40\n!menu\nTRANSPARENT_IMAGE -gamesel\\tgas\\EXbUtt.tga 20 520 0 0 0\n"
           "CAMPAIGN_MENU menu 0\nWAIT_FOREVER\n";
    ASSERT_FALSE(game.server.display().empty()) << "the virtual X server did not start";
    Session& s = game.session;
    ASSERT_TRUE(s.start(root));
    ASSERT_TRUE(s.find_window(60000)) << s.log();
    note("window mapped");

    Shot menu;
    ASSERT_TRUE(s.wait_for(60000, &menu, [](const Shot& shot) {
        return menu_shown(shot) && row_pixels(shot, 0, light) > 20;
    })) << "no campaign menu\n" << s.log();
    note("campaign menu shown");
    EXPECT_EQ(row_pixels(menu, 1, bright), 0) << "the second mission is not locked";
    EXPECT_GT(row_pixels(menu, 1, [](const unsigned char* p) { return p[0] > 30; }), 10) << "no locked title drawn";

    s.point(US_X + 20, FIRST_ROW_Y - 3);
    Shot lit;
    EXPECT_TRUE(s.wait_for(20000, &lit, [](const Shot& shot) { return row_pixels(shot, 0, amber) > 20; }))
        << "the title under the pointer does not light up";
    note("title lit; clicking it");

    s.click(US_X + 20, FIRST_ROW_Y - 3);
    Shot mission;
    const std::string& snapshot = game.snapshot_path;
    EXPECT_TRUE(s.wait_for(120000, &mission, [&](const Shot& shot) {
        return !menu_shown(shot) && std::filesystem::exists(snapshot) &&
               std::filesystem::file_size(snapshot) == 18 + 320 * 256 * 2;
    })) << "the mission did not start\n" << s.log();
    note("mission view up");
}

}  // namespace

}  // namespace campaign_menu_e2e_test_cpp
