// A whole skirmish against the computer on the demo map, headless and seeded:
// 20,000 steps with the game-end test polled as the mission loop polls it.
// Without a player the computer trains, gathers, and its units hunt down the
// player's column, raze his headquarters and win; against a player side that goes for it
// (a test-driven force sent at the computer's headquarters and whatever it
// has left) the computer loses. No message may be printed on the way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ai/orders.h"
#include "ai/unit_statistics.h"
#include "map/mission_load.h"
#include "script/script_slots.h"
#include "script/triggers.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/order_codes.h"
#include "sim/resource_defs.h"
#include "sim/spawn.h"
#include "ai/behaviour_wait.h"
#include "sim/type_codes.h"
#include "skirmish_world.h"
#include "support/scenario.h"

namespace skirmish_long_run_test_cpp {

namespace {

constexpr i32 STEPS = 20000;
constexpr i32 REPORT_EVERY = 2000;
// The game-end test answers the same three times before the loop ends the
// mission.
constexpr i32 ANSWERS_BEFORE_END = 3;

bool is_headquarters(i32 row) {
    const ResourceDef* d = def_of_row(row);
    return d && d->type == DEF_TYPE_LANDBASE;
}

i32 headquarters_of(i32 side) {
    for (i32 r = static_object_count; r < obj_used_rows(); ++r)
        if (obj_live_row(r) && placement_table[r].side == side && is_headquarters(r)) return r;
    return 0;
}

f64 distance(i32 a, f32 x, f32 y) { return std::hypot(placement_table[a].x - x, placement_table[a].y - y); }

struct Outcome {
    i32 result = 0;  // 1 the player won, 2 the computer won, 0 undecided
    i32 decided_at = 0;
    i32 trained = 0;                  // computer units that were not there at the start
    i32 most_computer_units = 0;
    f64 nearest_to_player_base = 1e9;  // the closest a computer unit came
    i32 player_units_lost = 0;
    bool player_hq_hit = false;
    std::string messages;
};

// Runs the skirmish for its steps, or with `stop_when_decided` until it is
// decided; `player`, when given, is called every step before the world moves
// until then.
// Each side starts with its headquarters alone; the player's side is given a
// column of two tanks and a rifle squad in the south-west, as a player who
// trained them would have, for the computer to hunt down.
void deploy_player_column() {
    const struct {
        const char* kind;
        i32 x, y;
    } column[] = {{"Tank", 1000, 4750}, {"Tank", 1000, 4900}, {"Infantry", 900, 4820}};
    for (const auto& c : column)
        obj_spawn(def_find_by_name(c.kind), c.x, c.y, 0, ai_state_wait_for_orders, 0, SIDE_OWN);
}

Outcome play(u32 seed, i32 difficulty, const std::function<void(i32)>& player, bool stop_when_decided) {
    SkirmishRun skirmish(difficulty);
    Scenario world(seed);
    skirmish_start_armies();
    Outcome out;
    testing::internal::CaptureStderr();
    const bool loaded = world.load_demo_mission(50);
    if (!loaded) {
        out.messages = testing::internal::GetCapturedStderr();
        out.result = -1;
        return out;
    }
    deploy_player_column();
    const i32 player_hq = headquarters_of(SIDE_OWN);
    const f32 base_x = player_hq ? placement_table[player_hq].x : 0.0f;
    const f32 base_y = player_hq ? placement_table[player_hq].y : 0.0f;
    const i32 player_hq_health = player_hq ? object_table[player_hq].unit_health : 0;
    std::set<i32> computer_ids, player_ids;
    for (i32 r : skirmish_land_units(SIDE_OTHER)) computer_ids.insert(object_table[r].id);
    const size_t computer_at_start = computer_ids.size();
    for (i32 r : skirmish_land_units(SIDE_OWN)) player_ids.insert(object_table[r].id);

    i32 answers = 0, last_answer = 0;
    for (i32 step = 1; step <= STEPS && !(stop_when_decided && out.result != 0); ++step) {
        if (player && out.result == 0) player(step);
        world.run(1);
        const std::vector<i32> computer = skirmish_land_units(SIDE_OTHER);
        for (i32 r : computer) {
            computer_ids.insert(object_table[r].id);
            if (player_hq) out.nearest_to_player_base = std::min(out.nearest_to_player_base, distance(r, base_x, base_y));
        }
        out.most_computer_units = std::max(out.most_computer_units, static_cast<i32>(computer.size()));
        if (player_hq && (!obj_live_row(player_hq) || placement_table[player_hq].side != SIDE_OWN ||
                          object_table[player_hq].unit_health < player_hq_health))
            out.player_hq_hit = true;
        const i32 answer = ai_poll_game_end();
        if (answer != 0 && out.result == 0) {
            answers = answer == last_answer ? answers + 1 : 1;
            last_answer = answer;
            if (answers > ANSWERS_BEFORE_END) {
                out.result = answer;
                out.decided_at = step;
            }
        }
        if (step % REPORT_EVERY == 0 || (out.result != 0 && out.decided_at == step)) {
            i32 player_units = static_cast<i32>(skirmish_land_units(SIDE_OWN).size());
            std::printf("step %5d: computer %2zu on the ground (%zu ever), player %2d, nearest to the player's base %.0f%s\n",
                        step, computer.size(), computer_ids.size(), player_units, out.nearest_to_player_base,
                        out.player_hq_hit ? ", the player's headquarters hit" : "");
        }
        if (out.decided_at == step) {
            out.trained = static_cast<i32>(computer_ids.size() - computer_at_start);
            std::set<i32> player_alive;
            for (i32 r : skirmish_land_units(SIDE_OWN)) player_alive.insert(object_table[r].id);
            for (i32 id : player_ids) out.player_units_lost += player_alive.count(id) == 0;
        }
    }
    if (out.result == 0) out.trained = static_cast<i32>(computer_ids.size() - computer_at_start);
    out.messages = testing::internal::GetCapturedStderr();
    return out;
}

// The player side the test plays: before the first step it has deployed a
// platoon of tanks beside its column; every 100 steps each of its units goes
// for the nearest of the computer's, or to the computer's headquarters when
// none is left in the field.
constexpr i32 PLATOON = 12;
void send_player_against_the_computer(i32 step) {
    if (step == 1) {
        const i32 tank = def_find_by_name("Tank");
        for (i32 k = 0; k < PLATOON; ++k)
            obj_spawn(tank, 1200 + 100 * (k % 4), 4400 + 120 * (k / 4), 0, ai_state_wait_for_orders, 0, SIDE_OWN);
    }
    if (step % 100 != 1) return;
    const i32 hq = headquarters_of(SIDE_OTHER);
    const std::vector<i32> targets = skirmish_land_units(SIDE_OTHER);
    for (i32 r : skirmish_land_units(SIDE_OWN)) {
        i32 target = 0;
        f64 best = 1e18;
        for (i32 t : targets)
            if (distance(t, placement_table[r].x, placement_table[r].y) < best) {
                best = distance(t, placement_table[r].x, placement_table[r].y);
                target = t;
            }
        if (target)
            ai_give_order(r, static_cast<i32>(placement_table[target].x), static_cast<i32>(placement_table[target].y),
                          target, ORDER_ATTACK, ORDER_NOW);
        else if (hq)
            ai_give_order(r, static_cast<i32>(placement_table[hq].x) + 200, static_cast<i32>(placement_table[hq].y) + 200,
                          0, ORDER_MOVE, ORDER_NOW);
    }
}

TEST(DemoSkirmishLongRun, WithoutAPlayerTheComputerBuildsAttacksAndWins) {
    // The world runs on to the last step after the game is decided, so that
    // the computer's scripts are seen to run that long without a message.
    const Outcome out = play(21, 1, nullptr, false);
    if (out.result < 0) GTEST_SKIP() << "no demo data set";
    EXPECT_EQ(out.messages, "");
    EXPECT_GT(out.trained, 0) << "the computer's headquarters trained nothing";
    EXPECT_EQ(out.player_units_lost, 3) << "the computer's units did not destroy the player's column";
    EXPECT_TRUE(out.player_hq_hit) << "the computer's units left the player's headquarters standing";
    EXPECT_EQ(out.result, 2) << "the computer did not win within " << STEPS << " steps";
    std::printf("decided at step %d; by then the computer had trained %d, the player lost %d of its column; at most %d of the computer's on the ground in the whole run\n",
                out.decided_at, out.trained, out.player_units_lost, out.most_computer_units);
}

TEST(DemoSkirmishLongRun, APlayerWhoGoesForItBeatsTheComputer) {
    // Ends with the decision: the player's force standing among the computer's
    // fresh units makes every further step slow.
    const Outcome out = play(22, 0, send_player_against_the_computer, true);
    if (out.result < 0) GTEST_SKIP() << "no demo data set";
    EXPECT_EQ(out.messages, "");
    EXPECT_GT(out.trained, 0) << "the computer's headquarters trained nothing";
    EXPECT_EQ(out.result, 1) << "the player did not win within " << STEPS << " steps";
    std::printf("decided at step %d; by then the computer had trained %d, the player lost %d of its column; at most %d of the computer's on the ground in the whole run\n",
                out.decided_at, out.trained, out.player_units_lost, out.most_computer_units);
}

}  // namespace

}  // namespace skirmish_long_run_test_cpp
