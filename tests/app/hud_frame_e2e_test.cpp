// The mission screen's frame as a player meets it: the menu button drops the
// sheet and its exit item asks the exit question; a right press on the
// mini-map moves the view there, and the camera outline follows.
#include "app/demo_view.h"
#include "app/x_session.h"

namespace {

using namespace e2e;

// The demo's sheet hangs from y 27 once open: its first item's amber mark
// and its exit item's red one, 20 x 3 each.
int mark_pixels(const Shot& s, int y, int r, int g, int b) {
    int n = 0;
    for (int yy = y; yy < y + 3; ++yy)
        for (int x = 12; x < 32; ++x) n += near(s.at(x, yy), r, g, b, 12);
    return n;
}
bool sheet_out(const Shot& s) { return mark_pixels(s, 40, 248, 192, 32) >= 40 && mark_pixels(s, 124, 224, 32, 32) >= 40; }

// The mini-map of the 16 x 16 cell demo map is 128 x 128 and stands beside
// the lower panel of an 800 x 600 window: (788 - 128, 600 - 128 - 24).
constexpr int MAP_X = 660, MAP_Y = 448, MAP_SIDE = 128;

// The middle of the camera outline drawn in the mini-map (red 0x7000), or
// (-1, -1) when none shows.
Spot outline_centre(const Shot& s) {
    int x0 = MAP_X + MAP_SIDE, y0 = MAP_Y + MAP_SIDE, x1 = -1, y1 = -1;
    for (int y = MAP_Y; y < std::min(s.h, MAP_Y + MAP_SIDE); ++y)
        for (int x = MAP_X; x < std::min(s.w, MAP_X + MAP_SIDE); ++x)
            if (near(s.at(x, y), 224, 0, 0, 10)) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return {-1, -1};
    return {(x0 + x1) / 2, (y0 + y1) / 2};
}

bool menu_sheet_then_exit_question(Session& s) {
    Shot shot;
    bool out = false;
    for (int attempt = 0; attempt < 3 && !out; ++attempt) {
        note("the menu button");
        s.click(36, 14);
        out = s.wait_for(4000, &shot, sheet_out);
    }
    EXPECT_TRUE(out) << "the sheet did not drop\n" << s.log();
    if (!out) return false;
    note("the exit item");
    s.click(34, 126);
    const bool asked = s.wait_for(8000, &shot, question_shown);
    EXPECT_TRUE(asked) << "no exit question\n" << s.log();
    return asked;
}

TEST(HudFrameEndToEnd, TheMenuSheetAsksTheExitQuestionAndTheMiniMapMovesTheView) {
    GameRun game;
    Session& s = game.session;
    Shot menu;
    ASSERT_TRUE(play_demo_mission(game, &menu));

    ASSERT_TRUE(menu_sheet_then_exit_question(s));
    note("No: back to the mission");
    s.press("n");
    Shot shot;
    Spot before{-1, -1};
    ASSERT_TRUE(s.wait_for(8000, &shot, [&](const Shot& now) {
        before = outline_centre(now);
        return !question_shown(now) && before.x >= 0;
    })) << "no camera outline in the mini-map once the question went\n" << s.log();
    note(("outline at" + spots({before})).c_str());

    // A point of the mini-map well away from the outline: the view jumps
    // there and the outline with it.
    const Spot press = before.x < MAP_X + MAP_SIDE / 2 ? Spot{MAP_X + 100, MAP_Y + 24} : Spot{MAP_X + 28, MAP_Y + 24};
    Spot after{-1, -1};
    bool moved = false;
    for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
        note("a right press on the mini-map");
        s.click(press.x, press.y, 3);
        s.point(400, 300);
        moved = s.wait_for(4000, &shot, [&](const Shot& now) {
            after = outline_centre(now);
            return std::abs(after.x - press.x) <= 3 && std::abs(after.y - press.y) <= 3;
        });
    }
    EXPECT_TRUE(moved) << "outline at" << spots({after}) << ", pressed at" << spots({press}) << "\n" << s.log();

    // And out through the sheet: Yes ends the program as a normal quit does.
    ASSERT_TRUE(menu_sheet_then_exit_question(s));
    s.press("y");
    ASSERT_TRUE(s.game().wait_end(20000)) << "the game did not end\n" << s.log();
    EXPECT_EQ(s.game().code(), 0) << s.log();
}

}  // namespace
