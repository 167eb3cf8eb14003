// The debrief in a real X window with real input: the demo mission is left
// by standing down, the debrief plays its strike and opens the statistics
// window, the wheel brings the battlefield picture into it, and the Main
// menu button leads back to the menu with the settings file written.
#include <filesystem>

#include "app/demo_screens.h"
#include "app/x_session.h"

namespace debrief_e2e_test_cpp {

namespace {

using namespace e2e;

// Share of the picture's rows 20..250 that the window shows at (410, top).
double picture_in_window(const Shot& s, const Tga& picture, int top) {
    long matching = 0, counted = 0;
    for (int i = 20; i < std::min(250, picture.h); ++i) {
        const int y = top + i;
        if (y < 150 || y >= 450) continue;
        for (int j = 0; j < std::min(320, picture.w); ++j) {
            const unsigned short p = picture.px[static_cast<size_t>(i) * picture.w + j];
            if ((p & 0x7FFF) == 0) continue;  // black is the page's key
            const unsigned char* q = s.at(410 + j, y);
            ++counted;
            matching += std::abs(((p >> 10) & 31) - (q[0] >> 3)) <= 1 && std::abs(((p >> 5) & 31) - (q[1] >> 3)) <= 1 &&
                        std::abs((p & 31) - (q[2] >> 3)) <= 1;
        }
    }
    return counted ? static_cast<double>(matching) / static_cast<double>(counted) : 0.0;
}

TEST(DebriefEndToEnd, StandingDownShowsTheDebriefAndItsMainMenuButtonLeadsBack) {
    GameRun game;
    Session& s = game.session;
    Shot menu;
    ASSERT_TRUE(play_demo_mission(game, &menu));
    pause_ms(1000);

    Shot shot;
    ASSERT_TRUE(ask_to_stand_down(s, &shot)) << "no stand-down question\n" << s.log();
    note("Y: stand down");
    s.press("y");
    ASSERT_TRUE(s.wait_for(30000, &shot, debrief_shown)) << "no debrief\n" << s.log();
    note("debrief shown");
    ASSERT_TRUE(s.wait_for(20000, &shot, statistics_shown)) << "the statistics window did not open\n" << s.log();
    note("statistics window open");
    // Standing down: Replay and Main menu, no Continue.
    EXPECT_TRUE(plate(shot.at(420, 582))) << "Replay";
    EXPECT_FALSE(plate(shot.at(420, 558))) << "no Continue after standing down";

    // The wheel takes the page down to its foot, where the picture of the
    // battlefield the mission took stands.
    Tga picture;
    ASSERT_TRUE(read_tga16(game.snapshot_path, &picture));
    note("wheel down");
    s.wheel(560, 300, 5, 60, 80);
    // The page's end (340 + 10 + the picture's height) stops at 400 or above.
    const int content = 350 + picture.h;
    int position = 150;
    while (content + position > 400) position -= 10;
    const bool scrolled = s.wait_for(10000, &shot, [&](const Shot& now) {
        return picture_in_window(now, picture, position + 350) > 0.8;
    });
    EXPECT_TRUE(scrolled) << "the picture did not come into the window; share "
                          << picture_in_window(shot, picture, position + 350);

    note("Main menu");
    std::filesystem::remove(game.folder.root() + "/data/gamesave/config.gam");
    s.click(75, 589);
    ASSERT_TRUE(s.wait_for(30000, &shot, menu_shown)) << "the main menu did not come back\n" << s.log();
    note("main menu shown");
    EXPECT_EQ(std::filesystem::file_size(game.folder.root() + "/data/gamesave/config.gam"), 3248u)
        << "the settings file is written";
    EXPECT_FALSE(s.game().ended());
}

}  // namespace

}  // namespace debrief_e2e_test_cpp
