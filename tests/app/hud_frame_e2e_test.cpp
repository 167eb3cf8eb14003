// The mission screen's frame as a player meets it: the menu button drops the
// sheet and its exit item asks the exit question; a right press on the
// mini-map moves the view there, and the camera outline follows.
#include "app/demo_view.h"
#include "app/x_session.h"

namespace hud_frame_e2e_test_cpp {

namespace {

using namespace e2e;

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
    const bool moved = view_moved_by_minimap(s, press, 3, &after);
    EXPECT_TRUE(moved) << "outline at" << spots({after}) << ", pressed at" << spots({press}) << "\n" << s.log();

    // And out through the sheet: Yes ends the program as a normal quit does.
    ASSERT_TRUE(menu_sheet_then_exit_question(s));
    s.press("y");
    ASSERT_TRUE(s.game().wait_end(20000)) << "the game did not end\n" << s.log();
    EXPECT_EQ(s.game().code(), 0) << s.log();
}

}  // namespace

}  // namespace hud_frame_e2e_test_cpp
