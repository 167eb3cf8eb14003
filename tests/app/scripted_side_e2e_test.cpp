// The I.L.A. side playing by its command scripts, as a player watches it in a
// real X window: nobody gives an order, the view is dragged east onto the
// bridge, and the I.L.A. tank Red 1, which waits 1100 units further east when
// the mission starts, drives up to the bridge's east end. The game runs in
// real time, so every wait is a bounded poll.
#include <algorithm>
#include <string>

#include "app/demo_view.h"
#include "app/x_session.h"

namespace scripted_side_e2e_test_cpp {

namespace {

using namespace e2e;

TEST(ScriptedSideEndToEnd, TheILATankDrivesToTheBridgeByItsScript) {
    GameRun game;
    Session& s = game.session;
    Shot menu;
    ASSERT_TRUE(play_demo_mission(game, &menu));

    // The view opens over the US bank at x 900; the bridge's east end lies
    // some 1300 units east. Alt and the right button drag the view by the
    // distance the hand moves: the hand moves left to bring the view right.
    note("dragging the view east onto the bridge");
    s.point(400, 300);
    s.alt_drag(700, 300, 100, 300);
    s.alt_drag(700, 300, 100, 300);
    s.alt_drag(500, 300, 400, 300);
    s.point(400, 300);  // mid-view, where the pointer scrolls nothing

    // No I.L.A. tank stands within 400 units of the bridge when the mission
    // starts: one seen at its east end, mid-view a little below the centre,
    // came by its script. Under the sanitizers the drive takes most of a
    // minute of real time.
    const Spot bridge_end{400, 355};
    Shot shot;
    Spot last{-1, -1};
    const bool came = s.wait_for(150000, &shot, [&](const Shot& now) {
        for (const Spot& t : enemy_tanks(now))
            if (t.y < 440) last = t;  // the lower panel's pictures are no tanks on the map
        return tank_near(enemy_tanks(now), bridge_end, 80);
    });
    note(("last I.L.A. tank seen at " + std::to_string(last.x) + "," + std::to_string(last.y)).c_str());
    EXPECT_TRUE(came) << "no I.L.A. tank came to the bridge\n" << s.log();
}

}  // namespace

}  // namespace scripted_side_e2e_test_cpp
