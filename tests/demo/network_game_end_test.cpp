// A two-player network game on the demo's network map, seen from the host's
// copy: each player starts with his headquarters only, the host's placed by
// the mission loader at his site, the joiner's arriving as the joiner's
// creation is carried out here. The headquarters is the player's producer,
// so the game-end test counts it: the game goes on while both stand, and is
// won once the other player's headquarters and units are gone. Tanks sent
// at the other headquarters raze it from every site.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "ai/behaviour_wait.h"
#include "ai/orders.h"
#include "ai/unit_statistics.h"
#include "net/lockstep.h"
#include "net/net_state.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "support/scenario.h"

namespace network_game_end_test_cpp {

namespace {

constexpr i32 TWIN_BANKS = 50;
constexpr i32 HOST_ID = 1000;
constexpr i32 JOINER_SLOT = 1;
// The game-end test looks at the other players every 20th call, and not
// before tick 100.
constexpr i32 POLLS_PER_LOOK = 20;
constexpr i32 FIRST_DECIDING_TICK = 101;

// The host US in colour 1 (the west site), the joiner ILA in colour 2 (the
// east site), both started on the map.
struct TwoPlayerGame {
    TwoPlayerGame() {
        net_reset_player_tables();
        for (i32 slot = 0; slot < 2; ++slot) {
            net_player_id_table[slot] = HOST_ID + slot;
            net_player_table[slot].state = NET_PLAYER_STARTED;
            net_player_table[slot].mission = TWIN_BANKS;
            net_player_table[slot].side = slot;
            net_player_table[slot].colour = slot + 1;
        }
        net_local_player_id = net_host_player_id = HOST_ID;
        net_host_mission = TWIN_BANKS;
        net_state = NET_STATE_HOST;
        mission_started_networked = 1;
    }
    ~TwoPlayerGame() {
        net_state = NET_STATE_OFF;
        mission_started_networked = 0;
        net_local_player_id = net_host_player_id = 0;
        net_host_mission = 0;
        net_forced_loss = 0;
        net_winner_slot = 0;
        net_reset_player_tables();
    }
};

// An id from the joiner's block, as his copy gives them out.
i32 joiner_id(i32 serial) {
    return static_cast<i32>(OBJ_ID_BASE | 1u << (24 + JOINER_SLOT) | static_cast<u32>(serial));
}

// What carrying out the joiner's creation message does here.
i32 joiner_creates(const char* name, i32 x, i32 y, i32 serial) {
    spawn_context.net_mode = SPAWN_REMOTE;
    spawn_context.given_id = joiner_id(serial);
    spawn_context.row_hint = 0;
    return obj_spawn(def_find_by_name(name), x, y, 0, nullptr, 0, JOINER_SLOT + 1);
}

// One look of the game-end test at the other players, as the mission loop
// polls it every frame: the answer of the deciding call.
i32 look_at_the_others() {
    i32 answer = 0;
    for (i32 k = 0; k < POLLS_PER_LOOK; ++k) answer = ai_poll_game_end();
    return answer;
}

bool headquarters(i32 row) {
    const ResourceDef* d = def_of_row(row);
    return obj_live_row(row) && d && d->type == DEF_TYPE_LANDBASE;
}

struct Started {
    bool loaded = false;
    i32 own_headquarters = 0, joiners_headquarters = 0;
    i32 joiners_site_x = 0, joiners_site_y = 0;
};

// The headquarters sites as the loader numbers them: the markers in row
// order. Colour n starts on site n - 1.
std::vector<i32> site_markers() {
    std::vector<i32> rows;
    const i32 marker = def_find_by_name("HQ_Marker");
    for (i32 r = static_object_count; r < object_count; ++r)
        if (obj_live_row(r) && object_table[r].def == marker) rows.push_back(r);
    return rows;
}

// The host's copy of the map with both headquarters, past the first ticks.
Started start(Scenario& world) {
    Started s;
    s.loaded = world.load_demo_mission(TWIN_BANKS);
    if (!s.loaded) return s;
    for (i32 r = static_object_count; r < object_count; ++r)
        if (headquarters(r) && placement_table[r].side == SIDE_OWN) s.own_headquarters = r;
    const std::vector<i32> sites = site_markers();
    if (sites.size() <= static_cast<size_t>(JOINER_SLOT)) return s;
    s.joiners_site_x = static_cast<i32>(placement_table[sites[JOINER_SLOT]].x);
    s.joiners_site_y = static_cast<i32>(placement_table[sites[JOINER_SLOT]].y);
    s.joiners_headquarters = joiner_creates("ILA_Headquarters", s.joiners_site_x, s.joiners_site_y, 1);
    world.run(4);
    simulation_tick = FIRST_DECIDING_TICK;
    return s;
}

TEST(DemoNetworkGameEnd, TheGameGoesOnWhileBothHeadquartersStand) {
    Scenario world(7);
    TwoPlayerGame game;  // after the world: making it empties the tables
    const Started s = start(world);
    if (!s.loaded) GTEST_SKIP() << "no demo data set";
    ASSERT_GT(s.own_headquarters, 0) << "the host's headquarters";
    ASSERT_GT(s.joiners_headquarters, 0) << "the joiner's headquarters";
    EXPECT_EQ(placement_table[s.joiners_headquarters].side, SIDE_OTHER);
    EXPECT_EQ(object_table[s.joiners_headquarters].owner, JOINER_SLOT + 1);
    // The joiner owns nothing else: his headquarters alone holds the game
    // open, past the first ticks and as the world runs on.
    for (i32 look = 0; look < 5; ++look) {
        SCOPED_TRACE(look);
        EXPECT_EQ(look_at_the_others(), 0);
        world.run(10);
    }
}

TEST(DemoNetworkGameEnd, TheGameIsWonOnceTheOtherPlayersHeadquartersAndUnitsAreGone) {
    Scenario world(8);
    TwoPlayerGame game;  // after the world: making it empties the tables
    const Started s = start(world);
    if (!s.loaded) GTEST_SKIP() << "no demo data set";
    ASSERT_GT(s.joiners_headquarters, 0);
    const i32 tank = joiner_creates("Tank", s.joiners_site_x - 300, s.joiners_site_y, 2);
    ASSERT_GT(tank, 0);

    obj_kill(s.joiners_headquarters);
    world.run(2);
    EXPECT_EQ(look_at_the_others(), 0) << "the joiner's tank still stands";
    obj_kill(tank);
    world.run(2);
    EXPECT_EQ(look_at_the_others(), 1) << "nothing of the joiner's is left";
}

// A supply helicopter carries, it does not fight: one still in the air once
// its side's headquarters and last unit are gone keeps nobody in the game.
// (One linked to the headquarters goes down with it; this one flies for
// another source.)
TEST(DemoNetworkGameEnd, ASupplyHelicopterStillFlyingKeepsNoBeatenSideInTheGame) {
    Scenario world(9);
    TwoPlayerGame game;  // after the world: making it empties the tables
    const Started s = start(world);
    if (!s.loaded) GTEST_SKIP() << "no demo data set";
    ASSERT_GT(s.joiners_headquarters, 0);
    const i32 copter = joiner_creates("SupplyCopter", s.joiners_site_x + 200, s.joiners_site_y, 2);
    ASSERT_GT(copter, 0);
    object_table[copter].mode_byte = MODE_HELICOPTER;
    placement_table[copter].altitude = 200;
    world.run(2);
    EXPECT_EQ(look_at_the_others(), 0) << "the joiner's headquarters stands";

    obj_kill(s.joiners_headquarters);
    world.run(2);
    ASSERT_TRUE(obj_live_row(copter));
    ASSERT_EQ(placement_table[copter].side, SIDE_OTHER);
    ASSERT_GE(placement_table[copter].altitude, 1) << "the helicopter still flies";
    EXPECT_EQ(look_at_the_others(), 1) << "only the joiner's supply helicopter is left";
}


// Three tanks sent once at the other player's headquarters raze it, from
// whichever site to whichever: the approach ends at the tanks' reach, and
// from the west site to the south-east one it ends less than a unit past
// it, where the firing state must still count the target as in reach.
TEST(DemoNetworkGameEnd, ThreeTanksSentOnceRazeTheOtherHeadquartersFromEverySite) {
    constexpr i32 STEPS = 3000;
    for (i32 from = 0; from < 4; ++from)
        for (i32 to = 0; to < 4; ++to) {
            if (from == to) continue;
            SCOPED_TRACE(testing::Message() << "from site " << from << " to site " << to);
            Scenario world(31 + from * 4 + to);
            TwoPlayerGame game;  // after the world: making it empties the tables
            if (!world.load_demo_mission(TWIN_BANKS)) GTEST_SKIP() << "no demo data set";
            const std::vector<i32> sites = site_markers();
            ASSERT_EQ(sites.size(), 4u);
            const auto site_x = [&](i32 k) { return static_cast<i32>(placement_table[sites[k]].x); };
            const auto site_y = [&](i32 k) { return static_cast<i32>(placement_table[sites[k]].y); };
            const i32 target = joiner_creates("ILA_Headquarters", site_x(to), site_y(to), 1);
            ASSERT_GT(target, 0);
            world.run(4);
            simulation_tick = FIRST_DECIDING_TICK;
            std::vector<i32> tanks;
            for (i32 k = 0; k < 3; ++k)
                tanks.push_back(obj_spawn(def_find_by_name("Tank"), site_x(from) + 40 * k - 40, site_y(from) + 130, 0,
                                          ai_state_wait_for_orders, 0, SIDE_OWN));
            world.run(20);
            for (const i32 r : tanks)
                ai_give_order(r, site_x(to), site_y(to), target, ORDER_ATTACK, ORDER_NOW);
            const auto stands = [&] { return obj_live_row(target) && object_table[target].unit_health > 0; };
            for (i32 step = 0; step < STEPS && stands(); ++step) world.run(1);
            EXPECT_FALSE(stands()) << "the headquarters stands after " << STEPS << " steps, health "
                                   << object_table[target].unit_health;
        }
}

}  // namespace

}  // namespace network_game_end_test_cpp
