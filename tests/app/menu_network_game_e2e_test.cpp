// A network game as two players at two machines start one, in a real X
// server with real input: each copy of the game has an address of its own
// (127.0.0.2 and 127.0.0.3); the host's player hosts from his main menu's
// HOST, the other's JOIN brings up the address prompt (alone on the screen),
// Return searches the local network (the search address of his settings),
// the list shows the host's session and a click joins it; both lobbies list
// both, Ready on both starts the map, and the game runs on both copies until
// the joined player stands down, which ends it on both: the host's won, and
// each copy shows its debrief.
#include "app/demo_screens.h"
#include "app/deploy_view.h"

namespace menu_network_game_e2e_test_cpp {

namespace {

using namespace e2e;

// The longest the host's debrief may follow the joiner's: its time-out on
// the fast clock is 5 s of real time, and the rest is the host's own frames
// and loading, which a machine busy with other tests slows many times over.
constexpr int HOST_END_MS = 180000;

// The result popup of a game won in single play: the demo's victory picture,
// a panel of dark greens in the middle of an 800 x 600 window, which grass
// (far more red in it) never matches; the band looked at lies between its
// text and its OK button.
bool victory_popup_shown(const Shot& s) {
    if (s.w < 800 || s.h < 600) return false;
    int n = 0, green = 0;
    for (int y = 280; y < 350; y += 2)
        for (int x = 250; x < 390; x += 2) {
            const unsigned char* p = s.at(x, y);
            ++n;
            green += p[0] <= 32 && p[1] >= 45 && p[1] <= 100 && p[2] <= 48;
        }
    return green * 10 >= n * 9;
}

TEST(MenuNetworkGameEndToEnd, TwoCopiesOnTwoAddressesFindEachOtherFromTheMenuAndPlayToTheEnd) {
    // Both copies run on a fast clock: the lobby, the start and the game.
    setenv("DUNMERE_CLOCK_SPEED", "4", 1);
    NetworkGame game;
    game.join_from_menu = true;
    const ::testing::AssertionResult lobbies = open_network_lobbies(game);
    unsetenv("DUNMERE_CLOCK_SPEED");
    ASSERT_TRUE(lobbies);
    ASSERT_TRUE(ready_on_both(game));
    Session &host = game.host(), &joiner = *game.joiner;
    note("the map is under way on both copies");
    // A minute of the game on the fast clock, past its first barrier.
    pause_ms(15000);
    ASSERT_FALSE(host.game().ended()) << host.log();
    ASSERT_FALSE(joiner.game().ended()) << joiner.log();

    Shot shot;
    joiner.raise();
    ASSERT_TRUE(ask_to_stand_down(joiner, &shot)) << "no stand-down question\n" << joiner.log();
    joiner.press("y");
    EXPECT_TRUE(joiner.wait_for(30000, &shot, debrief_shown)) << "no debrief for the joiner\n" << joiner.log();
    // The joiner's debrief opens a window of its own size again, which may
    // come up over the host's: the host's is raised at every look.
    // A player who stands down says nothing to the host: his copy keeps the
    // session through its debrief and simply falls silent. The host drops
    // him once he has been silent for its time-out (20 s of its fast clock),
    // its game-end test then counts the win over a few dozen frames, and its
    // debrief loads its art; on a busy machine the frames and the loading
    // stretch far beyond the time-out, so the wait is measured for that.
    // The game may also have made the joiner's copy the server at the start
    // (the faster machine serves, and a busy machine measures its speed
    // low): the host's copy then finds itself alone, its session lost, and
    // wins as a single player does, through the result popup and its OK.
    note("the host drops the silent joiner and its game ends won");
    const auto joiner_gone = Clock::now();
    host.raise();
    const bool host_debrief = host.wait_for(HOST_END_MS, &shot, [&](const Shot& now) {
        if (debrief_shown(now)) return true;
        if (victory_popup_shown(now)) {
            note("the host's copy won alone: OK on its result popup");
            host.press("Return");
        }
        host.raise();
        return false;
    });
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - joiner_gone).count();
    EXPECT_TRUE(host_debrief) << "no debrief for the host after " << waited << " ms\n" << host.log();
    note(("the host's debrief " + std::to_string(waited) + " ms after the joiner's").c_str());
    EXPECT_FALSE(host.game().ended()) << host.log();
    EXPECT_FALSE(joiner.game().ended()) << joiner.log();
}

}  // namespace

namespace {

using namespace e2e;

// The mini-map of an 800 x 600 window: its top left corner and how many of
// its pixels a world unit is.
constexpr int MINIMAP_X = 660, MINIMAP_Y = 447;
constexpr double MINIMAP_SCALE = 130.0 / 5120.0;
constexpr int MINIMAP_SIDE = 130;
// The demo network map's headquarters sites, where the players' headquarters
// stand, in world units.
struct Site {
    int x, y;
};
constexpr Site SITES[] = {{400, 2560}, {4200, 2560}, {1200, 700}, {3800, 4400}};
constexpr int SITE_COUNT = 4;

int minimap_x(int world_x) { return MINIMAP_X + static_cast<int>(world_x * MINIMAP_SCALE); }
int minimap_y(int world_y) { return MINIMAP_Y + static_cast<int>(world_y * MINIMAP_SCALE); }

// The headquarters site nearest the middle of the mini-map's red frame of
// what the camera sees: the one the view stands over.
int site_in_view(const Shot& s) {
    long sx = 0, sy = 0, n = 0;
    for (int y = MINIMAP_Y; y < MINIMAP_Y + MINIMAP_SIDE; ++y)
        for (int x = MINIMAP_X; x < MINIMAP_X + MINIMAP_SIDE; ++x)
            if (near(s.at(x, y), 231, 0, 0, 12)) {
                sx += x;
                sy += y;
                ++n;
            }
    if (n < 20) return -1;
    int best = -1;
    long best_d = 0;
    for (int k = 0; k < SITE_COUNT; ++k) {
        const long dx = sx / n - minimap_x(SITES[k].x), dy = sy / n - minimap_y(SITES[k].y);
        if (best < 0 || dx * dx + dy * dy < best_d) {
            best = k;
            best_d = dx * dx + dy * dy;
        }
    }
    return best;
}

// Where a copy's view opens: over its player's headquarters, at the site
// the frame on its mini-map shows. The site, -1 when that never shows.
int site_of_own_headquarters(Session& s, Shot* shot, Spot* hq) {
    int site = -1;
    const bool shown = s.wait_for(60000, shot, [&](const Shot& p) {
        site = site_in_view(p);
        return find_headquarters(p, hq) && site >= 0;
    });
    return shown ? site : -1;
}

// The bright green bars over the selected units in the view: about a
// hundred pixels each.
int selection_bars(const Shot& s) {
    int n = 0;
    for (int y = 30; y < VIEW_BOTTOM; ++y)
        for (int x = 0; x < s.w; ++x) n += near(s.at(x, y), 33, 231, 49, 10);
    return n / 90;
}

// The debrief's result lines are written in yellow (245, 200, 40), shaded
// darker towards the letters' feet, over dark bands. How much of it a band
// of lines shows; a line's letters stand above the point it is written at:
// the first line at y 80, the second at 104.
bool letter(const unsigned char* p) { return p[0] >= 150 && p[1] >= 120 && p[2] <= 90; }
int result_ink(const Shot& s, int top, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 250; x < 640; ++x) n += letter(s.at(x, y));
    return n;
}
// Pixels of a band that are of the result lines' ink in one picture only.
int other_letters(const Shot& a, const Shot& b, int top, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 250; x < 640; ++x) n += letter(a.at(x, y)) != letter(b.at(x, y));
    return n;
}
// The winner reads how much he lost and, above it, that he has won; the
// loser reads only who won.
bool won_debrief_shown(const Shot& s) {
    return debrief_shown(s) && result_ink(s, 58, 82) > 80 && result_ink(s, 84, 108) > 80;
}
bool lost_debrief_shown(const Shot& s) {
    return debrief_shown(s) && result_ink(s, 58, 82) > 80 && result_ink(s, 84, 108) == 0;
}

// The longest the fight may take: about a minute on a busy machine, and
// well inside the test's own time limit, so that a fight that never ends
// says what the two copies show.
constexpr int FIGHT_MS = 300000;

// The point of the headquarters' plate in the view farthest from anything
// drawn over it: the joiner's supply helicopter comes and goes over his
// headquarters, and a click on it would send the tanks after the
// helicopter. False when no point of the plate has a little room round it.
bool clear_point_on_headquarters(const Shot& s, const Spot& hq, Spot* at) {
    const auto plate = [&](int x, int y) {
        return x >= 0 && y >= 30 && x < s.w && y < VIEW_BOTTOM && near(s.at(x, y), 99, 99, 115, 6);
    };
    int best_room = 0;
    for (int y = std::max(30, hq.y - 120); y < std::min(VIEW_BOTTOM, hq.y + 120); y += 4)
        for (int x = std::max(0, hq.x - 160); x < std::min(s.w, hq.x + 160); x += 4) {
            int room = 0;
            for (bool clear = plate(x, y); clear && room < 40; room += 2)
                for (int k = -room; k <= room && clear; ++k)
                    clear = plate(x + k, y - room) && plate(x + k, y + room) && plate(x - room, y + k) &&
                            plate(x + room, y + k);
            if (room > best_room) {
                best_room = room;
                *at = Spot{x, y};
            }
        }
    return best_room >= 12;
}

// A with the tanks selected opens the attack pick, and a click on the
// joiner's headquarters in the view closes it with the order. On a busy
// machine a frame can take longer than the hand rests on the target before
// it presses, and the game then sees the press with nothing under the
// pointer: the pick stays open, and the player clicks again.
::testing::AssertionResult order_the_attack(Session& host, Shot* shot) {
    host.press("a");
    if (!host.wait_for(10000, shot, target_panel_shown)) return ::testing::AssertionFailure() << "A opened no attack pick";
    for (int attempt = 0; attempt < 4; ++attempt) {
        Spot hq{}, at{};
        if (!host.wait_for(10000, shot, [&](const Shot& s) {
                return find_headquarters(s, &hq) && clear_point_on_headquarters(s, hq, &at);
            }))
            return ::testing::AssertionFailure() << "the joiner's headquarters does not show clear of the rest";
        host.point(at.x, at.y);
        pause_ms(600);
        host.click(at.x, at.y);
        if (host.wait_for(5000, shot, [](const Shot& s) { return !target_panel_shown(s); })) {
            host.point(400, 60);
            return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure() << "the attack pick stayed open after four clicks on the headquarters";
}

// What a copy's window shows, in words, for a failure: whether its picture
// still moves (two looks three seconds apart), a headquarters in the view,
// the tanks beside it, and a popup or debrief over the view.
std::string what_shows(Session& s) {
    Shot a, b;
    s.raise();
    if (!s.shoot(&a, "look_a")) return s.game().ended() ? "the game has ended" : "no picture";
    pause_ms(3000);
    if (!s.shoot(&b, "look_b") || a.w != b.w || a.h != b.h) return "no second picture";
    std::string out = "the view " + std::string(changed(a, b, 0, 30, b.w, VIEW_BOTTOM - 30) > 0 ? "moves" : "stands still");
    Spot hq{};
    if (find_headquarters(b, &hq)) {
        out += "; a headquarters at (" + std::to_string(hq.x) + ", " + std::to_string(hq.y) + ")";
        int own = 0, enemy = 0;
        for (const Spot& t : tanks_of_side(b, false)) own += std::abs(t.x - hq.x) < 300 && std::abs(t.y - hq.y) < 250;
        for (const Spot& t : tanks_of_side(b, true)) enemy += std::abs(t.x - hq.x) < 300 && std::abs(t.y - hq.y) < 250;
        out += ", " + std::to_string(own) + " own and " + std::to_string(enemy) + " enemy tanks beside it";
    } else {
        out += "; no headquarters in the view";
    }
    out += "; " + std::to_string(selection_bars(b)) + " selection bars";
    if (victory_popup_shown(b)) out += "; the result popup of a game won alone";
    if (debrief_shown(b)) out += "; its debrief";
    return out;
}

// A fight to the end from the mouse. Each copy's view opens on its own
// headquarters, and the frame on its mini-map shows which site that is. The
// host trains three tanks from his headquarters' deploy panel, drags a box
// round them once they are out, moves the view to the joiner's site with a
// right press on the mini-map, and A and a click on the joiner's
// headquarters send them against it. The game ends on both copies: the
// host's debrief is the winner's, the joiner's the loser's, and both name
// the same winner.
TEST(MenuNetworkGameEndToEnd, TheHostsTanksRazeTheJoinersHeadquartersAndTheGameEndsOnBoth) {
    setenv("DUNMERE_CLOCK_SPEED", "4", 1);
    NetworkGame game;
    game.join_from_menu = true;
    const ::testing::AssertionResult lobbies = open_network_lobbies(game);
    unsetenv("DUNMERE_CLOCK_SPEED");
    ASSERT_TRUE(lobbies);
    ASSERT_TRUE(ready_on_both(game));
    Session &host = game.host(), &joiner = *game.joiner;
    Shot shot;
    Spot hq{};

    note("the joiner's view opens on his headquarters: his mini-map shows the site");
    joiner.raise();
    const int joiner_site = site_of_own_headquarters(joiner, &shot, &hq);
    ASSERT_GE(joiner_site, 0) << joiner.log();
    note("the host's view opens on his headquarters, selected, with its deploy panel");
    host.raise();
    const int own_site = site_of_own_headquarters(host, &shot, &hq);
    ASSERT_GE(own_site, 0) << host.log();
    ASSERT_NE(own_site, joiner_site);

    note("three tanks from the headquarters' deploy panel, through its queue");
    Shot before;
    ASSERT_TRUE(host.shoot(&before, "before"));
    for (int i = 0; i < 3; ++i) {
        host.click(slot_x(2) + SLOT_SIZE / 2, slot_y(2) + SLOT_SIZE / 2);
        pause_ms(800);
    }
    const auto queued = [&](const Shot& s) { return changed(s, before, QUEUE_X, QUEUE_Y, QUEUE_W, QUEUE_H); };
    ASSERT_TRUE(host.wait_for(10000, &shot, [&](const Shot& s) { return queued(s) > QUEUE_W * QUEUE_H / 4; }))
        << "no tank in the queue\n" << host.log();
    ASSERT_TRUE(host.wait_for(300000, &shot, [&](const Shot& s) { return queued(s) < QUEUE_W * QUEUE_H / 20; }))
        << "the tanks never left the queue\n" << host.log();
    // The last one drives clear of the headquarters.
    pause_ms(3000);

    note("a box dragged round the headquarters selects the tanks beside it");
    host.drag(std::max(4, hq.x - 260), std::max(40, hq.y - 200), std::min(796, hq.x + 260), std::min(440, hq.y + 150));
    host.point(400, 60);
    ASSERT_TRUE(host.wait_for(5000, &shot, [](const Shot& s) { return !slot_filled(s, 2) && selection_bars(s) >= 3; }))
        << "no three tanks selected (" << selection_bars(shot) << " selection bars)\n" << host.log();

    note("a right press on the mini-map moves the view over the joiner's site");
    const Site site = SITES[joiner_site];
    bool over = false;
    for (int attempt = 0; attempt < 3 && !over; ++attempt) {
        host.click(minimap_x(site.x), minimap_y(site.y), 3);
        over = host.wait_for(5000, &shot, [&](const Shot& s) { return site_in_view(s) == joiner_site; });
    }
    ASSERT_TRUE(over) << "the view did not move to the joiner's site\n" << host.log();
    ASSERT_TRUE(host.wait_for(10000, &shot, [&](const Shot& s) { return find_headquarters(s, &hq); }))
        << "the joiner's headquarters does not show\n" << host.log();

    note("A, and a click on the joiner's headquarters");
    ASSERT_TRUE(order_the_attack(host, &shot)) << host.log();

    note("the fight runs until the game ends on both copies");
    const bool ended = host.wait_for(FIGHT_MS, &shot, debrief_shown);
    ASSERT_TRUE(ended) << "no debrief\n"
                       << "host: " << what_shows(host) << "\njoiner: " << what_shows(joiner)
                       << "\nthe host's output:\n"
                       << host.log() << "\nthe joiner's output:\n" << joiner.log();
    // Each copy opens its debrief in a window of its own size again, which
    // may come up over the other's. The pointer keeps off the result lines.
    host.raise();
    host.point(30, 400);
    EXPECT_TRUE(host.wait_for(60000, &shot, won_debrief_shown))
        << "the host's debrief is not the winner's (" << result_ink(shot, 58, 82) << ", "
        << result_ink(shot, 84, 108) << " pixels of its result lines)\n" << host.log();
    const Shot won = shot;
    joiner.raise();
    joiner.point(30, 400);
    EXPECT_TRUE(joiner.wait_for(120000, &shot, lost_debrief_shown))
        << "the joiner's debrief is not the loser's (" << result_ink(shot, 58, 82) << ", "
        << result_ink(shot, 84, 108) << " pixels of its result lines)\n" << joiner.log();
    EXPECT_LE(other_letters(won, shot, 58, 82), 20) << "the two debriefs name different winners";
    EXPECT_FALSE(host.game().ended()) << host.log();
    EXPECT_FALSE(joiner.game().ended()) << joiner.log();
}

}  // namespace

}  // namespace menu_network_game_e2e_test_cpp
