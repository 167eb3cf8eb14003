// What a new player meets before the first mission, in a virtual X server
// with no window manager, driven with real X input: the full-screen menu,
// the window's title, and a start from a folder without data.
#include <filesystem>
#include <sstream>
#include <string>

#include "app/demo_screens.h"
#include "x_session.h"

namespace first_sight_e2e_test_cpp {

namespace {

using namespace e2e;

// The main menu's lit words: PLAY on its plate at (320, 270) and QUIT on
// its plate at (320, 450), each 160 x 40 on the 800 x 600 page.
int lit_in_plate(const Shot& s, int px, int py, double scale) {
    int lit = 0;
    for (int y = py + 5; y < py + 35; ++y)
        for (int x = px + 10; x < px + 150; ++x) {
            const int sx = static_cast<int>(x * scale), sy = static_cast<int>(y * scale);
            if (sx < s.w && sy < s.h) lit += s.at(sx, sy)[2] > 150;
        }
    return lit;
}

// `make run` starts full screen. The virtual screen is 1024 x 768 and
// nobody grants desktop full screen: the window still covers the screen
// and shows the whole menu scaled to it, and a click on QUIT reaches it.
TEST(FirstSightEndToEnd, FullScreenWithoutAWindowManagerShowsTheWholeMenu) {
    GameRun run;
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!have_tool(tool)) GTEST_SKIP() << tool << " is missing";
    ASSERT_TRUE(copy_demo_data(run.folder.root()));
    quiet_mission_messages(run.folder.root());
    ASSERT_FALSE(run.server.display().empty());
    Session& s = run.session;
    ASSERT_TRUE(s.start_program(std::string(DUNMERE_BIN_DIR) + "/src/dunmere2", {"dunmere2"}, run.folder.root()));
    ASSERT_TRUE(s.find_window(60000)) << s.log();

    Shot menu;
    const bool whole = s.wait_for(60000, &menu, [](const Shot& shot) {
        return shot.w == 1024 && shot.h == 768 && menu_shown(shot) && lit_in_plate(shot, 320, 450, 1.28) > 100;
    });
    ASSERT_TRUE(whole) << "the window is " << menu.w << " x " << menu.h << "; QUIT's word lit at "
                       << lit_in_plate(menu, 320, 450, 1.28) << " points\n" << s.log();
    EXPECT_GT(lit_in_plate(menu, 320, 270, 1.28), 100) << "PLAY";

    const CommandResult found = s.x("xdotool search --onlyvisible --pid " + std::to_string(s.game().pid()));
    std::string id, word;
    for (std::istringstream words(found.out); words >> word;)
        if (word.find_first_not_of("0123456789") == std::string::npos) id = word;
    EXPECT_EQ(s.x("xdotool getwindowname " + id).out, "Dunmere\n");

    note("clicking QUIT where the scaled menu shows it");
    s.click(512, 602);
    Shot asked;
    ASSERT_TRUE(s.wait_for(15000, &asked, [](const Shot& shot) {
        // The question's rim, scaled with the rest of the picture.
        int rim = 0;
        for (int y = 140 * 128 / 100; y < 240 * 128 / 100; ++y)
            for (int x = 320; x < 750; ++x) rim += near(shot.at(x, y), 14 << 3, 18 << 3, 24 << 3, 10);
        return rim > 400;
    })) << s.log();
    s.press("y");
    ASSERT_TRUE(s.game().wait_end(20000)) << s.log();
    EXPECT_EQ(s.game().code(), 0) << s.log();
}

// Started from a folder without data/, the window itself says where the
// game looked (the system's box may have no fonts to draw with), until a
// key is pressed; then it ends with code 1 and stderr has the text too.
TEST(FirstSightEndToEnd, WithoutADataFolderTheWindowSaysWhereItLooked) {
    GameRun run;
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!have_tool(tool)) GTEST_SKIP() << tool << " is missing";
    std::filesystem::remove_all(run.folder.root() + "/data");
    ASSERT_FALSE(run.server.display().empty());
    Session& s = run.session;
    ASSERT_TRUE(s.start(run.folder.root()));
    ASSERT_TRUE(s.find_window(60000)) << s.log();

    Shot said;
    const bool text_shown = s.wait_for(30000, &said, [](const Shot& shot) {
        if (shot.w < 800 || shot.h < 600) return false;
        int ink = 0, rows_with_ink = 0;
        for (int y = 0; y < shot.h; ++y) {
            int in_row = 0;
            for (int x = 0; x < shot.w; ++x) in_row += shot.at(x, y)[0] > 128;
            ink += in_row;
            rows_with_ink += in_row > 0;
        }
        // Lines of text on black.
        return ink > 300 && rows_with_ink >= 5 && near(shot.at(5, 5), 0, 0, 0, 4);
    });
    ASSERT_TRUE(text_shown) << s.log();
    EXPECT_FALSE(s.game().ended()) << "it waits for the player";

    s.press("space");
    ASSERT_TRUE(s.game().wait_end(20000)) << s.log();
    EXPECT_EQ(s.game().code(), 1);
    EXPECT_NE(s.log().find("No data folder in " + run.folder.root()), std::string::npos) << s.log();
}

// First Command opens paused under its briefing, at dusk under the fog of
// war. Behind the box the ground round the player's column is already seen
// (it was black until the game was resumed), and so the first picture kept
// for the debrief is of the battlefield too.
TEST(FirstSightEndToEnd, TheMapShowsBehindTheOpeningBriefing) {
    GameRun run;
    Shot menu;
    ASSERT_TRUE(open_main_menu(run, &menu));
    Session& s = run.session;
    note("CAMPAIGN, then First Command");
    s.click(300, 405);
    Shot page;
    ASSERT_TRUE(s.wait_for(20000, &page, first_title_shown)) << "no campaign page\n" << s.log();
    std::filesystem::remove(run.snapshot_path);
    s.click(418, 193);
    const auto green = [](const unsigned char* p) { return p[1] > 60 && p[1] > p[0] + 20 && p[1] > p[2] + 20; };
    Shot shot;
    const bool shown = s.wait_for(90000, &shot, [&](const Shot& sh) {
        // The briefing box (dark) in the middle, the grass at the left of
        // the view beside it.
        if (sh.w < 800 || sh.h < 600 || green(sh.at(400, 250))) return false;
        int grass = 0;
        for (int y = 150; y < 400; y += 10)
            for (int x = 10; x < 90; x += 10) grass += green(sh.at(x, y));
        return grass > 100;
    });
    EXPECT_TRUE(shown) << "the view beside the briefing stayed dark\n" << s.log();
    // The picture is written as the briefing opens; on a busy machine the
    // screen can show before the file is whole.
    const bool kept = s.wait_for(30000, &shot, [&](const Shot&) {
        std::error_code e;
        return std::filesystem::file_size(run.snapshot_path, e) == 18 + 320 * 256 * 2;
    });
    ASSERT_TRUE(kept) << "no picture kept for the debrief\n" << s.log();
    Tga picture;
    ASSERT_TRUE(read_tga16(run.snapshot_path, &picture));
    long lit = 0;
    for (unsigned short p : picture.px) lit += ((p >> 10) & 31) + ((p >> 5) & 31) + (p & 31) > 12;
    EXPECT_GT(lit, static_cast<long>(picture.px.size()) / 2) << "the debrief's picture of the battlefield";
    leave_program(s);
}

}  // namespace

}  // namespace first_sight_e2e_test_cpp
