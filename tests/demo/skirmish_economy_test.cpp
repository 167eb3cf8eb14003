// The skirmish's economy on the demo map, headless and seeded: each side's
// headquarters is a supply source whose helicopter waits at the depot beside
// its site, flies to the headquarters and brings every run into the side's
// pool, so the player's supply rises from the start without a click; and on
// the easiest level a player who spends that supply on tanks at his
// headquarters (the deploy panel's own call) and attacks beats the computer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "ai/orders.h"
#include "ai/supply.h"
#include "ai/unit_statistics.h"
#include "map/packages.h"
#include "script/script_slots.h"
#include "script/triggers.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/order_codes.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/type_codes.h"
#include "skirmish_world.h"
#include "support/scenario.h"
#include "ui/hud_deploy.h"

namespace skirmish_economy_test_cpp {

namespace {

// The side byte of what belongs to nobody, such as the sites' depots.
constexpr i32 NOBODY = 0;

bool named(i32 row, const char* name) {
    const ResourceDef* d = def_of_row(row);
    return d && std::string(d->name) == name;
}

std::vector<i32> rows_named(const char* name, i32 side) {
    std::vector<i32> rows;
    for (i32 r = static_object_count; r < obj_used_rows(); ++r)
        if (obj_live_row(r) && placement_table[r].side == side && named(r, name)) rows.push_back(r);
    return rows;
}

f64 distance(i32 a, i32 b) {
    return std::hypot(placement_table[a].x - placement_table[b].x, placement_table[a].y - placement_table[b].y);
}

TEST(DemoSkirmishEconomy, TheHeadquartersHelicopterRunsFromItsDepotAndEveryRunFillsThePool) {
    SkirmishRun skirmish(0);
    Scenario world(31);
    skirmish_start_armies();
    testing::internal::CaptureStderr();
    if (!world.load_demo_mission(50)) {
        testing::internal::GetCapturedStderr();
        GTEST_SKIP() << "no demo data set";
    }
    const i32 hq = skirmish_headquarters_of(SIDE_OWN);
    ASSERT_GT(hq, 0);
    const i32 start = side_supply_table[0];
    const i32 load = resource_def_table[def_find_by_name("SupplyCopter")].supplies;
    ASSERT_GT(load, 0);

    i32 carrier = 0, first_delivery = 0, deliveries = 0, last = start;
    f64 spawned_from_depot = 1e9;
    for (i32 step = 1; step <= 1600; ++step) {
        world.run(1);
        if (step == 1) EXPECT_EQ(object_table[hq].process, ai_state_supply_source) << "the headquarters is no source";
        const std::vector<i32> copters = rows_named("SupplyCopter", SIDE_OWN);
        EXPECT_LE(copters.size(), 1u) << "more carriers than the supply line allows";
        if (!copters.empty() && carrier == 0) {
            carrier = copters[0];
            for (i32 depot : rows_named("SupplyDepot", NOBODY))
                spawned_from_depot = std::min(spawned_from_depot, distance(carrier, depot));
        }
        if (side_supply_table[0] != last) {
            EXPECT_EQ(side_supply_table[0] - last, load) << "at step " << step << ": not one run's load";
            if (!first_delivery) first_delivery = step;
            ++deliveries;
            last = side_supply_table[0];
        }
    }
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(messages, "");
    ASSERT_GT(carrier, 0) << "the headquarters made no supply helicopter";
    EXPECT_LT(spawned_from_depot, 1.0) << "the helicopter did not start at a depot";
    EXPECT_GE(deliveries, 3) << "the supply did not keep coming";
    EXPECT_GT(side_supply_table[0], start);
    std::printf("first delivery at step %d, %d runs in 1600 steps: supply %d -> %d\n", first_delivery, deliveries, start,
                side_supply_table[0]);
}

// The player as a scripted opponent who uses only what a player has: the
// headquarters' Tank entry ordered whenever the pool pays for it (the call a
// click on the slot makes), and orders to the units he has. Once a force has
// gathered it goes for the nearest of the computer's units, or for its
// headquarters when none is left.
struct ScriptedPlayer {
    i32 tank_entry = -1;
    i32 ordered = 0;
    bool attacking = false;
    static constexpr i32 FORCE = 8;

    void find_entry(i32 hq) {
        const BuildList* list = hud_build_list_of(hq);
        if (!list) return;
        for (i32 k = 0; k < list->row_count; ++k)
            if (std::string(build_row_table[list->first_row + k].unit) == "Tank") tank_entry = list->first_row + k;
    }

    void step(i32 n) {
        const i32 hq = skirmish_headquarters_of(SIDE_OWN);
        if (!hq) return;
        if (tank_entry < 0) find_entry(hq);
        if (n % 20 == 0 && tank_entry >= 0 && hud_can_deploy_another(hq) &&
            ai_side_supply(hq) >= build_row_table[tank_entry].value && hud_queue_deploy_entry(hq, tank_entry))
            ++ordered;
        if (n % 100 != 0) return;
        const std::vector<i32> mine = skirmish_land_units(SIDE_OWN);
        if (!attacking && static_cast<i32>(mine.size()) >= FORCE) attacking = true;
        if (!attacking) return;
        const std::vector<i32> theirs = skirmish_land_units(SIDE_OTHER);
        const i32 their_hq = skirmish_headquarters_of(SIDE_OTHER);
        for (i32 r : mine) {
            i32 target = 0;
            f64 best = 1e18;
            for (i32 t : theirs)
                if (distance(r, t) < best) {
                    best = distance(r, t);
                    target = t;
                }
            if (!target) target = their_hq;
            if (target)
                ai_give_order(r, static_cast<i32>(placement_table[target].x), static_cast<i32>(placement_table[target].y),
                              target, ORDER_ATTACK, ORDER_NOW);
        }
    }
};

TEST(DemoSkirmishEconomy, OnEasyAPlayerWhoTrainsFromHisSupplyAndAttacksWins) {
    SkirmishRun skirmish(0);
    Scenario world(33);
    skirmish_start_armies();
    testing::internal::CaptureStderr();
    if (!world.load_demo_mission(50)) {
        testing::internal::GetCapturedStderr();
        GTEST_SKIP() << "no demo data set";
    }
    ScriptedPlayer player;
    i32 result = 0, answers = 0, last_answer = 0, decided_at = 0, most_supply = 0;
    std::set<i32> computer_ids;
    for (i32 r : skirmish_land_units(SIDE_OTHER)) computer_ids.insert(object_table[r].id);
    const size_t computer_at_start = computer_ids.size();
    for (i32 step = 1; step <= 16000 && result == 0; ++step) {
        player.step(step);
        world.run(1);
        most_supply = std::max(most_supply, side_supply_table[0]);
        for (i32 r : skirmish_land_units(SIDE_OTHER)) computer_ids.insert(object_table[r].id);
        const i32 answer = ai_poll_game_end();
        if (answer != 0) {
            answers = answer == last_answer ? answers + 1 : 1;
            last_answer = answer;
            if (answers > 3) {
                result = answer;
                decided_at = step;
            }
        }
        if (step % 2000 == 0)
            std::printf("step %5d: supply %d, tanks ordered %d, player %zu on the ground, computer %zu%s\n", step,
                        side_supply_table[0], player.ordered, skirmish_land_units(SIDE_OWN).size(),
                        skirmish_land_units(SIDE_OTHER).size(), player.attacking ? ", attacking" : "");
    }
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(messages, "");
    EXPECT_GT(player.ordered, ScriptedPlayer::FORCE / 2) << "the player's supply paid for few tanks";
    EXPECT_GT(computer_ids.size(), computer_at_start) << "the computer trained nothing";
    EXPECT_EQ(result, 1) << "the player did not beat the computer on the easiest level";
    std::printf("decided at step %d: %d tanks ordered, the computer had %zu units in all, the most supply held %d\n",
                decided_at, player.ordered, computer_ids.size(), most_supply);
}

}  // namespace

}  // namespace skirmish_economy_test_cpp
