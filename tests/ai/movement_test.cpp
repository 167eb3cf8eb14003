// Units driving to points, round cliffs and islands, patrolling, defending
// themselves, and the small angle and probe services they use, run on tiny
// painted maps through the simulation step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ai/behaviour_aircraft.h"
#include "ai/behaviour_move.h"
#include "ai/behaviour_patrol.h"
#include "ai/behaviour_wait.h"
#include "ai/ground_movement.h"
#include "ai/manoeuvres.h"
#include "ai/object_bounds.h"
#include "ai/orders.h"
#include "ai/state_codes.h"
#include "sim/queued_orders.h"
#include "ai/terrain_probes.h"
#include "ai/weapon_reach.h"
#include "map/passability.h"
#include "map/path_requests.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "net/net_state.h"
#include "sim/armour_classes.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/rotation.h"
#include "sim/sequences.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "sim/weapons.h"
#include "support/scenario.h"
#include "ui/formations.h"
#include "ui/package_table.h"
#include "ui/packages.h"
#include "ui/patrol_paths.h"

namespace movement_test_cpp {

namespace {

constexpr i32 TILE = 32;
f32 centre(i32 tile) { return static_cast<f32>(tile * TILE + TILE / 2); }

// What a move order leaves for the go-to state: aim and destination, one
// path allowance.
void order_move(i32 row, i32 x, i32 y) {
    ObjectRecord& o = object_table[row];
    o.aim_x = o.dest_x = x;
    o.aim_y = o.dest_y = y;
    o.state_data_2 = 1;
    o.state_counter = 0;
    o.state_flags = 0;
    o.process = ai_state_go_to_location;
}

bool arrived(i32 row) {
    const ObjectRecord& o = object_table[row];
    return o.process == wpn_run_next_order && o.vel_x == 0.0f && o.vel_y == 0.0f;
}

f32 distance_to(i32 row, f32 x, f32 y) {
    return std::hypot(placement_table[row].x - x, placement_table[row].y - y);
}

class Movement : public ::testing::Test {
protected:
    Scenario world{7};
    i32 tank_def = 0;
    i32 ship_def = 0;

    void SetUp() override {
        world.flat_map(4, 4, TERRAIN_HARD_DIRT);
        tank_def = world.add_def(1, "Tank", DEF_TYPE_LAND, 2.0f, 0, 10.0f);
        ship_def = world.add_def(2, "Ship", DEF_TYPE_SEA, 2.0f, 0, 12.0f);
        ResourceDef& ship = resource_def_table[ship_def];
        for (f32& f : ship.terrain_speed) f = 0.0f;
        ship.terrain_speed[TERRAIN_OCEAN] = 1.0f;
    }

    // Runs until the unit arrives; the number of steps taken (limit when never).
    i32 run_until_arrived(i32 row, i32 limit, bool* followed_path = nullptr, bool* touched_cliff = nullptr) {
        for (i32 n = 0; n < limit; ++n) {
            world.run(1);
            if (followed_path && object_table[row].process == path_follow_handler) *followed_path = true;
            if (touched_cliff) {
                const PlacementRecord& p = placement_table[row];
                TerrainQueryScope tiles(TERRAIN_QUERY_TILES_ONLY);
                if (map_terrain_class_at(static_cast<i32>(p.x), static_cast<i32>(p.y)) == TERRAIN_CLIFF)
                    *touched_cliff = true;
            }
            if (arrived(row)) return n;
        }
        return limit;
    }
};

TEST_F(Movement, ATankCrossesOpenGroundAndStopsAtItsGoal) {
    const i32 row = world.spawn(tank_def, 200.0f, 600.0f);
    order_move(row, 700, 600);
    EXPECT_LT(run_until_arrived(row, 600), 600);
    EXPECT_LE(distance_to(row, 700.0f, 600.0f), 4.0f);
    EXPECT_EQ(object_table[row].vel_x, 0.0f);
    EXPECT_EQ(object_table[row].vel_y, 0.0f);
}

// A craft ashore backs off toward the water it finds behind it: it keeps its
// bow to the land, backs up at 4 a step while the ground stays firm, counts
// once it is on water and, the count done, turns to its destination and
// goes on with its orders.
TEST_F(Movement, BackingUpFirstReversesOntoTheWater) {
    world.paint_rect(0, 0, 19, 39, TERRAIN_OCEAN);
    ResourceDef& craft = resource_def_table[ship_def];
    craft.terrain_speed[TERRAIN_HARD_DIRT] = 1.0f;  // it can cross the beach
    const i32 row = world.spawn(ship_def, 21 * TILE + 16.0f, 400.0f, 0);
    ObjectRecord& o = object_table[row];
    o.process = ai_state_backup_first;
    o.state_counter = 0;
    o.dest_x = 100;
    o.dest_y = 100;
    world.run(2);  // the search, then the turn (none: it faces the land already)
    EXPECT_EQ(placement_table[row].target_heading, 0) << "the bow stays to the land, away from the water";
    EXPECT_EQ(o.state_counter, 2);
    bool counted_on_land = false;
    i32 steps = 2;
    for (; steps < 200 && o.process == ai_state_backup_first; ++steps) {
        const f32 x = placement_table[row].x;
        world.run(1);
        if (o.process != ai_state_backup_first) break;
        EXPECT_FLOAT_EQ(o.vel_x, -4.0f);
        TerrainQueryScope tiles(TERRAIN_QUERY_TILES_ONLY);
        const i32 cls = map_terrain_class_at(static_cast<i32>(x), 400);
        if (cls == TERRAIN_HARD_DIRT && o.state_counter > 2) counted_on_land = true;
    }
    EXPECT_FALSE(counted_on_land) << "on firm ground the count stays at its start";
    EXPECT_EQ(o.process, wpn_run_next_order);
    EXPECT_EQ(o.state_counter, 0);
    EXPECT_EQ(o.state_data_2, 12);
    EXPECT_LT(placement_table[row].x, 20.0f * TILE);
    EXPECT_GT(steps, 30) << "it counted 30 steps on the water";
}

// A ship ordered somewhere while its bow stands on the shore backs off first;
// one with open water ahead sets out at once.
TEST_F(Movement, AShipWithItsBowAshoreBacksOffBeforeItSetsOut) {
    for (const i32 heading : {0, 2048}) {
        obj_reset_tables();
        world.flat_map(4, 4, TERRAIN_HARD_DIRT);
        world.paint_rect(0, 0, 19, 39, TERRAIN_OCEAN);
        const i32 row = world.spawn(ship_def, 19 * TILE + 16.0f, 400.0f, heading);
        world.run(1);  // the step makes it a naval unit
        ASSERT_EQ(object_table[row].move_mode, MOVE_MODE_NAVAL);
        ai_give_order(row, 100, 400, 0, ORDER_MOVE, ORDER_NOW);
        world.run(1);
        const ObjectRecord& o = object_table[row];
        if (heading == 0) {
            EXPECT_EQ(o.order_list[0], STATE_BACKUP_FIRST) << "bow to the land";
            EXPECT_EQ(o.order_list[1], STATE_TO_BASE_2);
            EXPECT_EQ(o.dest_x, 100);
        } else {
            EXPECT_EQ(o.order_list[0], STATE_TO_BASE_2) << "bow to the sea";
        }
    }
}

// A tank on a slope leans with it and is sped up going down and slowed going
// up, by the drop over the 48 units ahead; a drop of 48 or more is a step it
// meets flat. The height 48 to its left tilts it sideways.
TEST_F(Movement, ASlopeTiltsATankAndScalesItsSpeed) {
    const i32 row = world.spawn(tank_def, 320.0f, 320.0f, 0);
    placement_table[row].graphic = GFX_MODEL;  // a model stands on the height map
    const i32 here = 10 * 40 + 10, ahead = 10 * 40 + 12, left = 9 * 40 + 10;
    struct Case {
        const char* what;
        i8 here, ahead, left;
        f32 factor;
        i32 roll, pitch;
    };
    const Case cases[] = {
        {"flat", 0, 0, 0, 1.0f, 0, 0},
        {"40 down", 40, 0, 40, 167.0f / 127.0f, r3d_angle_of_vector(48, -13), 0},
        {"40 up", 0, 40, 0, 87.0f / 127.0f, r3d_angle_of_vector(48, 13), 0},
        {"a step of 48", 48, 0, 48, 1.0f, 0, 0},
        {"leaning left", 0, 0, 20, 1.0f, 0, r3d_angle_of_vector(48, 5)},
    };
    for (const Case& c : cases) {
        height_map[here] = c.here;
        height_map[ahead] = c.ahead;
        height_map[left] = c.left;
        map_heights_written();
        placement_table[row].roll = placement_table[row].pitch = 7;
        f32 vx = 2.0f, vy = 0.0f;
        ai_apply_slope_to_speed(row, &vx, &vy);
        EXPECT_FLOAT_EQ(vx, 2.0f * c.factor) << c.what;
        EXPECT_EQ(vy, 0.0f) << c.what;
        EXPECT_EQ(object_table[row].ground_height, c.here) << c.what;
        EXPECT_EQ(placement_table[row].roll, c.roll) << c.what;
        EXPECT_EQ(placement_table[row].pitch, c.pitch) << c.what;
    }
}

TEST_F(Movement, ATankGoesRoundACliffOnAPlannedPath) {
    // A cliff wall across the way, open at its bottom end.
    world.paint_rect(20, 4, 21, 30, TERRAIN_CLIFF);
    path_create_grid();
    const i32 row = world.spawn(tank_def, centre(10), centre(15));
    order_move(row, static_cast<i32>(centre(30)), static_cast<i32>(centre(15)));
    bool followed = false, cliff = false;
    EXPECT_LT(run_until_arrived(row, 3000, &followed, &cliff), 3000);
    EXPECT_TRUE(followed);
    EXPECT_FALSE(cliff);
    EXPECT_LE(distance_to(row, centre(30), centre(15)), 4.0f);
}

TEST_F(Movement, ATankSentOntoAStandingUnitStopsShortAndArrives) {
    struct Case {
        const char* name;
        f32 parked_x, parked_y;
    } const cases[] = {
        {"standing on the goal", 700.0f, 600.0f},
        {"standing beside the goal", 700.0f, 640.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const i32 parked = world.spawn(tank_def, c.parked_x, c.parked_y);
        const i32 row = world.spawn(tank_def, 200.0f, 600.0f);
        order_move(row, 700, 600);
        EXPECT_LT(run_until_arrived(row, 600), 600) << "it never settled in front of the standing unit";
        EXPECT_GT(distance_to(row, c.parked_x, c.parked_y), 2.0f * object_table[row].size)
            << "it stopped on top of the standing unit";
        EXPECT_LT(distance_to(row, 700.0f, 600.0f), 100.0f) << "it stopped far from its goal";
        EXPECT_EQ(placement_table[parked].x, c.parked_x);
        EXPECT_EQ(placement_table[parked].y, c.parked_y);
        obj_clear_row(row);
        obj_clear_row(parked);
    }
}

TEST_F(Movement, AShipGoesRoundAnIsland) {
    world.flat_map(4, 4, TERRAIN_OCEAN);
    world.paint_rect(18, 8, 22, 30, TERRAIN_ROCKS);
    path_create_grid();
    const i32 row = world.spawn(ship_def, centre(10), centre(20));
    object_table[row].move_mode = MOVE_MODE_NAVAL;
    order_move(row, static_cast<i32>(centre(30)), static_cast<i32>(centre(20)));
    bool followed = false;
    EXPECT_LT(run_until_arrived(row, 3000, &followed), 3000);
    EXPECT_TRUE(followed);
    EXPECT_LE(distance_to(row, centre(30), centre(20)), 4.0f);
}

TEST_F(Movement, AnOrderGivenWithShiftWaitsItsTurn) {
    const i32 row = world.spawn(tank_def, 200.0f, 600.0f);
    ASSERT_EQ(ai_give_order(row, 700, 600, 0, ORDER_MOVE, ORDER_NOW), 1);
    world.run(2);
    ai_give_order(row, 700, 300, 0, ORDER_MOVE, ORDER_QUEUE);
    EXPECT_TRUE(obj_has_queued_order(row));
    EXPECT_EQ(object_table[row].dest_y, 600);
    for (i32 n = 0; n < 1200 && distance_to(row, 700.0f, 300.0f) > 16.0f; ++n) world.run(1);
    EXPECT_LE(distance_to(row, 700.0f, 300.0f), 16.0f);
    EXPECT_FALSE(obj_has_queued_order(row));
}

TEST_F(Movement, AUnitThatCannotMoveStillArrives) {
    const i32 row = world.spawn(tank_def, 300.0f, 300.0f);
    object_table[row].max_speed = 0.0f;
    object_table[row].speed = 0.0f;
    order_move(row, 900, 900);
    object_table[row].process = ai_move_to_point_step;
    world.run(1);
    EXPECT_TRUE(arrived(row));
}

TEST_F(Movement, TheSameSeedGivesTheSameStepsTwice) {
    auto play = [&](u32 seed) {
        Scenario again(seed);
        again.flat_map(4, 4, TERRAIN_HARD_DIRT);
        again.paint_rect(20, 4, 21, 30, TERRAIN_CLIFF);
        path_create_grid();
        const i32 def = again.add_def(1, "Tank", DEF_TYPE_LAND, 2.0f, 0, 10.0f);
        for (i32 i = 0; i < 6; ++i) {
            const i32 row = again.spawn(def, centre(4 + i), centre(5 + 3 * i));
            order_move(row, static_cast<i32>(centre(34 - i)), static_cast<i32>(centre(30 - 3 * i)));
        }
        return again.digests(2000);
    };
    const std::vector<u64> a = play(11);
    const std::vector<u64> b = play(11);
    ASSERT_EQ(a.size(), 2000u);
    EXPECT_EQ(a, b);
}

// --- Patrols ---------------------------------------------------------------------

class Patrols : public Movement {
protected:
    void lay_path(i32 number, std::initializer_list<std::pair<i32, i32>> points) {
        i32(*path)[2] = hud_patrol_path_table[number - 1];
        for (i32 i = 0; i < PATROL_MARKER_MAX; ++i) path[i][0] = path[i][1] = 0;
        i32 i = 0;
        for (const auto& [x, y] : points) {
            path[i][0] = x;
            path[i][1] = y;
            ++i;
        }
    }

    i32 patroller(i32 route) {
        const i32 row = world.spawn(tank_def, 200.0f, 200.0f);
        ObjectRecord& o = object_table[row];
        o.patrol_route = route;
        o.patrol_point = 0;
        o.process = ai_state_patrol_around;
        return row;
    }
};

TEST_F(Patrols, APatrolVisitsItsPointsInOrderAndRepeats) {
    lay_path(3, {{300, 200}, {300, 500}, {700, 500}});
    const i32 row = patroller(3);
    std::vector<i32> visits;
    i32 last = 0;
    for (i32 n = 0; n < 4000 && visits.size() < 7; ++n) {
        world.run(1);
        if (object_table[row].patrol_point != last) {
            last = object_table[row].patrol_point;
            visits.push_back(last);
        }
    }
    EXPECT_EQ(visits, (std::vector<i32>{1, 2, 0, 1, 2, 0, 1}));
}

TEST_F(Patrols, PathEndsAndBadNumbers) {
    struct Case {
        const char* name;
        i32 route;
        bool one_point;
        i32 route_after;  // the route once the first point is reached (or at once)
    } const cases[] = {
        {"one point ends the path and circles", 4, true, 0},
        {"past the history", 5000, false, 0},
        {"negative", -3, false, -3},  // no path: circles, the word is left alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.one_point) lay_path(c.route, {{400, 200}});
        const i32 row = patroller(c.route);
        world.run(300);
        EXPECT_EQ(object_table[row].patrol_route, c.route_after);
        EXPECT_EQ(object_table[row].process, ai_state_patrol_around);
        if (c.one_point) EXPECT_TRUE(object_table[row].state_flags & STATEF_CIRCLE);
        obj_clear_row(row);
    }
}

TEST_F(Patrols, ASixteenPointPathGoesBackToItsFirstPoint) {
    i32(*path)[2] = hud_patrol_path_table[9];
    for (i32 i = 0; i < 16; ++i) {
        path[i][0] = 200 + 40 * i;
        path[i][1] = 200 + (i % 2) * 40;
    }
    const i32 row = patroller(10);
    i32 wraps = 0, last = 0;
    for (i32 n = 0; n < 3000 && wraps == 0; ++n) {
        world.run(1);
        const i32 now = object_table[row].patrol_point;
        if (now == 0 && last == 15) ++wraps;
        last = now;
    }
    EXPECT_EQ(wraps, 1);
    EXPECT_EQ(object_table[row].patrol_route, 10);
}

TEST_F(Patrols, ClosePatrolTurnsAboutEverySeventySteps) {
    const i32 row = world.spawn(tank_def, 600.0f, 600.0f);
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    o.speed = 2.0f;
    p.target_heading = p.heading = 0;
    for (i32 i = 0; i < 70; ++i) ai_state_close_patrol(row);
    EXPECT_EQ(p.target_heading, 0);
    ai_state_close_patrol(row);
    EXPECT_EQ(p.target_heading, 2048);
    o.speed = 0.0f;
    o.state_counter = 0;
    for (i32 i = 0; i < 200; ++i) ai_state_close_patrol(row);
    EXPECT_EQ(p.target_heading, 2048);
}

TEST(AngleArithmetic, Differences) {
    struct Case {
        i32 a, b, want;
    } const cases[] = {
        {4000, 100, 196}, {100, 4000, -196}, {0, 2048, 2048}, {0, 2049, -2047},
        {-4096, 0, 0},    {-1, 1, 2},       {8192, 10, 10},   {1000, 1000, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ai_angle_difference(c.a, c.b), c.want) << c.a << " " << c.b;
}

TEST(AngleArithmetic, UnwrapMovesByWholeTurns) {
    struct Case {
        i32 angle, reference, want_angle, want_result;
    } const cases[] = {
        {4000, 100, -96, 196},
        {100, 4000, 4196, -196},
        {500, 700, 500, 200},
    };
    for (const Case& c : cases) {
        i32 a = c.angle;
        EXPECT_EQ(ai_unwrap_angle_toward(&a, c.reference), c.want_result);
        EXPECT_EQ(a, c.want_angle);
    }
}

// --- Faults from saved games and peers ---------------------------------------------

TEST_F(Movement, AUnitThatNeverTurnsEndsItsStepAtItsGoal) {
    const i32 def = world.add_def(3, "Bunker", DEF_TYPE_LAND, 2.0f, ARMOR_NO_TURN, 10.0f);
    const i32 row = world.spawn(def, 400.0f, 400.0f);
    placement_table[row].heading = 0;
    placement_table[row].target_heading = 1500;
    object_table[row].speed = 4.0f;
    ai_turn_steps_by_distance(row, 2);  // would turn for ever
    EXPECT_EQ(placement_table[row].heading, 0);
}

TEST_F(Movement, DamagedRowWordsRunCleanly) {
    const i32 row = world.spawn(tank_def, 400.0f, 400.0f);
    struct Case {
        const char* name;
        ObjectProcess process;
        void (*spoil)(ObjectRecord&);
    } const cases[] = {
        {"target past the table", ai_state_move_to_target, [](ObjectRecord& o) { o.target = 999999; }},
        {"negative target", ai_state_move_to_target, [](ObjectRecord& o) { o.target = -77; }},
        {"protect past the table", ai_state_protect_and_defend, [](ObjectRecord& o) { o.protect_target = 5000; }},
        {"attacker past the table", ai_state_wait_and_defend,
         [](ObjectRecord& o) {
             o.attacker = 1 << 30;
             o.state_data_1 = 50;
         }},
        {"continue motion at speed 0", ai_state_continue_motion,
         [](ObjectRecord& o) {
             o.max_speed = 0.0f;
             o.target = 12345;
         }},
        {"continue motion at a speed next to 0", ai_state_continue_motion,
         [](ObjectRecord& o) {
             o.max_speed = 1e-30f;
             o.vel_x = o.vel_y = 0.0f;
         }},
        {"resume state past the table", ai_state_wait_for_orders_2, [](ObjectRecord& o) { o.resume_state = 100000; }},
        {"blocker past the table", ai_state_go_to_location, [](ObjectRecord& o) { o.blocker = 70000; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectRecord& o = object_table[row];
        o.process = c.process;
        c.spoil(o);
        world.run(100);
        EXPECT_TRUE(obj_live_row(row));
    }
}

// --- Defending -------------------------------------------------------------------

class Defence : public Movement {
protected:
    i32 defender = 0, enemy = 0;

    void SetUp() override {
        Movement::SetUp();
        // Both tanks carry a gun that reaches 300 against ground targets.
        ResourceDef& tank = resource_def_table[tank_def];
        tank.linked_defs[0] = world.add_def(3, "Shell", DEF_TYPE_PROJECTILE, 10.0f);
        tank.slot_flags[0] = WEAPON_HITS_GROUND;
        tank.slot_p4[0] = 300;
        defender = world.spawn(tank_def, 400.0f, 400.0f, 0, SIDE_OWN);
        enemy = world.spawn(tank_def, 550.0f, 400.0f, 0, SIDE_OTHER);
        for (i32 r : {defender, enemy}) {
            object_table[r].sight = 400;
            object_table[r].stealth = 100;
        }
        object_table[defender].process = ai_state_wait_and_defend;
        object_table[defender].state_data_1 = 40;
        object_table[enemy].process = ai_state_wait_for_orders_2;
    }
};

TEST_F(Defence, AnIdleUnitWithAnEnemyInReachDefendsItself) {
    tick_phase = defender % 4;
    EXPECT_EQ(ai_find_target_in_range(defender), enemy);
    object_table[enemy].flags = 0;
    world.run(8);
    EXPECT_EQ(object_table[defender].target, enemy);
    EXPECT_EQ(object_table[defender].defend_row, enemy);
    EXPECT_TRUE(object_table[enemy].flags & OBJF_SEEN);
}

TEST_F(Defence, OnlyTheRowsQuarterAndNeverAClientRunsTheFullScan) {
    struct Case {
        const char* name;
        i32 net;
        i32 phase_offset;
        bool finds;
    } const cases[] = {
        {"single play, own quarter", NET_STATE_OFF, 0, true},
        {"single play, other quarter", NET_STATE_OFF, 1, false},
        {"host, own quarter", NET_STATE_HOST, 0, true},
        {"client, own quarter", NET_STATE_CLIENT, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        net_state = c.net;
        tick_phase = (defender + c.phase_offset) % 4;
        object_table[defender].engage_row = 0;
        EXPECT_EQ(ai_find_target_in_range(defender) == enemy, c.finds);
    }
    net_state = NET_STATE_OFF;
}

TEST_F(Defence, AnAttackerIsAnsweredOnEveryStep) {
    net_state = NET_STATE_CLIENT;
    tick_phase = (defender + 1) % 4;
    object_table[defender].attacker = enemy;
    EXPECT_EQ(ai_find_target_in_range(defender), enemy);
    net_state = NET_STATE_OFF;
}

// In a skirmish a second attack click on the enemy a unit is already
// shooting at leaves the attack running, whichever step of it the click
// meets, shots and the pauses between them alike.
TEST_F(Defence, ARepeatedAttackOnTheSameTargetInASkirmishLeavesTheAttackRunning) {
    skirmish_active = 1;
    object_table[defender].process = ai_state_wait_for_orders;
    ASSERT_EQ(ai_give_order(defender, 550, 400, enemy, ORDER_ATTACK, ORDER_NOW), 1);
    ObjectRecord& o = object_table[defender];
    i32 between_shots = 0;
    bool fired = false;
    for (i32 n = 0; n < 600 && between_shots < 3; ++n) {
        world.run(1);
        fired = fired || o.process == wpn_state_fire_ordnance;
        if (!fired || o.target != enemy || o.process != wpn_run_next_order) continue;
        ++between_shots;
        SCOPED_TRACE(n);
        const i32 position = o.order_position;
        EXPECT_EQ(ai_give_order(defender, 550, 400, enemy, ORDER_ATTACK, ORDER_NOW), 0);
        EXPECT_EQ(o.process, wpn_run_next_order);
        EXPECT_EQ(o.order_position, position);
    }
    EXPECT_EQ(between_shots, 3) << "the unit never paused between shots";
    skirmish_active = 0;
}

// A barrier of the map's own art stands in a tank's way unless the art is a
// shadow, which the blocking search looks through.
TEST_F(Movement, AMapObjectOfShadowArtIsNeverInTheWay) {
    const i32 wall_def = world.add_def(5, "Wall", DEF_TYPE_LANDBARRIER, 0.0f, 0, 24.0f);
    const i32 wall = world.spawn(wall_def, 430.0f, 400.0f);
    static_object_count = wall + 1;
    // Art 48 x 48 round the wall's point.
    const i32 art = map_add_overlay(nullptr);
    MapOverlay& ov = map_overlay_table[art];
    ov.hit_shield = ov.mask_height = ov.right_column = 24;
    ov.height = 40;
    placement_table[wall].graphic = static_cast<u32>(art);
    const i32 row = world.spawn(tank_def, 400.0f, 400.0f);
    ObjectRecord& o = object_table[row];
    o.speed = o.max_speed = 2.0f;
    o.size = o.size_2 = 12.0f;
    struct Case {
        const char* art;
        u8 target;
        i32 blocker;
    } const cases[] = {{"solid art", 0, wall + 1}, {"shadow art", OVERLAY_TARGET_SHADOW, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.art);
        map_overlay_table[art].target = c.target;
        o.blocker = 0;
        EXPECT_EQ(ai_find_blocking_unit_ahead(row), c.blocker);
    }
    map_free_overlays();
}

// Units of one formation never stand in each other's way; a unit of another
// formation of the same side does. The steering round blockers asks the
// same question.
TEST_F(Movement, OnlyItsOwnFormationIsNeverInAUnitsWay) {
    struct Case {
        const char* what;
        i32 other_group;
        bool blocks;
    } const cases[] = {{"same formation", 5, false}, {"another formation", 6, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const i32 row = world.spawn(tank_def, 400.0f, 400.0f);
        const i32 other = world.spawn(tank_def, 415.0f, 400.0f);
        ASSERT_LT(row, other);
        for (i32 r : {row, other}) {
            ObjectRecord& o = object_table[r];
            o.speed = o.max_speed = 2.0f;
            o.size = o.size_2 = 12.0f;
            o.process = ai_state_go_to_location;
            o.aim_x = 600;
            o.aim_y = 400;
            formation_type(o) = FORMATION_GROUP;
            formation_slot(o) = r == row ? 1 : 2;
        }
        formation_group(object_table[row]) = 5;
        formation_group(object_table[other]) = c.other_group;
        placement_table[other].heading = 2048;  // coming the other way
        object_table[other].vel_x = -1.0f;
        object_table[row].vel_x = 2.0f;
        for (i32 r : {row, other}) ai_compute_object_bounds(r, object_table[r].bounds);
        obj_grid_rebuild();
        EXPECT_EQ(ai_find_blocking_unit_ahead(row), c.blocks ? other + 1 : 0);
        obj_delete_row(other);
        obj_delete_row(row);
    }
}

// --- Probes ----------------------------------------------------------------------

TEST_F(Movement, ProbesAheadStopAtTheFirstGroundTheUnitCannotCross) {
    const i32 row = world.spawn(tank_def, centre(10), centre(10));
    ObjectRecord& o = object_table[row];
    o.speed = 20.0f;
    o.size_2 = 12.0f;
    probe_block_x = probe_block_y = -1;
    EXPECT_EQ(ai_probe_terrain_ahead(row, 0, static_cast<i32>(centre(10)), static_cast<i32>(centre(10))),
              TERRAIN_HARD_DIRT);
    EXPECT_EQ(probe_block_x, -1);
    world.paint(11, 10, TERRAIN_CLIFF);
    EXPECT_EQ(ai_probe_terrain_ahead(row, 0, static_cast<i32>(centre(10)), static_cast<i32>(centre(10))),
              TERRAIN_CLIFF);
    EXPECT_NE(probe_block_x, -1);
}

TEST_F(Movement, BuildSites) {
    world.paint_rect(30, 30, 32, 32, TERRAIN_CLIFF);
    struct Case {
        const char* name;
        i32 x, y, r, mode, want;
    } const cases[] = {
        {"open dirt", 400, 400, 40, BUILD_SITE_LAND, 1},
        {"a cliff under the footprint", static_cast<i32>(centre(31)), static_cast<i32>(centre(31)), 40, BUILD_SITE_LAND, 0},
        {"a corner off the map", 20, 400, 40, BUILD_SITE_LAND, 0},
        {"no coast inland", 400, 400, 40, BUILD_SITE_NAVAL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build_check_step = 32;
        EXPECT_EQ(ai_check_build_site(c.x, c.y, c.r, c.mode, tank_def), c.want);
        EXPECT_EQ(build_check_step, 64);
    }
    const i32 row = world.spawn(tank_def, 400.0f, 400.0f);
    EXPECT_EQ(ai_check_build_site(400, 400, 40, BUILD_SITE_LAND, tank_def), 0) << "a unit stands there";
    obj_clear_row(row);
}

// A building with a collision mask is tested cell by cell, on the ground a
// site would see: its left half is solid, its right half empty, and its
// second mask may mark cells of the empty half as taken too.
TEST_F(Movement, BuildSitesFollowTheCollisionMask) {
    constexpr i32 W = 64, H = 64;
    constexpr u16 KEY = 0, SECOND_KEY = 0x001F;
    std::vector<u16> main(W * H, KEY), second(W * H, SECOND_KEY);
    for (i32 y = 0; y < H; ++y)
        for (i32 x = 0; x < W / 2; ++x) main[static_cast<size_t>(y * W + x)] = 0x7FFF;
    const i32 building = world.add_def(3, "Hall", DEF_TYPE_BUILDING, 0.0f, 0, 8.0f);
    const i32 plain = world.add_def(4, "Hall_Site", DEF_TYPE_BUILDING, 0.0f, 0, 8.0f);
    ResourceDef& b = resource_def_table[building];
    b.link_image[0] = Image{main.data(), W, H, KEY, 0, 0, 0};
    b.owns_graphics = 0;
    resource_def_table[plain].object_mask = building;  // a site tested with the hall's mask
    struct Restore {
        ResourceDef& d;
        ~Restore() { d.link_image[0] = d.link_image[1] = Image{}; }
    } restore{b};

    // The footprint stands on tiles 10..11 both ways; its right half on tile 11.
    const i32 x = 11 * TILE, y = 11 * TILE;
    struct Case {
        const char* name;
        i32 def;
        i32 river_tile_x;  // a river tile in column 10 or 11 of rows 10..11; -1 none
        bool second_marks_right;
        i32 want;
    } const cases[] = {
        {"open dirt under the mask", building, -1, false, 1},
        {"a river under the solid half", building, 10, false, 0},
        {"a river under the empty half only", building, 11, false, 1},
        {"the second mask takes the empty half", building, 11, true, 0},
        {"a site tested with the mask it names", plain, 10, false, 0},
        {"the named mask's empty half", plain, 11, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.paint_rect(10, 10, 11, 11, TERRAIN_HARD_DIRT);
        if (c.river_tile_x >= 0) world.paint_rect(c.river_tile_x, 10, c.river_tile_x, 11, TERRAIN_RIVER);
        for (i32 v = 0; v < H; ++v)
            for (i32 u = W / 2; u < W; ++u) second[static_cast<size_t>(v * W + u)] = c.second_marks_right ? 0x8000 : SECOND_KEY;
        b.link_image[1] = Image{second.data(), W, H, SECOND_KEY, 0, 0, 0};
        build_check_step = 32;
        EXPECT_EQ(ai_check_build_site(x, y, 32, BUILD_SITE_LAND, c.def), c.want);
        EXPECT_EQ(build_check_step, BUILD_CHECK_STEP_DEFAULT);
    }
    world.paint_rect(10, 10, 11, 11, TERRAIN_HARD_DIRT);
    const i32 row = world.spawn(tank_def, static_cast<f32>(x), static_cast<f32>(y));
    EXPECT_EQ(ai_check_build_site(x, y, 32, BUILD_SITE_LAND, building), 0) << "a unit stands there";
    obj_clear_row(row);
}

TEST_F(Movement, ACoastSiteFacesTheSeaAndNotARiver) {
    // Land on the left half, ocean on the right: a shore point at the line.
    world.paint_rect(20, 0, 39, 39, TERRAIN_OCEAN);
    const i32 x = 20 * TILE, y = 20 * TILE;
    EXPECT_EQ(ai_probe_coast_around_point(x, y), 1);
    EXPECT_EQ(coast_side, 1);  // the first that fits: land to the north-west, sea to the south-east
    // A river where the land point lies refuses that orientation.
    world.paint_rect(16, 17, 17, 23, TERRAIN_RIVER);
    EXPECT_EQ(ai_probe_coast_around_point(x, y), 0);
    EXPECT_EQ(coast_side, -1);
}

// Two tanks meeting head on: the one in the lower row waits 10 steps while
// the other, finding it stopped, steers round it.
TEST_F(Movement, OfTwoTanksMeetingHeadOnTheLowerRowWaits) {
    const i32 a = world.spawn(tank_def, 400.0f, 400.0f, 0);
    // Not quite head on: a unit heading exactly against this one's heading
    // is not in its way.
    const i32 b = world.spawn(tank_def, 440.0f, 400.0f, 2100);
    ASSERT_LT(a, b);
    object_table[a].vel_x = 2.0f;
    object_table[a].aim_x = 700;
    object_table[a].aim_y = 400;
    object_table[b].vel_x = -2.0f;
    object_table[b].aim_x = 100;
    object_table[b].aim_y = 400;
    obj_grid_rebuild();
    EXPECT_EQ(ai_steer_around_blockers(a), 1);
    EXPECT_EQ(object_table[a].stun, 10);
    EXPECT_EQ(object_table[a].vel_x, 0.0f);
    EXPECT_EQ(ai_steer_around_blockers(b), 1);
    EXPECT_EQ(object_table[b].stun, 0);
    EXPECT_EQ(object_table[b].process, path_follow_handler) << "the higher row steers round the waiting one";
    // The waiting one counts its wait down and does nothing else.
    EXPECT_EQ(ai_steer_around_blockers(a), 0);
    EXPECT_EQ(object_table[a].stun, 9);
}

// The look ahead is the way to the aim point, cut to six steps at full speed
// for a ground unit; cut that short it still reaches 64 units.
TEST_F(Movement, TheBlockerLookAheadIsCutToSixStepsButNotBelow64) {
    struct Case {
        const char* what;
        f32 max_speed;
        bool found;
    };
    // A standing tank 60 ahead; the aim point 30 ahead.
    for (const Case& c : {Case{"cut to 12, raised to 64", 2.0f, true}, Case{"not cut: 30", 6.0f, false}}) {
        obj_reset_tables();
        world.flat_map(4, 4, TERRAIN_HARD_DIRT);
        const i32 mover = world.spawn(tank_def, 400.0f, 400.0f, 0);
        const i32 standing = world.spawn(tank_def, 460.0f, 400.0f, 0);
        ObjectRecord& o = object_table[mover];
        o.max_speed = c.max_speed;
        o.vel_x = 2.0f;
        o.aim_x = 430;
        o.aim_y = 400;
        obj_grid_rebuild();
        ai_steer_around_blockers(mover);
        EXPECT_EQ(o.blocker == -(standing + 1), c.found) << c.what;
    }
}

// A ship that stands idle with its bow on the beach backs off it, 6 units a
// step, until its probe meets open sea again.
TEST_F(Movement, AnIdleShipOnTheBeachMovesBackToOpenWater) {
    world.paint_rect(0, 0, 19, 39, TERRAIN_OCEAN);
    world.paint_rect(20, 0, 39, 39, TERRAIN_SOFT_SAND);
    const i32 row = world.spawn(ship_def, 20 * TILE - 6.0f, 400.0f, 0);
    object_table[row].move_mode = MOVE_MODE_NAVAL;
    const f32 start = placement_table[row].x;
    ai_nudge_stopped_ship(row);
    EXPECT_FLOAT_EQ(placement_table[row].x, start - 6.0f);
    EXPECT_FLOAT_EQ(placement_table[row].y, 400.0f);
    // Far enough out, the probe ahead meets sea only: it stays.
    for (i32 i = 0; i < 20; ++i) ai_nudge_stopped_ship(row);
    const f32 settled = placement_table[row].x;
    ai_nudge_stopped_ship(row);
    EXPECT_EQ(placement_table[row].x, settled);
    EXPECT_LT(settled, start - 6.0f);
}

// A ground unit standing on another steps 8 units straight away from it;
// while one of the two moves, only a moving vehicle does.
TEST_F(Movement, OverlappingUnitsStepApart) {
    const i32 soldier_def = world.add_def(3, "Rifleman", DEF_TYPE_LAND, 1.0f, ARMOR_INFANTRY, 6.0f);
    struct Case {
        const char* what;
        i32 def;
        f32 own_speed, other_speed;
        f32 moved;
    };
    const Case cases[] = {
        {"both standing", tank_def, 0.0f, 0.0f, 8.0f},
        {"it moves", tank_def, 1.0f, 0.0f, 8.0f},
        {"the other moves", tank_def, 0.0f, 1.0f, 0.0f},
        {"a moving foot soldier", soldier_def, 1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        obj_reset_tables();
        world.flat_map(4, 4, TERRAIN_HARD_DIRT);
        const i32 row = world.spawn(c.def, 410.0f, 400.0f, 0);
        const i32 other = world.spawn(tank_def, 400.0f, 400.0f, 0);
        object_table[row].vel_x = c.own_speed;
        object_table[other].vel_x = c.other_speed;
        obj_grid_rebuild();
        ai_push_off_overlap(row);
        EXPECT_FLOAT_EQ(placement_table[row].x, 410.0f + c.moved) << c.what;
        EXPECT_FLOAT_EQ(placement_table[row].y, 400.0f) << c.what;
    }
}

TEST_F(Movement, PathAllowance) {
    const i32 row = world.spawn(tank_def, 400.0f, 400.0f);
    ObjectRecord& o = object_table[row];
    struct Case {
        const char* name;
        i32 allowance;
        f32 max_speed;
        i32 blocker;
        i32 want, allowance_after;
    } const cases[] = {
        {"one left", 1, 2.0f, 0, 1, 0},
        {"none left", 0, 2.0f, 0, 0, 0},
        {"negative counts up", -3, 2.0f, 0, 0, -2},
        {"too slow", 1, 0.4f, 0, 0, 1},
        {"blocked", 1, 2.0f, 5, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        o.state_data_2 = c.allowance;
        o.max_speed = c.max_speed;
        o.blocker = c.blocker;
        EXPECT_EQ(ai_take_path_allowance(row), c.want);
        EXPECT_EQ(o.state_data_2, c.allowance_after);
    }
}


// --- On the demo map ---------------------------------------------------------------

class DemoMovement : public ::testing::Test {
protected:
    Scenario world{3};
    void SetUp() override {
        if (!world.load_demo_mission()) GTEST_SKIP() << "no demo data set";
    }
    static i32 row_of(i32 id) { return obj_find_dynamic_by_id(id) - 1; }
    static i32 class_under(i32 row) {
        const PlacementRecord& p = placement_table[row];
        TerrainQueryScope tiles(TERRAIN_QUERY_TILES_ONLY);
        return map_terrain_class_at(static_cast<i32>(p.x), static_cast<i32>(p.y));
    }
};

TEST_F(DemoMovement, TheBoatGoesRoundTheReefToTheOpenSeaBeyondIt) {
    const i32 boat = row_of(0x800040);
    ASSERT_GE(boat, 0);
    ASSERT_EQ(ai_give_order(boat, 4768, 1600, 0, ORDER_MOVE, ORDER_NOW), 1);
    bool followed = false;
    i32 n = 0;
    for (; n < 3000 && !(arrived(boat) && n > 5); ++n) {
        world.run(1);
        ASSERT_NE(class_under(boat), TERRAIN_ROCKS) << "step " << n;
        followed = followed || object_table[boat].process == path_follow_handler;
    }
    EXPECT_LT(n, 3000);
    EXPECT_TRUE(followed) << "the reef lies across the straight way";
    EXPECT_LE(distance_to(boat, 4768.0f, 1600.0f), 16.0f);
}

TEST_F(DemoMovement, TheSentryCirclesItsPost) {
    const i32 sentry = row_of(0x800042);
    ASSERT_GE(sentry, 0);
    const f32 x0 = placement_table[sentry].x, y0 = placement_table[sentry].y;
    f32 farthest = 0.0f;
    std::vector<i32> headings;
    for (i32 n = 0; n < 400; ++n) {
        world.run(1);
        farthest = std::max(farthest, distance_to(sentry, x0, y0));
        if (n % 40 == 0) headings.push_back(placement_table[sentry].heading);
    }
    // Still on its patrol: driving it, or firing a shot at a passer-by and
    // then back to it.
    const ObjectRecord& o = object_table[sentry];
    EXPECT_TRUE(o.process == ai_state_patrol_around ||
                (o.process == wpn_state_fire_once && o.saved_process == ai_state_patrol_around));
    EXPECT_GT(farthest, 100.0f) << "it drives round, not on the spot";
    EXPECT_LT(farthest, 1000.0f) << "it stays by its post";
    std::sort(headings.begin(), headings.end());
    EXPECT_GT(std::unique(headings.begin(), headings.end()) - headings.begin(), 4) << "it turns as it goes";
}

}  // namespace

namespace {

// A pursuer that has its target in reach: in single play a ground unit backs
// off from a target inside the short end of its reach, a flier too close
// comes round again (a plane loops, a helicopter breaks away), and anything
// else fires from where it is; in network games a roll-and-fire vehicle
// rolls at a ground target.
TEST_F(Defence, APursuerInReachBacksOffOrComesRoundWhenTooClose) {
    const i32 roller = world.add_def(4, "Roller", DEF_TYPE_LAND, 2.0f, ARMOR_ROLL_AND_FIRE, 10.0f);
    resource_def_table[roller].linked_defs[0] = resource_def_table[tank_def].linked_defs[0];
    resource_def_table[roller].slot_flags[0] = WEAPON_HITS_GROUND;
    resource_def_table[roller].slot_p4[0] = 300;
    struct Case {
        const char* what;
        i32 def, net, mode, altitude;
        f32 away;
        ObjectProcess process;  // null: not checked
        i32 state_step;         // -1: not checked
    };
    const Case cases[] = {
        {"a tank with the target at 40 backs off", tank_def, NET_STATE_OFF, 0, 0, 40.0f, ai_state_move_away, 60},
        {"a tank with the target at 100 fires", tank_def, NET_STATE_OFF, 0, 0, 100.0f, wpn_run_next_order, -1},
        {"a plane too close loops", tank_def, NET_STATE_OFF, MODE_PLANE, 100, 50.0f, ai_state_loop_and_follow, -1},
        {"a helicopter too close breaks away", tank_def, NET_STATE_OFF, MODE_HELICOPTER, 100, 40.0f, nullptr, 1365},
        {"in a network game a tank fires", tank_def, NET_STATE_HOST, 0, 0, 40.0f, wpn_run_next_order, -1},
        {"in a network game a roller rolls", roller, NET_STATE_HOST, 0, 0, 100.0f, ai_state_roll_and_fire, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net_state = c.net;
        const i32 row = world.spawn(c.def, 400.0f, 400.0f, 0, SIDE_OWN, c.altitude);
        ObjectRecord& o = object_table[row];
        o.mode_byte = static_cast<u8>(c.mode);
        o.speed = o.max_speed = 2.0f;
        o.state_data_4 = c.altitude;
        placement_table[enemy].x = 400.0f + c.away;
        o.target = enemy;
        o.process = ai_state_move_to_target;
        ai_state_move_to_target(row);
        if (c.process) EXPECT_EQ(o.process, c.process);
        if (c.state_step >= 0) EXPECT_EQ(o.state_step, c.state_step);
        if (c.mode == MODE_HELICOPTER) {
            EXPECT_EQ(o.saved_process, wpn_run_next_order);
            EXPECT_EQ(o.state_counter, -1);
        }
        obj_delete_row(row);
    }
    net_state = NET_STATE_OFF;
}

// A pursuer whose target is in reach waits for its turret to come round:
// the turret turns its one step an update, not a second one while the hull
// stands still waiting for it.
TEST_F(Defence, AWaitingTurretTurnsOneStepAnUpdate) {
    ResourceDef& tank = resource_def_table[tank_def];
    tank.rotate_link = ROTATE_LINK_TURRET;
    tank.slot_flags[0] = WEAPON_HITS_GROUND | WEAPON_TURRET_FIRE;
    const i32 row = world.spawn(tank_def, 400.0f, 400.0f, 0, SIDE_OWN);
    const i32 turret = world.spawn(tank_def, 400.0f, 400.0f, 0, SIDE_NEUTRAL);
    ObjectRecord& o = object_table[row];
    o.part_count = 1;
    o.part_rows[0] = turret;
    o.speed = o.max_speed = 2.0f;
    o.target = enemy;
    o.process = ai_state_move_to_target;
    placement_table[turret].heading = 2048;  // facing away from the enemy at +x
    i32 before = placement_table[turret].heading;
    for (i32 update = 0; update < 3; ++update) {
        SCOPED_TRACE(update);
        ai_state_move_to_target(row);
        const i32 now = placement_table[turret].heading;
        EXPECT_EQ(std::abs(ai_angle_difference(before, now)), 64);
        EXPECT_EQ(o.process, ai_state_move_to_target);
        EXPECT_EQ(o.vel_x, 0.0f);
        before = now;
    }
}

// A pursuer that finds a building in its way toward its target plans a path
// round it, unless the target is built of two linked parts: then only the
// painted ground counts on the way there.
TEST_F(Defence, APursuerClosingOnATwoPartTargetLooksOnlyAtTheGround) {
    constexpr i32 W = 64, H = 64;
    constexpr u16 KEY = 0;
    std::vector<u16> main(W * H, KEY), second(W * H, 0x8000);
    const i32 wall_def = world.add_def(5, "Bunker", DEF_TYPE_BUILDING, 0.0f, ARMOR_NONE, 24.0f);
    ResourceDef& w = resource_def_table[wall_def];
    w.link_image[0] = Image{main.data(), W, H, KEY, 0, 0, 0};
    w.link_image[1] = Image{second.data(), W, H, 0x001F, 0, 0, 0};
    w.owns_graphics = 0;
    struct Restore {
        ResourceDef& d;
        ~Restore() { d.link_image[0] = d.link_image[1] = Image{}; }
    } restore{w};
    const i32 wall = world.spawn(wall_def, 600.0f, 400.0f, 0, SIDE_OTHER);
    placement_table[wall].graphic |= GFX_IMAGE;
    object_table[wall].process = nullptr;
    path_create_grid();
    const i32 depot_def = world.add_def(6, "Depot", DEF_TYPE_BUILDING, 0.0f, ARMOR_NONE, 24.0f);
    placement_table[enemy].x = 1100.0f;
    struct Case {
        const char* what;
        i32 links;
        bool plans;
    } const cases[] = {{"a one-part target", 0, true}, {"a two-part target", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resource_def_table[depot_def].link_count = c.links;
        object_table[enemy].def = depot_def;
        const i32 row = world.spawn(tank_def, 400.0f, 400.0f, 0, SIDE_OWN);
        ObjectRecord& o = object_table[row];
        o.speed = o.max_speed = 2.0f;
        o.state_data_2 = 1;
        o.target = enemy;
        o.process = ai_state_move_to_target;
        ai_state_move_to_target(row);
        EXPECT_EQ(o.process == path_follow_handler, c.plans);
        EXPECT_EQ(terrain_query_mode, TERRAIN_QUERY_NORMAL);
        obj_delete_row(row);
    }
}

}  // namespace

namespace {

// A helicopter staging with the unit it escorts stays aloft over it while
// the unit only pauses, and looks for somewhere to come down once it has
// stood for a while.
TEST_F(Movement, AStagingEscortComesDownOnlyOnceItsLeaderHasStoodAWhile) {
    const i32 heli_def = world.add_def(7, "Escort", DEF_TYPE_AIR, 4.0f, 0, 10.0f);
    const i32 leader = world.spawn(tank_def, 1000.0f, 1000.0f, 0, SIDE_OWN);
    const i32 heli = world.spawn(heli_def, 960.0f, 1000.0f, 0, SIDE_OWN, 100);
    ObjectRecord& h = object_table[heli];
    h.mode_byte = MODE_HELICOPTER;
    h.speed = h.max_speed = 4.0f;
    h.alt_delta = 2;
    h.state_data_4 = 100;
    h.target = -1;
    h.protect_target = leader;
    h.process = ai_state_stage_to_location;
    h.state_counter = 0;
    i32 first_descent = -1;
    for (i32 n = 1; n <= 60 && first_descent < 0; ++n) {
        world.run(1);
        if (placement_table[heli].altitude < 100) first_descent = n;
    }
    ASSERT_GT(first_descent, 0) << "it never came down";
    EXPECT_GE(first_descent, 31) << "it came down while its leader had only just stopped";
}

// A package member staging behind its leader keeps its place on the fan 128
// round the point 128 behind the leader, or behind where the leader goes.
TEST_F(Movement, APackageMemberStagesBehindItsLeader) {
    const i32 leader = world.spawn(tank_def, 1000.0f, 1000.0f, 0, SIDE_OWN);
    const i32 member = world.spawn(tank_def, 600.0f, 600.0f, 0, SIDE_OWN);
    for (i32 r : {leader, member}) {
        group_package(object_table[r]) = PACKAGE_RESERVED;
        group_id(object_table[r]) = 5;
        group_leader_row(object_table[r]) = leader;
    }
    group_role(object_table[leader]) = PACKAGE_ROLE_PRIMARY;
    group_next_row(object_table[leader]) = member;
    group_role(object_table[member]) = PACKAGE_ROLE_SUBORDINATE;
    ObjectRecord& m = object_table[member];
    m.process = ai_state_stage_to_location;
    const auto from = [&](f32 x, f32 y) { return std::hypot(static_cast<f32>(m.aim_x) - x, static_cast<f32>(m.aim_y) - y); };
    ai_state_stage_to_location(member);
    EXPECT_NEAR(from(872.0f, 1000.0f), 128.0f, 1.5f) << "the leader stands";
    EXPECT_EQ(m.state_data_1, 1);
    object_table[leader].vel_x = 2.0f;
    object_table[leader].dest_x = 2000;
    object_table[leader].dest_y = 1000;
    ai_state_stage_to_location(member);
    EXPECT_NEAR(from(1872.0f, 1000.0f), 128.0f, 1.5f) << "the leader moves";
}

}  // namespace

namespace {

// Braking near the goal: a helicopter with an order waiting keeps more way
// on; a craft landing at its base is left to its landing.
TEST_F(Movement, AHelicopterBrakesLessWithAnOrderWaitingAndLandingIsLeftAlone) {
    const i32 heli = world.spawn(tank_def, 1000.0f, 1000.0f, 0, SIDE_OWN, 100);
    ObjectRecord& o = object_table[heli];
    o.mode_byte = MODE_HELICOPTER;
    struct Case {
        const char* what;
        bool queued;
        bool landing;
        f32 speed;
    };
    const Case cases[] = {
        {"nothing waiting", false, false, 39.0f * 0.02f * 4.0f},
        {"an order waiting", true, false, 39.0f * 0.025f * 4.0f},
        {"landing at its base", false, true, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        obj_clear_order_queue();
        if (c.queued) obj_queue_order(heli, ORDER_MOVE, 100, 100, 0);
        o.process = c.landing ? ai_state_land_at_base : ai_state_go_to_location;
        o.max_speed = 4.0f;
        o.speed = 3.0f;
        ai_brake_on_approach(heli, 38.0f);
        EXPECT_FLOAT_EQ(o.speed, c.speed);
    }
    obj_clear_order_queue();
}

}  // namespace

}  // namespace movement_test_cpp
