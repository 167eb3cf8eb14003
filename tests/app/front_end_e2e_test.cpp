// The whole game as a player meets it: dunmere2 in a real X window (a
// virtual X server of our own), real X input, and screenshots of the window.
// From the main menu the player clicks PLAY, waits for the mission view,
// presses Esc, answers the questions and the program ends with code 0, as a
// normal quit does.
#include <set>

#include "app/demo_view.h"
#include "app/x_session.h"

namespace front_end_e2e_test_cpp {

namespace {

using namespace e2e;

TEST(FrontEndEndToEnd, PlayFromTheMenuThenLeaveThroughTheExitQuestion) {
    GameRun game;
    Session& s = game.session;
    Shot menu;
    ASSERT_TRUE(play_demo_mission(game, &menu));
    pause_ms(1000);
    Shot mission;
    ASSERT_TRUE(s.shoot(&mission, "mission"));

    // The window shows what the game drew: its own picture of the view
    // matches the screenshot, and the menu's does not. Interface panels
    // drawn after the picture was taken cover part of the view.
    Tga snapshot;
    ASSERT_TRUE(read_tga16(game.snapshot_path, &snapshot));
    ASSERT_EQ(snapshot.w, 320);
    ASSERT_EQ(snapshot.h, 256);
    const double mission_share = share_matching(mission, snapshot, 3);
    const double menu_share = share_matching(menu, snapshot, 3);
    char shares[96];
    std::snprintf(shares, sizeof shares, "the game's picture matches %.2f of the mission shot, %.2f of the menu shot",
                  mission_share, menu_share);
    note(shares);
    EXPECT_GT(mission_share, 0.6);
    EXPECT_LT(menu_share, 0.4);

    // Esc in the mission, then every question in turn: the first is
    // answered No (the stand-down question, or the exit question when the
    // mission went straight back to the menu), the next ones Yes.
    s.press("Escape");
    int answered = 0;
    auto last_esc = Clock::now();
    const auto until = Clock::now() + std::chrono::seconds(90);
    while (!s.game().ended() && Clock::now() < until) {
        Shot now;
        if (!s.shoot(&now, "after-esc")) {
            pause_ms(250);
            continue;
        }
        if (question_shown(now)) {
            note(answered == 0 ? "a question: No" : "a question: Yes");
            s.press(answered == 0 ? "n" : "y");
            ++answered;
            pause_ms(1500);
        } else if (menu_shown(now) || Clock::now() - last_esc > std::chrono::seconds(8)) {
            note("Esc");
            s.press("Escape");
            last_esc = Clock::now();
            pause_ms(1500);
        } else {
            pause_ms(250);
        }
    }
    ASSERT_TRUE(s.game().wait_end(20000)) << "the game did not end\n" << s.log();
    EXPECT_GE(answered, 2);
    EXPECT_EQ(s.game().code(), 0) << s.log();
}

// --- Commanding the player's tanks ------------------------------------------

// The formation bar over the lower panel of an 800 x 600 window (the panel's
// origin lies 156 pixels left of the screen): the demo's icons are blue-grey
// (dimmed or not) inside a keyed frame.
constexpr int BAR_X = 169 - 156, BAR_Y = 491, BAR_ICON_W = 36, BAR_ICON_H = 30;
bool formation_bar_shown(const Shot& s) {
    if (s.w < BAR_X + 4 * BAR_ICON_W || s.h < BAR_Y + BAR_ICON_H) return false;
    int icon = 0;
    for (int y = BAR_Y; y < BAR_Y + BAR_ICON_H; ++y)
        for (int x = BAR_X; x < BAR_X + 4 * BAR_ICON_W; ++x) {
            const unsigned char* q = s.at(x, y);
            icon += q[0] == q[1] && q[2] >= q[0] + 14;
        }
    return icon > 2000;
}

// The player boxes the tanks of the opening view and clicks open ground far
// off; a few seconds later the window shows them there, keeping their shape
// (a group keeps its spread when moved), and gone from where they stood.
TEST(FrontEndEndToEnd, DragSelectTheTanksAndSendThemAcrossTheView) {
    GameRun game;
    Session& s = game.session;
    Shot menu;
    ASSERT_TRUE(play_demo_mission(game, &menu));

    Shot view;
    std::vector<Spot> tanks;
    ASSERT_TRUE(s.wait_for(30000, &view, [&](const Shot& shot) {
        tanks = own_tanks(shot);
        return tanks.size() >= 2;
    })) << "no two own tanks in the opening view:" << spots(own_tanks(view)) << "\n" << s.log();
    note(("own tanks at" + spots(tanks)).c_str());

    // The box: round every tank with room to spare, away from the screen's
    // edges (the pointer there scrolls the view).
    int x0 = view.w, y0 = view.h, x1 = 0, y1 = 0;
    for (const Spot& t : tanks) {
        x0 = std::min(x0, t.x - 30);
        y0 = std::min(y0, t.y - 30);
        x1 = std::max(x1, t.x + 30);
        y1 = std::max(y1, t.y + 30);
    }
    x0 = std::max(x0, 40);
    y0 = std::max(y0, 50);
    x1 = std::min(x1, view.w - 40);
    y1 = std::min(y1, view.h - 40);
    Spot centre{0, 0};
    for (const Spot& t : tanks) {
        centre.x += t.x / static_cast<int>(tanks.size());
        centre.y += t.y / static_cast<int>(tanks.size());
    }

    // A far point whose every destination is open grass in the view.
    const Spot shifts[] = {{220, -90}, {220, 90}, {-220, -90}, {-220, 90}, {0, -180}, {0, 180}, {260, 0}, {-260, 0}};
    std::vector<Spot> goals;
    Spot target{0, 0};
    for (const Spot& d : shifts) {
        std::vector<Spot> g;
        for (const Spot& t : tanks) g.push_back({t.x + d.x, t.y + d.y});
        const bool clear = std::all_of(g.begin(), g.end(), [&](const Spot& p) { return open_grass(view, p, 30); });
        if (clear && open_grass(view, {centre.x + d.x, centre.y + d.y}, 50)) {
            goals = g;
            target = {centre.x + d.x, centre.y + d.y};
            break;
        }
    }
    ASSERT_FALSE(goals.empty()) << "no open ground to send the tanks to";

    // The view takes boxes only once the world has run a moment, so the
    // player boxes again until the formation bar shows the selection.
    Shot after;
    std::vector<Spot> now;
    bool moving = false;
    for (int attempt = 0; attempt < 4 && !moving; ++attempt) {
        note("boxing the tanks");
        s.drag(x0, y0, x1, y1);
        if (!s.wait_for(3000, &after, formation_bar_shown)) continue;
        note("the formation bar is up; clicking the far point");
        s.click(target.x, target.y);
        moving = s.wait_for(5000, &after, [&](const Shot& shot) {
            now = own_tanks(shot);
            return std::any_of(tanks.begin(), tanks.end(), [&](const Spot& t) { return !tank_near(now, t, 6); });
        });
    }
    ASSERT_TRUE(moving) << "no tank set off; tanks at" << spots(now) << "\n" << s.log();
    const bool arrived = s.wait_for(45000, &after, [&](const Shot& shot) {
        now = own_tanks(shot);
        return std::all_of(goals.begin(), goals.end(), [&](const Spot& g) { return tank_near(now, g, 24); });
    });
    ASSERT_TRUE(arrived) << "tanks at" << spots(now) << ", expected near" << spots(goals) << "\n" << s.log();
    note(("tanks arrived at" + spots(now)).c_str());
    for (const Spot& t : tanks) EXPECT_FALSE(tank_near(now, t, 20)) << "a tank is still at" << spots({t});

    // The group icon of the formation bar draws the tanks together round the
    // first of them (a click on the ground there would keep their spread).
    note("choosing the group formation");
    s.click(BAR_X + 2 * BAR_ICON_W + BAR_ICON_W / 2, BAR_Y + BAR_ICON_H / 2);
    s.point(60, 60);  // the pointer out of the way, on the grass
    const std::vector<Spot> arrived_at = now;
    const bool closed_up = s.wait_for(30000, &after, [&](const Shot& shot) {
        now = own_tanks(shot);
        // One of them has left its place and all stand close together (side
        // by side they may read as one object).
        int still = 0;
        for (const Spot& a : arrived_at) still += tank_near(now, a, 12);
        if (now.empty() || still >= static_cast<int>(arrived_at.size())) return false;
        for (const Spot& p : now)
            for (const Spot& q : now)
                if (std::abs(p.x - q.x) + std::abs(p.y - q.y) >= 100) return false;
        return true;
    });
    EXPECT_TRUE(closed_up) << "tanks at" << spots(now);
    note(("tanks formed at" + spots(now)).c_str());
}


// Burning explosions: the fire (31, 24, 4) and rim (31, 10, 2) of the demo's
// bursts. Smoke: the puffs' grey (12, 12, 12) and (20, 20, 20). Both are
// looked for in the world view only, above the lower panel, whose unit
// roster shows icons of those colours.
constexpr int VIEW_BOTTOM = 440;
int explosion_pixels(const Shot& s) {
    int n = 0;
    for (int y = 20; y < std::min(s.h, VIEW_BOTTOM); ++y)
        for (int x = 0; x < s.w; ++x) {
            const unsigned char* q = s.at(x, y);
            n += q[0] >= 240 && q[1] >= 60 && q[1] <= 210 && q[2] < 50;
        }
    return n;
}
int smoke_pixels(const Shot& s) {
    int n = 0;
    for (int y = 20; y < std::min(s.h, VIEW_BOTTOM); ++y)
        for (int x = 0; x < s.w; ++x) {
            const unsigned char* q = s.at(x, y);
            n += q[0] == q[1] && q[1] == q[2] && (near(q, 99, 99, 99, 3) || near(q, 165, 165, 165, 3));
        }
    return n;
}

// The player takes the view to the southern front with a right press on
// the mini-map (a machine busy with other work scrolls too slowly to see
// the fight while it lasts), then looks about with the arrow keys: shells
// burst there and the smoke stack behind the US troop puffs, in frames that
// differ as the effects play and end.
TEST(FrontEndEndToEnd, TheSouthernFrontShowsExplosionsAndSmoke) {
    GameRun game;
    Session& s = game.session;
    Shot menu;
    ASSERT_TRUE(play_demo_mission(game, &menu));

    // The troops face each other about (3000, 4650) of the 5120-wide map:
    // a mini-map pixel is 40 of the map's.
    note("to the front on the mini-map");
    const Spot front{MAP_X + 3000 * MAP_SIDE / 5120, MAP_Y + 4650 * MAP_SIDE / 5120};
    Shot shot;
    bool in_view = false;
    for (int attempt = 0; attempt < 3 && !in_view; ++attempt) {
        s.click(front.x, front.y, 3);
        s.point(400, 300);
        in_view = s.wait_for(4000, &shot, [](const Shot& now) {
            return smoke_pixels(now) > 30 || explosion_pixels(now) > 30;
        });
    }
    // Else the stack stands a little west or east of the view's middle.
    for (int tap = 0; tap < 12 && !in_view; ++tap) {
        s.press_for(tap < 6 ? "Left" : "Right", 80);
        pause_ms(300);
        in_view = s.shoot(&shot, "front") && (smoke_pixels(shot) > 30 || explosion_pixels(shot) > 30);
    }
    ASSERT_TRUE(in_view) << "no smoke or fire at the front\n" << s.log();
    note("the front is in view; watching");
    int smoke = 0, fire = 0;
    std::vector<int> smoke_seen;
    const auto until = Clock::now() + std::chrono::seconds(45);
    int taps = 0;
    // Watched until both were seen and the smoke has changed: shots come
    // slowly on a busy machine.
    auto kinds = [&] { return std::set<int>(smoke_seen.begin(), smoke_seen.end()).size(); };
    while (Clock::now() < until && !(smoke > 30 && fire > 30 && smoke_seen.size() > 8 && kinds() > 2)) {
        // The stack stands west of the fight: a little further east now and then.
        if (fire <= 30 && taps < 8 && smoke_seen.size() % 4 == 3) {
            s.press_for("Right", 80);
            ++taps;
        }
        if (!s.shoot(&shot, "front")) continue;
        smoke = std::max(smoke, smoke_pixels(shot));
        fire = std::max(fire, explosion_pixels(shot));
        smoke_seen.push_back(smoke_pixels(shot));
        pause_ms(200);
    }
    char found[96];
    std::snprintf(found, sizeof found, "smoke pixels up to %d, explosion pixels up to %d", smoke, fire);
    note(found);
    EXPECT_GT(smoke, 30) << s.log();
    EXPECT_GT(fire, 30) << s.log();
    // The puffs rise, swell and go: the smoke on screen changes.
    EXPECT_GT(kinds(), 2u);
}

}  // namespace

}  // namespace front_end_e2e_test_cpp
