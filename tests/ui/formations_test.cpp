// Formations: the slot offsets of every type, forming groups of like units
// from a selection, the per-step slots, station keeping and network games.
#include <cmath>
#include <vector>

#include "ai/behaviour_move.h"
#include "ai/behaviour_patrol.h"
#include "ai/behaviour_wait.h"
#include "ai/construction.h"
#include "sim/position_index.h"
#include "commands_fixture.h"

namespace formations_test_cpp {

namespace {

// Offsets in units of S of a leader at heading 1024, where "left" (the
// heading - 1024) points along +x and "behind" along +y.
struct OffsetCase {
    i32 type, n;
    f32 left, behind;  // in S
};

TEST(FormationOffsets, EveryTypeAgainstItsTable) {
    const f32 third = 0.33333334f;
    const OffsetCase cases[] = {
        {FORMATION_FOLLOW, 1, 0, 1},       {FORMATION_FOLLOW, 3, 0, 3},        {FORMATION_COLUMN, 2, 0, 2},
        {FORMATION_3_ABREAST, 1, 1, 0},    {FORMATION_3_ABREAST, 2, -1, 0},    {FORMATION_3_ABREAST, 3, 1, 1},
        {FORMATION_3_ABREAST, 4, 0, 1},    {FORMATION_3_ABREAST, 5, -1, 1},    {FORMATION_3_ABREAST, 6, 1, 2},
        {FORMATION_5_ABREAST, 1, 1, 0},    {FORMATION_5_ABREAST, 2, -1, 0},    {FORMATION_5_ABREAST, 3, 2, 0},
        {FORMATION_5_ABREAST, 4, -2, 0},   {FORMATION_5_ABREAST, 5, 2, 1},     {FORMATION_5_ABREAST, 7, 0, 1},
        {FORMATION_WING, 1, 1, third},     {FORMATION_WING, 2, -1, third},     {FORMATION_WING, 3, 2, 2 * third},
        {FORMATION_WING, 6, -3, 3 * third}, {FORMATION_WING, 7, 0, 1},         {FORMATION_WING, 8, 1, 1 + third},
        {FORMATION_INVERTED_WING, 1, 1, -third}, {FORMATION_INVERTED_WING, 4, -2, -2 * third},
        {FORMATION_INVERTED_WING, 5, 3, -3 * third}, {FORMATION_INVERTED_WING, 9, -1, 1 - third},
    };
    const i32 S = 90;
    for (const OffsetCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " member " + std::to_string(c.n));
        f32 dx = 0, dy = 0;
        hud_formation_slot_offset(c.type, c.n, 1024, S, &dx, &dy);
        EXPECT_NEAR(dx, c.left * S, 0.01f);
        EXPECT_NEAR(dy, c.behind * S, 0.01f);
    }
}

TEST(FormationOffsets, GroupFormationRingsOfEight) {
    const i32 S = 100;
    for (i32 n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        f32 dx = 0, dy = 0;
        hud_formation_slot_offset(FORMATION_GROUP, n, 0, S, &dx, &dy);
        const f32 ring = n <= 8 ? 1.0f : 2.0f;
        const f64 a = ((n - 1) % 8) * 512 * 3.14159265358979 / 2048.0;
        EXPECT_NEAR(std::hypot(dx, dy), ring * S, 0.01f);
        EXPECT_NEAR(dx, ring * S * std::cos(a), 0.01f);
        EXPECT_NEAR(dy, -ring * S * std::sin(a), 0.01f);
    }
}

struct Formations : CommandWorld {
    i32 heli_def = 0, truck_def = 0;
    void SetUp() override {
        CommandWorld::SetUp();
        heli_def = add_def("Heli", DEF_TYPE_AIR, 3, 4.0f);
        truck_def = add_def("Lorry", DEF_TYPE_LAND, 3, 2.0f);
    }
    i32 unit(i32 def, i32 x, i32 y) {
        const i32 r = spawn(def, x, y, SIDE_OWN);
        object_table[r].size = 10.0f;
        object_table[r].target = -1;
        object_table[r].selection = MARK_SELECTED;
        return r;
    }
};

TEST_F(Formations, TwoKindsOfTankFormTwoGroupsWithConsecutiveNumbers) {
    const i32 a = unit(tank_def, 100, 100), b = unit(truck_def, 130, 100), c = unit(tank_def, 160, 100),
              d = unit(truck_def, 190, 100);
    hud_multi_selection_count = 1;
    next_formation_group = 6;
    hud_form_group_from_selection(FORMATION_FOLLOW);
    EXPECT_EQ(formation_group(object_table[a]), 7);
    EXPECT_EQ(formation_group(object_table[c]), 7);
    EXPECT_EQ(formation_group(object_table[b]), 8);
    EXPECT_EQ(formation_group(object_table[d]), 8);
    EXPECT_EQ(current_formation_type, FORMATION_FOLLOW);
    EXPECT_EQ(formation_slot(object_table[a]), 1);
    EXPECT_EQ(formation_slot(object_table[c]), 2);
    EXPECT_EQ(formation_leader(object_table[c]), a);
    // Follow: the member's slot is one spacing (3 x size 10) behind the leader.
    EXPECT_EQ(formation_slot_x(object_table[c]), 70);
    EXPECT_EQ(formation_slot_y(object_table[c]), 100);
}

TEST_F(Formations, ADifferentTopSpeedMakesAnotherGroup) {
    const i32 a = unit(tank_def, 100, 100), b = unit(tank_def, 130, 100);
    object_table[b].max_speed = 3.0f;
    hud_form_group_from_selection(FORMATION_FOLLOW);
    EXPECT_NE(formation_group(object_table[a]), formation_group(object_table[b]));
}

TEST_F(Formations, MixedOrNavalSelectionsFormNothing) {
    const i32 ship_def = add_def("Boat", DEF_TYPE_SEA, 3, 2.0f);
    struct Case {
        const char* name;
        std::vector<i32> defs;
        i32 cls;
    } cases[] = {
        {"tanks", {tank_def, truck_def}, 1},
        {"helicopters", {heli_def, heli_def}, 2},
        {"tanks and a helicopter", {tank_def, heli_def}, 0},
        {"a boat", {tank_def, ship_def}, 0},
        {"nothing", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (i32 r = static_object_count; r < object_count; ++r) obj_clear_row(r);
        std::vector<i32> rows;
        for (size_t i = 0; i < c.defs.size(); ++i) rows.push_back(unit(c.defs[i], 100 + 40 * static_cast<i32>(i), 100));
        EXPECT_EQ(hud_classify_selection_for_formations(), c.cls);
        hud_form_group_from_selection(FORMATION_GROUP);
        for (i32 r : rows) {
            EXPECT_EQ(formation_group(object_table[r]) != 0, c.cls != 0);
            if (c.cls == 0) EXPECT_EQ(formation_slot(object_table[r]), -1);
        }
    }
}

TEST_F(Formations, AHelicopterFormationSpacesAtLeast192) {
    const i32 a = unit(heli_def, 1000, 1000), b = unit(heli_def, 1100, 1000);
    object_table[a].mode_byte = object_table[b].mode_byte = MODE_HELICOPTER;
    hud_form_group_from_selection(FORMATION_FOLLOW);
    EXPECT_EQ(formation_slot_x(object_table[b]), 1000 - 192);
}

TEST_F(Formations, IdleGroundMembersAreSentToTheirSlots) {
    const i32 a = unit(tank_def, 500, 500), b = unit(tank_def, 600, 500);
    hud_form_group_from_selection(FORMATION_GROUP);
    const GivenOrder g = order_of(b);
    EXPECT_EQ(g.code, ORDER_MOVE);
    EXPECT_EQ(g.x, 530);  // ring of eight at S = 30, member 1 on the leader's heading
    EXPECT_EQ(g.y, 500);
    EXPECT_EQ(formation_slot(object_table[b]), 0);  // placed again on the next step
    // The leader's slot is where it stands.
    EXPECT_EQ(order_of(a).code, ORDER_MOVE);
    EXPECT_EQ(order_of(a).x, 500);
    EXPECT_EQ(order_of(a).y, 500);
    EXPECT_EQ(formation_slot(object_table[a]), 0);
}

TEST_F(Formations, StationKeepingLeavesNearMembersAndTheLeaderAlone) {
    const i32 a = unit(tank_def, 500, 500), b = unit(tank_def, 600, 500);
    hud_form_group_from_selection(FORMATION_FOLLOW);
    ObjectRecord& m = object_table[b];
    m.speed = 2.0f;
    EXPECT_EQ(hud_keep_formation_station(a), 0);  // the leader never keeps station
    EXPECT_EQ(hud_is_in_formation(b), 1);
    placement_table[b].x = static_cast<f32>(formation_slot_x(m)) + 2.2f;  // 1.1 x speed
    placement_table[b].y = static_cast<f32>(formation_slot_y(m));
    EXPECT_EQ(hud_keep_formation_station(b), 0);
    placement_table[b].x = static_cast<f32>(formation_slot_x(m)) + 50.0f;
    EXPECT_EQ(hud_keep_formation_station(b), 0);  // an idle follower is left to itself
    m.process = ai_state_go_to_location;
    EXPECT_EQ(hud_keep_formation_station(b), 1);  // follow: along its heading at its speed
    EXPECT_NEAR(std::hypot(m.vel_x, m.vel_y), 2.0f, 0.001f);
    EXPECT_EQ(m.dest_x, formation_slot_x(m));  // its leader stands: it heads for its slot
}

// Station keeping counts a member as in its formation while it waits in any
// idle state, or stands where its carrier set it down, whatever it runs.
TEST_F(Formations, AMemberWaitingInAnyIdleStateIsInItsFormation) {
    struct Case {
        const char* name;
        ObjectProcess process;
        u8 carry_state;
        i32 in_formation;
    } const cases[] = {
        {"no orders", nullptr, 0, 1},
        {"waiting and defending", ai_state_wait_and_defend, 0, 1},
        {"waiting with radar", ai_state_wait_with_radar, 0, 1},
        {"doing nothing", ai_state_do_nothing, 0, 1},
        {"set down by its carrier", ai_state_close_patrol, CARRY_UNLOADING, 1},
        {"patrolling close by", ai_state_close_patrol, 0, 0},
    };
    unit(tank_def, 500, 500);
    const i32 b = unit(tank_def, 600, 500);
    hud_form_group_from_selection(FORMATION_FOLLOW);
    ASSERT_GT(formation_slot(object_table[b]), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        object_table[b].process = c.process;
        object_table[b].carry_state = c.carry_state;
        EXPECT_EQ(hud_is_in_formation(b), c.in_formation);
    }
}

// A member on its way to a target leaves its slot to its own approach once
// it can shoot from there: within half its weapon's reach, never under 32.
TEST_F(Formations, AMemberMovingToATargetStopsKeepingStationWithinHalfItsReach) {
    const i32 a = unit(tank_def, 500, 500), b = unit(tank_def, 600, 500);
    hud_form_group_from_selection(FORMATION_FOLLOW);
    ObjectRecord& m = object_table[b];
    m.speed = 2.0f;
    m.process = ai_state_move_to_target;
    struct Case {
        i32 reach;
        f32 away;
        i32 kept;
    };
    const Case cases[] = {{0, 31.0f, 0}, {0, 40.0f, 1}, {200, 99.0f, 0}, {200, 101.0f, 1}, {40, 31.0f, 0}, {40, 33.0f, 1}};
    for (const Case& c : cases) {
        m.weapon_p4 = c.reach;
        placement_table[b].x = static_cast<f32>(formation_slot_x(m)) + c.away;
        placement_table[b].y = static_cast<f32>(formation_slot_y(m));
        placement_table[b].heading = static_cast<i16>(placement_table[a].heading);
        EXPECT_EQ(hud_keep_formation_station(b), c.kept) << "reach " << c.reach << ", " << c.away << " away";
    }
}

// Flying members settle toward their goal altitude while they keep station.
TEST_F(Formations, AFlyingMemberSmoothsItsAltitude) {
    const i32 a = unit(heli_def, 1000, 1000), b = unit(heli_def, 1300, 1000);
    object_table[a].mode_byte = object_table[b].mode_byte = MODE_HELICOPTER;
    hud_form_group_from_selection(FORMATION_FOLLOW);
    ObjectRecord& m = object_table[b];
    m.speed = 2.0f;
    m.process = ai_state_go_to_location;
    placement_table[b].altitude = 100;
    m.state_data_4 = 64;
    EXPECT_EQ(hud_keep_formation_station(b), 1);
    EXPECT_EQ(placement_table[b].altitude, 96) << "down by 4 toward the goal";
}

TEST_F(Formations, NetworkGamesHaveNone) {
    const i32 a = unit(tank_def, 100, 100), b = unit(tank_def, 130, 100);
    start_network_game(0);
    hud_form_group_from_selection(FORMATION_FOLLOW);
    EXPECT_EQ(formation_slot(object_table[a]), -1);  // marked as being formed, nothing more
    EXPECT_EQ(formation_group(object_table[b]), 0);
    formation_type(object_table[b]) = FORMATION_FOLLOW;
    formation_group(object_table[b]) = 3;
    formation_slot(object_table[b]) = 2;
    EXPECT_EQ(hud_keep_formation_station(b), 0);
    EXPECT_EQ(hud_is_in_formation(b), 0);
    net_state = NET_STATE_OFF;
}

}  // namespace

// A member heading home the second way is not pointed at its slot by a
// leader that heads home the first way; any other leader at rest leads it.
TEST_F(Formations, AMemberGoingHomeTheSecondWayIsNotLedByALeaderGoingHomeTheFirst) {
    const i32 a = unit(tank_def, 500, 500), b = unit(tank_def, 700, 500);
    hud_form_group_from_selection(FORMATION_FOLLOW);
    ObjectRecord& m = object_table[b];
    ASSERT_GE(formation_slot(m), 2);
    struct Case {
        const char* name;
        ObjectProcess leader_process;
        bool led;
    } const cases[] = {
        {"leader going home the first way", ai_state_to_base, false},
        {"leader at rest", ai_state_do_nothing, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set down by its carrier, the leader counts as at rest whatever it runs.
        object_table[a].process = c.leader_process;
        object_table[a].carry_state = CARRY_UNLOADING;
        m.process = ai_state_to_base_2;
        m.speed = 2.0f;
        m.dest_x = m.dest_y = 9;
        placement_table[b].x = 700.0f;
        placement_table[b].y = 500.0f;
        hud_keep_formation_station(b);
        EXPECT_EQ(m.dest_x == formation_slot_x(m) && m.dest_y == formation_slot_y(m), c.led);
    }
}

// Keeping station turns the hull toward the slot and the turret back
// toward the way the hull is to face.
TEST_F(Formations, KeepingStationBringsTheTurretForward) {
    resource_def_table[tank_def].rotate_link = ROTATE_LINK_TURRET;
    const i32 a = unit(tank_def, 500, 500), b = unit(tank_def, 700, 500);
    const i32 turret = spawn(man_def, 700, 500, SIDE_NEUTRAL);
    object_table[b].part_count = 1;
    object_table[b].part_rows[0] = turret;
    hud_form_group_from_selection(FORMATION_FOLLOW);
    ObjectRecord& m = object_table[b];
    ASSERT_GE(formation_slot(m), 2);
    m.process = ai_state_go_to_location;
    m.speed = 2.0f;
    placement_table[turret].heading = 0;
    ASSERT_EQ(hud_keep_formation_station(b), 1);
    const i32 goal = placement_table[b].target_heading;
    ASSERT_NE(goal, 0);
    EXPECT_EQ(placement_table[turret].target_heading, goal);
    EXPECT_NE(placement_table[turret].heading, 0) << "the turret took a step toward the hull's goal";
    (void)a;
}

// A unit keeps out of the way of members of its own formation only: a
// member of another formation standing ahead blocks it like anybody else.
TEST_F(Formations, AnotherFormationAheadIsInTheWay) {
    const i32 a = unit(tank_def, 400, 400), c = unit(tank_def, 600, 600);
    const i32 b = unit(truck_def, 800, 800), d = unit(truck_def, 900, 900);
    hud_multi_selection_count = 1;
    hud_form_group_from_selection(FORMATION_FOLLOW);
    ASSERT_EQ(formation_group(object_table[a]), formation_group(object_table[c]));
    ASSERT_NE(formation_group(object_table[a]), formation_group(object_table[b]));
    for (const i32 r : {a, b, c, d}) {
        object_table[r].process = ai_state_wait_for_orders;
        object_table[r].size_2 = 10.0f;
        ASSERT_EQ(hud_is_in_formation(r), 1);
    }
    ObjectRecord& o = object_table[a];
    o.speed = 2.0f;
    placement_table[a].heading = 0;
    const auto put = [](i32 r, f32 x, f32 y) {
        placement_table[r].x = x;
        placement_table[r].y = y;
        obj_index_moved(r);
    };
    struct Case {
        const char* name;
        i32 ahead;
        bool blocks;
    } const cases[] = {{"a member of its own formation", c, false}, {"a member of another formation", b, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        put(c, 600.0f, 600.0f);
        put(b, 800.0f, 800.0f);
        put(k.ahead, 415.0f, 400.0f);
        o.blocker = 0;
        EXPECT_EQ(ai_find_blocking_unit_ahead(a), k.blocks ? k.ahead + 1 : 0);
    }
    (void)d;
}

}  // namespace formations_test_cpp
