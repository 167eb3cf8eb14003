// Journeys a player makes through a whole game, in a real X window with real
// input and nothing else: the skirmish started from the menu, where the
// headquarters' supply helicopter brings its runs home and the supply gauge
// in the top bar fills; and Hold the Line, whose waves come for the base
// and take the headquarters of a player who leaves it to them, which loses
// the mission, and which a player who buys tanks and sends everything at
// the waves wins, and so does one who sets everything to support the
// headquarters. The program's clock runs fast so that a journey stays
// within a few minutes; every wait is a bounded poll.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/demo_screens.h"
#include "app/deploy_view.h"
#include "app/target_pick.h"
#include "app/x_session.h"
#include "shell/config.h"

namespace journeys_e2e_test_cpp {

namespace {

using namespace e2e;

// The clock runs this many times as fast as the wall clock.
constexpr const char* FAST_CLOCK = "16";

struct FastClock {
    explicit FastClock(const char* speed = FAST_CLOCK) { setenv("DUNMERE_CLOCK_SPEED", speed, 1); }
    ~FastClock() { unsetenv("DUNMERE_CLOCK_SPEED"); }
};

// The supply gauge: a crate of 16 x 16 for every 500 of capacity from
// (74, 4) along the top bar, filled amber as far as the supply goes.
int supply_crate_pixels(const Shot& s) {
    int n = 0;
    for (int y = 4; y < 20; ++y)
        for (int x = 74; x < 74 + 12 * 16 && x < s.w; ++x) {
            const unsigned char* p = s.at(x, y);
            n += p[0] > 200 && p[1] > 150 && p[1] < 230 && p[2] < 80;
        }
    return n;
}
// The amber of one full crate, less its rim and its band.
constexpr int CRATE_PIXELS = 12 * 12 - 20;

TEST(JourneyEndToEnd, InTheSkirmishTheHeadquartersSupplyComesInAndTheGaugeRises) {
    FastClock fast;
    GameRun run;
    Shot shot;
    ASSERT_TRUE(open_main_menu(run, &shot));
    Session& s = run.session;

    ASSERT_TRUE(start_skirmish_from_the_menu(run, &shot));

    // The first reading once the play is on; then the gauge must fill by
    // more than a crate (two runs of the helicopter) while nobody spends.
    int first = -1, last = -1;
    const auto until = Clock::now() + std::chrono::seconds(120);
    while (Clock::now() < until && !s.game().ended()) {
        if (s.shoot(&shot, "gauge") && !close_box_over_the_play(s, shot) && !pause_box_shown(shot)) {
            last = supply_crate_pixels(shot);
            if (first < 0) {
                first = last;
                note("supply gauge read");
            }
            if (last >= first + CRATE_PIXELS) break;
        }
        pause_ms(500);
    }
    ASSERT_GE(first, 0) << "the gauge was never seen\n" << s.log();
    EXPECT_GT(first, 0) << "the gauge showed no supply at the start";
    EXPECT_GE(last, first + CRATE_PIXELS) << "the supply gauge did not rise (" << first << " -> " << last
                                               << " amber pixels)\n" << s.log();
    ASSERT_TRUE(s.shoot(&shot, "gauge risen"));
    ASSERT_TRUE(ask_to_stand_down(s, &shot)) << "no stand-down question\n" << s.log();
    s.press("y");
}

// The settings file of a player who has won First Command: 800 x 600, the
// campaign going on with Hold the Line, which a win of the mission before
// it opens on the campaign page.
void write_campaign_progress(const std::string& root, i32 next) {
    cfg_set_defaults(CFG_RESOLUTION_800, 0);
    config_block.us_campaign_progress = next;
    config_block.wins[next - 1] = 1;
    std::vector<u8> image(CONFIG_BLOCK_SIZE);
    cfg_encode(config_block, image.data());
    std::filesystem::create_directories(root + "/data/gamesave");
    std::ofstream(root + "/data/gamesave/config.gam", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
}

// The main menu's CAMPAIGN button, and the campaign page's second title
// (the titles stand 16 apart from y 200, from x 362).
constexpr int CAMPAIGN_X = 300, CAMPAIGN_Y = 405;
constexpr int SECOND_TITLE_X = 382, SECOND_TITLE_Y = 213;

// Hold the Line from the campaign page of a player who has won First
// Command, its own boxes shown as a player meets them.
::testing::AssertionResult open_hold_the_line(GameRun& run, Shot* shot) {
    run.mission_messages = true;
    if (!copy_demo_data(run.folder.root())) return ::testing::AssertionFailure() << "no demo data set";
    write_campaign_progress(run.folder.root(), 11);
    if (!open_main_menu(run, shot)) return ::testing::AssertionFailure() << "no main menu";
    Session& s = run.session;
    note("CAMPAIGN, then Hold the Line");
    s.click(CAMPAIGN_X, CAMPAIGN_Y);
    pause_ms(3000);
    std::filesystem::remove(run.snapshot_path);
    s.point(SECOND_TITLE_X, SECOND_TITLE_Y);
    pause_ms(300);
    s.click(SECOND_TITLE_X, SECOND_TITLE_Y);
    if (!s.wait_for(120000, shot, [&](const Shot&) { return mission_started(run.folder.root()); }))
        return ::testing::AssertionFailure() << "Hold the Line did not start\n" << s.log();
    return ::testing::AssertionSuccess();
}

// The result popup's OK (Enter) until the debrief shows.
bool on_to_the_debrief(Session& s, Shot* shot) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        s.press("Return");
        if (s.wait_for(20000, shot, debrief_shown)) return true;
    }
    return false;
}

// How long a journey through Hold the Line may take at the most. The
// mission is decided within its clock (3400 steps), which the fast clock
// runs through in a minute or two; a busy machine draws fewer frames and so
// takes fewer steps a second, and the bound leaves room for that.
constexpr int HOLD_THE_LINE_SECONDS = 600;

TEST(JourneyEndToEnd, HoldTheLineLeftToTheWavesIsLostWithItsHeadquarters) {
    FastClock fast;
    GameRun run;
    Shot shot;
    ASSERT_TRUE(open_hold_the_line(run, &shot));
    Session& s = run.session;
    note("Hold the Line under way; the base is left to itself");

    bool lost = false, won = false;
    const auto until = Clock::now() + std::chrono::seconds(HOLD_THE_LINE_SECONDS);
    while (Clock::now() < until && !s.game().ended() && !lost && !won) {
        if (s.shoot(&shot, "poll")) {
            lost = defeat_shown(shot);
            won = victory_shown(shot);
            if (!lost && !won) close_box_over_the_play(s, shot);
        }
        pause_ms(500);
    }
    EXPECT_FALSE(won) << "won without lifting a finger";
    ASSERT_TRUE(lost) << "no defeat\n" << s.log();
    note("defeat; OK");
    ASSERT_TRUE(on_to_the_debrief(s, &shot)) << "no debrief\n" << s.log();
    pause_ms(1500);
    ASSERT_TRUE(s.shoot(&shot, "debrief"));
    EXPECT_FALSE(plate(shot.at(420, 558))) << "a lost mission offers no Continue";
}

// How many tanks the player orders at the barracks at a time (a tank costs
// 60 of the 960 supply the mission starts with; a click it cannot pay for
// is refused).
constexpr int TANKS_A_ROUND = 5;

// The West Barracks brought into view by a right press on the mini-map
// where it stands, clicked, and a tank ordered from its list `tanks` times.
bool order_tanks_at_the_barracks(Session& s, int tanks) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        Shot view;
        // A message that came up meanwhile takes the clicks: close it first.
        if (s.shoot(&view, "box") && close_box_over_the_play(s, view)) pause_ms(500);
        Spot outline{};
        if (!view_moved_by_minimap(s, Spot{MAP_X + 15, MAP_Y + 71}, 3, &outline)) continue;
        Spot barracks{};
        if (!s.wait_for(5000, &view, [&](const Shot& shot) { return find_barracks_roof(shot, &barracks); })) continue;
        note("clicking the barracks");
        s.click(barracks.x, barracks.y);
        s.point(400, 120);
        if (!s.wait_for(3000, &view, [](const Shot& shot) { return slot_filled(shot, 4); })) continue;
        note("ordering tanks");
        for (int k = 0; k < tanks; ++k) {
            s.click(slot_x(2) + SLOT_SIZE / 2, slot_y(2) + SLOT_SIZE / 2);
            pause_ms(300);
        }
        s.point(400, 120);
        return true;
    }
    return false;
}

// How a defence of Hold the Line ended.
struct Defence {
    bool lost = false, won = false;
    int rounds_ordered = 0;
};

// Plays Hold the Line until it is decided or its time is up, answering any
// box over the play: the player buys up to `rounds` rounds of tanks at the
// barracks, the next whenever `round_due(rounds_tried)` says so, and between
// them makes his move (`move`).
template <typename RoundDue, typename Move>
Defence defend_hold_the_line(Session& s, Shot* shot, int rounds, RoundDue round_due, Move move) {
    Defence d;
    int rounds_tried = 0;
    const auto until = Clock::now() + std::chrono::seconds(HOLD_THE_LINE_SECONDS);
    while (Clock::now() < until && !s.game().ended() && !d.lost && !d.won) {
        if (!s.shoot(shot, "poll")) {
            pause_ms(500);
            continue;
        }
        d.lost = defeat_shown(*shot);
        d.won = victory_shown(*shot);
        if (d.lost || d.won || close_box_over_the_play(s, *shot)) continue;
        if (rounds_tried < rounds && round_due(rounds_tried)) {
            ++rounds_tried;
            if (order_tanks_at_the_barracks(s, TANKS_A_ROUND)) ++d.rounds_ordered;
            continue;
        }
        move();
    }
    return d;
}

// The player holds the line as the waves come: a round of tanks from the
// barracks at the start and more as the fight goes on, and, look after
// look, every land unit he has (Ctrl+A, then A for the target pick) sent at
// the first target the pick lists, until the mission is decided: won when
// the clock runs out with the headquarters standing, if not before.
TEST(JourneyEndToEnd, HoldTheLineWonByAttackingTheWaves) {
    // The player looks and clicks at a person's pace, so the game runs at
    // its own: at sixteen times it the waves were at the base before he had
    // looked a few times, and at twice it a machine of two cores lost the
    // headquarters with the last wave's tank still in the pick.
    FastClock fast("1");
    GameRun run;
    Shot shot;
    ASSERT_TRUE(open_hold_the_line(run, &shot));
    Session& s = run.session;
    note("Hold the Line under way; the player defends it");

    // A round of tanks at the start and again after every so many looks for
    // a target.
    constexpr int ROUNDS = 3, LOOKS_BETWEEN_ROUNDS = 15;
    int looks = 0, attacks = 0;
    const Defence d = defend_hold_the_line(
        s, &shot, ROUNDS, [&](int rounds_tried) { return looks >= rounds_tried * LOOKS_BETWEEN_ROUNDS; },
        [&] {
            Shot pick;
            if (!open_the_pick_for_every_land_unit(s, &pick)) return;
            ++looks;
            const int listed = targets_listed(pick);
            char progress[80];
            std::snprintf(progress, sizeof progress, "look %d: the pick %s, %d listed", looks,
                          target_panel_shown(pick) ? "open" : "closed", listed);
            note(progress);
            if (listed > 0) {
                attack_the_first_target_listed(s);
                ++attacks;
            } else if (target_panel_shown(pick)) {
                close_the_pick(s);
            }
            s.point(400, 120);
            pause_ms(700);
        });
    std::printf("%d rounds of tanks ordered, %d looks, %d attack clicks\n", d.rounds_ordered, looks, attacks);
    EXPECT_GE(d.rounds_ordered, 1) << "no tank was ordered";
    EXPECT_GE(attacks, 1) << "no wave was ever attacked";
    EXPECT_FALSE(d.lost) << "the headquarters fell\n" << s.log();
    ASSERT_TRUE(d.won) << "no victory\n" << s.log();
    note("victory; OK");
    ASSERT_TRUE(on_to_the_debrief(s, &shot)) << "no debrief\n" << s.log();
    pause_ms(1500);
    ASSERT_TRUE(s.shoot(&shot, "debrief"));
    EXPECT_TRUE(plate(shot.at(420, 558))) << "a won mission offers Continue";
}

// The mini-map spot of the headquarters (the map is 40 world units to a
// mini-map pixel): a right press there brings it into the middle of the view.
constexpr Spot HQ_ON_MINIMAP{MAP_X + 12, MAP_Y + 64};

// Every land unit selected (a right click in the view drops whatever was,
// then Ctrl+A) and told to support the headquarters: O on the task force's
// panel, and a left click on the headquarters in the view.
bool support_the_headquarters(Session& s) {
    Spot outline{};
    if (!view_moved_by_minimap(s, HQ_ON_MINIMAP, 3, &outline)) return false;
    Spot hq{};
    Shot view;
    if (!s.wait_for(5000, &view, [&](const Shot& shot) { return find_headquarters(shot, &hq); })) return false;
    s.click(400, 120, 3);
    s.point(400, 120);
    s.type({"ctrl+a"});
    pause_ms(300);
    Shot panel;
    if (!s.wait_for(3000, &panel, task_force_named)) return false;
    note("O, then the headquarters");
    s.press("o");
    pause_ms(300);
    s.point(hq.x, hq.y);
    pause_ms(300);
    s.click(hq.x, hq.y);
    s.point(400, 120);
    // The pick hides the panel; the order given, it shows again.
    return s.wait_for(3000, &panel, task_force_named);
}

// The player holds the line by standing his tanks by the headquarters: a
// round of tanks from the barracks at the start and more as the fight goes
// on, and each time every land unit he has told to support the
// headquarters, which sets them to answer whoever fires on it; won when the
// clock runs out with the headquarters standing, if not before.
TEST(JourneyEndToEnd, HoldTheLineWonByHoldingItsHeadquarters) {
    // Twice the game's pace: once a round of tanks is told to support the
    // headquarters it defends by itself, so the player needs few looks.
    FastClock fast("2");
    GameRun run;
    Shot shot;
    ASSERT_TRUE(open_hold_the_line(run, &shot));
    Session& s = run.session;
    note("Hold the Line under way; the player stands by the headquarters");

    constexpr int ROUNDS = 3, SUPPORTS_BETWEEN_ROUNDS = 8;
    int supports = 0;
    const Defence d = defend_hold_the_line(
        s, &shot, ROUNDS, [&](int rounds_tried) { return supports >= rounds_tried * SUPPORTS_BETWEEN_ROUNDS; },
        [&] {
            if (support_the_headquarters(s)) ++supports;
            pause_ms(2000);
        });
    std::printf("%d rounds of tanks ordered, %d support orders\n", d.rounds_ordered, supports);
    EXPECT_GE(d.rounds_ordered, 1) << "no tank was ordered";
    EXPECT_GE(supports, 1) << "no support order was given";
    EXPECT_FALSE(d.lost) << "the headquarters fell\n" << s.log();
    ASSERT_TRUE(d.won) << "no victory\n" << s.log();
    note("victory; OK");
    ASSERT_TRUE(on_to_the_debrief(s, &shot)) << "no debrief\n" << s.log();
}

}  // namespace

}  // namespace journeys_e2e_test_cpp
