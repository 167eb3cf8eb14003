// The demo's pioneers at work as a player watches them in a real X window:
// the view dragged north-west onto their plot, the site they put down shows
// the hangar it will raise see-through over the grass, and once complete the
// hangar stands there solid. The game runs in real time, so every wait is a
// bounded poll.
#include <algorithm>
#include <string>

#include "app/x_session.h"

namespace works_e2e_test_cpp {

namespace {

using namespace e2e;

// A 5-bit channel v shows as 8 v or, widened, 8 v + v / 4.
bool shows(const unsigned char* p, int r, int g, int b) {
    return near(p, 8 * r + r / 8, 8 * g + g / 8, 8 * b + b / 8, 6);
}
// The hangar's blue-grey roof, which nothing else near the plot shows, and
// the same roof seen through over the grass while the site stands: bluer
// than the grass by far, but duller than the roof itself.
bool hangar_roof(const unsigned char* p) {
    return shows(p, 9, 12, 19);
}
bool ghost_roof(const unsigned char* p) {
    return p[2] > p[0] + 8 && p[2] + 16 >= p[1] && p[2] < 130;
}

// Pixels of a colour round the middle of the view, where the drag brings the
// plot (clear of the menu bar, the lower panel and the mini-map); their centre.
struct Patch {
    int n = 0, x = 0, y = 0;
};
template <typename F> Patch patch(const Shot& s, F colour) {
    Patch p;
    long sx = 0, sy = 0;
    for (int y = std::max(0, s.h / 2 - 140); y < std::min(s.h, s.h / 2 + 120); ++y)
        for (int x = std::max(0, s.w / 2 - 180); x < std::min(s.w, s.w / 2 + 180); ++x)
            if (colour(s.at(x, y))) {
                ++p.n;
                sx += x;
                sy += y;
            }
    if (p.n > 0) {
        p.x = static_cast<int>(sx / p.n);
        p.y = static_cast<int>(sy / p.n);
    }
    return p;
}

TEST(WorksEndToEnd, ThePioneersSiteIsDrawnAndGivesWayToItsHangar) {
    GameRun game;
    Session& s = game.session;
    Shot menu;
    ASSERT_TRUE(play_demo_mission(game, &menu));

    // The view opens over the US bank; the plot lies some 1100 units north
    // and 300 west of its centre. Alt and the right button drag the view by
    // exactly the distance the hand moves: the hand moves right and down to
    // bring the view left and up.
    note("dragging the view north-west onto the pioneers' plot");
    s.point(400, 300);
    s.alt_drag(250, 120, 550, 420);
    s.alt_drag(400, 120, 400, 420);
    s.alt_drag(400, 120, 400, 420);
    s.alt_drag(400, 120, 400, 320);
    s.point(400, 300); // mid-view, where the pointer scrolls nothing

    // The pioneers walk to the plot first: the site comes when they are there.
    Shot shot;
    Patch ghost;
    const bool site_drawn = s.wait_for(120000, &shot, [&](const Shot& now) {
        ghost = patch(now, ghost_roof);
        return ghost.n >= 1000 || patch(now, hangar_roof).n >= 1000;
    });
    ASSERT_TRUE(site_drawn) << "neither the site nor its hangar came into view\n" << s.log();
    char where[128];
    std::snprintf(where, sizeof where, "the site drawn at (%d, %d), %d see-through pixels", ghost.x, ghost.y,
                  ghost.n);
    note(where);
    EXPECT_GE(ghost.n, 1000) << "the view came too late: the hangar already stood";

    // Complete, the site raises the hangar in its place and goes.
    Patch roof;
    const bool raised = s.wait_for(120000, &shot, [&](const Shot& now) {
        roof = patch(now, hangar_roof);
        return roof.n >= 2000 && patch(now, ghost_roof).n < 200;
    });
    ASSERT_TRUE(raised) << "the site never gave way to its hangar\n" << s.log();
    std::snprintf(where, sizeof where, "the hangar stands at (%d, %d)", roof.x, roof.y);
    note(where);
    if (ghost.n >= 1000) {
        EXPECT_LT(std::abs(roof.x - ghost.x), 24) << "the hangar rose away from its site";
        EXPECT_LT(std::abs(roof.y - ghost.y), 24) << "the hangar rose away from its site";
    }
}

} // namespace

}  // namespace works_e2e_test_cpp
