// The stand-down question is a popup: in the mission the player presses Esc,
// drags the question down with the right button, answers No with the N key,
// answers the exit question that follows No as well, and plays on.
#include "app/x_session.h"

namespace popup_e2e_test_cpp {

namespace {

using namespace e2e;

// The first row of the box's light rim at or below `from`, across the box
// from 250 on (as question_shown looks for it); -1 when none.
int rim_row(const Shot& s, int from, int to) {
    for (int y = from; y < std::min(to, s.h); ++y) {
        int rim = 0;
        for (int x = 250; x < 590; ++x) rim += near(s.at(x, y), 14 << 3, 18 << 3, 24 << 3, 10);
        if (rim >= 320) return y;
    }
    return -1;
}

TEST(PopupEndToEnd, DragTheStandDownQuestionThenAnswerNoAndPlayOn) {
    GameRun game;
    Session& s = game.session;
    Shot menu;
    ASSERT_TRUE(play_demo_mission(game, &menu));
    pause_ms(1000);

    Shot shot;
    ASSERT_TRUE(ask_to_stand_down(s, &shot)) << "no stand-down question\n" << s.log();
    const int top = rim_row(shot, 100, 300);
    ASSERT_GE(top, 0);

    constexpr int DOWN = 150;
    note("dragging the question down");
    s.right_drag(420, top + 40, 420, top + 40 + DOWN);
    const bool moved = s.wait_for(8000, &shot, [&](const Shot& now) {
        const int row = rim_row(now, 100, 560);
        return row >= top + DOWN - 4 && row <= top + DOWN + 4;
    });
    ASSERT_TRUE(moved) << "the box did not follow the right button\n" << s.log();
    EXPECT_FALSE(question_shown(shot)) << "nothing is left where the box was";

    note("N: no");
    s.press("n");
    // No goes on to the exit question, back at the default place.
    ASSERT_TRUE(s.wait_for(8000, &shot, [&](const Shot& now) { return rim_row(now, 100, 300) >= 0; }))
        << "no exit question\n" << s.log();
    note("N: no again");
    s.press("n");
    ASSERT_TRUE(s.wait_for(8000, &shot, [&](const Shot& now) { return rim_row(now, 100, 560) < 0; }))
        << "the question stayed\n" << s.log();
    pause_ms(1500);
    EXPECT_FALSE(s.game().ended()) << "the game plays on\n" << s.log();
    ASSERT_TRUE(s.shoot(&shot, "after"));
    EXPECT_FALSE(menu_shown(shot));
}

}  // namespace

}  // namespace popup_e2e_test_cpp
