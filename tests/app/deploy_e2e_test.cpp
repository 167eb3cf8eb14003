// The deploy list as a player meets it: a click on the engineers brings up
// their list beside the lower panel; a click on the rifle squad's slot puts its delivery in the queue on the panel, with
// its clock, until the squad comes in and the cell empties again.
#include <cstdlib>

#include "app/deploy_view.h"
#include "app/x_session.h"

namespace deploy_e2e_test_cpp {

namespace {

using namespace e2e;

// The engineers' sixth entry, the rifle squad: first slot of the second row.
constexpr int SQUAD_SLOT = 5;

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

}  // namespace deploy_e2e_test_cpp
