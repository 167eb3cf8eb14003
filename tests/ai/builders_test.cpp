// Units that work at a point: the barrier layer, the ground attack, the
// engineer that puts down a construction site, and the counted effect that
// fades away.
#include <gtest/gtest.h>

#include "ai/behaviour_mines.h"
#include "ai/construction.h"
#include "ai/state_codes.h"
#include "map/terrain_classes.h"
#include "net/net_state.h"
#include "sim/armour_classes.h"
#include "sim/effects.h"
#include "sim/kind_codes.h"
#include "sim/motion.h"
#include "sim/objects.h"
#include "sim/order_codes.h"
#include "sim/queued_orders.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "sim/weapons.h"
#include "support/scenario.h"

namespace builders_test_cpp {

namespace {

// Drives the behaviour functions of units that work at a point, one row at a time, on a flat map
// of hard dirt. A test places a worker with its aim point, weapon and process, then either calls
// the behaviour directly or steps it through run_until_done until it hands over to
// wpn_run_next_order. Results are read back from the shared object, placement and supply tables,
// so a test that makes several workers kills each one or compares counts from before and after.
// Supply starts at zero and net_state goes back to off after each test.
class Builders : public ::testing::Test {
protected:
    Scenario world{29};
    i32 layer_def = 0, barrier_def = 0, shell_def = 0, engineer_def = 0, hall_def = 0, bridge_def = 0, target_def = 0;

    void SetUp() override {
        world.flat_map(10, 10, TERRAIN_HARD_DIRT);
        layer_def = world.add_def(1, "Layer", DEF_TYPE_LAND, 4.0f);
        barrier_def = world.add_def(2, "Barrier", DEF_TYPE_BARRIER, 0.0f, ARMOR_BARRIER_LAYER);
        shell_def = world.add_def(3, "Shell", DEF_TYPE_GENERIC, 0.0f);
        engineer_def = world.add_def(4, "Engineer", DEF_TYPE_LAND, 3.0f);
        hall_def = world.add_def(5, "Hall", DEF_TYPE_BUILDING, 0.0f, 0, 32.0f);
        // This is the distance the engineer keeps from its site: for a hall at 1500 the payment
        // test expects the builder at 1500 + 48 = 1548.
        resource_def_table[hall_def].visual_range = 48;
        bridge_def = world.add_def(6, "BridgeSite", DEF_TYPE_BRIDGE, 0.0f);
        // The bridge gets the same 48 as the hall, so a builder that ends at 1200 rather than 1248
        // shows that a bridge site ignores the extent.
        resource_def_table[bridge_def].visual_range = 48;
        target_def = world.add_def(7, "Marker", DEF_TYPE_GENERIC, 0.0f);
        // Neither side can pay for anything until a test gives it supply. The table is indexed by
        // side minus one.
        side_supply_table[0] = side_supply_table[1] = 0;
    }
    // An ASSERT that fails inside the payment test returns before that test resets net_state, and
    // the global would then leak into later tests.
    void TearDown() override { net_state = NET_STATE_OFF; }

    // Rows of the definition (a shot leaves as a neutral effect row).
    i32 count_of(i32 def) {
        i32 n = 0;
        // Free rows are skipped, so whatever def they still hold has no part in the count.
        for (i32 r = 0; r < obj_used_rows(); ++r)
            if (!obj_row_is_free(r) && object_table[r].def == def) ++n;
        return n;
    }
    // A unit at (x, y) told to work at the aim point, its slot-0 weapon `weapon`.
    i32 worker(i32 def, f32 x, f32 y, i32 aim_x, i32 aim_y, i32 weapon, ObjectProcess process, i32 altitude = 0) {
        const i32 r = world.spawn(def, x, y, 0, SIDE_OWN, altitude);
        ObjectRecord& o = object_table[r];
        o.slot_weapon[0] = weapon;
        o.weapon_def = weapon;
        o.aim_x = aim_x;
        o.aim_y = aim_y;
        // A bombarding layer holds its fire below full speed, so workers start at their maximum.
        // Tests that need another speed overwrite it afterwards.
        o.speed = o.max_speed;
        o.process = process;
        return r;
    }
    // Runs the row's own process until it hands over to its order list.
    i32 run_until_done(i32 row, i32 limit) {
        i32 n = 0;
        // The process is checked before each step, so a row that has already handed over gives 0.
        // A result equal to the limit means it never finished, which is why callers assert that
        // the result is below the limit.
        for (; n < limit && object_table[row].process != wpn_run_next_order; ++n) {
            obj_grid_rebuild();
            // The process is read again on each pass, so a behaviour that switches to another one
            // is followed. It runs before obj_move_step, which then moves the row by what the
            // behaviour has just set. Only this row is stepped; its shots and sites are not.
            object_table[row].process(row);
            obj_move_step(row);
        }
        return n;
    }
};

TEST_F(Builders, ABarrierLayerDropsItsBarrierBeyondThePointAndCarriesOn) {
    const i32 r = worker(layer_def, 1000.0f, 1000.0f, 1400, 1000, barrier_def, ai_state_lay_barriers);
    ASSERT_LT(run_until_done(r, 400), 400);
    // The point moved 40 units on once the layer came within 128 of it.
    EXPECT_EQ(object_table[r].aim_x, 1440);
    // A step of 1 records that the point has been moved, so it is not pushed on again. The next
    // two tests set it by hand to skip that phase.
    EXPECT_EQ(object_table[r].state_step, 1);
    // The layer has to reach at least 1440 - 32 = 1408, which is already past the 1400 it was
    // first sent to.
    EXPECT_GE(placement_table[r].x, 1440.0f - 32.0f);
    EXPECT_EQ(count_of(barrier_def), 1);
    EXPECT_EQ(object_table[r].launch_countdown, 0);
    EXPECT_EQ(object_table[r].order_list[0], STATE_CONTINUE_MOTION);
    EXPECT_EQ(object_table[r].order_list[1], STATE_WAIT_FOR_ORDERS_2);
    EXPECT_EQ(object_table[r].order_list[2], OBJ_ORDER_LIST_END);
    EXPECT_EQ(object_table[r].vel_x, 0.0f);
}

// Each unit starts 10 units short of its point with the move of the point already done, so a
// single call finishes the job and writes the order list.
TEST_F(Builders, WhereALayerGoesWhenItIsDone) {
    struct Case {
        i32 altitude;
        bool queued;
        i32 first, second;
    };
    // On the ground a queued order removes the continue-motion entry and leaves only the wait. In
    // the air it turns the return to base into a patrol.
    for (const Case c : {Case{0, false, STATE_CONTINUE_MOTION, STATE_WAIT_FOR_ORDERS_2},
                         Case{0, true, STATE_WAIT_FOR_ORDERS_2, OBJ_ORDER_LIST_END},
                         Case{200, false, STATE_TO_BASE, OBJ_ORDER_LIST_END},
                         Case{200, true, STATE_PATROL_AROUND, OBJ_ORDER_LIST_END}}) {
        const i32 r = worker(layer_def, 2000.0f, 2000.0f, 2010, 2000, barrier_def, ai_state_lay_barriers, c.altitude);
        // Home differs from both the unit's position and its aim point, so a dest_x of 300 can
        // only have come from here.
        object_table[r].home_x = 300;
        object_table[r].home_y = 400;
        object_table[r].state_step = 1;  // the point has moved already
        if (c.queued) obj_queue_order(r, ORDER_MOVE, 100, 100, -1);
        ai_state_lay_barriers(r);
        // The order list took over at once.
        EXPECT_NE(object_table[r].process, ai_state_lay_barriers) << c.altitude << c.queued;
        EXPECT_EQ(object_table[r].order_list[0], c.first) << c.altitude << c.queued;
        EXPECT_EQ(object_table[r].order_list[1], c.second) << c.altitude << c.queued;
        // Both airborne cases get the home point as their destination, the patrol as well as the
        // return to base.
        if (c.altitude > 0) EXPECT_EQ(object_table[r].dest_x, 300) << c.queued;
        obj_kill(r);
        world.run(1);
    }
}

TEST_F(Builders, ABombardingLayerFiresOnlyInItsBandAtFullSpeed) {
    struct Case {
        i32 altitude;
        f32 distance;
        f32 below_full;  // how far under its top speed the layer runs
        bool fires;
    };
    // The ground cases put the firing band somewhere between 60 and 330 units from the point, the
    // airborne ones between 25 and 250. Running 0.1 under top speed still counts as full speed,
    // while 1.0 under does not.
    for (const Case c : {Case{0, 200.0f, 0.0f, true}, Case{0, 60.0f, 0.0f, false}, Case{0, 330.0f, 0.0f, false},
                         Case{0, 200.0f, 1.0f, false}, Case{0, 200.0f, 0.1f, true}, Case{100, 200.0f, 0.0f, true},
                         Case{100, 250.0f, 0.0f, false}, Case{100, 25.0f, 0.0f, false}}) {
        // Only the layer is killed at the end of a case, so shells from earlier cases may still be
        // counted. The check compares against this number instead of zero.
        const i32 before = count_of(shell_def);
        const i32 r = worker(layer_def, 3000.0f - c.distance, 1000.0f, 3000, 1000, shell_def, ai_state_lay_barriers,
                             c.altitude);
        object_table[r].state_step = 1;  // the point has moved already
        const f32 speed = object_table[r].max_speed - c.below_full;
        // Three steps hold one of every third step whatever the counter.
        for (i32 k = 0; k < 3; ++k) {
            // Speed and position are put back before every call, so the distance and speed under
            // test hold for all three steps whatever the behaviour does to them.
            object_table[r].speed = speed;
            placement_table[r].x = 3000.0f - c.distance;
            ai_state_lay_barriers(r);
        }
        EXPECT_EQ(count_of(shell_def) > before, c.fires) << c.altitude << " " << c.distance << " " << c.below_full;
        obj_kill(r);
        world.run(1);
    }
}

TEST_F(Builders, AGroundAttackFiresOnceInReachAndFinishes) {
    const i32 r = worker(layer_def, 1000.0f, 1000.0f, 1300, 1000, shell_def, ai_state_attack_ground_point);
    const i32 n = run_until_done(r, 400);
    ASSERT_LT(n, 400);
    EXPECT_EQ(count_of(shell_def), 1);
    // The attack has to end at least 20 units short of the point, here at x = 1280 or less.
    EXPECT_LE(placement_table[r].x, 1300.0f - 20.0f);
    EXPECT_EQ(object_table[r].order_list[0], STATE_CONTINUE_MOTION);
    EXPECT_EQ(object_table[r].order_list[1], STATE_WAIT_FOR_ORDERS_2);
    EXPECT_EQ(object_table[r].order_list[2], OBJ_ORDER_LIST_END);
    EXPECT_EQ(object_table[r].state_counter, 0);

    // An aircraft heads home afterwards.
    const i32 a = worker(layer_def, 1000.0f, 3000.0f, 1060, 3000, shell_def, ai_state_attack_ground_point, 300);
    object_table[a].home_x = 50;
    object_table[a].home_y = 60;
    ASSERT_LT(run_until_done(a, 400), 400);
    EXPECT_EQ(object_table[a].order_list[0], STATE_TO_BASE);
    EXPECT_EQ(object_table[a].order_list[1], OBJ_ORDER_LIST_END);
    EXPECT_EQ(object_table[a].dest_x, 50);
    EXPECT_EQ(object_table[a].dest_y, 60);
}

// Slower units shoot more often, never more often than every third step,
// from the slowest to the fastest speed a definition can give (three times
// its SPEED line).
TEST_F(Builders, AGroundAttackShootsOnTheIntervalItsSpeedGives) {
    struct Case {
        f32 speed;
        i32 first_shot;  // the step of the first shot, 0 for none within 40
    };
    // The expected steps fit ten minus the speed cut to a whole number, with a floor of three: 6.5
    // gives 10 - 6 = 4, -5.5 gives 10 + 5 = 15, and 30000 is held at 3. At -30000 the interval is
    // far longer than the 40 steps tried, so no shot is seen.
    for (const Case c : {Case{4.0f, 6}, Case{6.5f, 4}, Case{7.0f, 3}, Case{0.0f, 10}, Case{-5.5f, 15},
                         Case{30000.0f, 3}, Case{-30000.0f, 0}}) {
        const i32 before = count_of(shell_def);
        const i32 r = worker(layer_def, 1000.0f, 1000.0f, 1060, 1000, shell_def, ai_state_attack_ground_point);
        i32 shot = 0;
        for (i32 step = 1; step <= 40 && shot == 0; ++step) {
            // The unit is pinned 60 units from its point at the speed under test, so the step
            // count alone decides when it fires.
            object_table[r].speed = c.speed;
            placement_table[r].x = 1000.0f;
            placement_table[r].y = 1000.0f;
            ai_state_attack_ground_point(r);
            if (count_of(shell_def) > before) shot = step;
        }
        EXPECT_EQ(shot, c.first_shot) << c.speed;
        obj_kill(r);
        world.run(1);
    }
}

TEST_F(Builders, AGroundAttackAlreadyAtThePointFinishesWithoutFiring) {
    // Ten units is inside the 20 at which an attack breaks off, so the first call hands over with
    // no shot.
    const i32 r = worker(layer_def, 1000.0f, 1000.0f, 1010, 1000, shell_def, ai_state_attack_ground_point);
    ai_state_attack_ground_point(r);
    EXPECT_EQ(object_table[r].process, wpn_run_next_order);
    EXPECT_EQ(count_of(shell_def), 0);
}

TEST_F(Builders, AnEngineerPaysForItsSiteWhenItsSideCanAffordIt) {
    struct Case {
        i32 side;
        i32 supply;
        i32 net;
        bool builds;
        i32 supply_after;
    };
    // The own side needs the full price: 299 is refused and left untouched, while exactly 300
    // builds and leaves 0. The other side builds without paying in single play, even with nothing
    // in stock, but on a network host its engineer places no site and its 500 stays.
    for (const Case c : {Case{SIDE_OWN, 500, NET_STATE_OFF, true, 200}, Case{SIDE_OWN, 299, NET_STATE_OFF, false, 299},
                         Case{SIDE_OTHER, 0, NET_STATE_OFF, true, 0}, Case{SIDE_OTHER, 500, NET_STATE_HOST, false, 500},
                         Case{SIDE_OWN, 300, NET_STATE_HOST, true, 0}}) {
        net_state = c.net;
        side_supply_table[c.side - 1] = c.supply;
        const i32 before = count_of(hall_def);
        const i32 e = worker(engineer_def, 1000.0f, 1000.0f, 1500, 1500, hall_def, ai_state_engineer_build);
        // worker() spawns for the own side, so the side is changed here, before the first step of
        // the behaviour.
        placement_table[e].side = static_cast<u8>(c.side);
        // This field holds the price of the site, so a stock of 500 ends at 200.
        object_table[e].weapon_p5 = 300;
        ASSERT_LT(run_until_done(e, 600), 600);
        // Single play is restored before the checks, so the clean-up step at the end of the case
        // does not run as a network host.
        net_state = NET_STATE_OFF;
        // It stands off the site by the building's extent, arriving within a step.
        EXPECT_NEAR(placement_table[e].x, 1548.0f, object_table[e].max_speed) << c.side << c.supply;
        EXPECT_EQ(count_of(hall_def) - before, c.builds ? 1 : 0) << c.side << c.supply << c.net;
        EXPECT_EQ(side_supply_table[c.side - 1], c.supply_after) << c.side << c.supply << c.net;
        // A builder that was refused comes to the same wait order as one that built.
        EXPECT_EQ(object_table[e].order_list[object_table[e].order_position], STATE_WAIT_FOR_ORDERS_2);
        obj_kill(e);
        world.run(1);
    }
}

TEST_F(Builders, TheNewSiteBelongsToItsBuilder) {
    side_supply_table[0] = 1000;
    const i32 t = world.spawn(target_def, 900.0f, 900.0f);
    object_table[t].group_key = 4242;
    const i32 e = worker(engineer_def, 1000.0f, 1000.0f, 1200, 1000, hall_def, ai_state_engineer_build);
    object_table[e].weapon_p5 = 100;
    object_table[e].build_row = 2;
    object_table[e].target = t;
    ASSERT_LT(run_until_done(e, 600), 600);
    // Zero doubles as "no site found". The marker and the engineer already hold rows when the site
    // is spawned.
    i32 s = 0;
    for (i32 r = 0; r < obj_used_rows(); ++r)
        if (!obj_row_is_free(r) && object_table[r].def == hall_def) s = r;
    ASSERT_GT(s, 0);
    const ObjectRecord& so = object_table[s];
    EXPECT_EQ(placement_table[s].x, 1200.0f);
    EXPECT_EQ(placement_table[s].y, 1000.0f);
    EXPECT_EQ(so.process, ai_state_build_building);
    EXPECT_EQ(so.shooter, e);
    EXPECT_EQ(so.build_row, 2);
    // A builder that can move gives its site this head start; the immobile builder in the next
    // test gives 0.
    EXPECT_EQ(so.state_counter, SITE_BUILDER_HEAD_START);
    EXPECT_EQ(so.weapon_p5, 100);
    EXPECT_EQ(so.unit_health, SITE_HEALTH);
    EXPECT_EQ(so.max_health, SITE_HEALTH);
    EXPECT_EQ(so.army, SIDE_OWN);
    EXPECT_EQ(placement_table[s].side, SIDE_OWN);
    EXPECT_EQ(placement_table[s].kind, PLACE_KIND_ANNOUNCED);
    EXPECT_FLOAT_EQ(so.zoom, 0.01f);
    // The target passes its key to the site and is keyed to it.
    EXPECT_EQ(so.group_key, 4242);
    // The keys change hands: the target's old 4242 goes to the site, the target takes the site's
    // id as its key, and the site keeps the target's id as its alias.
    EXPECT_EQ(object_table[t].group_key, so.id);
    EXPECT_EQ(so.alias_id, object_table[t].id);
    EXPECT_EQ(object_table[t].target_2, e);
    // The engineer lets go of its target, with -1 for none, while the target now points back at
    // the engineer's row through target_2.
    EXPECT_EQ(object_table[e].target, -1);
    EXPECT_EQ(side_supply_table[0], 900);
}

TEST_F(Builders, ABridgeIsBuiltFromThePointAndAnImmobileBuilderStartsFromNothing) {
    side_supply_table[0] = 1000;
    const i32 e = worker(engineer_def, 1000.0f, 1000.0f, 1200, 1000, bridge_def, ai_state_engineer_build);
    ASSERT_LT(run_until_done(e, 600), 600);
    EXPECT_NEAR(placement_table[e].x, 1200.0f, object_table[e].max_speed);
    EXPECT_NEAR(placement_table[e].y, 1000.0f, object_table[e].max_speed);

    const i32 fixed = worker(engineer_def, 2000.0f, 2000.0f, 2300, 2000, hall_def, ai_state_engineer_build);
    // With no speed the builder cannot walk to the site, so one call places it from 300 units away
    // and the builder stays at 2000.
    object_table[fixed].max_speed = object_table[fixed].speed = 0.0f;
    ai_state_engineer_build(fixed);
    EXPECT_EQ(placement_table[fixed].x, 2000.0f);
    i32 s = 0;
    for (i32 r = 0; r < obj_used_rows(); ++r)
        if (!obj_row_is_free(r) && object_table[r].def == hall_def) s = r;
    ASSERT_GT(s, 0);
    EXPECT_EQ(placement_table[s].x, 2300.0f);
    EXPECT_EQ(object_table[s].state_counter, 0);
}

TEST_F(Builders, ACountedEffectStandsTenStepsThenFadesAway) {
    const i32 fx = world.spawn(target_def, 500.0f, 500.0f, 0, SIDE_NEUTRAL);
    object_table[fx].zoom = 1.0f;
    // The fade must stay at exactly 0 through these steps, because a value other than 0 is what
    // marks the fading as begun.
    for (i32 k = 1; k < FX_FADE_AFTER; ++k) {
        EXPECT_EQ(ai_state_fx_count_then_fade(fx), 1);
        EXPECT_EQ(placement_table[fx].kind, PLACE_KIND_FLAT);
        EXPECT_EQ(object_table[fx].state_counter, k);
        EXPECT_EQ(object_table[fx].fade, 0.0f);
    }
    // The tenth step hands it to the lingering effect, which marks it begun.
    ai_state_fx_count_then_fade(fx);
    EXPECT_NE(object_table[fx].fade, 0.0f);
    f32 faded = 1.0f;
    i32 steps = 0;
    for (; steps < 2000 && object_table[fx].process != obj_state_end; ++steps) {
        // The same function is still called after the tenth step, so it has to keep passing the
        // row on until the process becomes obj_state_end.
        ai_state_fx_count_then_fade(fx);
        // Zoom is sampled only while the effect is alive, so faded ends up as the last size before
        // the end.
        if (object_table[fx].process != obj_state_end) faded = object_table[fx].zoom;
    }
    EXPECT_LT(steps, 2000);
    EXPECT_LT(faded, 1.0f);
}

}  // namespace

}  // namespace builders_test_cpp
