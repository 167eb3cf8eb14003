// Projectile flight: straight shots, lobbed shells, torpedoes, floating
// charges, guided missiles, bursting on contact, and the impact effects.
#include <gtest/gtest.h>

#include "ai/damage.h"
#include "map/terrain_classes.h"
#include "media/draw_target.h"
#include "net/net_state.h"
#include "sim/blast.h"
#include "sim/effects.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/particles.h"
#include "sim/projectiles.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "support/scenario.h"

namespace projectile_test_cpp {

namespace {

// Fixture that puts one projectile at a time into a flat hard-dirt world. A test takes a row from
// shot(), adjusts its fields, then steps it either by calling the flight function directly, which
// moves that row alone, or through world.run(), which steps the whole simulation. gone() and
// count_of() then read the outcome from the shared object tables.
class Flight : public testing::Test {
protected:
    Scenario world{9};
    i32 tank = 0, shell = 0, boom = 0, charge = 0, torpedo = 0, nuke = 0, bomb = 0;

    void SetUp() override {
        world.flat_map(6, 6, TERRAIN_HARD_DIRT);
        boom = world.add_def(0, "Boom", DEF_TYPE_GENERIC, 0.0f);
        tank = world.add_def(1, "Tank", DEF_TYPE_LAND, 4.0f);
        shell = world.add_def(2, "Shell", DEF_TYPE_PROJECTILE, 10.0f);
        charge = world.add_def(3, "Charge", DEF_TYPE_PROJECTILE, 0.0f, ARMOR_BARRIER_LAYER);
        torpedo = world.add_def(4, "Torpedo", DEF_TYPE_PROJECTILE, 6.0f, ARMOR_TORPEDO);
        nuke = world.add_def(5, "Nuke", DEF_TYPE_GENERIC, 0.0f, ARMOR_NUCLEAR);
        bomb = world.add_def(6, "Bomb", DEF_TYPE_PROJECTILE, 0.0f);
        // A count above zero suppresses ordinary explosions, so a leftover value would make each
        // count_of(boom) check fail.
        effects_skip_frames = 0;
        // Impacts make their explosions only where the player sees them.
        draw_target.width = 640;
        draw_target.height = 480;
    }
    // Both globals outlive the fixture. One test leaves net_state at NET_STATE_HOST, which would
    // switch off contact bursts in the next.
    void TearDown() override {
        net_state = NET_STATE_OFF;
        draw_target = {};
    }

    // The default health is high enough for a hit to show as damage; a test that wants a kill
    // passes a small value.
    i32 target(f32 x, f32 y, i32 health = 1000) {
        const i32 r = world.spawn(tank, x, y, 0, SIDE_OTHER);
        object_table[r].unit_health = health;
        return r;
    }
    // A projectile as a shot leaves it: flying toward (ax, ay) for `steps`.
    i32 shot(i32 def, f32 x, f32 y, i32 ax, i32 ay, i32 steps, ObjectProcess flight = fx_state_projectile) {
        spawn_context.effect_flag = SPAWN_EFFECT;
        const i32 r = obj_spawn(def, static_cast<i32>(x), static_cast<i32>(y), 0, flight, 1, SIDE_NEUTRAL);
        ObjectRecord& o = object_table[r];
        placement_table[r].kind = PLACE_KIND_PROJECTILE;
        o.aim_x = ax;
        o.aim_y = ay;
        o.aim_altitude = 1;
        // The remaining flight time in steps: with 3, the third call of the flight function ends
        // the shot wherever it is.
        o.state_counter = steps;
        o.target = -1;
        o.shooter = 0;
        o.weapon_def = boom;
        o.weapon_p2 = 30;
        o.weapon_p4 = 20;
        o.speed = o.max_speed = 10.0f;
        o.flags = 0;
        // The middle of the 640 x 480 draw target, so the impact counts as seen and makes its
        // explosion.
        o.screen_x = 320;
        o.screen_y = 240;
        return r;
    }
    // A finished row passes through obj_state_end before it is freed, so either state counts as
    // gone.
    static bool gone(i32 row) { return object_table[row].process == obj_state_end || obj_row_is_free(row); }
    // Rows already in obj_state_end are left out, so an object on its way to removal isn't counted
    // as present.
    static i32 count_of(i32 def) {
        i32 n = 0;
        for (i32 r = 0; r < object_count; ++r) n += !obj_row_is_free(r) && object_table[r].def == def && object_table[r].process != obj_state_end;
        return n;
    }
};

TEST_F(Flight, StraightShotBurstsOnItsAimPointAndDamagesWhatIsThere) {
    const i32 t = target(500.0f, 300.0f);
    // The aim point is 200 away at 10 a step, so 20 steps reach it. The counter of 21 leaves one
    // to spare, and the burst comes from arriving rather than from running out of time.
    const i32 p = shot(shell, 300.0f, 300.0f, 500, 300, 21);
    object_table[p].vel_x = 10.0f;
    world.run(30);
    EXPECT_TRUE(gone(p));
    // A hit may either damage the unit or destroy it, so the sum accepts both.
    EXPECT_GT(object_table[t].unit_damage + object_table[t].units_lost, 0);
    EXPECT_EQ(count_of(boom), 1) << "the explosion object";
}

TEST_F(Flight, ShotThatRunsOutOfTimeBurstsWhereItIs) {
    // Three steps cover 30 of the 1700 to the aim point, so only the counter can end this shot.
    const i32 p = shot(shell, 300.0f, 300.0f, 2000, 300, 3);
    object_table[p].vel_x = 10.0f;
    fx_state_projectile(p);
    fx_state_projectile(p);
    EXPECT_FALSE(gone(p));
    fx_state_projectile(p);
    EXPECT_TRUE(gone(p));
}

TEST_F(Flight, LongLobStartsAtTheCappedClimbAndEndsAtItsLaunchHeight) {
    const i32 p = shot(shell, 300.0f, 300.0f, 1300, 300, 200);
    ObjectRecord& o = object_table[p];
    o.flags = OBJF_LOBBED;
    o.state_step = 1;  // launched from altitude 1
    // A shell 100 steps out would climb at 50: the climb is held to 40.
    const f32 t = 1000.0f / o.max_speed;
    fx_set_register_f(p, FX_REG_ALT_DELTA, t * 0.5f > 40.0f ? 40.0f : t * 0.5f);
    // A climb of 40 that loses 1.01 a step peaks near 792 after about 40 steps and is back down
    // after about 80, which is where the bounds of 700 and 120 come from.
    fx_set_register_f(p, FX_REG_ALT_RATE, -1.01f);
    EXPECT_FLOAT_EQ(fx_register_f(p, FX_REG_ALT_DELTA), 40.0f);
    o.vel_x = o.max_speed;
    i32 top = 0, steps = 0;
    // The limit of 300 keeps a shell that never lands from hanging the test. As the flight counter
    // is 200, ending below 120 also rules out a timeout.
    while (!gone(p) && steps < 300) {
        world.run(1);
        if (!gone(p) && placement_table[p].altitude > top) top = placement_table[p].altitude;
        ++steps;
    }
    EXPECT_TRUE(gone(p));
    EXPECT_GT(top, 700);
    EXPECT_LT(steps, 120);
}

TEST_F(Flight, FloatingChargeDwellsThenBlastsWideWhateverItsWeapon) {
    const i32 sub = target(560.0f, 300.0f, 20);
    object_table[sub].flags |= OBJF_SUBMERGED;
    object_table[sub].smoke = 0;
    const i32 p = shot(charge, 300.0f, 300.0f, 300, 300, 1);
    // With both weapon values at 1 the shot's own weapon could not destroy a unit of health 20
    // standing 260 away, so the loss must come from the charge's fixed blast.
    object_table[p].weapon_p4 = 1;
    object_table[p].weapon_p2 = 1;
    object_table[p].flags = OBJF_LOBBED;
    placement_table[p].altitude = 5;
    fx_set_register_f(p, FX_REG_ALT_DELTA, -6.0f);
    // The loop steps the projectile alone, so the grid is built by hand to hold the freshly
    // spawned target.
    obj_grid_rebuild();
    i32 steps = 0;
    while (!gone(p) && steps < 100) {
        fx_state_projectile(p);
        ++steps;
    }
    EXPECT_TRUE(gone(p));
    // Altitude 5 with a change of -6 is below zero after one step, so nearly all of these steps
    // are the dwell.
    EXPECT_GE(steps, 50);
    EXPECT_EQ(object_table[sub].units_lost, 1) << "radius 400 and damage 75 reached it";
    // The global must be back at 0 once the blast is done, or it would carry over into later ones.
    EXPECT_EQ(depth_charge_blast, 0);
}

// shot() leaves the target at -1, so the first call ends the torpedo although 50 steps and 600
// units of travel remain.
TEST_F(Flight, TorpedoWithoutTargetBurstsAtOnce) {
    const i32 p = shot(torpedo, 300.0f, 300.0f, 900, 300, 50);
    fx_state_projectile(p);
    EXPECT_TRUE(gone(p));
}

TEST_F(Flight, TorpedoRunsAtItsTargetAtFullSpeed) {
    const i32 t = target(600.0f, 300.0f);
    const i32 p = shot(torpedo, 300.0f, 300.0f, 0, 0, 50);
    object_table[p].target = t;
    // Speed 1 and an aim point of (0, 0) are deliberately wrong: one step has to replace them with
    // max_speed and the target's position. Both rows share y = 300, so the whole speed of 10 falls
    // on x.
    object_table[p].speed = 1.0f;
    placement_table[p].altitude = 0;
    fx_state_projectile(p);
    EXPECT_FLOAT_EQ(object_table[p].speed, 10.0f);
    EXPECT_EQ(object_table[p].aim_x, 600);
    EXPECT_NEAR(object_table[p].vel_x, 10.0f, 1e-3);
}

TEST_F(Flight, LowShotBurstsOnContactInSinglePlayOnly) {
    for (const i32 state : {NET_STATE_OFF, NET_STATE_HOST}) {
        net_state = state;
        const i32 t = target(400.0f, 300.0f);
        object_table[t].bounds[0] = 380.0f;
        object_table[t].bounds[1] = 280.0f;
        object_table[t].bounds[2] = 420.0f;
        object_table[t].bounds[3] = 320.0f;
        // The shot starts inside the target's box, 380 to 420 across, with its aim point far off
        // and 100 steps left, so only contact can end it on the first call.
        const i32 p = shot(shell, 395.0f, 300.0f, 2000, 300, 100);
        obj_grid_rebuild();
        fx_state_projectile(p);
        EXPECT_EQ(gone(p), state == NET_STATE_OFF) << state;
        // Both rows go before the second pass, so its shot can't meet the first pass's target.
        obj_kill(t);
        obj_kill(p);
    }
}

TEST_F(Flight, GuidedMissileFollowsItsTarget) {
    const i32 t = target(800.0f, 300.0f);
    placement_table[t].altitude = 3;  // hovering: the missile never runs along the ground
    const i32 p = shot(shell, 300.0f, 300.0f, 800, 300, 200, fx_state_guided_missile);
    object_table[p].target = t;
    fx_state_guided_missile(p);
    EXPECT_GT(object_table[p].vel_x, 9.0f);
    // Moving the target between two calls shows that the aim point is read again each step, not
    // fixed at launch.
    placement_table[t].y = 700.0f;
    fx_state_guided_missile(p);
    EXPECT_EQ(object_table[p].aim_y, 700);
    EXPECT_GT(object_table[p].vel_y, 0.0f);
    // From about (310, 300) to (800, 700) is some 632 units, or 64 steps at speed 10, so 80 are
    // enough and the counter of 200 can't be what ends it.
    world.run(80);
    EXPECT_TRUE(gone(p));
    EXPECT_GT(object_table[t].unit_damage + object_table[t].units_lost, 0);
}

TEST_F(Flight, VerticalLaunchClimbsThenFliesToThePoint) {
    const i32 t = target(800.0f, 300.0f);
    const i32 p = shot(shell, 300.0f, 300.0f, 800, 300, 200, fx_state_guided_missile);
    object_table[p].target = t;
    object_table[p].flags = OBJF_VERTICAL_LAUNCH;
    placement_table[p].altitude = 100;
    fx_set_register_f(p, FX_REG_ALT_DELTA, 20.0f);
    fx_set_register_f(p, FX_REG_ALT_RATE, -0.25f);
    fx_state_guided_missile(p);
    EXPECT_EQ(placement_table[p].altitude, 120);
    EXPECT_EQ(placement_table[p].roll, -1024);
    // Caps the wait at 200 calls, so a launch that never finishes fails the check below instead of
    // looping forever.
    i32 guard = 0;
    while (object_table[p].state_step < 15 && guard++ < 200) fx_state_guided_missile(p);
    EXPECT_EQ(object_table[p].target, -1) << "the launch over, it flies to the point";
}

TEST_F(Flight, NuclearImpactMakesANuclearBlastAndCountsIt) {
    // The counters are global and keep what earlier impacts added, so they start from zero for the
    // exact check at the end.
    std::fill(std::begin(area_weapon_count), std::end(area_weapon_count), 0);
    const i32 p = shot(shell, 300.0f, 300.0f, 300, 300, 1);
    object_table[p].weapon_def = nuke;
    placement_table[p].side = SIDE_OWN;
    // These differ from each other and from the 30 and 20 set by shot(), so a swapped or default
    // value in the blast would show.
    object_table[p].weapon_p2 = 500;
    object_table[p].weapon_p4 = 900;
    wpn_impact(p);
    i32 blast = 0;
    // Finds the blast by its definition. Row 0 never holds an object, so a result of 0 means none
    // was made.
    for (i32 r = 0; r < object_count; ++r)
        if (object_table[r].def == nuke) blast = r;
    ASSERT_GT(blast, 0);
    EXPECT_EQ(object_table[blast].process, fx_state_nuclear_explosion);
    EXPECT_EQ(object_table[blast].weapon_p2, 500);
    EXPECT_EQ(object_table[blast].weapon_p4, 900);
    EXPECT_EQ(area_weapon_count[2], 1);
}

TEST_F(Flight, ImpactWithoutExplosionDefinitionOnlyCounts) {
    const i32 p = shot(shell, 300.0f, 300.0f, 300, 300, 1);
    // Definition 0 means no explosion: the counter still rises by one, but no row is added.
    object_table[p].weapon_def = 0;
    const i32 before = explosion_counter;
    const i32 rows = object_count;
    wpn_impact(p);
    EXPECT_EQ(explosion_counter, before + 1);
    EXPECT_EQ(object_count, rows);
}

TEST_F(Flight, SlowFramesSkipOrdinaryExplosions) {
    effects_skip_frames = 5;
    const i32 p = shot(shell, 300.0f, 300.0f, 300, 300, 1);
    wpn_impact(p);
    EXPECT_EQ(count_of(boom), 0);
    effects_skip_frames = 0;
    // The same row is struck again with only the skip count changed, so the new explosion can be
    // due to nothing else.
    wpn_impact(p);
    EXPECT_EQ(count_of(boom), 1);
}

}  // namespace

}  // namespace projectile_test_cpp
