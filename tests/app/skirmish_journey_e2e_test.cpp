// A new player's skirmish on Easy, in a real X window with real mouse and
// keys only: SKIRMISH from the menu, Start at the easiest level as the set-up
// opens, tanks ordered at his headquarters (whose panel is up as the view
// opens) with the supply its helicopter brings in; once a force stands,
// round after round every land unit (Ctrl+A, then A for the target pick)
// goes at the first target the pick lists, or, with nothing in sight, is
// sent with a click on the mini-map where the computer's red shows or to
// the places a headquarters may stand; more tanks come from home after
// them, until the computer is beaten and the game says so. The program's
// clock runs fast so that the journey stays within a few minutes; every
// wait is a bounded poll on what the window shows.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/demo_screens.h"
#include "app/deploy_view.h"
#include "app/target_pick.h"
#include "app/x_session.h"

namespace skirmish_journey_e2e_test_cpp {

namespace {

using namespace e2e;

struct FastClock {
    explicit FastClock(const char* speed) { setenv("DUNMERE_CLOCK_SPEED", speed, 1); }
    ~FastClock() { unsetenv("DUNMERE_CLOCK_SPEED"); }
    FastClock(const FastClock&) = delete;
    FastClock& operator=(const FastClock&) = delete;
};

// The computer's units and headquarters show on the mini-map as red dots
// (not the camera outline's darker red): its groups of them, the largest
// first, each with its middle and (in `grey`) its number of pixels. Dots up
// to a few pixels apart are one group.
std::vector<Spot> enemy_groups(const Shot& s) {
    constexpr int REACH = 4;
    std::vector<Spot> red;
    for (int y = MAP_Y; y < std::min(s.h, MAP_Y + MAP_SIDE); ++y)
        for (int x = MAP_X; x < std::min(s.w, MAP_X + MAP_SIDE); ++x)
            if (near(s.at(x, y), 247, 49, 49, 12)) red.push_back({x, y});
    std::vector<Spot> groups;
    std::vector<bool> taken(red.size(), false);
    for (size_t first = 0; first < red.size(); ++first) {
        if (taken[first]) continue;
        taken[first] = true;
        std::vector<size_t> open{first};
        long sx = 0, sy = 0, n = 0;
        while (!open.empty()) {
            const Spot p = red[open.back()];
            open.pop_back();
            sx += p.x;
            sy += p.y;
            ++n;
            for (size_t k = 0; k < red.size(); ++k)
                if (!taken[k] && std::abs(red[k].x - p.x) <= REACH && std::abs(red[k].y - p.y) <= REACH) {
                    taken[k] = true;
                    open.push_back(k);
                }
        }
        if (n >= 2)
            groups.push_back({static_cast<int>(sx / n), static_cast<int>(sy / n), static_cast<int>(n)});
    }
    std::sort(groups.begin(), groups.end(), [](const Spot& a, const Spot& b) { return a.grey > b.grey; });
    return groups;
}

// The player's tanks in the view, by their track grey (about 100 pixels a
// tank), since tanks that stand close together show as one cluster.
constexpr int TANK_GREY = 100;
int own_tank_count(const Shot& s) {
    int grey = 0;
    for (const Spot& t : own_tanks(s))
        grey += t.grey;
    return grey / TANK_GREY;
}

// The tank is the third entry of the headquarters' list.
constexpr int TANK_SLOT = 2;
// The force the player gathers before he goes over, and the longest he
// waits for it (he goes with what stands by then).
constexpr int FORCE = 8;
constexpr int GATHER_SECONDS = 120;
// Where the player looks for the computer when no red shows: the four
// places the map offers a headquarters (west and east of the river, the
// north-west and south-east corners), on the mini-map, and its middle.
constexpr Spot SEARCH[] = {{670, 512}, {765, 512}, {690, 465}, {755, 558}, {724, 512}};
constexpr int SEARCH_COUNT = static_cast<int>(sizeof SEARCH / sizeof SEARCH[0]);
// The search goes by what the game has done, not by the seconds it took: a
// busy machine plays the same game more slowly. The force looks round a
// place for this many rounds once its tanks stand there in the view; a
// place it has not got to after REACH_ROUNDS rounds is given up.
constexpr int LOOK_ROUNDS = 2;
constexpr int REACH_ROUNDS = 30;
// The player gives up once the force has stood at every place twice without
// finding what keeps the game open.
constexpr int SEARCH_TOURS = 2;
// Only against a game that hangs (the attack has taken under a minute): with
// the start the journey ends well inside the test runner's ten minutes.
constexpr int ATTACK_GUARD_SECONDS = 360;

// The force stands at the place the view was sent to: the camera outline
// on the mini-map is there and the player's tanks show in the view.
bool force_stands_at(const Shot& shot, Spot place) {
    const Spot outline = outline_centre(shot);
    return outline.x >= 0 && std::abs(outline.x - place.x) <= 4 && std::abs(outline.y - place.y) <= 4 &&
           own_tank_count(shot) > 0;
}
// Every so many rounds the player goes home for more tanks.
constexpr int REINFORCE_EVERY = 10;

TEST(SkirmishJourneyEndToEnd, TheSkirmishWonOnEasy) {
    FastClock fast("8");
    GameRun run;
    Shot shot;
    ASSERT_TRUE(open_main_menu(run, &shot));
    Session& s = run.session;

    ASSERT_TRUE(start_skirmish_from_the_menu(run, &shot));

    // The view opens on the player's headquarters with its list up: a tank
    // ordered whenever the last order has had time to be paid for, until the
    // force stands round the headquarters (an order the supply cannot pay
    // for is refused).
    int orders = 0;
    int force = 0;
    Spot home{-1, -1};
    const auto gather_until = Clock::now() + std::chrono::seconds(GATHER_SECONDS);
    while (Clock::now() < gather_until && !s.game().ended() && force < FORCE) {
        if (!s.shoot(&shot, "gather")) continue;
        if (close_box_over_the_play(s, shot)) {
            pause_ms(500);
            continue;
        }
        if (home.x < 0) home = outline_centre(shot);
        force = own_tank_count(shot);
        if (!slot_filled(shot, TANK_SLOT)) {
            // The headquarters lost the selection: a click on it in the middle
            // of the view brings its list back.
            s.click(400, 224);
        } else {
            s.click(slot_x(TANK_SLOT) + SLOT_SIZE / 2, slot_y(TANK_SLOT) + SLOT_SIZE / 2);
            ++orders;
        }
        s.point(400, 120);
        pause_ms(1000);
    }
    std::printf("%d tanks stand after %d orders\n", force, orders);
    ASSERT_GE(force, 3) << "the headquarters trained next to nothing\n" << s.log();
    ASSERT_GE(home.x, 0) << "no camera outline on the mini-map";

    // Over to the attack, round after round until the game is decided: every
    // land unit goes for the first target the pick lists. With none in sight
    // the pick is closed (a right click on its panel) and the force is sent,
    // with a click on the mini-map, where the computer's red shows or last
    // showed, and once it has looked round there for a while, to the places
    // a headquarters may stand, one after another. Now and then the view
    // goes home and more tanks are ordered at the headquarters; the next
    // round takes them in.
    bool won = false, lost = false;
    int rounds = 0, attacks = 0, searches = 0, visits = 0;
    Spot goal{-1, -1};
    bool searching = false;  // the goal is one of the places, not the last red seen
    int searched = 0;        // places taken so far
    int sent_rounds = 0;     // rounds since the force was sent to the goal
    int stood_rounds = 0;    // rounds it has stood there since
    int places_stood = 0;    // places it stood at and found nothing
    const auto go_home = [&] {
        Spot outline{};
        if (!view_moved_by_minimap(s, home, 3, &outline)) return;
        note("home: tanks ordered at the headquarters");
        s.click(400, 224);
        s.point(400, 120);
        Shot listed;
        if (s.wait_for(3000, &listed, [](const Shot& shot) { return slot_filled(shot, TANK_SLOT); }))
            for (int k = 0; k < 3; ++k) {
                s.click(slot_x(TANK_SLOT) + SLOT_SIZE / 2, slot_y(TANK_SLOT) + SLOT_SIZE / 2);
                pause_ms(300);
            }
        ++visits;
    };
    const auto attack_until = Clock::now() + std::chrono::seconds(ATTACK_GUARD_SECONDS);
    while (Clock::now() < attack_until && !s.game().ended() && !won && !lost &&
           places_stood < SEARCH_TOURS * SEARCH_COUNT) {
        if (!s.shoot(&shot, "attack")) continue;
        won = victory_shown(shot);
        lost = defeat_shown(shot);
        if (won || lost || close_box_over_the_play(s, shot)) continue;
        const std::vector<Spot> red = enemy_groups(shot);
        const bool stands = red.empty() && goal.x >= 0 && force_stands_at(shot, goal);
        if (!red.empty()) {
            goal = red.front();
            searching = false;
            sent_rounds = stood_rounds = 0;
        } else if (stands) {
            ++stood_rounds;
        }
        if (rounds++ % REINFORCE_EVERY == REINFORCE_EVERY - 1) go_home();
        Shot pick;
        if (!open_the_pick_for_every_land_unit(s, &pick)) continue;
        const int listed = targets_listed(pick);
        char progress[128];
        std::snprintf(progress, sizeof progress, "round %d: the pick %s, %d listed, %zu red groups%s", rounds,
                      target_panel_shown(pick) ? "open" : "closed", listed, red.size(),
                      stands ? ", the force stands at the goal" : "");
        note(progress);
        if (listed > 0) {
            attack_the_first_target_listed(s);
            ++attacks;
        } else {
            // Nothing in sight: the force goes where the red shows or last
            // showed, and once it has stood there and looked round, on to the
            // next place in turn.
            if (goal.x < 0 || stood_rounds > LOOK_ROUNDS || sent_rounds >= REACH_ROUNDS) {
                if (searching && stood_rounds > LOOK_ROUNDS) ++places_stood;
                if (sent_rounds >= REACH_ROUNDS) note("the force never got there");
                goal = SEARCH[searched++ % SEARCH_COUNT];
                searching = true;
                sent_rounds = stood_rounds = 0;
            }
            ++sent_rounds;
            if (target_panel_shown(pick)) close_the_pick(s);
            s.click(goal.x, goal.y);
            s.click(goal.x, goal.y, 3);
            ++searches;
        }
        s.point(400, 120);
        pause_ms(700);
    }
    std::printf("%d rounds: %d attack clicks, %d moves, %d visits home, %d places searched\n", rounds, attacks,
                searches, visits, places_stood);
    EXPECT_FALSE(lost) << "the computer won\n" << s.log();
    ASSERT_TRUE(won) << "no victory; the force stood at " << places_stood
                     << " places a headquarters may stand, one after another, and found nothing\n"
                     << s.log();
    note("victory; Enter");
    bool debrief = false;
    for (int attempt = 0; attempt < 3 && !debrief; ++attempt) {
        s.press("Return");
        debrief = s.wait_for(20000, &shot, debrief_shown);
    }
    ASSERT_TRUE(debrief) << "no debrief after the victory\n" << s.log();
    note("debrief shown");
}

// The skirmish opens with the headquarters selected. Tanks ordered there,
// Ctrl+A takes every land unit into one task force, without first dropping
// the headquarters, and a click on the mini-map sends that force off: the
// view, left at home, empties of the player's tanks.
TEST(SkirmishJourneyEndToEnd, CtrlAOverTheSelectedHeadquartersGivesAForceTheMiniMapSends) {
    FastClock fast("8");
    GameRun run;
    Shot shot;
    ASSERT_TRUE(open_main_menu(run, &shot));
    Session& s = run.session;
    ASSERT_TRUE(start_skirmish_from_the_menu(run, &shot));

    // Tanks ordered on the headquarters' list, which the view opens on, until
    // one stands (an order the supply cannot pay for yet is refused); the
    // headquarters stays selected.
    int standing = 0;
    const auto until = Clock::now() + std::chrono::seconds(GATHER_SECONDS);
    while (Clock::now() < until && !s.game().ended() && standing < 1) {
        if (!s.shoot(&shot, "order")) continue;
        if (close_box_over_the_play(s, shot)) {
            pause_ms(500);
            continue;
        }
        standing = own_tank_count(shot);
        if (!slot_filled(shot, TANK_SLOT)) {
            s.click(400, 224);
        } else {
            s.click(slot_x(TANK_SLOT) + SLOT_SIZE / 2, slot_y(TANK_SLOT) + SLOT_SIZE / 2);
        }
        s.point(400, 120);
        pause_ms(1000);
    }
    ASSERT_GE(standing, 1) << "no tank stands by the headquarters\n" << s.log();
    ASSERT_TRUE(s.shoot(&shot, "before"));
    ASSERT_TRUE(slot_filled(shot, TANK_SLOT)) << "the headquarters is no longer selected\n" << s.log();
    const int before = own_tank_count(shot);

    // Ctrl+A over the selected headquarters, then a click on the mini-map at
    // the far corner: the force goes there, the view stays home.
    note("Ctrl+A with the headquarters selected, then a click on the mini-map");
    s.point(400, 120);
    s.type({"ctrl+a"});
    pause_ms(300);
    s.click(SEARCH[3].x, SEARCH[3].y);
    s.point(400, 120);
    const bool left = s.wait_for(20000, &shot, [&](const Shot& now) { return own_tank_count(now) < before; });
    EXPECT_TRUE(left) << before << " tanks by the headquarters, and none set off\n" << s.log();
}

} // namespace

}  // namespace skirmish_journey_e2e_test_cpp
