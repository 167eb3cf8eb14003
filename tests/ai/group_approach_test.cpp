// A mixed group closing on a target under the rules of engagement: the
// classes a unit is counted in, the per-step tally of the groups, the faster
// classes holding back for the slower ones, nobody firing while some member
// still closes in, and a whole approach run through the simulation step.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ai/group_approach.h"
#include "ai/orders.h"
#include "map/path_requests.h"
#include "map/terrain_classes.h"
#include "sim/armour_classes.h"
#include "sim/command_lists.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/type_codes.h"
#include "sim/weapons.h"
#include "support/scenario.h"

namespace group_approach_test_cpp {

namespace {

// Shared setup for the cases below. Most of them write a unit's approach state and goal distance
// straight into `object_table`, build the tally once and call a state function by hand, so the
// expected result follows from the numbers in the case. Only the last test lets the simulation
// step drive the units.
class GroupApproach : public ::testing::Test {
  protected:
    Scenario world{11};
    i32 tank_def = 0, boat_def = 0, rifles_def = 0, missile_def = 0, crate_def = 0;
    i32 target = -1;

    void SetUp() override {
        world.flat_map(8, 8, TERRAIN_HARD_DIRT);
        tank_def = world.add_def(1, "Tank", DEF_TYPE_LAND, 3.0f, 0, 10.0f);
        boat_def = world.add_def(2, "Boat", DEF_TYPE_SEA, 2.0f, 0, 10.0f);
        rifles_def = world.add_def(3, "Rifles", DEF_TYPE_LAND, 1.0f, ARMOR_INFANTRY, 6.0f);
        missile_def = world.add_def(4, "Rocket", DEF_TYPE_LARGEMISSILE, 0.0f, 0, 4.0f);
        crate_def = world.add_def(5, "Crate", DEF_TYPE_LAND, 0.0f, 0, 8.0f);
        // Row 0 stands for "no target": a crate takes it.
        world.spawn(crate_def, 16.0f, 16.0f, 0, 2);
        target = world.spawn(crate_def, 2000.0f, 1280.0f, 0, 2);
        ASSERT_GT(target, 0);
        // A list index from an earlier case would look like an order given in this one, so the
        // marker goes back to -1 before anything runs.
        order_started_list = -1;
    }
    void TearDown() override { obj_reset_command_lists(); }

    // Spawns a unit with its speed written over whatever the spawn gave it, because the tally
    // leaves out units that are too slow. The side defaults to 1, while the crates stand on side
    // 2.
    i32 unit(i32 def, f32 x, f32 y, f32 max_speed, i32 side = 1) {
        const i32 row = world.spawn(def, x, y, 0, side);
        EXPECT_GT(row, 0);
        object_table[row].max_speed = max_speed;
        object_table[row].primary_command = CMD_MOVE;
        return row;
    }
    // A member of group `key` in one of the approach states, `goal` from its aim.
    i32 member(i32 def, i32 key, ObjectProcess state, f32 goal, f32 max_speed = 2.0f) {
        // Every member is put on the same spot. The distance the tally averages is the `goal`
        // written below, not one measured from the map, so cases can pick it freely.
        const i32 row = unit(def, 400.0f, 400.0f, max_speed);
        ObjectRecord& o = object_table[row];
        o.group_target = key;
        o.process = state;
        o.target = target;
        o.goal_distance = goal;
        return row;
    }
    // Out of every group: the next case starts from a clean tally.
    static void retire(i32 row) {
        // All three fields have to go. A unit whose `saved_process` is still an approach state is
        // counted even when its current process is something else, and the state functions leave
        // that field set after a call.
        object_table[row].process = wpn_run_next_order;
        object_table[row].saved_process = nullptr;
        object_table[row].group_target = -1;
    }
    static i32 count(i32 key, i32 cls) {
        // An unknown group gives a negative row, which must not be used as an index. The 0
        // returned then looks the same as an empty group, so tests that care about the difference
        // also check `ai_roe_group_row` itself.
        const i32 g = ai_roe_group_row(key);
        return g < 0 ? 0 : roe_group_tally_table.count[g][cls];
    }
    static i32 average(i32 key, i32 cls) {
        const i32 g = ai_roe_group_row(key);
        return g < 0 ? 0 : roe_group_tally_table.distance[g][cls];
    }
    // Runs one approach state by hand: true when the unit held (gave no order).
    static bool holds(i32 row, ObjectProcess state) {
        // The marker is cleared first and read after the call: if it is still -1, the state
        // started no order list and the unit held. The state must return 1 in either case.
        order_started_list = -1;
        EXPECT_EQ(state(row), 1);
        return order_started_list < 0;
    }
};

TEST_F(GroupApproach, TargetClassOfEachKindOfUnit) {
    struct Case {
        const char* what;
        i32 def;
        i32 mode;
        i32 weapon; // -2: the rocket's definition
        i32 expected;
    };
    const i32 rocket = -2;
    // The cases also fix which test wins when several apply. A passenger's weapon or a large
    // missile beats the plane or helicopter mode, and the mode beats the definition's type, so a
    // boat definition in helicopter mode counts as a helicopter. A weapon matters for the boat,
    // which has no class without one, but not for the tank.
    const Case cases[] = {
        {"unarmed tank", tank_def, 0, -1, ROE_CLASS_GROUND},
        {"armed boat", boat_def, 0, 3, ROE_CLASS_GROUND},
        {"unarmed boat", boat_def, 0, -1, ROE_CLASS_NONE},
        {"rifles", rifles_def, 0, 3, ROE_CLASS_FOOT},
        {"helicopter", boat_def, MODE_HELICOPTER, 3, ROE_CLASS_HELICOPTER},
        {"plane", tank_def, MODE_PLANE, -1, ROE_CLASS_PLANE},
        {"a passenger's weapon", rifles_def, MODE_HELICOPTER, PASSENGER_WEAPON | 3, ROE_CLASS_MISSILE},
        {"a large missile", tank_def, MODE_PLANE, rocket, ROE_CLASS_MISSILE},
    };
    for (const Case& c : cases) {
        const i32 row = unit(c.def, 300.0f, 300.0f, 2.0f);
        object_table[row].mode_byte = static_cast<u8>(c.mode);
        object_table[row].weapon_def = c.weapon == rocket ? missile_def : c.weapon;
        EXPECT_EQ(ai_roe_target_class(row), c.expected) << c.what;
    }
    // The last row of the table is never spawned here, so the class function has to cope with a
    // row that holds no unit.
    EXPECT_EQ(ai_roe_target_class(OBJ_TABLE_ROWS - 1), ROE_CLASS_NONE) << "a free row";
}

TEST_F(GroupApproach, TallyCountsClosingUnitsAndAveragesTheirDistances) {
    member(tank_def, 5, ai_state_travel_to_stage, 100.4f);
    member(tank_def, 5, ai_state_close_on_target_by_roe, 100.4f);
    const i32 saved = member(tank_def, 5, wpn_run_next_order, 301.0f);
    object_table[saved].saved_process = ai_state_travel_to_stage; // on its path: counted too
    const i32 heli = member(boat_def, 5, ai_state_travel_to_stage, 250.0f);
    object_table[heli].mode_byte = MODE_HELICOPTER;
    // The members that must be left out carry a goal of 999 so that a wrong count shows up. One of
    // them let in would turn the ground average from 501 / 3 = 167 into 1500 / 4 = 375.
    member(tank_def, 5, ai_state_travel_to_stage, 999.0f, 0.15f); // too slow
    member(tank_def, 5, ai_state_travel_to_stage, 999.0f, 0.0f);  // cannot move
    const i32 theirs = member(tank_def, 5, ai_state_travel_to_stage, 999.0f);
    // Shares key 5 with the units of side 1, yet it must neither enter their average nor open a
    // row of its own.
    placement_table[theirs].side = 2;
    member(tank_def, 5, ai_state_attack_if_roe_allows, 999.0f); // waits to fire: not counted
    member(tank_def, 6, ai_state_attack_if_roe_allows, 50.0f);  // a group of its own, empty
    member(boat_def, 7, ai_state_travel_to_stage, 80.0f);       // class -1: the group only
    member(tank_def, 8, wpn_run_next_order, 80.0f);             // not approaching: no group

    ai_tally_roe_groups();
    // Groups 5, 6 and 7 get a row each. A member waiting to fire or one without a class is enough
    // to open the row, though it adds to no class count; the unit with key 8 is in no approach
    // state, current or saved, and opens none.
    EXPECT_EQ(roe_group_tally_table.rows_used, 3);
    EXPECT_EQ(count(5, ROE_CLASS_GROUND), 3);
    // 100.4 + 100.4 rounds to 200 on the way, + 301 = 501, / 3 = 167.
    EXPECT_EQ(average(5, ROE_CLASS_GROUND), 167);
    EXPECT_EQ(count(5, ROE_CLASS_HELICOPTER), 1);
    EXPECT_EQ(average(5, ROE_CLASS_HELICOPTER), 250);
    EXPECT_EQ(count(5, ROE_CLASS_FOOT), 0);
    EXPECT_GE(ai_roe_group_row(6), 0);
    EXPECT_EQ(count(6, ROE_CLASS_GROUND), 0);
    EXPECT_GE(ai_roe_group_row(7), 0);
    EXPECT_EQ(ai_roe_group_row(8), -1);

    // Rebuilt from nothing every step.
    for (i32 r = 0; r < obj_used_rows(); ++r)
        retire(r);
    ai_tally_roe_groups();
    EXPECT_EQ(roe_group_tally_table.rows_used, 0);
    EXPECT_EQ(ai_roe_group_row(5), -1);
}

TEST_F(GroupApproach, FasterClassesHoldWithinOneAndAHalfTimesTheSlowerOnesDistance) {
    struct Case {
        const char* what;
        i32 def; // of the unit asked
        i32 mode;
        bool rocket;   // its ground weapon is a large missile
        f32 goal;      // its goal distance
        i32 other_def; // the other member, -1: a tank with a large missile
        f32 other_goal;
        bool held;
    };
    const i32 carrier = -1;
    // The first three cases pin the limit. With the slower class at an average of 100, a faster
    // unit at 140 still holds and one at 140.5 goes on. A group member carrying a large missile is
    // not one the helicopter holds for, and neither is the unarmed boat in the last case, which
    // belongs to no class.
    const Case cases[] = {
        {"helicopter level with the tank", boat_def, MODE_HELICOPTER, false, 100.0f, tank_def, 100.0f, true},
        {"helicopter at 1.4 x", boat_def, MODE_HELICOPTER, false, 140.0f, tank_def, 100.0f, true},
        {"helicopter beyond 1.4 x", boat_def, MODE_HELICOPTER, false, 140.5f, tank_def, 100.0f, false},
        {"tank behind rifles", tank_def, 0, false, 130.0f, rifles_def, 100.0f, true},
        {"tank far behind rifles", tank_def, 0, false, 150.0f, rifles_def, 100.0f, false},
        {"rifles never hold", rifles_def, 0, false, 10.0f, tank_def, 100.0f, false},
        {"missile carrier holds for a tank", tank_def, 0, true, 100.0f, tank_def, 100.0f, true},
        {"helicopter ahead of a missile carrier", boat_def, MODE_HELICOPTER, false, 50.0f, carrier, 100.0f,
         false},
        {"nothing below a helicopter", boat_def, MODE_HELICOPTER, false, 50.0f, boat_def, 100.0f, false},
    };
    // Sets the weapon in slot 3 as well as the current `weapon_def`. The latter is what moves a
    // unit into the missile class, as the class test above shows.
    auto arm_with_rocket = [this](i32 row) {
        ObjectRecord& o = object_table[row];
        o.slot_weapon[3] = missile_def;
        o.slot_flags[3] = 1;
        o.slot_p4[3] = 900;
        o.weapon_def = missile_def;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const i32 row = member(c.def, 9, ai_state_close_on_target_by_roe, c.goal);
        object_table[row].mode_byte = static_cast<u8>(c.mode);
        if (c.rocket) arm_with_rocket(row);
        // The carrier marker is not a definition index, so it is swapped for the tank before
        // spawning and the rocket is fitted afterwards.
        const i32 other = member(c.other_def == carrier ? tank_def : c.other_def, 9, ai_state_travel_to_stage,
                                 c.other_goal);
        if (c.other_def == carrier) arm_with_rocket(other);
        // Must come after the mode and weapon are written, since the tally sorts units by the
        // class those give, and before the state runs, since the state reads the tally.
        ai_tally_roe_groups();
        EXPECT_EQ(holds(row, ai_state_close_on_target_by_roe), c.held);
        // These checks apply to held and released units alike: either way the state saves itself,
        // marks the unit engaged and leaves it standing.
        EXPECT_EQ(object_table[row].saved_process, ai_state_close_on_target_by_roe);
        EXPECT_NE(object_table[row].flags & OBJF_ENGAGED, 0u);
        EXPECT_EQ(object_table[row].vel_x, 0.0f);
        // A released unit has started an order list. Dropping it and retiring both units keeps the
        // next case, which uses the same group key, from inheriting anything.
        obj_reset_command_lists();
        retire(row);
        retire(other);
    }
}

TEST_F(GroupApproach, NobodyFiresWhileAMemberStillClosesIn) {
    struct Case {
        const char* what;
        i32 other_def;
        ObjectProcess other_state;
        bool other_missile;
        bool held;
    };
    // The unit asked is itself waiting to fire, so it is not counted and cannot block itself. Only
    // a counted member of the same group makes it hold, and a missile carrier on its way does not.
    const Case cases[] = {
        {"a tank still travelling", tank_def, ai_state_travel_to_stage, false, true},
        {"rifles still closing in", rifles_def, ai_state_close_on_target_by_roe, false, true},
        {"the other waits to fire too", tank_def, ai_state_attack_if_roe_allows, false, false},
        {"only a missile carrier travels", tank_def, ai_state_travel_to_stage, true, false},
        {"the other is of another group", tank_def, nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const i32 row = member(tank_def, 12, ai_state_attack_if_roe_allows, 200.0f);
        // A null state in the case stands for a travelling unit in group 13, outside the asked
        // unit's group 12.
        const i32 other = member(c.other_def, c.other_state ? 12 : 13,
                                 c.other_state ? c.other_state : ai_state_travel_to_stage, 300.0f);
        if (c.other_missile) object_table[other].weapon_def = missile_def;
        ai_tally_roe_groups();
        EXPECT_EQ(holds(row, ai_state_attack_if_roe_allows), c.held);
        EXPECT_EQ(object_table[row].saved_process, ai_state_attack_if_roe_allows);
        obj_reset_command_lists();
        retire(row);
        retire(other);
    }
}

TEST_F(GroupApproach, GroupsPastTheHundredAndTwentyEighthAreNotTallied) {
    std::vector<i32> rows;
    for (i32 key = 0; key < ROE_GROUP_ROWS; ++key)
        rows.push_back(member(tank_def, 1000 + key, ai_state_travel_to_stage, 300.0f));
    // The 129th group: a tank waiting to fire and a helicopter closing in, both behind rifles.
    const i32 last_key = 1000 + ROE_GROUP_ROWS;
    // Both units would hold if their group had a row: the gunner because rifles are still
    // travelling, the helicopter because its 100 is well inside 1.4 x 300 = 420. Acting at once
    // therefore shows that the missing row is the cause.
    const i32 gunner = member(tank_def, last_key, ai_state_attack_if_roe_allows, 50.0f);
    const i32 heli = member(boat_def, last_key, ai_state_close_on_target_by_roe, 100.0f);
    object_table[heli].mode_byte = MODE_HELICOPTER;
    member(rifles_def, last_key, ai_state_travel_to_stage, 300.0f);

    ai_tally_roe_groups();
    EXPECT_EQ(roe_group_tally_table.rows_used, ROE_GROUP_ROWS);
    // Rows are handed out in the order the groups are met, so the last key that fits sits in the
    // last row.
    EXPECT_EQ(ai_roe_group_row(1000 + ROE_GROUP_ROWS - 1), ROE_GROUP_ROWS - 1);
    EXPECT_EQ(ai_roe_group_row(last_key), -1);
    EXPECT_FALSE(holds(gunner, ai_state_attack_if_roe_allows)) << "attacks without waiting";
    obj_reset_command_lists();
    EXPECT_FALSE(holds(heli, ai_state_close_on_target_by_roe)) << "holds for nobody";
    // A member of a tallied group still waits.
    const i32 early = member(tank_def, 1000, ai_state_attack_if_roe_allows, 50.0f);
    EXPECT_TRUE(holds(early, ai_state_attack_if_roe_allows));
}

TEST_F(GroupApproach, LosingTheTargetReturnsToTheOrderList) {
    const ObjectProcess states[] = {ai_state_travel_to_stage, ai_state_close_on_target_by_roe,
                                    ai_state_attack_if_roe_allows};
    for (ObjectProcess state : states) {
        const i32 row = member(tank_def, 3, state, 100.0f);
        object_table[row].target = -1;
        // The position, first order and counter start at non-zero values so that the zeros checked
        // below can only come from the state's own reset.
        object_table[row].order_position = 2;
        object_table[row].order_list[0] = 35;
        object_table[row].state_counter = 9;
        EXPECT_EQ(state(row), 1);
        const ObjectRecord& o = object_table[row];
        EXPECT_EQ(o.process, wpn_run_next_order);
        EXPECT_EQ(o.order_position, 0);
        EXPECT_EQ(o.order_list[0], 0);
        EXPECT_EQ(o.state_counter, 0);
        // The attack state saves itself even when the target is gone; the two closing states leave
        // the saved process empty.
        EXPECT_EQ(o.saved_process, state == ai_state_attack_if_roe_allows ? state : nullptr);
        retire(row);
    }
}

// The whole approach through the simulation step: rifles and a faster tank
// start level; the tank waits until the rifles have gone ahead, each stops at
// its own stand-off, and the first shot order comes only after both stopped.
TEST_F(GroupApproach, AMixedGroupStopsAtItsStandOffsAndOnlyThenAttacks) {
    // The rifles start 900 from the target and the tank about 903.5, so neither has a real lead
    // and the tank's delay comes from the rule, not the layout.
    const i32 rifles = unit(rifles_def, 1100.0f, 1280.0f, 1.0f);
    const i32 tank = unit(tank_def, 1100.0f, 1200.0f, 3.0f);
    const i32 stand_off[2] = {300, 500};
    const i32 rows[2] = {rifles, tank};
    for (i32 i = 0; i < 2; ++i) {
        object_table[rows[i]].stage_distance = stand_off[i];
        object_table[rows[i]].group_target = 4;
        ASSERT_EQ(ai_give_roe_engage_order(rows[i], 2000, 1280, target), 1);
    }
    const f32 tank_start = placement_table[tank].x;

    // A unit following a path is still closing if the travel state is saved behind it. The final
    // test leaves out a unit that has just switched to the attack state while the saved field
    // still names the travel state.
    auto approaching = [](i32 r) {
        const ObjectRecord& o = object_table[r];
        const bool closing = o.process == ai_state_travel_to_stage ||
                             o.process == ai_state_close_on_target_by_roe ||
                             o.saved_process == ai_state_travel_to_stage;
        return closing && o.process != ai_state_attack_if_roe_allows;
    };
    // Path following and fetching the next order are steps between the group's states, so they
    // count as still inside. Any other process is taken as the start of the attack.
    auto in_group_states = [](i32 r) {
        const ObjectRecord& o = object_table[r];
        return o.process == ai_state_travel_to_stage || o.process == ai_state_close_on_target_by_roe ||
               o.process == ai_state_attack_if_roe_allows || o.process == path_follow_handler ||
               o.process == wpn_run_next_order;
    };
    // -1 means not stopped yet, so only the first stop is recorded. A unit that never stops keeps
    // -1 and fails the lower bound below.
    f32 stop_distance[2] = {-1.0f, -1.0f};
    i32 tank_waited = 0;
    i32 last_closing = -1, first_left = -1;
    for (i32 step = 0; step < 1200 && first_left < 0; ++step) {
        world.run(1);
        // The exact comparison is intended: it counts only steps where the tank is in the closing
        // state and has not moved along x at all.
        if (object_table[tank].process == ai_state_close_on_target_by_roe &&
            placement_table[tank].x == tank_start)
            ++tank_waited;
        for (i32 i = 0; i < 2; ++i) {
            const i32 r = rows[i];
            if (approaching(r)) last_closing = step;
            if (!in_group_states(r) && first_left < 0) first_left = step;
            if (stop_distance[i] < 0.0f && object_table[r].process == ai_state_attack_if_roe_allows)
                stop_distance[i] = std::hypot(placement_table[r].x - 2000.0f, placement_table[r].y - 1280.0f);
        }
    }
    EXPECT_GT(tank_waited, 100) << "the tank let the rifles go ahead";
    for (i32 i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LE(stop_distance[i], static_cast<f32>(stand_off[i]));
        // The distance is read after the step in which the state changed, so the unit may be a
        // little inside its stand-off: above 260 and up to 300 for the rifles, above 460 and up to
        // 500 for the tank.
        EXPECT_GT(stop_distance[i], static_cast<f32>(stand_off[i]) - 40.0f);
    }
    ASSERT_GE(first_left, 0) << "the group never attacked";
    // Strictly later is required. Both units are looked at in every step, so if one attacks while
    // the other is still closing, the two numbers are equal and the check fails.
    EXPECT_GT(first_left, last_closing);
}

} // namespace

}  // namespace group_approach_test_cpp
