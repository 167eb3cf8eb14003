// The main menu's own pages as a player meets them: from the menu CREDITS
// opens the credits page and its BACK button returns to the menu; CAMPAIGN
// opens the campaign page over its picture of the theatre and its BACK
// returns too; then Esc and Yes end the program as a normal quit does.
#include "app/x_session.h"

namespace menu_pages_e2e_test_cpp {

namespace {

using namespace e2e;

// The credits page fills the screen with (6, 8, 16), which the 5-bit display
// shows as about (0, 8, 16); the ticker runs along its foot.
bool credits_shown(const Shot& s) {
    return s.w >= 800 && s.h >= 600 && near(s.at(5, 5), 0, 8, 16, 8) && near(s.at(s.w - 5, 300), 0, 8, 16, 8);
}

// The campaign page's theatre: desert at (60, 190) .. (320, 430), left of
// its river.
bool theatre_shown(const Shot& s) {
    return menu_shown(s) && near(s.at(100, 250), 176, 144, 88, 32) && near(s.at(110, 380), 176, 144, 88, 32);
}

TEST(MenuPagesEndToEnd, CreditsAndCampaignOpenFromTheMenuAndBackReturns) {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!have_tool(tool)) GTEST_SKIP() << tool << " is missing: scripts/install-deps installs it";
    GameRun game;
    Session& s = game.session;
    ASSERT_TRUE(copy_demo_data(game.folder.root())) << "no demo data set";
    std::filesystem::create_directories(game.folder.root() + "/data/gamesave");
    ASSERT_FALSE(game.server.display().empty()) << "the virtual X server did not start";
    ASSERT_TRUE(s.start(game.folder.root()));
    ASSERT_TRUE(s.find_window(60000)) << s.log();
    Shot shot;
    ASSERT_TRUE(s.wait_for(60000, &shot, menu_shown)) << "no main menu\n" << s.log();
    EXPECT_FALSE(theatre_shown(shot));

    // A menu button opens its page; the page's BACK returns to the menu.
    const auto visit = [&](const char* button, int bx, int by, bool (*page_shown)(const Shot&), int back_x, int back_y) {
        note(button);
        s.click(bx, by);
        ASSERT_TRUE(s.wait_for(30000, &shot, page_shown)) << button << ": its page did not open\n" << s.log();
        note("its page is shown; clicking BACK");
        s.click(back_x, back_y);
        ASSERT_TRUE(s.wait_for(30000, &shot, [](const Shot& now) { return menu_shown(now) && !theatre_shown(now); }))
            << button << ": BACK did not return to the menu\n" << s.log();
    };
    // CREDITS, the plate at (410, 385), 180 x 40; its page's BACK at (20, 500), 160 x 40.
    visit("CREDITS", 500, 405, credits_shown, 100, 520);
    if (testing::Test::HasFatalFailure()) return;
    // CAMPAIGN, the plate at (210, 385); its page's BACK at (320, 500).
    visit("CAMPAIGN", 300, 405, theatre_shown, 400, 520);
    if (testing::Test::HasFatalFailure()) return;

    // Out: Esc on the menu asks "Exit Program?", and Yes ends the program.
    leave_program(s);
    ASSERT_TRUE(s.game().wait_end(20000)) << "the game did not end\n" << s.log();
    EXPECT_EQ(s.game().code(), 0) << s.log();
}

}  // namespace

}  // namespace menu_pages_e2e_test_cpp
