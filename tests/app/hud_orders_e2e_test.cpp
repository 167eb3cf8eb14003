// The order panel and the order lines as a player meets them: a click on one
// of the player's tanks brings up its panel, M and a click on the ground
// send it off, and a Shift-click queues a second point; the dashed line from
// the first point to the second stands on the grass while the tank drives.
#include "app/demo_view.h"
#include "app/x_session.h"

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

// Off until it holds on a loaded machine: it passed alone, but in a full
// parallel run the queued point twice left no line in the window.
TEST(HudOrdersEndToEnd, DISABLED_ATanksPanelAndItsDashedOrderLine) {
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

    // A tank, and two points on open grass: one beside it, one below that,
    // so that the queued leg runs straight down through grass.
    Spot tank{0, 0}, first{0, 0}, second{0, 0};
    bool found = false;
    for (const Spot& t : tanks) {
        for (int dx : {200, -200, 150, -150}) {
            const Spot a{t.x + dx, t.y - 60}, b{t.x + dx, t.y + 80};
            bool clear = open_grass(view, a, 24) && open_grass(view, b, 24);
            for (int y = a.y; clear && y <= b.y; y += 20) clear = open_grass(view, {a.x, y}, 12);
            if (clear && a.y > 60 && b.y < 470) {
                tank = t;
                first = a;
                second = b;
                found = true;
                break;
            }
        }
        if (found) break;
    }
    ASSERT_TRUE(found) << "no open ground beside a tank:" << spots(tanks);

    Shot after;
    bool selected = false;
    for (int attempt = 0; attempt < 4 && !selected; ++attempt) {
        note("clicking the tank");
        s.click(tank.x, tank.y);
        selected = s.wait_for(3000, &after, panel_shown);
    }
    ASSERT_TRUE(selected) << "no panel for the clicked tank (" << plate_pixels(after) << " plate pixels)\n" << s.log();

    note("M, then the ground beside it");
    s.press("m");
    s.click(first.x, first.y);
    // The queued point is given again while the window shows no line: under
    // load a click can land before the game reads the Shift key.
    const int y0 = first.y + 20, y1 = second.y - 20;
    bool line = false;
    for (int attempt = 0; attempt < 3 && !line; ++attempt) {
        note("Shift and a second point below");
        s.x("xdotool keydown shift");
        s.click(second.x, second.y);
        s.x("xdotool keyup shift");
        s.point(60, 60);
        line = s.wait_for(5000, &after, [&](const Shot& shot) { return dash_pixels(shot, first.x, y0, y1) > 15; });
    }
    EXPECT_TRUE(line) << "no order line from " << spots({first}) << " to " << spots({second}) << ": "
                      << dash_pixels(after, first.x, y0, y1) << " pixels\n" << s.log();
    // Dashes: five pixels drawn, five left, so the grass shows between them.
    int gaps = 0;
    for (int y = y0; y <= y1; ++y) gaps += dash_pixels(after, first.x, y, y) == 0;
    EXPECT_GT(gaps, (y1 - y0) / 4) << "the line is not dashed";
    EXPECT_TRUE(panel_shown(after)) << "the panel went away";
}

}  // namespace
