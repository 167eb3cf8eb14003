// Units that fight on their own, as a player watches them in a real X
// window: nobody gives an order, the view is dragged onto the slope south of
// the US base, and there the field gun and the I.L.A. light tank coming up
// the slope open fire on each other: their shells fly. The game runs in real
// time, so every wait is a bounded poll.
#include <algorithm>

#include "app/x_session.h"

namespace engage_e2e_test_cpp {

namespace {

using namespace e2e;

// A tank shell in flight: the khaki (18, 18, 12) of its sprite, which
// nothing else on the grass of the slope shows. The lower panel starts
// below y 440.
int shell_pixels(const Shot& s) {
    int n = 0;
    for (int y = 20; y < std::min(s.h, 440); ++y)
        for (int x = 0; x < s.w; ++x) n += near(s.at(x, y), 8 * 18 + 2, 8 * 18 + 2, 8 * 12 + 1, 6);
    return n;
}

TEST(EngageEndToEnd, TheFieldGunAndTheLightTankFireWithoutOrders) {
    GameRun game;
    Session& s = game.session;
    Shot menu;
    ASSERT_TRUE(play_demo_mission(game, &menu));

    // The view opens over the US bank; the gun pit lies some 850 units east
    // and 1500 south of its centre: the view goes 850 east and 1700 south,
    // which leaves the gun at the top of the view and the slope south of it,
    // where it fires, below. Alt and the right button drag the view by the
    // distance the hand moves: the hand moves left and up to bring the view
    // right and down.
    note("dragging the view south-east onto the slope");
    s.point(400, 300);
    s.alt_drag(550, 420, 250, 120);
    s.alt_drag(550, 420, 250, 120);
    s.alt_drag(500, 420, 250, 120);
    s.alt_drag(400, 420, 400, 120);
    s.alt_drag(400, 420, 400, 120);
    s.alt_drag(400, 320, 400, 120);

    s.point(400, 300);  // mid-view, where the pointer scrolls nothing

    // No other fight is in this part of the map: shells flying here are
    // theirs.
    Shot shot;
    int shells = 0;
    const bool fought = s.wait_for(90000, &shot, [&](const Shot& now) {
        shells = std::max(shells, shell_pixels(now));
        return shells >= 4;
    });
    char found[64];
    std::snprintf(found, sizeof found, "shell pixels up to %d", shells);
    note(found);
    EXPECT_TRUE(fought) << "no shell flew on the slope\n" << s.log();
}

}  // namespace

}  // namespace engage_e2e_test_cpp
