// A new player's skirmish on Easy, in a real X window with real mouse and
// keys only: SKIRMISH from the menu, Start at the easiest level as the set-up
// opens, tanks ordered at his headquarters (whose panel is up as the view
// opens) with the supply its helicopter brings in; once a force stands, a box
// drawn round it and a click on the mini-map where the computer's red dots
// show send it across the map, and every land unit (Ctrl+A) goes at the
// first target the lower panel lists there, while more tanks come from home
// after them, until the computer is beaten and the game says so. The
// program's clock runs fast so that the journey stays within a few minutes;
// every wait is a bounded poll on what the window shows.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/demo_screens.h"
#include "app/deploy_view.h"
#include "app/x_session.h"

namespace {

using namespace e2e;

struct FastClock {
    explicit FastClock(const char* speed) { setenv("DUNMERE_CLOCK_SPEED", speed, 1); }
    ~FastClock() { unsetenv("DUNMERE_CLOCK_SPEED"); }
    FastClock(const FastClock&) = delete;
    FastClock& operator=(const FastClock&) = delete;
};

// The computer's units and headquarters show on the mini-map as red dots
// (not the camera outline's darker red): the middle of them, false when
// fewer than two pixels show.
bool enemy_on_the_minimap(const Shot& s, Spot* at) {
    long sx = 0, sy = 0, n = 0;
    for (int y = MAP_Y; y < std::min(s.h, MAP_Y + MAP_SIDE); ++y)
        for (int x = MAP_X; x < std::min(s.w, MAP_X + MAP_SIDE); ++x)
            if (near(s.at(x, y), 247, 49, 49, 12)) {
                sx += x;
                sy += y;
                ++n;
            }
    if (n < 2) return false;
    *at = Spot{static_cast<int>(sx / n), static_cast<int>(sy / n)};
    return true;
}

// The tank is the third entry of the headquarters' list.
constexpr int TANK_SLOT = 2;
// The force the player gathers before he goes over, and the longest he
// waits for it.
constexpr int FORCE = 8;
constexpr int GATHER_SECONDS = 240;
// The longest the attack may take.
constexpr int ATTACK_SECONDS = 600;
// The target panel's first cell (the lower panel's origin lies 156 pixels
// left of an 800 x 600 window): a click there sends the selection at it.
constexpr int FIRST_TARGET_X = ORIGIN_X + 507 + 16, FIRST_TARGET_Y = 484 + 12;
// A right click on the panel, clear of its cells, closes the pick.
constexpr int TARGET_PANEL_X = ORIGIN_X + 740, TARGET_PANEL_Y = 560;

// Kept, but not run by default: it won in nine of ten runs (in 93 to 230 s),
// but once the computer's gathered units held for over six minutes of
// rounds, past the test runner's ten-minute limit. The real-time game is not
// the same twice, and the journey's rounds are not yet sure to win.
TEST(SkirmishJourneyEndToEnd, DISABLED_TheSkirmishWonOnEasy) {
    FastClock fast("4");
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
    size_t force = 0;
    Spot home{-1, -1};
    const auto gather_until = Clock::now() + std::chrono::seconds(GATHER_SECONDS);
    while (Clock::now() < gather_until && !s.game().ended() && force < static_cast<size_t>(FORCE)) {
        if (!s.shoot(&shot, "gather")) continue;
        if (close_box_over_the_play(s, shot)) {
            pause_ms(500);
            continue;
        }
        if (home.x < 0) home = outline_centre(shot);
        force = own_tanks(shot).size();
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
    std::printf("%zu tanks stand after %d orders\n", force, orders);
    ASSERT_GE(force, 3u) << "the headquarters trained next to nothing\n" << s.log();
    ASSERT_GE(home.x, 0) << "no camera outline on the mini-map";
    ASSERT_TRUE(s.shoot(&shot, "force"));

    // Over to the attack: at home, a box drawn round the force selects it,
    // and a click on the mini-map where the computer's red shows sends it
    // there; the view follows with a right press there. Then, again and
    // again until the game is decided, every land unit (Ctrl+A, which opens
    // the target pick) goes for the first of the targets in reach; now and
    // then the pick is closed (a right click on its panel), the view goes
    // home, more tanks are ordered at the headquarters and whatever stands
    // there is sent on after the rest.
    bool won = false, lost = false;
    int moves = 0, attacks = 0;
    const auto reinforce = [&](const Shot& now) {
        Spot enemy{}, outline{};
        if (!enemy_on_the_minimap(now, &enemy)) return;
        s.click(TARGET_PANEL_X, TARGET_PANEL_Y, 3);
        pause_ms(300);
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
        note("a box round what stands at home, then a click on the mini-map where the red shows");
        s.drag(20, 40, 640, 430);
        pause_ms(300);
        s.click(enemy.x, enemy.y);
        pause_ms(300);
        view_moved_by_minimap(s, enemy, 6, &outline);
        ++moves;
    };
    reinforce(shot);
    const auto attack_until = Clock::now() + std::chrono::seconds(ATTACK_SECONDS);
    while (Clock::now() < attack_until && !s.game().ended() && !won && !lost) {
        if (!s.shoot(&shot, "attack")) continue;
        won = victory_shown(shot);
        lost = defeat_shown(shot);
        if (won || lost || close_box_over_the_play(s, shot)) continue;
        if (attacks % 8 == 7) reinforce(shot);
        s.point(400, 120);
        s.press("ctrl+a");
        pause_ms(300);
        s.click(FIRST_TARGET_X, FIRST_TARGET_Y);
        s.point(400, 120);
        ++attacks;
        pause_ms(1000);
    }
    std::printf("%d moves, %d attack clicks\n", moves, attacks);
    EXPECT_FALSE(lost) << "the computer won\n" << s.log();
    ASSERT_TRUE(won) << "no victory\n" << s.log();
    note("victory; Enter");
    bool debrief = false;
    for (int attempt = 0; attempt < 3 && !debrief; ++attempt) {
        s.press("Return");
        debrief = s.wait_for(20000, &shot, debrief_shown);
    }
    ASSERT_TRUE(debrief) << "no debrief after the victory\n" << s.log();
    note("debrief shown");
}

}  // namespace

