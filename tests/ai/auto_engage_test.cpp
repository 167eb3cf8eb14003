// Units that engage on their own: the enemy scan around a unit, the defence
// of a friend under attack, the fight's take-over and hand-back with its
// cooldown, and re-targeting within a group.
#include <gtest/gtest.h>

#include "ai/auto_engage.h"
#include "ai/behaviour_move.h"
#include "ai/behaviour_wait.h"
#include "ai/damage.h"
#include "ai/launchers.h"
#include "ai/orders.h"
#include "ai/state_codes.h"
#include "ai/weapon_reach.h"
#include "map/terrain_classes.h"
#include "net/net_state.h"
#include "sim/armour_classes.h"
#include "sim/command_lists.h"
#include "sim/kind_codes.h"
#include "sim/objects.h"
#include "sim/order_codes.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "support/scenario.h"
#include "ui/package_table.h"
#include "ui/packages.h"

namespace auto_engage_test_cpp {

namespace {

// Puts armed units and enemies at chosen distances on a flat map and checks who starts a fight,
// whom it picks and what is left when the fight ends. Most tests spawn rows, adjust their fields,
// rebuild the object grid and call one engage function directly, then read the target and process
// it left in object_table. The outcome tests run whole simulation steps instead. Attack orders are
// looked for in the command lists, and net_state is put back because it is global. The last test
// checks which player may send which remote event.
constexpr i32 GUN_REACH = 300;

// A command list waits to send the actor against the target.
bool attack_ordered(i32 actor, i32 target) {
    // Entries name units by id, so the rows are turned into ids before comparing. Only the first
    // set of entries in each list is searched.
    for (const CommandList& list : command_list_table)
        for (const CommandListEntry& e : list.entries[0])
            if (e.actor_id == object_table[actor].id && e.order_code == ORDER_ATTACK &&
                e.target_id == object_table[target].id)
                return true;
    return false;
}
// Written to each armed definition. Half of it, 175, is the limit for an ordinary unit's scan, and
// the whole 350 is the limit for air defence on the ground.
constexpr i32 SIGHT = 350;

// Holds the definitions the tests share and spawns rows for them. Definitions are indexes into
// resource_def_table, whereas mover and enemy return rows of object_table.
class Engage : public ::testing::Test {
protected:
    Scenario world{44};
    i32 shell = 0, tank = 0, gun = 0, flak = 0, heli = 0, depot = 0;

    void SetUp() override {
        world.flat_map(16, 16, TERRAIN_HARD_DIRT);
        // Comes first because armed() stores this index as the weapon link of the definitions that
        // follow.
        shell = world.add_def(0, "Shell", DEF_TYPE_PROJECTILE, 12.0f);
        tank = armed(world.add_def(1, "Tank", DEF_TYPE_LAND, 2.0f));
        // A field gun cannot move: waiting does not keep it out of fights.
        gun = armed(world.add_def(2, "FieldGun", DEF_TYPE_LAND, 0.0f));
        flak = armed(world.add_def(3, "Flak", DEF_TYPE_LAND, 2.0f));
        ResourceDef& f = resource_def_table[flak];
        // Slot 2 with a weapon against aircraft is what sets the flak apart from the tank. It
        // keeps the ground weapon of slot 3, so it can also take ground targets.
        f.linked_defs[2] = shell;
        f.slot_flags[2] = WEAPON_HITS_AIR;
        f.slot_p4[2] = GUN_REACH;
        heli = armed(world.add_def(4, "Gunship", DEF_TYPE_AIR, 4.0f));
        resource_def_table[heli].linked_defs[1] = shell;
        resource_def_table[heli].slot_flags[1] = WEAPON_HITS_GROUND;
        resource_def_table[heli].slot_p4[1] = GUN_REACH;
        depot = world.add_def(5, "Depot", DEF_TYPE_BUILDING, 0.0f);
    }
    // Some cases switch to host or client. Resetting here covers a test that stops early, before
    // its own reset.
    void TearDown() override { net_state = NET_STATE_OFF; }

    // Gives the definition a ground weapon in slot 3, a sight and neutral stealth, and returns the
    // same index so that it can wrap add_def.
    i32 armed(i32 def) {
        ResourceDef& d = resource_def_table[def];
        d.linked_defs[3] = shell;
        d.slot_flags[3] = WEAPON_HITS_GROUND;
        d.slot_p4[3] = GUN_REACH;
        d.slot_p2[3] = 5;
        d.shot_count[3] = 1;
        d.visual_range = SIGHT;
        d.stealth_factor = 100;
        d.shield[0] = 90;
        return def;
    }

    // A unit on its way somewhere: neither waiting nor standing still.
    i32 mover(i32 def, f32 x, f32 y, i32 side = SIDE_OWN) {
        const i32 r = world.spawn(def, x, y, 0, side);
        // Both settings are needed: a unit that waits for orders and a unit without velocity are
        // each kept out of fights, as the refusal cases show.
        object_table[r].process = ai_state_handler_of(STATE_MOVE_TO_POINT);
        object_table[r].vel_x = 1.0f;
        return r;
    }
    // Uses the tank definition like the friends do, so only the side makes it an enemy.
    i32 enemy(f32 x, f32 y) { return world.spawn(tank, x, y, 0, SIDE_OTHER); }
};

// --- The enemy scan ---------------------------------------------------------------------

TEST_F(Engage, HalfTheSightOrTheWholeSightForAirDefenceOnTheGround) {
    struct Case {
        const char* what;
        bool air_defence;
        f32 dx;
        i32 stealth;
        bool taken;
    };
    // The limit differs by kind: an ordinary unit needs a distance strictly below 175, air defence
    // takes 350 itself. Stealth scales the distance by 100 / stealth, so 80 at stealth 50 counts
    // as 160 and 90 as 180. A stealth of 0 must skip that division.
    for (const Case c : {Case{"170 is below half of 350", false, 170.0f, 100, true},
                         Case{"175 is not", false, 175.0f, 100, false},
                         Case{"180 is not", false, 180.0f, 100, false},
                         Case{"air defence takes it at the sight", true, 350.0f, 100, true},
                         Case{"and not beyond", true, 351.0f, 100, false},
                         Case{"stealth 50 makes 80 count as 160", false, 80.0f, 50, true},
                         Case{"and 90 as 180", false, 90.0f, 50, false},
                         Case{"stealth 0 leaves the distance as it is", false, 170.0f, 0, true}}) {
        SCOPED_TRACE(c.what);
        const i32 row = mover(c.air_defence ? flak : tank, 1000.0f, 1000.0f);
        const i32 e = enemy(1000.0f + c.dx, 1000.0f);
        object_table[e].stealth = c.stealth;
        // The scan finds enemies through the grid cells, so rows spawned since the last rebuild
        // have to be entered first.
        obj_grid_rebuild();
        // The result is 1 with or without a find: it says that the unit was free to scan. Whether
        // it took an enemy shows in the target and process.
        EXPECT_EQ(ai_auto_engage(row), 1);
        EXPECT_EQ(object_table[row].target, c.taken ? e : -1);
        EXPECT_EQ(object_table[row].process == ai_auto_engage, c.taken);
        // Clearing the rows empties the map at once, with no step needed, so the next case sees
        // only its own two units.
        obj_clear_row(e);
        obj_clear_row(row);
    }
}

// Both enemies are within 175 of the unit, at about 130 and 141. The pick follows the order of the
// cell's list and not the distance.
TEST_F(Engage, OfTwoInOneCellTheFirstInTheCellsListWins) {
    const i32 row = mover(tank, 1000.0f, 1000.0f);
    const i32 a = enemy(1130.0f, 1010.0f);
    const i32 b = enemy(1140.0f, 1020.0f);
    obj_grid_rebuild();
    // The test asks the grid which row is the head instead of assuming an order of insertion, and
    // then checks that the other follows it in the same cell.
    const i32 head = obj_grid_head_at(1130, 1010);
    ASSERT_TRUE(head == a || head == b);
    const i32 second = head == a ? b : a;
    ASSERT_EQ(object_table[head].next_in_cell, second);
    ai_auto_engage(row);
    EXPECT_EQ(object_table[row].target, head);
}

TEST_F(Engage, WhatTheScanPassesOver) {
    struct Case {
        const char* what;
        void (*change)(i32 row, i32 e);
        bool taken;
    };
    // The enemy stands 100 away, well inside the limit, so a miss can only come from the change
    // the case makes. The lambdas capture nothing, which lets them be stored as plain function
    // pointers.
    const Case cases[] = {
        {"an enemy", [](i32, i32) {}, true},
        {"a friend", [](i32, i32 e) { placement_table[e].side = SIDE_OWN; }, false},
        {"a neutral row", [](i32, i32 e) { placement_table[e].side = SIDE_NEUTRAL; }, false},
        {"a projectile", [](i32, i32 e) { placement_table[e].kind = PLACE_KIND_PROJECTILE; }, false},
        {"a satellite", [](i32, i32 e) { object_table[e].flags |= OBJF_SATELLITE; }, false},
        {"the same side of another player in a network game",
         [](i32 row, i32 e) {
             // In a network game the side no longer settles who is a friend: the same side with
             // another owner is taken as an enemy.
             net_state = NET_STATE_HOST;
             placement_table[e].side = SIDE_OWN;
             object_table[e].owner = object_table[row].owner + 1;
         },
         true},
        {"an enemy out of the weapon's kind", [](i32 row, i32) { object_table[row].slot_weapon[3] = -1; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const i32 row = mover(tank, 1000.0f, 1000.0f);
        const i32 e = enemy(1100.0f, 1000.0f);
        c.change(row, e);
        obj_grid_rebuild();
        ai_auto_engage(row);
        EXPECT_EQ(object_table[row].target, c.taken ? e : -1);
        // Undone within the loop, since otherwise the host state of one case would carry over into
        // the next.
        net_state = NET_STATE_OFF;
        obj_clear_row(e);
        obj_clear_row(row);
    }
}

// Each case starts from a unit that would engage and changes one thing. Here 0 means the unit was
// turned away before scanning, unlike the 1 of a scan that finds nothing.
TEST_F(Engage, WhoNeverStartsAFight) {
    struct Case {
        const char* what;
        void (*change)(i32 row);
        i32 result;
    };
    const Case cases[] = {
        {"a unit on its way", [](i32) {}, 1},
        {"a network client's unit", [](i32) { net_state = NET_STATE_CLIENT; }, 0},
        {"the host's unit", [](i32) { net_state = NET_STATE_HOST; }, 1},
        {"a unit waiting for orders",
         [](i32 row) { object_table[row].process = ai_state_wait_for_orders; }, 0},
        {"a unit standing still", [](i32 row) { object_table[row].vel_x = 0.0f; }, 0},
        {"a unit cooling down", [](i32 row) { object_table[row].engage_data = 1; }, 0},
        {"a unit at 19 %",
         [](i32 row) { object_table[row].unit_damage = object_table[row].max_health * 81 / 100; }, 0},
        {"a builder", [](i32 row) { object_table[row].primary_command = CMD_BUILDER; }, 0},
        {"a unit held by a command list", [](i32 row) { object_table[row].flags |= OBJF_COMMANDED; }, 0},
        {"a unit defending a friend", [](i32 row) { object_table[row].process = ai_auto_engage_2; }, 0},
        {"a unit far off the map", [](i32 row) { placement_table[row].x = -30.0f; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const i32 row = mover(tank, 1000.0f, 1000.0f);
        const i32 e = enemy(1100.0f, 1000.0f);
        // Two snapshots are taken: this one for the process the fight must remember, the one after
        // the change for the process a refused unit must keep.
        const ObjectProcess before = object_table[row].process;
        c.change(row);
        const ObjectProcess changed = object_table[row].process;
        obj_grid_rebuild();
        EXPECT_EQ(ai_auto_engage(row), c.result);
        if (c.result == 1) {
            EXPECT_EQ(object_table[row].target, e);
            EXPECT_EQ(object_table[row].process, ai_auto_engage);
            // The interrupted process is stored as its state index plus one, which leaves 0 free
            // to mean that there is no fight to come back from.
            EXPECT_EQ(object_table[row].reaction, ai_state_index_or_minus_one(before) + 1);
        } else {
            // A refusal may leave no trace: a target or process set halfway would put the unit
            // into a fight it was not allowed to start.
            EXPECT_EQ(object_table[row].target, -1);
            EXPECT_EQ(object_table[row].process, changed);
        }
        net_state = NET_STATE_OFF;
        obj_clear_row(e);
        obj_clear_row(row);
    }
}

// Being held by a command list or cooling down stops a tank, but not air defence on the ground. At
// 200 the enemy is also past the 175 of an ordinary unit, so the find depends on the whole sight.
TEST_F(Engage, AirDefenceOnTheGroundFightsEvenUnderOrders) {
    const i32 row = mover(flak, 1000.0f, 1000.0f);
    object_table[row].flags |= OBJF_COMMANDED;
    object_table[row].engage_data = 100;
    const i32 e = enemy(1200.0f, 1000.0f);
    obj_grid_rebuild();
    EXPECT_EQ(ai_engage_cooldown_active(row), 0);
    ai_auto_engage(row);
    EXPECT_EQ(object_table[row].target, e);
}

TEST_F(Engage, CooldownAndHealthTests) {
    const i32 row = mover(tank, 1000.0f, 1000.0f);
    ObjectRecord& o = object_table[row];
    o.engage_data = 1;
    EXPECT_EQ(ai_engage_cooldown_active(row), 1);
    o.engage_data = 0;
    EXPECT_EQ(ai_engage_cooldown_active(row), 0);
    // An emplacement is exempt from the cooldown, so its engage_data of 5 counts for nothing.
    const i32 fort = world.spawn(world.add_def(9, "Bunker", DEF_TYPE_LAND, 0.0f, ARMOR_EMPLACEMENT), 500.0f, 500.0f);
    object_table[fort].engage_data = 5;
    EXPECT_EQ(ai_engage_cooldown_active(fort), 0);

    // 100 health, 2 steps of 30 lost and 21 points into the third: 19 % left.
    o.max_health = 100;
    o.unit_health = 30;
    o.units_lost = 2;
    o.unit_damage = 21;
    // The loss is 2 x 30 + 21 = 81, which leaves 19 of 100. The test is strict: 19 is below 20 but
    // not below 19.
    EXPECT_EQ(ai_below_health_percent(row, 20), 1);
    EXPECT_EQ(ai_below_health_percent(row, 19), 0);
    o.vel_x = 0.0f;  // standing still is idle: the test does not apply
    EXPECT_EQ(ai_below_health_percent(row, 20), 0);
    o.max_health = 0;
    o.vel_x = 1.0f;
    EXPECT_EQ(ai_below_health_percent(row, 101), 1);  // no maximum: 100 %
}

// --- The fight and what follows it -------------------------------------------------------

TEST_F(Engage, TheFightHandsBackTheExactProcessAndTargetThenWaitsTwentySteps) {
    const i32 row = world.spawn(gun, 1000.0f, 1000.0f);
    const i32 old_target = world.spawn(tank, 600.0f, 600.0f, 0, SIDE_OTHER);
    ObjectRecord& o = object_table[row];
    // These fields get values that differ from a fresh unit's, so that a reset in place of a
    // restore would show after the fight. The old target stands about 566 away, outside the scan.
    o.process = ai_state_wait_for_orders_2;
    o.target = old_target;
    o.aim_x = 600;
    o.aim_y = 610;
    o.state_data_2 = 7;
    o.attacker = old_target;
    // Told by the host: engage this one.
    const i32 e = enemy(1150.0f, 1000.0f);
    // Applying the reaction starts the fight without a scan, so the outcome does not depend on how
    // the enemy was found.
    ai_apply_unit_reaction(row, e, REACTION_ENGAGE);
    ASSERT_EQ(o.process, ai_auto_engage);
    world.run(3);
    EXPECT_EQ(o.target, e);
    EXPECT_EQ(o.process, ai_auto_engage);
    obj_kill(e);
    world.run(1);
    // One step after the kill the fight has ended. Process, target and aim point come back as they
    // were; the reaction and attacker are cleared, and state_data_2 reads 1 and not the old 7.
    EXPECT_EQ(o.process, ai_state_wait_for_orders_2);
    EXPECT_EQ(o.target, old_target);
    EXPECT_EQ(o.aim_x, 600);
    EXPECT_EQ(o.aim_y, 610);
    EXPECT_EQ(o.reaction, 0);
    EXPECT_EQ(o.attacker, 0);
    EXPECT_EQ(o.state_data_2, 1);

    // Another enemy in reach: the gun leaves it alone for the cooldown.
    o.target = -1;
    const i32 next = enemy(1100.0f, 1000.0f);
    i32 waited = 0;
    // The bound of 40 ends the loop if the gun never engages again; the exact count is checked
    // after it.
    while (o.process != ai_auto_engage && waited < 40) {
        world.run(1);
        ++waited;
    }
    EXPECT_EQ(o.target, next);
    EXPECT_EQ(waited, ENGAGE_COOLDOWN_STEPS);
}

TEST_F(Engage, AFindStandsStillTenStepsThenClosesIn) {
    const i32 row = mover(tank, 1000.0f, 1000.0f);
    const i32 e = enemy(1160.0f, 1000.0f);
    obj_grid_rebuild();
    ai_auto_engage(row);
    ObjectRecord& o = object_table[row];
    // A find leaves the counter at 11, halts the unit and marks the enemy's engage_timer, all
    // within the first call.
    EXPECT_EQ(o.state_data_1, 11);
    EXPECT_EQ(object_table[e].engage_timer, 1);
    EXPECT_EQ(o.vel_x, 0.0f);
    // With the first call this makes ten, during which engage_row stays 0 and no chase has begun.
    // The next call begins it and takes the enemy's x as the aim.
    for (i32 k = 0; k < 9; ++k) ai_auto_engage(row);
    EXPECT_EQ(o.engage_row, 0);
    ai_auto_engage(row);  // the twentieth: the chase begins
    EXPECT_EQ(o.engage_row, 110);  // the follow step keeps the target in sight for its own count
    EXPECT_EQ(o.aim_x, 1160);
}

// --- Defending friends --------------------------------------------------------------------

TEST_F(Engage, AFriendUnderAttackGetsItsAttackerEngaged) {
    struct Case {
        const char* what;
        i32 friend_dx, attacker_dx;
        bool building;
        bool by_fire_target;
        bool helped;
    };
    // Two distances count: unit to friend and friend to attacker, each below 640, with the second
    // doubled to 1280 for a building. In the first case the attacker is 700 from the unit, far
    // past its own sight, so only the friend's trouble can lead to it.
    for (const Case c : {Case{"the friend's attacker", 400, 300, false, false, true},
                         Case{"the row it fired at comes first", 400, 300, false, true, true},
                         Case{"a friend 640 away is too far", 640, 100, false, false, false},
                         Case{"an attacker 640 from the friend is too far", 100, 640, false, false, false},
                         Case{"a building's attacker may stand twice as far", 100, 1200, true, false, true}}) {
        SCOPED_TRACE(c.what);
        const i32 row = mover(tank, 1000.0f, 1000.0f);
        const i32 f = world.spawn(c.building ? depot : tank, 1000.0f + c.friend_dx, 1000.0f);
        const i32 a = enemy(1000.0f + c.friend_dx + c.attacker_dx, 1000.0f);
        const i32 decoy = enemy(3000.0f, 3000.0f);
        // The decoy is named as the attacker while the real enemy is what the friend fired at.
        // Only looking at fire_target first gives the expected row.
        if (c.by_fire_target) {
            object_table[f].fire_target = a;
            object_table[f].attacker = decoy;
        } else {
            object_table[f].attacker = a;
        }
        obj_grid_rebuild();
        // As with the enemy scan, 1 does not promise a find; the target and process tell that.
        EXPECT_EQ(ai_auto_engage_2(row), 1);
        EXPECT_EQ(object_table[row].target, c.helped ? a : -1);
        EXPECT_EQ(object_table[row].process == ai_auto_engage_2, c.helped);
        if (c.helped) EXPECT_EQ(object_table[row].state_data_1, 11);
        // All four rows go, the decoy included, so that none of them is a friend or an enemy in
        // the next case.
        for (const i32 r : {row, f, a, decoy}) obj_clear_row(r);
    }
}

TEST_F(Engage, AGroundedHelicopterDefendingIsOrderedToAttack) {
    const i32 row = mover(heli, 1000.0f, 1000.0f);
    object_table[row].mode_byte = MODE_HELICOPTER;
    const i32 f = world.spawn(tank, 1200.0f, 1000.0f);
    const i32 a = enemy(1400.0f, 1000.0f);
    object_table[f].attacker = a;
    obj_grid_rebuild();
    // The distances would let a tank help, as friend and attacker are each 200 on. The helicopter
    // does not enter the defending process: the call returns 0 and leaves an attack order in a
    // command list.
    EXPECT_EQ(ai_auto_engage_2(row), 0);
    EXPECT_NE(object_table[row].process, ai_auto_engage_2);
    EXPECT_TRUE(attack_ordered(row, a));
}

// --- Re-targeting ------------------------------------------------------------------------

TEST_F(Engage, ALostTargetsGroupGivesTheNextTarget) {
    const i32 row = mover(tank, 1000.0f, 1000.0f);
    ObjectRecord& o = object_table[row];
    const i32 stranger = enemy(1100.0f, 1000.0f);
    const i32 member = enemy(1200.0f, 1000.0f);
    object_table[stranger].group_target = 4;
    object_table[member].group_target = 7;
    // The unit remembers the group of its lost target by number. The stranger is nearer but
    // belongs to group 4, so a choice by distance would fail here.
    o.group_target = 7;
    o.target = -1;
    EXPECT_EQ(ai_find_target_group_enemy(row), member);
    EXPECT_EQ(object_table[member].selection, -128);
    EXPECT_TRUE(attack_ordered(row, member));

    // A target still held is kept; nobody left of the group: the group is forgotten.
    o.target = stranger;
    // While a target is held it is returned as it is, even though it belongs to another group.
    EXPECT_EQ(ai_find_target_group_enemy(row), stranger);
    obj_kill(member);
    // Two steps let the killed member leave the table before the group is searched again.
    world.run(2);
    o.target = -1;
    EXPECT_EQ(ai_find_target_group_enemy(row), -1);
    EXPECT_EQ(o.group_target, -1);
}

// For the other side the function returns the target it holds, here -1, and leaves the group
// number alone, although a member of that group stands 200 away.
TEST_F(Engage, TheComputersSideKeepsItsTarget) {
    const i32 row = mover(tank, 1000.0f, 1000.0f, SIDE_OTHER);
    const i32 member = world.spawn(tank, 1200.0f, 1000.0f);
    object_table[member].group_target = 3;
    object_table[row].group_target = 3;
    object_table[row].target = -1;
    EXPECT_EQ(ai_find_target_group_enemy(row), -1);
    EXPECT_EQ(object_table[row].group_target, 3);
}

// --- Outcomes ----------------------------------------------------------------------------

// A field gun waiting for orders engages a tank that drives into its sight,
// and goes back to waiting when the tank is gone.
TEST_F(Engage, AnEnemyComingIntoReachIsEngaged) {
    const i32 row = world.spawn(gun, 1000.0f, 1000.0f);
    const i32 e = world.spawn(tank, 1000.0f, 1800.0f, 0, SIDE_OTHER);
    // The tank starts 800 away and has to come within 175. At speed 2 that is a little over 310
    // steps, so the bound of 600 leaves room.
    ai_give_order_unqueued(e, 1000, 1050, 0, ORDER_MOVE);
    i32 steps = 0;
    while (object_table[row].process != ai_auto_engage && steps < 600) {
        world.run(1);
        ++steps;
    }
    ASSERT_EQ(object_table[row].process, ai_auto_engage);
    EXPECT_EQ(object_table[row].target, e);
    // Half the sight is 175. The extra 2 is one step of the tank's movement, which allows for the
    // gap between the check and the position read here.
    EXPECT_LT(placement_table[e].y - placement_table[row].y, SIGHT / 2.0f + 2.0f);
    obj_kill(e);
    world.run(2);
    EXPECT_EQ(object_table[row].process, ai_state_wait_for_orders);
    // The gun had no target before the fight, so handing back the old one gives -1.
    EXPECT_EQ(object_table[row].target, -1);
}

// An order takes the unit out of its fight, and the fight does not take the
// unit back while the order lasts.
TEST_F(Engage, AnOrderEndsTheFight) {
    const i32 row = mover(tank, 1000.0f, 1000.0f);
    const i32 e = enemy(1120.0f, 1000.0f);
    obj_grid_rebuild();
    ai_auto_engage(row);
    ASSERT_EQ(object_table[row].process, ai_auto_engage);
    ai_give_order_unqueued(row, 1000, 2400, 0, ORDER_MOVE);
    // At speed 2 the unit covers at most 80 in 40 steps, so an enemy that stays put would still be
    // only about 144 away, inside the limit of 175. It is the order, not the distance, that keeps
    // the fight from starting again.
    world.run(40);
    EXPECT_NE(object_table[row].process, ai_auto_engage);
    EXPECT_NE(object_table[row].target, e);
    EXPECT_GT(placement_table[row].y, 1040.0f);
}

// A tank under attack next to an idle field gun: the gun answers the attacker.
TEST_F(Engage, AFriendUnderAttackGetsHelp) {
    const i32 helper = world.spawn(gun, 1000.0f, 1000.0f);
    object_table[helper].process = ai_state_wait_and_defend;
    object_table[helper].state_data_1 = -1000;  // its own scan stays asleep
    const i32 victim = world.spawn(tank, 1300.0f, 1000.0f);
    // At 500 from the gun the attacker is beyond its sight, but it is 200 from the victim, which
    // is 300 from the gun. The gun can reach this target only by way of its friend.
    const i32 attacker = enemy(1500.0f, 1000.0f);
    object_table[victim].attacker = attacker;
    world.run(2);
    EXPECT_EQ(object_table[helper].process, ai_auto_engage_2);
    EXPECT_EQ(object_table[helper].target, attacker);
}

// A defender of a package leaves a ground target that a mission placed (it
// carries no id) to its leader when the leader reaches it; a protector of
// the package, or a leader without a weapon for it, leaves it to the member.
// A leader that defends is ordered to attack like a member's leader.
TEST_F(Engage, ADefenderInAPackageHandsItsTargetToTheLeader) {
    // Left without armed(), so it has no weapon and cannot take over a target as leader.
    const i32 jeep = world.add_def(6, "Jeep", DEF_TYPE_LAND, 3.0f);
    struct Case {
        const char* what;
        i32 role;
        i32 leader_def;
        bool handed;
        // The default lets the other cases leave this value out.
        bool leader_defends = false;
    };
    const Case cases[] = {
        {"a member hands over", PACKAGE_ROLE_SUBORDINATE, tank, true},
        {"a protector keeps it", PACKAGE_ROLE_PROTECTOR, tank, false},
        {"an unarmed leader leaves it to the member", PACKAGE_ROLE_SUBORDINATE, jeep, false},
        {"the leader itself is ordered to attack", PACKAGE_ROLE_SUBORDINATE, tank, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Orders from an earlier case would otherwise still be listed, and attack_ordered could
        // find one of those.
        obj_reset_command_lists();
        const i32 leader = world.spawn(c.leader_def, 1100.0f, 1000.0f);
        const i32 member = world.spawn(tank, 1000.0f, 1000.0f);
        // One package: the leader and a member of the given role.
        for (i32 r : {leader, member}) {
            group_package(object_table[r]) = PACKAGE_RESERVED;
            group_id(object_table[r]) = 77;
            // Both rows point at the leader, the leader's own row included, and the leader links
            // on to the member. The package can thus be walked from either unit.
            group_leader_row(object_table[r]) = leader;
        }
        group_role(object_table[leader]) = PACKAGE_ROLE_PRIMARY;
        group_next_row(object_table[leader]) = member;
        group_role(object_table[member]) = c.role;
        object_table[member].process = ai_state_wait_and_defend;
        object_table[member].state_data_1 = 40;
        const i32 e = enemy(1150.0f, 1000.0f);
        // The id is held in two tables and both copies are cleared, so that they agree. With no id
        // to go by, the target can be recognised only by its row.
        object_table[e].id = placement_table[e].object_id = 0;  // placed by the mission
        object_table[member].attacker = e;
        if (c.leader_defends) {
            object_table[leader].process = ai_state_wait_and_defend;
            object_table[leader].state_data_1 = 40;
            object_table[leader].attacker = e;
            ai_state_wait_and_defend(leader);
            EXPECT_TRUE(attack_ordered(leader, e));
            for (i32 r : {leader, member, e}) obj_delete_row(r);
            // The leader has run its own state here, so the member's part below does not apply.
            // The rows are deleted first, as at the end of a normal pass.
            continue;
        }
        ai_state_wait_and_defend(member);
        // The hand-over may show as an order still waiting or as a target the leader already
        // holds, so either counts. The member must then have let the target go.
        EXPECT_EQ(attack_ordered(leader, e) || object_table[leader].target == e, c.handed);
        EXPECT_EQ(object_table[member].target == e, !c.handed);
        for (i32 r : {leader, member, e}) obj_delete_row(r);
    }
}

// --- What other machines may tell this one -------------------------------------------------

// Fights are the host's to start: an engage or defend event from any other
// machine is refused, even from the unit's owner; so is a report of a unit
// jammed. An object taking another's place comes from that object's owner.
TEST(EngagePeers, OnlyTheHostStartsFightsAndJamsAndOnlyTheOwnerReplaces) {
    // Player ids as a session hands them out; slot 0 hosts.
    const i32 host_id = 0x5101, owner_id = 0x5102, third_id = 0x5103;
    // The index in this table is the player's slot. The tables are global and this test has no
    // fixture, so it clears them itself at the end.
    net_player_id_table[0] = host_id;
    net_player_id_table[1] = owner_id;
    net_player_id_table[2] = third_id;
    // Senders are numbered from 1, one above the slot: the host in slot 0 is sender 1, the owner
    // in slot 1 is sender 2.
    const auto sender = [](i32 player_id) { return net_player_slot_of(player_id) + 1; };
    // The owner's number sits in the id from bit 24 up. The 2 there matches sender 2, the player
    // in slot 1, and the 9 only makes the id distinct.
    const i32 unit_of_owner = static_cast<i32>(OBJ_ID_BASE | (2u << 24) | 9u);
    struct Case {
        const char* what;
        i32 kind, player_id, reaction, allowed;
    };
    // Being the host and being the owner are separate rights. The host may start fights and report
    // jamming on a unit it does not own, yet may not name a successor for it; a dive is accepted
    // from the owner.
    const Case cases[] = {
        {"engage from the host", REMOTE_UNIT_REACTION, host_id, REACTION_ENGAGE, 1},
        {"engage from the unit's owner", REMOTE_UNIT_REACTION, owner_id, REACTION_ENGAGE, 0},
        {"defend from the host", REMOTE_UNIT_REACTION, host_id, REACTION_DEFEND, 1},
        {"defend from a third player", REMOTE_UNIT_REACTION, third_id, REACTION_DEFEND, 0},
        {"defend scan from the host", REMOTE_UNIT_REACTION, host_id, REACTION_ENGAGE_2, 1},
        {"defend scan from the owner", REMOTE_UNIT_REACTION, owner_id, REACTION_ENGAGE_2, 0},
        {"a dive stays the owner's", REMOTE_UNIT_REACTION, owner_id, REACTION_DIVE, 1},
        {"jammed, from the host", REMOTE_JAMMED, host_id, 0, 1},
        {"jammed, from the unit's owner", REMOTE_JAMMED, owner_id, 0, 0},
        {"a successor from the owner", REMOTE_SUCCESSOR, owner_id, 0, 1},
        {"a successor from the host", REMOTE_SUCCESSOR, host_id, 0, 0},
        {"anything from a stranger", REMOTE_UNIT_REACTION, 0x7777, REACTION_ENGAGE, 0},
    };
    for (const Case& c : cases) {
        // Whether the sender hosts is passed in as a flag of its own, so it has to be worked out
        // from the same player id as the sender number, or the two would contradict each other.
        const i32 is_host = c.player_id == host_id ? 1 : 0;
        EXPECT_EQ(ai_remote_event_allowed(c.kind, sender(c.player_id), is_host, unit_of_owner, 0, c.reaction),
                  c.allowed)
            << c.what;
    }
    net_reset_player_tables();
}

}  // namespace

}  // namespace auto_engage_test_cpp
