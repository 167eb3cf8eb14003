// The first campaign mission played through as a newcomer plays it, in a
// real X window with real input: CAMPAIGN in the main menu, the first title
// on the campaign page, the objectives it opens paused under, the briefing
// message (its page and back to the battle), a box dragged round the
// column, a click on the road guard, M and a click on the west end of the
// bridge, and then the victory popup, its OK, and the debrief with its
// statistics. The program's clock runs four times as fast as the wall
// clock, so the column covers the road in a bounded time; every wait is
// still a bounded poll.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/demo_screens.h"
#include "app/x_session.h"

namespace play_through_e2e_test_cpp {

namespace {

using namespace e2e;

// --- What the test sees -----------------------------------------------------------

// The main menu's CAMPAIGN button (180 x 40 from (210, 385)) and the first
// title the campaign page writes, from (362, 200) up.
constexpr int CAMPAIGN_X = 300, CAMPAIGN_Y = 405;
constexpr int TITLE_X = 382, TITLE_Y = 197;

int objectives_ink(const Shot& s) {
    int ink = 0;
    for (int y = 113 + 160; y < 113 + 230; ++y)
        for (int x = 110; x < 690; ++x) {
            const unsigned char* p = s.at(x, y);
            ink += p[0] > 170 && p[1] > 170 && p[2] > 170;
        }
    return ink;
}

// The mission's briefing page: the menus' blue, and the yellow label of
// BACK TO THE BATTLE on its plate (220 x 40 from (220, 460)).
constexpr int BACK_X = 330, BACK_Y = 480;
int yellow_ink(const Shot& s, int x0, int y0, int x1, int y1) {
    int ink = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = s.at(x, y);
            ink += p[0] > 180 && p[1] > 140 && p[2] < 140;
        }
    return ink;
}
bool briefing_page_shown(const Shot& s) { return menu_shown(s) && yellow_ink(s, 225, 465, 435, 495) > 40; }

// A selection of several units is a task force: its panel, with the
// force's name, stands in the lower panel.
bool column_selected(const Shot& s) { return task_force_named(s); }

// Light ink of the statistics' lines and figures in the window.
int statistics_ink(const Shot& s) {
    int ink = 0;
    for (int y = 150; y < 450; ++y)
        for (int x = 410; x < 730; ++x) {
            const unsigned char* p = s.at(x, y);
            ink += p[0] > 150 || p[1] > 150 || p[2] > 150;
        }
    return ink;
}

// --- Where things stand in the first mission --------------------------------------

// The view opens centred on (900, 2450) at full size; the view's middle is
// (400, 18 + 582 / 2) in an 800 x 600 window.
constexpr int VIEW_MID_X = 400, VIEW_MID_Y = 309;
constexpr int START_X = 900, START_Y = 2450;
struct Point {
    int x, y;
};
Point on_screen(int wx, int wy, int camera_x, int camera_y) {
    return {VIEW_MID_X + wx - camera_x, VIEW_MID_Y + wy - camera_y};
}
// The column: two tanks at (850, 2420) and (850, 2560), the rifles at
// (750, 2490). The road guard stands at (1750, 2520); the mission is won
// once a land unit of ours stands between (1600, 2400) and (1915, 2800),
// the west end of the bridge.
constexpr int GUARD_X = 1750, GUARD_Y = 2520;
constexpr int GOAL_X = 1700, GOAL_Y = 2560;
// The view is dragged this far east for the road.
constexpr int EAST = 600;

// Screenshots until `done` holds or the time is up; a mission message that
// pops up on the way (a phase's news) is answered with Enter.
template <typename F> bool play_until(Session& s, int ms, Shot* shot, F done) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until && !s.game().ended()) {
        if (s.shoot(shot, "poll")) {
            if (done(*shot)) return true;
            if (mission_message_shown(*shot)) {
                note("a mission message: Enter");
                s.point(400, 100);
                s.press("Return");
            }
        }
        pause_ms(250);
    }
    return false;
}

TEST(PlayThroughEndToEnd, TheFirstMissionFromTheMenuToTheDebrief) {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!have_tool(tool)) GTEST_SKIP() << tool << " is missing: scripts/install-deps installs it";
    GameRun game;
    const std::string root = game.folder.root();
    ASSERT_TRUE(copy_demo_data(root)) << "no demo data set";
    ASSERT_TRUE(std::filesystem::exists(root + "/data/missions/miss10.mis")) << "no first campaign mission";
    std::filesystem::create_directories(root + "/data/gamesave");
    ASSERT_FALSE(game.server.display().empty()) << "the virtual X server did not start";
    Session& s = game.session;
    // The game's clock runs four times as fast; the game alone reads it.
    setenv("DUNMERE_CLOCK_SPEED", "4", 1);
    const bool started = s.start(root);
    unsetenv("DUNMERE_CLOCK_SPEED");
    ASSERT_TRUE(started);
    ASSERT_TRUE(s.find_window(60000)) << s.log();
    note("window mapped");

    Shot shot;
    ASSERT_TRUE(s.wait_for(60000, &shot, menu_shown)) << "no main menu\n" << s.log();
    bool campaign = false;
    for (int attempt = 0; attempt < 3 && !campaign; ++attempt) {
        note("CAMPAIGN");
        s.click(CAMPAIGN_X, CAMPAIGN_Y);
        campaign = s.wait_for(10000, &shot, first_title_shown);
    }
    ASSERT_TRUE(campaign) << "no campaign page\n" << s.log();

    note("the first mission's title");
    const std::string& snapshot = game.snapshot_path;
    bool mission = false;
    for (int attempt = 0; attempt < 3 && !mission; ++attempt) {
        s.click(TITLE_X, TITLE_Y);
        mission = s.wait_for(60000, &shot, [&](const Shot& now) {
            return !menu_shown(now) && std::filesystem::exists(snapshot) &&
                   std::filesystem::file_size(snapshot) == 18 + 320 * 256 * 2;
        });
    }
    ASSERT_TRUE(mission) << "the mission did not start\n" << s.log();
    note("mission view up");

    // The mission opens paused, its objectives in a box; Enter starts it.
    ASSERT_TRUE(s.wait_for(30000, &shot, pause_box_shown)) << "no box with the objectives\n" << s.log();
    EXPECT_GT(objectives_ink(shot), 60) << "the objectives";
    bool running = false;
    for (int attempt = 0; attempt < 3 && !running; ++attempt) {
        note("Enter starts the mission");
        s.point(400, 100);
        s.press("Return");
        running = s.wait_for(5000, &shot, [](const Shot& now) { return !pause_box_shown(now) && !menu_shown(now); });
    }
    ASSERT_TRUE(running) << "the box with the objectives stayed\n" << s.log();

    // The briefing message comes up as the mission opens; its page button
    // opens the briefing page, whose last button leads back to the message.
    ASSERT_TRUE(s.wait_for(30000, &shot, mission_message_shown)) << "no briefing message\n" << s.log();
    note("briefing message; its page");
    bool page = false;
    for (int attempt = 0; attempt < 3 && !page; ++attempt) {
        s.click(PAGE_BUTTON_X, PAGE_BUTTON_Y);
        page = s.wait_for(10000, &shot, briefing_page_shown);
    }
    ASSERT_TRUE(page) << "no briefing page\n" << s.log();
    note("BACK TO THE BATTLE");
    bool back = false;
    for (int attempt = 0; attempt < 3 && !back; ++attempt) {
        s.click(BACK_X, BACK_Y);
        back = s.wait_for(10000, &shot, mission_message_shown);
    }
    ASSERT_TRUE(back) << "the message did not come back\n" << s.log();
    note("Enter answers the message");
    bool answered = false;
    for (int attempt = 0; attempt < 3 && !answered; ++attempt) {
        s.point(400, 100);
        s.press("Return");
        answered = s.wait_for(5000, &shot, [](const Shot& now) { return !box_shown(now) && !menu_shown(now); });
    }
    ASSERT_TRUE(answered) << "the message stayed\n" << s.log();

    // A box from open ground north-west of the column to below its second
    // tank takes all three units: two tanks and the rifle squad.
    const Point nw = on_screen(650, 2360, START_X, START_Y), se = on_screen(880, 2575, START_X, START_Y);
    bool selected = false;
    for (int attempt = 0; attempt < 3 && !selected; ++attempt) {
        note("a box round the column");
        s.drag(nw.x, nw.y, se.x, se.y);
        s.point(400, 100);
        selected = s.wait_for(4000, &shot, column_selected);
    }
    ASSERT_TRUE(selected) << "the column is not selected\n" << s.log();

    // Alt and the right button drag the view east along the road; the hand
    // moves west to take the view east.
    note("the view east along the road");
    s.alt_drag(VIEW_MID_X + EAST / 2, 300, VIEW_MID_X - EAST / 2, 300);
    const int camera_x = START_X + EAST, camera_y = START_Y;

    // A click on the road guard, the pointer resting on it first so that
    // the game sees it under the pointer: the column sets off to attack it.
    // It is given a while on the road; the lead tank coming up to the
    // guards brings the mission's next message, answered on the way.
    const Point guard = on_screen(GUARD_X, GUARD_Y, camera_x, camera_y);
    note("a click on the road guard");
    s.point(guard.x, guard.y);
    pause_ms(300);
    s.click(guard.x, guard.y);
    s.point(400, 100);
    play_until(s, 15000, &shot, [](const Shot&) { return false; });
    ASSERT_TRUE(column_selected(shot)) << "the column lost its selection\n" << s.log();

    // M and a click on the west end of the bridge send the column on there,
    // and that wins the mission.
    const Point goal = on_screen(GOAL_X, GOAL_Y, camera_x, camera_y);
    note("M and a click on the west end of the bridge");
    s.press("m");
    s.click(goal.x, goal.y);
    s.point(400, 100);
    bool won = play_until(s, 45000, &shot, victory_shown);
    for (int attempt = 0; attempt < 2 && !won; ++attempt) {
        note("the column again to the bridge");
        s.press("m");
        s.click(goal.x, goal.y);
        s.point(400, 100);
        won = play_until(s, 30000, &shot, victory_shown);
    }
    ASSERT_TRUE(won) << "no victory popup\n" << s.log();
    note("victory; OK");

    bool debrief = false;
    for (int attempt = 0; attempt < 3 && !debrief; ++attempt) {
        s.click(430, 372);
        s.point(400, 100);
        debrief = s.wait_for(20000, &shot, debrief_shown);
        if (!debrief && victory_shown(shot)) s.press("Return");
    }
    ASSERT_TRUE(debrief) << "no debrief\n" << s.log();
    note("debrief shown");
    ASSERT_TRUE(s.wait_for(20000, &shot, statistics_shown)) << "the statistics window did not open\n" << s.log();
    note("statistics window open");
    EXPECT_GT(statistics_ink(shot), 200) << "the statistics show no scores";
    // Won: Continue stands above Replay and Main menu.
    EXPECT_TRUE(plate(shot.at(420, 558))) << "no Continue after a win";
    EXPECT_FALSE(s.game().ended()) << s.log();
}

}  // namespace

}  // namespace play_through_e2e_test_cpp
