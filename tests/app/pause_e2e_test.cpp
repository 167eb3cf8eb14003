// The pause screen as a player meets it in a real X window: F1 in the demo
// mission pauses the battle and shows the box with the mission's title, a
// hint and the objectives; Enter resumes and the box goes. The game runs in
// real time, so every wait is a bounded poll.
#include <string>

#include "app/x_session.h"

namespace pause_e2e_test_cpp {

namespace {

using namespace e2e;

// The demo's box with objectives is 600 x 300, centred across the 800 x 600
// screen and 37 pixels above its middle: at (100, 113). Its light rim runs
// along the top edge between the cut corners.
constexpr int BOX_X = 100, BOX_Y = 113, BOX_W = 600;

int rim_pixels(const Shot& s, int y) {
    int rim = 0;
    for (int x = BOX_X; x < BOX_X + BOX_W; ++x) rim += near(s.at(x, y), 17 << 3, 20 << 3, 14 << 3, 10);
    return rim;
}
bool objectives_box_shown(const Shot& s) {
    if (s.w < 800 || s.h < 600) return false;
    for (int y = BOX_Y - 2; y <= BOX_Y + 2; ++y)
        if (rim_pixels(s, y) >= 560) return true;
    return false;
}

// Light letters in the box's rows from y0 to y1.
int light_ink(const Shot& s, int y0, int y1) {
    int ink = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = BOX_X + 10; x < BOX_X + BOX_W - 10; ++x) {
            const unsigned char* p = s.at(x, y);
            ink += p[0] > 170 && p[1] > 170 && p[2] > 170;
        }
    return ink;
}
// The title, in gold, in the box's top band.
int gold_ink(const Shot& s) {
    int ink = 0;
    for (int y = BOX_Y + 4; y < BOX_Y + 32; ++y)
        for (int x = BOX_X + 10; x < BOX_X + BOX_W - 10; ++x) {
            const unsigned char* p = s.at(x, y);
            ink += p[0] > 120 && p[1] > 100 && p[2] < 90;
        }
    return ink;
}

TEST(PauseEndToEnd, F1ShowsTheBoxAndEnterResumes) {
    GameRun game;
    Session& s = game.session;
    Shot menu;
    ASSERT_TRUE(play_demo_mission(game, &menu));
    s.point(400, 500);  // below the box, where the pointer scrolls nothing

    note("F1 pauses");
    s.press("F1");
    Shot shot;
    ASSERT_TRUE(s.wait_for(10000, &shot, objectives_box_shown)) << "no pause box\n" << s.log();
    EXPECT_GT(gold_ink(shot), 30) << "the mission's title";
    EXPECT_GT(light_ink(shot, BOX_Y + 36, BOX_Y + 100), 60) << "a hint";
    EXPECT_GT(light_ink(shot, BOX_Y + 160, BOX_Y + 230), 60) << "the objectives";

    note("Space draws another hint; the box stays");
    s.press("space");
    pause_ms(500);
    ASSERT_TRUE(s.shoot(&shot, "after-space"));
    EXPECT_TRUE(objectives_box_shown(shot));

    note("Enter resumes");
    s.press("Return");
    ASSERT_TRUE(s.wait_for(10000, &shot,
                           [](const Shot& now) { return !objectives_box_shown(now) && !menu_shown(now); }))
        << "the box stayed\n"
        << s.log();
    pause_ms(1500);
    EXPECT_FALSE(s.game().ended()) << "the game plays on\n" << s.log();
    ASSERT_TRUE(s.shoot(&shot, "after"));
    EXPECT_FALSE(objectives_box_shown(shot));
}

}  // namespace

}  // namespace pause_e2e_test_cpp
