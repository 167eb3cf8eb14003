// The order panel and the order lines as a player meets them: a click on one
// of the player's tanks brings up its panel, M and a click on the ground
// send it off, and Shift-clicks queue more points; the dashed line between
// two queued points stands on the grass and moves while the tank drives.
#include <cstring>

#include "app/demo_view.h"
#include "app/x_session.h"

namespace hud_orders_e2e_test_cpp {

namespace {

using namespace e2e;

// The plate of the selected-unit panel in an 800 x 600 window (the panel's
// origin lies 156 pixels left of the screen): the demo's dark blue-grey,
// (4, 5, 7) in five bits.
constexpr int PLATE_X = 504 - 156, PLATE_Y = 482, PLATE_W = 292, PLATE_H = 118;
int plate_pixels(const Shot& s) {
    int n = 0;
    for (int y = PLATE_Y; y < std::min(s.h, PLATE_Y + PLATE_H); ++y)
        for (int x = PLATE_X; x < std::min(s.w, PLATE_X + PLATE_W); ++x) n += near(s.at(x, y), 33, 41, 57, 6);
    return n;
}
bool panel_shown(const Shot& s) { return plate_pixels(s) > PLATE_W * PLATE_H / 3; }

// Pixels along a vertical line at x from y0 to y1 that are not grass: the
// dashes run from yellow to blue, red or blue above green.
int dash_pixels(const Shot& s, int x, int y0, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int dx = -1; dx <= 1; ++dx) {
            const unsigned char* q = s.at(x + dx, y);
            n += q[0] > q[1] + 8 || q[2] > q[1] + 8;
        }
    return n;
}

// A tank covers a few hundred pixels a second at the full frame rate, and
// an idle tank takes a queued point at once: a leg from the first point on is
// only there while the tank still drives to that point. So the tank is sent
// across the view to one side, then (Shift held) across to the other side
// and down from there; the downward leg stays until the tank has crossed the
// view twice, and that is the leg the test looks at.
struct Route {
    Spot tank, first, second, third;
};

// The tank, and three points on open grass: the first on one side of it,
// the second on the other side at the same height, the third below the
// second, with open grass all down the leg from the second to the third.
bool plan_route(const Shot& view, const std::vector<Spot>& tanks, Route* route) {
    for (const Spot& t : tanks)
        for (int side : {1, -1})
            for (int far : {300, 260, 220, 180})
                for (int back : {300, 260, 220, 180}) {
                    const int y = t.y - 60;
                    const Spot a{t.x - side * back, y}, b{t.x + side * far, y}, c{t.x + side * far, y + 140};
                    if (y < 60 || c.y > 440 || t.y > 440) continue;
                    bool clear = open_grass(view, a, 24) && open_grass(view, b, 24) && open_grass(view, c, 24);
                    for (int yy = b.y; clear && yy <= c.y; yy += 20) clear = open_grass(view, {b.x, yy}, 12);
                    if (!clear) continue;
                    *route = Route{t, a, b, c};
                    return true;
                }
    return false;
}

TEST(HudOrdersEndToEnd, ATanksPanelAndItsDashedOrderLine) {
    GameRun game;
    Session& s = game.session;
    Shot menu;
    ASSERT_TRUE(play_demo_mission(game, &menu));

    Shot view;
    std::vector<Spot> tanks;
    ASSERT_TRUE(s.wait_for(30000, &view, [&](const Shot& shot) {
        tanks = own_tanks(shot);
        return !tanks.empty();
    })) << "no own tank in the opening view\n" << s.log();
    EXPECT_FALSE(panel_shown(view)) << "the panel stands before anything is selected";

    Route route{};
    ASSERT_TRUE(plan_route(view, tanks, &route)) << "no open ground on both sides of a tank:" << spots(tanks);

    Shot after;
    bool selected = false;
    for (int attempt = 0; attempt < 4 && !selected; ++attempt) {
        note("clicking the tank");
        s.click(route.tank.x, route.tank.y);
        selected = s.wait_for(3000, &after, panel_shown);
    }
    ASSERT_TRUE(selected) << "no panel for the clicked tank (" << plate_pixels(after) << " plate pixels)\n" << s.log();

    // M and the first point, then with Shift the second and the third, one
    // after the other while the tank sets off. Shift stays down until the
    // window shows the queued leg: the game reads Shift once a frame, so a
    // release sent with the last click could reach it in the same frame as
    // the click on a loaded machine, and the point would replace the queue
    // instead of joining it.
    note("M, the first point, then Shift and two more");
    s.press("m");
    s.click(route.first.x, route.first.y);
    s.x("xdotool keydown shift");
    s.click(route.second.x, route.second.y);
    s.click(route.third.x, route.third.y);
    s.point(60, 60);
    const int x = route.second.x, y0 = route.second.y + 20, y1 = route.third.y - 20;
    const auto leg_shown = [&](const Shot& shot) { return dash_pixels(shot, x, y0, y1) > 15; };
    const bool line = s.wait_for(8000, &after, leg_shown);
    s.x("xdotool keyup shift");
    note(line ? "the queued leg shows; Shift up" : "no queued leg");
    ASSERT_TRUE(line) << "no order line from " << spots({route.second}) << " to " << spots({route.third}) << ": "
                      << dash_pixels(after, x, y0, y1) << " pixels; tanks:" << spots(own_tanks(after)) << "\n"
                      << s.log();

    // Without Shift the queued leg still shows: the points were queued.
    Shot queued;
    ASSERT_TRUE(s.wait_for(5000, &queued, leg_shown)) << "the line went with the Shift key\n" << s.log();
    // Dashes: five pixels drawn, five left, so the grass shows between them.
    int gaps = 0;
    for (int y = y0; y <= y1; ++y) gaps += dash_pixels(queued, x, y, y) == 0;
    EXPECT_GT(gaps, (y1 - y0) / 4) << "the line is not dashed";
    // And the dashes move along the leg from one picture to the next.
    const auto moved = [&](const Shot& shot) {
        if (!leg_shown(shot)) return false;
        int changed = 0;
        for (int y = y0; y <= y1; ++y)
            changed += std::memcmp(shot.at(x, y), queued.at(x, y), 3) != 0;
        return changed > 10;
    };
    EXPECT_TRUE(s.wait_for(5000, &after, moved)) << "the dashes stand still\n" << s.log();
    EXPECT_TRUE(panel_shown(after)) << "the panel went away";
    // The dashes can move before the tank has gone far on a quick machine:
    // it is given a few seconds to leave its place.
    EXPECT_TRUE(s.wait_for(10000, &after, [&](const Shot& shot) { return !tank_near(own_tanks(shot), route.tank, 6); }))
        << "the tank did not set off";
}

}  // namespace

}  // namespace hud_orders_e2e_test_cpp
