// The deploy list as a player meets it: a click on the engineers brings up
// their list beside the lower panel; a click on the rifle squad's slot puts its delivery in the queue on the panel, with
// its clock, until the squad comes in and the cell empties again.
#include <cstdlib>

#include "app/demo_view.h"
#include "app/x_session.h"

namespace {

using namespace e2e;

// In an 800 x 600 window the lower panel's origin lies 156 pixels left of
// the screen.
constexpr int ORIGIN_X = -156;
constexpr int SLOT_X = ORIGIN_X + 169, SLOT_Y = 491, SLOT_STEP_X = 52, SLOT_STEP_Y = 53, SLOT_SIZE = 48;
constexpr int QUEUE_X = ORIGIN_X + 507, QUEUE_Y = 544, QUEUE_W = 32, QUEUE_H = 24;
// The engineers' sixth entry, the rifle squad: first slot of the second row.
constexpr int SQUAD_SLOT = 5;

int slot_x(int n) { return SLOT_X + (n % 5) * SLOT_STEP_X; }
int slot_y(int n) { return SLOT_Y + (n / 5) * SLOT_STEP_Y; }

// Pixels of the rectangle that differ between two pictures by more than a
// shade in some channel.
int changed(const Shot& a, const Shot& b, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h && y < a.h && y < b.h; ++y)
        for (int x = x0; x < x0 + w && x < a.w && x < b.w; ++x) {
            const unsigned char *p = a.at(x, y), *q = b.at(x, y);
            n += std::abs(p[0] - q[0]) > 24 || std::abs(p[1] - q[1]) > 24 || std::abs(p[2] - q[2]) > 24;
        }
    return n;
}

// The middle of the engineers' amber pixels in the view (above the panel).
bool find_engineers(const Shot& s, Spot* at) {
    long sx = 0, sy = 0, n = 0;
    for (int y = 30; y < 440 && y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            if (near(s.at(x, y), 198, 165, 33, 16)) {
                sx += x;
                sy += y;
                ++n;
            }
    if (n < 6) return false;
    *at = Spot{static_cast<int>(sx / n), static_cast<int>(sy / n)};
    return true;
}

// Slot n shows a picture rather than the bare backing of the information box.
bool slot_filled(const Shot& s, int n) {
    int art = 0;
    for (int y = slot_y(n) + 4; y < slot_y(n) + SLOT_SIZE - 4; ++y)
        for (int x = slot_x(n) + 4; x < slot_x(n) + SLOT_SIZE - 4; ++x) art += !near(s.at(x, y), 33, 41, 57, 6);
    return art > SLOT_SIZE * SLOT_SIZE / 3;
}

TEST(DeployEndToEnd, AClickOnASlotQueuesTheSquadUntilItComesIn) {
    GameRun game;
    Session& s = game.session;
    Shot menu;
    ASSERT_TRUE(play_demo_mission(game, &menu));

    // The engineers stand south-west of the opening view's middle in their
    // amber; a click on them brings up their list.
    Shot view;
    Spot sappers{};
    ASSERT_TRUE(s.wait_for(30000, &view, [&](const Shot& shot) { return find_engineers(shot, &sappers); }))
        << "no engineers in the opening view\n" << s.log();
    Shot before;
    bool listed = false;
    for (int attempt = 0; attempt < 4 && !listed; ++attempt) {
        note("clicking the engineers");
        s.click(sappers.x, sappers.y);
        s.point(600, 120);
        listed = s.wait_for(3000, &before, [](const Shot& shot) { return slot_filled(shot, 0) && slot_filled(shot, SQUAD_SLOT); });
        if (!listed && s.shoot(&view, "again")) find_engineers(view, &sappers);
    }
    ASSERT_TRUE(listed) << "no deploy list for the engineers at " << spots({sappers}) << "\n" << s.log();

    note("clicking the rifle squad's slot");
    s.click(slot_x(SQUAD_SLOT) + SLOT_SIZE / 2, slot_y(SQUAD_SLOT) + SLOT_SIZE / 2);
    s.point(600, 120);
    Shot queued;
    const auto in_queue = [&](const Shot& shot) { return changed(shot, before, QUEUE_X, QUEUE_Y, QUEUE_W, QUEUE_H) > QUEUE_W * QUEUE_H / 4; };
    ASSERT_TRUE(s.wait_for(10000, &queued, in_queue)) << "no delivery in the queue on the panel\n" << s.log();
    note("the squad is on its way");

    // The cheapest delivery waits about four seconds; then the cell empties.
    Shot after;
    const auto came_in = [&](const Shot& shot) { return changed(shot, before, QUEUE_X, QUEUE_Y, QUEUE_W, QUEUE_H) < QUEUE_W * QUEUE_H / 20; };
    EXPECT_TRUE(s.wait_for(30000, &after, came_in)) << "the delivery never left the queue\n" << s.log();
    EXPECT_TRUE(slot_filled(after, SQUAD_SLOT)) << "the list went away";
}

}  // namespace
