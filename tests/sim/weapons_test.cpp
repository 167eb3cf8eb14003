// Firing: ammunition, salvos, the refusals, silos and network launches,
// recoil, the fire-ordnance and fire-once states, and a fight between two
// tanks carried through to a kill.
#include <gtest/gtest.h>

#include <cstring>

#include "ai/behaviour_wait.h"
#include "ai/damage.h"
#include "ai/unit_statistics.h"
#include "ai/weapon_reach.h"
#include "map/terrain_classes.h"
#include "net/net_state.h"
#include "sim/blast.h"
#include "sim/effects.h"
#include "sim/objects.h"
#include "sim/projectiles.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/spawn.h"
#include "sim/weapons.h"
#include "support/scenario.h"
#include "ui/alert.h"

namespace weapons_test_cpp {

namespace {

class Firing : public testing::Test {
protected:
    Scenario world{21};
    i32 boom = 0, shell = 0, tank = 0, jet = 0, silo = 0, missile = 0;

    void SetUp() override {
        world.flat_map(6, 6, TERRAIN_HARD_DIRT);
        boom = world.add_def(0, "Boom", DEF_TYPE_GENERIC, 0.0f);
        shell = world.add_def(1, "Shell", DEF_TYPE_PROJECTILE, 10.0f);
        resource_def_table[shell].linked_defs[0] = boom;
        resource_def_table[shell].slot_p4[0] = 20;
        tank = world.add_def(2, "Tank", DEF_TYPE_LAND, 2.0f);
        jet = world.add_def(3, "Jet", DEF_TYPE_AIR, 12.0f);
        resource_def_table[jet].air_ammo = 3;
        missile = world.add_def(4, "Missile", DEF_TYPE_PROJECTILE, 10.0f);
        silo = world.add_def(5, "Silo", DEF_TYPE_BUILDING, 0.0f, ARMOR_SILO);
        pending_launch_id = 0;
        hud_alert_text[0] = '\0';
        ai_reset_unit_statistics();
    }
    void TearDown() override {
        net_state = NET_STATE_OFF;
        pending_launch_id = 0;
    }
    // A unit holding the shell as its current weapon.
    i32 armed(i32 def, f32 x, f32 y, i32 side, i32 damage = 30, i32 shots = 1) {
        const i32 r = world.spawn(def, x, y, 0, side);
        ObjectRecord& o = object_table[r];
        o.weapon_def = shell;
        o.weapon_p2 = static_cast<i16>(damage);
        o.weapon_p4 = 400;
        o.weapon_shots = shots;
        o.army = side;
        return r;
    }
    static i32 count_live(i32 def) {
        i32 n = 0;
        for (i32 r = 0; r < object_count; ++r)
            n += !obj_row_is_free(r) && object_table[r].def == def && object_table[r].process != obj_state_end;
        return n;
    }
    static i32 count_made(i32 def) {
        i32 n = 0;
        for (i32 r = 0; r < object_count; ++r) n += object_table[r].def == def;
        return n;
    }
    // The row of the last object of the definition made (0: none).
    static i32 last_made(i32 def) {
        i32 p = 0;
        for (i32 r = 0; r < object_count; ++r)
            if (object_table[r].def == def) p = r;
        return p;
    }
    // Every row killed and the world left to empty, so the next case of a
    // table starts afresh.
    void empty_world() {
        for (i32 r = 0; r < object_count; ++r)
            if (!obj_row_is_free(r)) obj_kill(r);
        world.run(2);
    }
};

TEST_F(Firing, ShotFliesAtTheTargetWithTheShootersDamage) {
    const i32 a = armed(tank, 300.0f, 300.0f, SIDE_OWN, 44);
    const i32 b = world.spawn(tank, 600.0f, 300.0f, 0, SIDE_OTHER);
    object_table[a].target = b;
    wpn_fire(a);
    ASSERT_EQ(count_live(shell), 1);
    i32 p = 0;
    for (i32 r = 0; r < object_count; ++r)
        if (object_table[r].def == shell) p = r;
    EXPECT_EQ(object_table[p].target, b);
    EXPECT_EQ(object_table[p].shooter, a);
    EXPECT_EQ(object_table[p].weapon_p2, 44);
    EXPECT_EQ(placement_table[p].kind, PLACE_KIND_PROJECTILE);
    EXPECT_EQ(placement_table[p].side, SIDE_NEUTRAL);
    EXPECT_GT(object_table[p].vel_x, 9.0f);
    EXPECT_EQ(object_table[b].engage_timer, 3);
    EXPECT_EQ(object_table[b].fire_target, a);
}

TEST_F(Firing, PlaneWithThreeRoundsFiresTwiceAndAgainAfterLanding) {
    const i32 j = armed(jet, 300.0f, 300.0f, SIDE_OWN);
    placement_table[j].altitude = 200;
    object_table[j].ammo = 3;
    for (i32 k = 0; k < 3; ++k) {
        object_table[j].weapon_shots = 1;
        wpn_fire(j);
    }
    EXPECT_EQ(count_made(shell), 2);
    EXPECT_NE(std::strstr(hud_alert_text, "has low ammo"), nullptr);
    placement_table[j].altitude = 0;
    world.run(1);
    EXPECT_EQ(object_table[j].ammo, 3);
    placement_table[j].altitude = 200;
    object_table[j].weapon_shots = 1;
    const i32 before = count_made(shell);
    wpn_fire(j);
    EXPECT_EQ(count_made(shell), before + 1);
}

TEST_F(Firing, SalvoOfFourGivesFourShotsOneOrZeroGiveOne) {
    for (const i32 shots : {4, 1, 0}) {
        SCOPED_TRACE(shots);
        const i32 a = armed(tank, 300.0f, 300.0f, SIDE_OWN, 1, shots);
        const i32 b = world.spawn(tank, 1500.0f, 300.0f, 0, SIDE_OTHER);
        object_table[b].unit_health = 100000;
        object_table[a].target = b;
        wpn_fire(a);
        // Each shot of a salvo fires the next from itself within 7 steps; none
        // reaches the far target in this time.
        world.run(25);
        EXPECT_EQ(count_made(shell), shots >= 2 ? shots : 1);
        empty_world();
        ASSERT_EQ(count_made(shell), 0);
    }
}

TEST_F(Firing, NegativeOrdnanceMarksTheTargetButSpawnsNothing) {
    const i32 a = armed(tank, 300.0f, 300.0f, SIDE_OWN);
    const i32 b = world.spawn(tank, 600.0f, 300.0f, 0, SIDE_OTHER);
    object_table[a].target = b;
    object_table[a].weapon_def = -1;
    wpn_fire(a);
    EXPECT_EQ(object_table[b].engage_timer, 3);
    EXPECT_EQ(object_table[b].fire_target, a);
    EXPECT_EQ(count_made(shell), 0);
}

// A negative shot count means the firing object is spent by its shot: the
// count is kept (only 0 and 1 are cleared), the shell is credited to the
// carrier the shooter rides in (or to nobody), and a passenger weapon goes.
TEST_F(Firing, AShooterWithANegativeShotCountIsUsedUpByItsShot) {
    const i32 team = world.add_def(6, "Team", DEF_TYPE_LAND, 1.0f, ARMOR_PASSENGER_WEAPON);
    const struct {
        const char* name;
        bool passenger_weapon;  // an ARMOR-12 shooter, else a tank
        bool aboard;            // riding in a carrier
        bool spent;             // killed by its shot
    } cases[] = {
        {"a tank on its own", false, false, false},
        {"a tank aboard a carrier", false, true, false},
        {"a passenger weapon aboard a carrier", true, true, true},
        {"a passenger weapon on its own", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const i32 a = armed(c.passenger_weapon ? team : tank, 300.0f, 300.0f, SIDE_OWN, 30, -1);
        const i32 carrier = world.spawn(tank, 300.0f, 300.0f, 0, SIDE_OWN);
        if (c.aboard) object_table[a].boarding_carrier = carrier + 1;
        const i32 b = world.spawn(tank, 600.0f, 300.0f, 0, SIDE_OTHER);
        object_table[a].target = b;
        wpn_fire(a);
        ASSERT_EQ(count_made(shell), 1);
        EXPECT_EQ(object_table[last_made(shell)].shooter, c.aboard ? carrier : 0);
        const bool gone = obj_row_is_free(a) || object_table[a].process == obj_state_end;
        EXPECT_EQ(gone, c.spent);
        if (!c.spent) EXPECT_EQ(object_table[a].weapon_shots, -1);
        empty_world();
        ASSERT_EQ(count_made(shell), 0);
    }
}

// A shot with no target goes to the point the shooter was told to fire at
// (an order to fire at the ground), not on along its heading to the end of
// its reach.
TEST_F(Firing, AShotWithoutATargetEndsAtTheShootersAimPoint) {
    const i32 a = armed(tank, 300.0f, 300.0f, SIDE_OWN);
    object_table[a].target = -1;
    object_table[a].aim_x = 500;
    object_table[a].aim_y = 300;
    object_table[a].drawn_x = 300;  // the place it is drawn at holds its muzzle
    object_table[a].drawn_y = 300;
    wpn_fire(a);
    i32 p = 0;
    for (i32 r = 0; r < object_count; ++r)
        if (object_table[r].def == shell && !obj_row_is_free(r)) p = r;
    ASSERT_GT(p, 0);
    f32 last_x = 0.0f;
    for (i32 step = 0; step < 60 && !obj_row_is_free(p) && object_table[p].process != obj_state_end; ++step) {
        world.run(1);
        last_x = placement_table[p].x;
    }
    EXPECT_NEAR(last_x, 500.0f, 10.0f);
}

// The barrel sits where the body or its turret points: a weapon that fires
// along its aim without turning the body (flag 4) still leaves from the
// hull's own muzzle, and a turret carries the muzzle round with it. The
// shell starts at the muzzle, so its first position shows where that is.
TEST_F(Firing, TheMuzzleTurnsWithTheHullOrTheTurretNotWithTheAim) {
    struct Case {
        const char* what;
        i32 weapon_flags;
        bool turret;
        i32 hull_heading;  // the heading of a plain shooter with the same muzzle
    } cases[] = {
        {"plain", 0, false, 0},
        {"fires along its aim", WEAPON_TURRET_FIRE, false, 0},
        {"aimed turret", 0, true, 2048},
        {"aimed turret firing along its aim", WEAPON_TURRET_FIRE, true, 2048},
    };
    const i32 gunner = world.add_def(10, "Gunner", DEF_TYPE_LAND, 2.0f);
    resource_def_table[gunner].vectors[2] = 24.0f;  // muzzle 24 to the side, 10 ahead
    resource_def_table[gunner].vectors[3] = 10.0f;
    const auto muzzle = [&](const Case& c, i32 heading, f32* x, f32* y) {
        ResourceDef& d = resource_def_table[gunner];
        d.rotate_link = c.turret ? DEF_TURRET_AIMED : 0;
        d.link_count = c.turret ? 1 : 0;
        d.link_graphic[0] = d.graphic;
        const i32 a = armed(gunner, 400.0f, 400.0f, SIDE_OWN);
        ObjectRecord& o = object_table[a];
        o.weapon_flags = c.weapon_flags;
        o.target = -1;
        o.drawn_x = 400;
        o.drawn_y = 400;
        o.drawn_heading = heading;
        placement_table[a].target_heading = 1024;  // the aim: a quarter turn off the hull
        if (c.turret) {
            ASSERT_GE(o.part_count, 1);
            placement_table[o.part_rows[0]].heading = 2048;
        }
        wpn_fire(a);
        const i32 p = last_made(shell);
        ASSERT_GT(p, 0);
        *x = placement_table[p].x;
        *y = placement_table[p].y;
        empty_world();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f32 x = 0.0f, y = 0.0f, want_x = 1.0f, want_y = 1.0f;
        muzzle(c, 0, &x, &y);
        muzzle(Case{"reference", 0, false, 0}, c.hull_heading, &want_x, &want_y);
        EXPECT_EQ(x, want_x);
        EXPECT_EQ(y, want_y);
    }
}

// A layer's charge fired from the ground goes over the shooter's back and is
// lobbed, whatever the shooter carries against ground targets.
TEST_F(Firing, ALayersChargeFromTheGroundIsThrownBackwards) {
    const i32 charge = world.add_def(11, "Charge", DEF_TYPE_BARRIER, 6.0f, ARMOR_BARRIER_LAYER);
    const i32 ground_gun = world.add_def(12, "GroundGun", DEF_TYPE_PROJECTILE, 10.0f);
    const struct {
        const char* what;
        i32 ground_weapon;  // slot 3's ordnance: none gives ground-weapon class 0
    } cases[] = {{"no ground weapon", 0}, {"a ground weapon", ground_gun}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const i32 a = armed(tank, 400.0f, 400.0f, SIDE_OWN);
        ObjectRecord& o = object_table[a];
        o.slot_weapon[3] = c.ground_weapon;
        ASSERT_EQ(ai_ground_weapon_class(a) != 0, c.ground_weapon != 0);
        o.weapon_def = charge;
        o.target = -1;
        o.drawn_x = 400;
        o.drawn_y = 400;
        o.drawn_heading = 0;
        wpn_fire(a);
        const i32 p = last_made(charge);
        ASSERT_GT(p, 0);
        EXPECT_TRUE((object_table[p].flags & OBJF_LOBBED) != 0);
        EXPECT_LT(object_table[p].vel_x, 0.0f);  // the shooter faces +x
        EXPECT_LT(object_table[p].aim_x, 400);
        empty_world();
    }
}

TEST_F(Firing, RefusalsFireNothing) {
    const i32 a = armed(tank, 300.0f, 300.0f, SIDE_OWN);
    const i32 dead = world.spawn(tank, 600.0f, 300.0f, 0, SIDE_OTHER);
    placement_table[dead].side = SIDE_NEUTRAL;
    object_table[a].target = dead;
    object_table[a].weapon_shots = 3;
    wpn_fire(a);
    EXPECT_EQ(object_table[a].weapon_shots, 0);
    object_table[a].target = -1;
    object_table[a].weapon_def = shell | 0x8000;  // a passenger's weapon, and nobody aboard
    wpn_fire(a);
    EXPECT_EQ(count_made(shell), 0);
}

TEST_F(Firing, SiloWithoutMissileFiresOnlyAReplayedLaunch) {
    const i32 s = armed(silo, 300.0f, 300.0f, SIDE_OTHER);
    object_table[s].weapon_def = missile;
    wpn_fire(s);
    EXPECT_EQ(count_made(missile), 0);
    net_state = NET_STATE_CLIENT;
    const i32 sender_id = 0x800000 | (2 << 24) | 77;
    pending_launch_id = sender_id;
    wpn_fire(s);
    ASSERT_EQ(count_made(missile), 1);
    i32 m = 0;
    for (i32 r = 0; r < object_count; ++r)
        if (object_table[r].def == missile) m = r;
    EXPECT_EQ(object_table[m].id, sender_id);
    EXPECT_EQ(object_table[m].owner, 2);
    EXPECT_EQ(placement_table[m].kind, PLACE_KIND_OBJECT);
    EXPECT_EQ(pending_launch_id, 0);
}

TEST_F(Firing, RecoilSettlesExactlyAtRest) {
    const i32 part = world.spawn(tank, 300.0f, 300.0f, 0, SIDE_OWN);
    object_table[part].vel_x = -4.0f;
    object_table[part].vel_y = 1.5f;
    object_table[part].process = wpn_state_drift_stop;
    i32 steps = 0;
    while (object_table[part].process && steps < 20) {
        wpn_state_drift_stop(part);
        ++steps;
    }
    EXPECT_EQ(steps, 8);
    EXPECT_EQ(object_table[part].vel_x, 0.0f);
    EXPECT_EQ(object_table[part].vel_y, 0.0f);
}

TEST_F(Firing, FireOrdnanceWaitsForItsCooldownAndItsAim) {
    const i32 a = armed(tank, 300.0f, 300.0f, SIDE_OWN);
    const i32 b = world.spawn(tank, 600.0f, 300.0f, 0, SIDE_OTHER);
    object_table[a].target = b;
    object_table[a].fire_count = 2;
    object_table[a].process = wpn_state_fire_ordnance;
    wpn_state_fire_ordnance(a);
    EXPECT_EQ(count_made(shell), 0) << "cooling down";
    object_table[a].fire_count = 0;
    placement_table[a].heading = 2048;  // facing away
    wpn_state_fire_ordnance(a);
    EXPECT_EQ(count_made(shell), 0) << "not aimed";
    EXPECT_EQ(object_table[a].fire_count, 8);
    object_table[a].fire_count = 0;
    placement_table[a].heading = 0;
    wpn_state_fire_ordnance(a);
    EXPECT_EQ(count_made(shell), 1);
    EXPECT_EQ(object_table[a].process, wpn_run_next_order);
}

// The pursuit hands a unit over to the firing state once the whole-unit
// distance is within reach; the firing state counts in whole units too, so
// a target up to a unit past the reach is fired at, not stood before for
// ever.
TEST_F(Firing, FireOrdnanceCountsItsReachInWholeUnits) {
    const struct {
        i32 dx, dy;
        bool fires;
    } cases[] = {
        {400, 0, true},      // exactly the reach
        {300, 265, true},    // 400.28
        {300, 266, true},    // 400.94
        {301, 266, false},   // 401.69
        {0, -401, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        const i32 a = armed(tank, 1000.0f, 1000.0f, SIDE_OWN);
        const i32 b = world.spawn(tank, 1000.0f + c.dx, 1000.0f + c.dy, 0, SIDE_OTHER);
        ObjectRecord& o = object_table[a];
        o.target = b;
        o.weapon_flags |= WEAPON_TURRET_FIRE;  // the aim does not count
        o.process = wpn_state_fire_ordnance;
        wpn_state_fire_ordnance(a);
        EXPECT_EQ(count_made(shell), c.fires ? 1 : 0);
        empty_world();
    }
}

TEST_F(Firing, FireOnceWaitsTenStepsOnTheGround) {
    const i32 a = armed(tank, 300.0f, 300.0f, SIDE_OWN);
    const i32 b = world.spawn(tank, 600.0f, 300.0f, 0, SIDE_OTHER);
    object_table[a].target = b;
    object_table[a].process = wpn_state_fire_once;
    object_table[a].saved_process = wpn_state_fire_once;
    for (i32 k = 0; k < 9; ++k) wpn_state_fire_once(a);
    EXPECT_EQ(count_made(shell), 0);
    EXPECT_EQ(object_table[b].engage_timer, 1);
    wpn_state_fire_once(a);
    EXPECT_EQ(count_made(shell), 1);
    EXPECT_EQ(object_table[a].process, wpn_run_next_order);
}

// Two enemy tanks standing guard within reach of each other: each finds the
// other, chooses its gun by itself and fires until one is gone.
TEST_F(Firing, TwoTanksFightUntilOneDies) {
    ResourceDef& d = resource_def_table[tank];
    d.linked_defs[0] = shell;  // one gun against ground targets, 400 long
    d.slot_flags[0] = WEAPON_HITS_GROUND;
    d.slot_p4[0] = 400;
    d.slot_p2[0] = 30;
    d.shot_count[0] = 1;
    d.visual_range = 500;
    d.stealth_factor = 100;
    const i32 a = world.spawn(tank, 300.0f, 300.0f, 0, SIDE_OWN);
    const i32 b = world.spawn(tank, 500.0f, 300.0f, 2048, SIDE_OTHER);
    for (const i32 r : {a, b}) {
        object_table[r].army = placement_table[r].side;
        object_table[r].counted = 1;
        object_table[r].process = ai_state_wait_and_defend;
    }
    object_table[a].unit_health = 100;
    object_table[b].unit_health = 40;
    i32 step = 0;
    for (; step < 400; ++step) {
        world.run(1);
        if (placement_table[a].side == SIDE_NEUTRAL || placement_table[b].side == SIDE_NEUTRAL) break;
    }
    ASSERT_LT(step, 400);
    const bool a_won = placement_table[b].side == SIDE_NEUTRAL;
    EXPECT_TRUE(a_won) << "the weaker tank goes first";
    EXPECT_EQ(object_table[a].target, b);
    EXPECT_EQ(object_table[a].weapon_def, shell);
    EXPECT_EQ(object_table[a].kills, 1);
    EXPECT_EQ(object_table[a].vehicle_kills, 1);
    EXPECT_EQ(stats_lost(ASSET_LAND, SIDE_OTHER), 1);
    EXPECT_EQ(stats_lost(ASSET_LAND, SIDE_OWN), 0);
}

}  // namespace

}  // namespace weapons_test_cpp
