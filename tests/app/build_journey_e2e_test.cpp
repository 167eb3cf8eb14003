// A player's journeys through building and training in the demo mission,
// played in the virtual X server with the real pointer and keys only: the
// engineers put up a barracks where the ground is clicked, and the barracks
// that rises trains a squad from its list; the West Barracks' tank rolls out
// and is sent off with a click.
#include <cstdlib>
#include <functional>

#include "app/deploy_view.h"
#include "app/x_session.h"

namespace build_journey_e2e_test_cpp {

namespace {

using namespace e2e;


// A click, then the pointer back to rest mid-view (clear of the edges, which
// scroll the view), until the picture passes the test; a click can land
// while the mission is busy: three tries.
bool click_until(Session& s, Spot at, Shot* shot, int ms, const std::function<bool(const Shot&)>& test) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        s.click(at.x, at.y);
        s.point(400, 120);
        if (s.wait_for(ms, shot, test)) return true;
    }
    return false;
}

// The demo mission on a clock four times as fast, so that building and
// training take a bounded time; only this program's start reads the speed.
bool play_demo_mission_fast(GameRun& game) {
    setenv("DUNMERE_CLOCK_SPEED", "4", 1);
    Shot menu;
    const bool up = play_demo_mission(game, &menu);
    unsetenv("DUNMERE_CLOCK_SPEED");
    return up;
}

TEST(BuildJourneyEndToEnd, TheEngineersRaiseABarracksThatTrainsASquad) {
    GameRun game;
    Session& s = game.session;
    ASSERT_TRUE(play_demo_mission_fast(game));

    // The engineers stand south-west of the opening view's middle in their
    // amber; a click on them brings up their list, the barracks first.
    Shot view;
    Spot sappers{};
    ASSERT_TRUE(s.wait_for(30000, &view, [&](const Shot& shot) { return find_engineers(shot, &sappers); }))
        << "no engineers in the opening view\n" << s.log();
    Shot listed;
    note("clicking the engineers");
    ASSERT_TRUE(click_until(s, sappers, &listed, 3000, [](const Shot& shot) { return slot_filled(shot, 0); }))
        << "no deploy list for the engineers at " << spots({sappers}) << "\n" << s.log();

    // Open ground up and to the right of them, clear of every unit.
    const Spot site{sappers.x + 150, sappers.y - 100};
    ASSERT_TRUE(open_grass(listed, site, 40)) << "no open ground at " << spots({site});
    note("clicking the barracks' slot, then the ground");
    s.click(slot_x(0) + SLOT_SIZE / 2, slot_y(0) + SLOT_SIZE / 2);
    pause_ms(500);
    s.click(site.x, site.y);
    s.point(400, 120);

    // The engineers walk over, put down the site and the barracks rises
    // from it where the ground was clicked.
    Shot risen;
    const auto built = [&](const Shot& shot) { return changed(shot, listed, site.x - 36, site.y - 24, 72, 48) > 72 * 48 / 2; };
    const bool rose = s.wait_for(90000, &risen, built);
    ASSERT_TRUE(rose) << "nothing rose where the ground was clicked\n" << s.log();
    note("something stands on the site");
    // Until the site has raised the barracks a click on it selects nothing;
    // once it stands, the click brings up its list: the new barracks trains.
    Shot trains;
    bool offered = false;
    for (int attempt = 0; attempt < 20 && !offered; ++attempt) {
        note("clicking what stands on the site");
        s.click(site.x, site.y);
        s.point(400, 120);
        offered = s.wait_for(3000, &trains, [](const Shot& shot) { return slot_filled(shot, 0) && !slot_filled(shot, 2); });
    }
    ASSERT_TRUE(offered) << "the risen barracks offers nothing to train\n" << s.log();

    note("ordering a squad at the new barracks");
    s.click(slot_x(0) + SLOT_SIZE / 2, slot_y(0) + SLOT_SIZE / 2);
    s.point(400, 120);
    Shot queued;
    const auto in_queue = [&](const Shot& shot) {
        return changed(shot, trains, QUEUE_X, QUEUE_Y, QUEUE_W, QUEUE_H) > QUEUE_W * QUEUE_H / 4;
    };
    EXPECT_TRUE(s.wait_for(10000, &queued, in_queue)) << "no squad in the new barracks' queue\n" << s.log();
    leave_program(s);
}

TEST(ProduceJourneyEndToEnd, ATankOrderedAtTheBarracksRollsOutAndIsSentOff) {
    GameRun game;
    Session& s = game.session;
    ASSERT_TRUE(play_demo_mission_fast(game));

    // A right press on the mini-map where the West Barracks stands (world
    // 600, 2850 on a map 40 units a pixel) brings it into view.
    Spot outline{};
    ASSERT_TRUE(view_moved_by_minimap(s, Spot{MAP_X + 15, MAP_Y + 71}, 3, &outline)) << s.log();
    Shot view;
    Spot barracks{};
    ASSERT_TRUE(s.wait_for(10000, &view, [&](const Shot& shot) { return find_barracks_roof(shot, &barracks); }))
        << "no barracks in view\n" << s.log();
    const std::vector<Spot> tanks_before = own_tanks(view);

    // Its list: rifles, engineers, a tank, a helicopter and the recon team.
    Shot listed;
    note("clicking the barracks");
    ASSERT_TRUE(click_until(s, barracks, &listed, 3000, [](const Shot& shot) { return slot_filled(shot, 4); }))
        << "no deploy list for the barracks at " << spots({barracks}) << "\n" << s.log();
    note("ordering a tank");
    s.click(slot_x(2) + SLOT_SIZE / 2, slot_y(2) + SLOT_SIZE / 2);
    s.point(400, 120);

    // It rolls out beside the barracks: a tank of the player's where none was.
    Shot out;
    Spot tank{};
    const auto rolled_out = [&](const Shot& shot) {
        for (const Spot& t : own_tanks(shot))
            if (std::abs(t.x - barracks.x) < 200 && std::abs(t.y - barracks.y) < 160 && !tank_near(tanks_before, t, 24)) {
                tank = t;
                return true;
            }
        return false;
    };
    ASSERT_TRUE(s.wait_for(60000, &out, rolled_out)) << "no tank came out by the barracks\n" << s.log();
    note("the tank is out");

    // Clicked, it is the selection; a click on open ground sends it there.
    pause_ms(3000);
    ASSERT_TRUE(s.shoot(&out, "out") && rolled_out(out)) << "the tank went out of view";
    const Spot goal{tank.x < 400 ? tank.x + 160 : tank.x - 160, tank.y < 240 ? tank.y + 80 : tank.y - 80};
    note("clicking the tank, then open ground");
    s.click(tank.x, tank.y);
    pause_ms(600);
    s.click(goal.x, goal.y);
    s.point(400, 120);
    Shot moved;
    EXPECT_TRUE(s.wait_for(60000, &moved, [&](const Shot& shot) { return tank_near(own_tanks(shot), goal, 40); }))
        << "the tank did not go where the ground was clicked, " << spots({goal}) << "\n" << s.log();
    leave_program(s);
}

}  // namespace

}  // namespace build_journey_e2e_test_cpp
