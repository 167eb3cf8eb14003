// Aircraft manoeuvres and evasion: the reaction test with its key latch,
// flight from a stronger attacker, the dive and its crash, the decoy, the
// separation of aircraft meeting at one height, and altitude smoothing; run
// on tiny painted maps.
#include <gtest/gtest.h>

#include <cstring>

#include "ai/auto_engage.h"
#include "ai/behaviour_move.h"
#include "ai/behaviour_wait.h"
#include "ai/damage.h"
#include "ai/launchers.h"
#include "ai/manoeuvres.h"
#include "ai/process_tests.h"
#include "ai/state_codes.h"
#include "ai/weapon_reach.h"
#include "host/keys.h"
#include "map/terrain_classes.h"
#include "net/net_state.h"
#include "platform/input.h"
#include "sim/armour_classes.h"
#include "sim/objects.h"
#include "sim/projectiles.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "sim/weapons.h"
#include "support/scenario.h"
#include "ui/selection.h"

namespace manoeuvres_test_cpp {

namespace {

// Windows virtual-key codes, used as indexes into keys_polled_held to fake a key that is down.
constexpr i32 KEY_F2 = 0x71;
constexpr i32 KEY_F4 = 0x73;

// Shared ground for the tests: a seeded world with a flat dirt map, a few definitions, and helpers
// that spawn units already in a given state. Keys, the key latch, supply and the network state are
// globals that outlive a test, so they are put back around each one.
class Manoeuvres : public ::testing::Test {
protected:
    Scenario world{11};
    // Definition rows handed back by add_def, kept so that the tests can spawn from them and count
    // objects by them.
    i32 plane_def = 0, tank_def = 0, gun_def = 0, bullet_def = 0, missile_def = 0, bunker_def = 0;

    void SetUp() override {
        world.flat_map(8, 8, TERRAIN_HARD_DIRT);
        plane_def = world.add_def(1, "Plane", DEF_TYPE_AIR, 4.0f, 0, 12.0f);
        tank_def = world.add_def(2, "Rifleman", DEF_TYPE_LAND, 2.0f, ARMOR_INFANTRY, 10.0f);
        bunker_def = world.add_def(9, "Bunker", DEF_TYPE_LAND, 2.0f, ARMOR_NONE, 10.0f);
        gun_def = world.add_def(3, "Gun", DEF_TYPE_PROJECTILE, 10.0f);
        bullet_def = world.add_def(4, "Bullet", DEF_TYPE_SMALLBULLET, 0.0f);
        missile_def = world.add_def(5, "Missile", DEF_TYPE_PROJECTILE, 10.0f);
        // The row numbers of these three are dropped. Code that wants them looks them up by name,
        // as the crash test does with MediumSplash, so the spelling must stay as it is.
        world.add_def(6, "SmokePuf", DEF_TYPE_GENERIC, 0.0f);
        world.add_def(7, "Frag2", DEF_TYPE_GENERIC, 0.0f);
        world.add_def(8, "MediumSplash", DEF_TYPE_GENERIC, 0.0f);
        // With no supply neither side can pay for a decoy; a test that wants a paid one sets the
        // amount itself.
        side_supply_table[0] = side_supply_table[1] = 0;
        // view_keys is the latch that tells a fresh key press from one held since the last step.
        // Zero makes the next key down count as fresh.
        view_keys = 0;
        std::memset(keys_polled_held, 0, sizeof keys_polled_held);
    }
    // Runs after a failed ASSERT too, so a test that stopped with a key down or in a network state
    // does not pass that on to the next.
    void TearDown() override {
        std::memset(keys_polled_held, 0, sizeof keys_polled_held);
        view_keys = 0;
        net_state = NET_STATE_OFF;
        side_supply_table[0] = side_supply_table[1] = 0;
    }

    i32 plane(f32 x, f32 y, i32 altitude, i32 side = SIDE_OWN) {
        const i32 r = world.spawn(plane_def, x, y, 0, side, altitude);
        object_table[r].mode_byte = MODE_PLANE;
        // state_data_4 is the height that altitude smoothing steers for. Setting it to the spawn
        // height keeps the plane level when the world is stepped, instead of drifting to some
        // other goal.
        object_table[r].state_data_4 = altitude;
        return r;
    }
    i32 tank(f32 x, f32 y, i32 side = SIDE_OWN) { return world.spawn(tank_def, x, y, 0, side, 0); }
    // A gun of the given reach in every slot.
    void arm(i32 row, i32 reach) {
        ObjectRecord& o = object_table[row];
        // Filling all slots with the same gun means a test does not depend on which slot the code
        // under test looks at.
        for (i32 s = 0; s < OBJ_WEAPON_SLOTS; ++s) {
            o.slot_weapon[s] = gun_def;
            o.slot_p4[s] = reach;
            o.slot_flags[s] = WEAPON_HITS_GROUND | WEAPON_HITS_AIR;
        }
    }
    // A unit with the given health, fired at by the attacker a moment ago.
    void hurt(i32 row, i32 percent, i32 attacker) {
        ObjectRecord& o = object_table[row];
        // With health and maximum both 100 and no steps lost, the damage alone fixes the
        // percentage: asking for 39 writes a damage of 61.
        o.max_health = 100;
        o.unit_health = 100;
        o.units_lost = 0;
        o.unit_damage = 100 - percent;
        o.engage_timer = 3;
        o.fire_target = attacker;
        // Reactions leave their cooldown in engage_data, so it is cleared to let the unit react at
        // once.
        o.engage_data = 0;
    }
    // Rows in obj_state_end are left out: they may still be live in the table, but their object is
    // on its way out. Tests compare the count before and after an action, so objects left from
    // earlier cases cancel out.
    static i32 count_of(i32 def) {
        i32 n = 0;
        for (i32 r = 0; r < object_count; ++r)
            if (obj_live_row(r) && object_table[r].def == def && object_table[r].process != obj_state_end) ++n;
        return n;
    }
};

TEST_F(Manoeuvres, HealthPercentCountsDamageStepsAndDamage) {
    const i32 row = tank(400, 400);
    ObjectRecord& o = object_table[row];
    EXPECT_EQ(ai_health_percent(row), 100);
    // Two lost steps of 50 and a damage of 22 leave 200 - 100 - 22 = 78 of 200, which is 39
    // percent.
    o.max_health = 200;
    o.unit_health = 50;
    o.units_lost = 2;
    o.unit_damage = 22;
    EXPECT_EQ(ai_health_percent(row), 39);
}

// Pins the limits of flight on the ground. Below 40 percent a unit runs even if it can shoot back;
// at exactly 40 it runs only when the attacker is out of its reach; at 90 it stands even unarmed.
// Fixed objects and both ends of a network game never start a run here.
TEST_F(Manoeuvres, BadlyHurtOrOutgunnedGroundUnitsRunFromTheirAttacker) {
    const struct {
        const char* what;
        i32 health;
        i32 own_reach;  // 0: unarmed
        bool fixed;
        u8 mode;
        i32 net;
        bool runs;
    } cases[] = {
        {"39 % runs even when it could answer", 39, 2000, false, 0, NET_STATE_OFF, true},
        {"39 % runs from an attacker out of its reach", 39, 0, false, 0, NET_STATE_OFF, true},
        {"40 % runs from an attacker out of its reach", 40, 0, false, 0, NET_STATE_OFF, true},
        {"40 % stands when it can answer", 40, 2000, false, 0, NET_STATE_OFF, false},
        {"a grounded helicopter at 40 % does not run", 40, 0, false, MODE_HELICOPTER, NET_STATE_OFF, false},
        {"90 % stands", 90, 0, false, 0, NET_STATE_OFF, false},
        {"10 % runs", 10, 0, false, 0, NET_STATE_OFF, true},
        {"a fixed land object stays", 10, 0, true, 0, NET_STATE_OFF, false},
        {"a client decides no flight", 39, 0, false, 0, NET_STATE_CLIENT, false},
        {"nor does the host", 39, 0, false, 0, NET_STATE_HOST, false},
    };
    for (const auto& c : cases) {
        const i32 attacker = tank(700, 400, SIDE_OTHER);
        // The attacker stands 300 units east, so an own_reach of 2000 covers it and 0 leaves the
        // unit unarmed. The fixed case takes the bunker, whose armour class is ARMOR_NONE where
        // the rifleman has ARMOR_INFANTRY.
        const i32 row = c.fixed ? world.spawn(bunker_def, 400, 400) : tank(400, 400);
        object_table[row].mode_byte = c.mode;
        if (c.own_reach > 0) arm(row, c.own_reach);
        hurt(row, c.health, attacker);
        object_table[attacker].target = row;
        const ObjectProcess before = object_table[row].process;
        // The network state is set for this one call only, so the clean-up step at the end of the
        // case runs as single play.
        net_state = c.net;
        const i32 result = ai_try_air_manoeuvre(row);
        net_state = NET_STATE_OFF;
        EXPECT_EQ(result, c.runs ? 1 : 0) << c.what;
        EXPECT_EQ(object_table[row].process == ai_state_run_away, c.runs) << c.what;
        // A run must remember what the unit was doing, to go back to it later, and whom it flees
        // from; target_2 holds the attacker.
        if (c.runs) {
            EXPECT_EQ(object_table[row].saved_process, before) << c.what;
            EXPECT_EQ(object_table[row].target_2, attacker) << c.what;
        }
        // Both units are removed and a step is run before the next case, which puts its own pair
        // on the same spots.
        obj_kill(row);
        obj_kill(attacker);
        world.run(1);
    }
}

TEST_F(Manoeuvres, TheRunEndsWhenThePursuerTurnsToAnotherTarget) {
    const i32 attacker = tank(700, 400, SIDE_OTHER);
    const i32 other = tank(1200, 1200);
    const i32 row = tank(400, 400);
    // A process chosen by hand, so that the last checks can tell a return to the saved process
    // from a fall back to a default one.
    object_table[row].process = ai_state_wait_and_defend;
    object_table[attacker].target = row;
    hurt(row, 30, attacker);
    ASSERT_EQ(ai_try_air_manoeuvre(row), 1);
    const f32 start = placement_table[row].x;
    for (i32 n = 0; n < 20; ++n) {
        object_table[row].engage_data = 0;
        ai_state_run_away(row);
        world.run(1);
        if (!obj_live_row(row)) break;
    }
    // Unless the unit is still running at this point, the checks after the pursuer turns away
    // would prove nothing about what ends the run.
    ASSERT_EQ(object_table[row].process, ai_state_run_away);
    EXPECT_LT(placement_table[row].x, start) << "it runs away from the attacker in the east";
    object_table[attacker].target = other;
    // One direct call with no world step around it: the handler itself must notice that the
    // attacker aims elsewhere, restore the saved process, clear target_2 and stop the unit.
    ai_state_run_away(row);
    EXPECT_EQ(object_table[row].process, ai_state_wait_and_defend);
    EXPECT_EQ(object_table[row].target_2, -1);
    EXPECT_EQ(object_table[row].vel_x, 0.0f);
}

TEST_F(Manoeuvres, F2HeldForManyStepsDivesOnce) {
    const i32 row = plane(1280, 1280, 500);
    object_table[row].process = ai_state_handler_of(STATE_AIR_MANOEUVRES);
    object_table[row].alt_delta = 3;
    object_table[row].speed = 4.0f;
    object_table[row].selection = 1;
    // The key goes down once and is never released, so any second dive within the 200 steps would
    // mean that the latch had let a held key through. A dive takes about 65 steps, which leaves
    // time for one.
    keys_polled_held[KEY_F2] = 1;
    i32 dives = 0;
    bool diving = false;
    for (i32 n = 0; n < 200 && obj_live_row(row); ++n) {
        world.run(1);
        const bool now = object_table[row].process == ai_state_looping;
        // Counts beginnings of dives, not steps spent diving: only a change from not diving to
        // diving adds one.
        if (now && !diving) ++dives;
        diving = now;
    }
    EXPECT_EQ(dives, 1);
    // The loop also ends early if the plane is lost, and the checks below would then read a dead
    // row.
    ASSERT_TRUE(obj_live_row(row));
    EXPECT_EQ(object_table[row].process, ai_state_handler_of(STATE_AIR_MANOEUVRES)) << "the dive came back";
    EXPECT_GT(placement_table[row].altitude, 10);
}

TEST_F(Manoeuvres, TheManoeuvreKeysNeedAFlyingSelectedPlane) {
    // Each refused case differs from the first one in a single field, so a failure names the
    // condition that broke.
    const struct {
        const char* what;
        i32 altitude;
        i32 selection;
        u8 mode;
        i32 armor;
        i32 latch;
        bool dives;
    } cases[] = {
        {"selected plane aloft", 200, 1, MODE_PLANE, 0, 0, true},
        {"not selected", 200, 0, MODE_PLANE, 0, 0, false},
        {"key held since the last step", 200, 1, MODE_PLANE, 0, 1, false},
        {"on the ground", 1, 1, MODE_PLANE, 0, 0, false},
        {"a helicopter", 200, 1, MODE_HELICOPTER, 0, 0, false},
        {"too heavy for aerobatics", 200, 1, MODE_PLANE, ARMOR_NO_AEROBATICS, 0, false},
    };
    for (const auto& c : cases) {
        // The armour class sits in the definition that all planes here share, so it is written for
        // every case, and cleared after the loop.
        resource_def_table[plane_def].armor_class = c.armor;
        const i32 row = plane(1000, 1000, c.altitude);
        object_table[row].selection = c.selection;
        object_table[row].mode_byte = c.mode;
        // A nonzero engage_data must not keep the key from working. The start value differs from
        // the 15 expected after a dive, so that check cannot pass on a value left untouched.
        object_table[row].engage_data = 5;
        // Set anew for each case because F2 stays down throughout the loop, the steps between
        // cases included; only this value decides whether the press counts as fresh.
        view_keys = c.latch;
        keys_polled_held[KEY_F2] = 1;
        ai_try_air_manoeuvre(row);
        EXPECT_EQ(object_table[row].process == ai_state_looping, c.dives) << c.what;
        if (c.dives) {
            EXPECT_EQ(object_table[row].engage_data, 15) << c.what;
            EXPECT_EQ(object_table[row].saved_process, ai_state_wait_for_orders) << c.what;
        }
        obj_kill(row);
        world.run(1);
    }
    resource_def_table[plane_def].armor_class = 0;
}

// F2 pressed over a selected plane that is chasing a target, or carrying on
// after an attack run whose target is gone, dives it on the first step the
// key is down. In a network game only the machine whose plane it is steers
// it by the keys, which it then announces; a plane of another machine's side
// that this player has selected is left alone, or the copies would part.
TEST_F(Manoeuvres, TheDiveKeyWorksInPursuitAndAfterAnAttackRun) {
    const struct {
        const char* what;
        ObjectProcess process;
        i32 net;
        u8 side;
        bool dives;
    } cases[] = {
        {"pursuit", ai_follow_target_step, NET_STATE_OFF, SIDE_OWN, true},
        {"after an attack run", ai_state_continue_motion, NET_STATE_OFF, SIDE_OWN, true},
        {"pursuit, another machine's plane", ai_follow_target_step, NET_STATE_HOST, SIDE_OTHER, false},
        {"after a run, another machine's plane", ai_state_continue_motion, NET_STATE_HOST, SIDE_OTHER, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        net_state = c.net;
        const i32 row = plane(1000, 1000, 200, c.side);
        ObjectRecord& o = object_table[row];
        // The other machine's planes are selected as well, so that the side is what decides and
        // not a missing selection.
        o.selection = 1;
        o.speed = o.max_speed = 4.0f;
        o.vel_x = 4.0f;
        o.target = -1;
        o.process = c.process;
        // Clears what an earlier case may have latched, so F2 is a fresh press here.
        view_keys = 0;
        keys_polled_held[KEY_F2] = 1;
        // The handler is called exactly once: the dive has to start in that call, not some steps
        // later.
        c.process(row);
        EXPECT_EQ(o.process == ai_state_looping, c.dives);
        keys_polled_held[KEY_F2] = 0;
        net_state = NET_STATE_OFF;
        obj_kill(row);
        world.run(1);
    }
}

// The price is 50 and the side must own more than that: 50 buys nothing and stays 50, 51 buys one
// decoy and leaves 1, 120 leaves 70. The rule is the same whether the key or a reaction asks.
TEST_F(Manoeuvres, ADecoyCostsFiftySupplyAndOnlyASideWithMorePays) {
    const struct {
        i32 supply;
        bool by_key;
        i32 decoys;
        i32 left;
    } cases[] = {
        {50, true, 0, 50},
        {51, true, 1, 1},
        {50, false, 0, 50},
        {120, false, 1, 70},
    };
    for (const auto& c : cases) {
        const i32 row = plane(1000, 1000, 200);
        object_table[row].selection = 1;
        side_supply_table[0] = c.supply;
        // A decoy from an earlier case may still be burning, so only the difference counts.
        const i32 before = count_of(bullet_def);
        if (c.by_key) {
            keys_polled_held[KEY_F4] = 1;
            // The call returns 1 even with a supply of 50, where no decoy comes out: the key press
            // was taken, whether or not it could be paid for.
            EXPECT_EQ(ai_try_air_manoeuvre(row), 1) << c.supply;
            keys_polled_held[KEY_F4] = 0;
        } else {
            ai_apply_unit_reaction(row, 0, REACTION_DECOY);
        }
        EXPECT_EQ(count_of(bullet_def) - before, c.decoys) << c.supply << (c.by_key ? " by key" : " by reaction");
        EXPECT_EQ(side_supply_table[0], c.left) << c.supply;
        // The cooldown starts only when a decoy was really launched; a refused one leaves
        // engage_data at 0.
        EXPECT_EQ(object_table[row].engage_data, c.decoys ? REACTION_COOLDOWN : 0) << c.supply;
        obj_kill(row);
        world.run(1);
    }
}

TEST_F(Manoeuvres, ADecoyIsPaidFromThePlanesOwnSide) {
    // Fill the low rows first so that neither side's number is also the row
    // of a plane of that side.
    for (i32 n = 0; n < 3; ++n) tank(300.0f + 40.0f * static_cast<f32>(n), 300.0f, SIDE_OWN);
    // Slot 0 of the supply table is for SIDE_OWN and slot 1 for SIDE_OTHER. The cases give 120 to
    // one side and nothing to the other, so paying from the wrong slot shows up both in the decoy
    // count and in what is left.
    const struct {
        i32 side, own_supply, other_supply, decoys, own_left, other_left;
    } cases[] = {
        {SIDE_OTHER, 0, 120, 1, 0, 70},
        {SIDE_OTHER, 120, 0, 0, 120, 0},
        {SIDE_OWN, 0, 120, 0, 0, 120},
        {SIDE_OWN, 120, 0, 1, 70, 0},
    };
    for (const auto& c : cases) {
        const i32 row = plane(1000, 1000, 200, c.side);
        side_supply_table[0] = c.own_supply;
        side_supply_table[1] = c.other_supply;
        const i32 before = count_of(bullet_def);
        ai_apply_unit_reaction(row, 0, REACTION_DECOY);
        EXPECT_EQ(count_of(bullet_def) - before, c.decoys) << "side " << c.side << ", " << c.own_supply;
        EXPECT_EQ(side_supply_table[0], c.own_left) << "side " << c.side;
        EXPECT_EQ(side_supply_table[1], c.other_left) << "side " << c.side;
        obj_kill(row);
        world.run(1);
    }
}

// A shot is drawn off only if it aims at this plane, is in one of the two flight processes and is
// placed as a projectile. The last three shots each fail one of these conditions and must keep
// target and process.
TEST_F(Manoeuvres, EveryShellAndMissileChasingThePlaneTurnsToTheDecoy) {
    const i32 row = plane(1000, 1000, 200);
    const i32 bystander = tank(300, 300);
    struct Shot {
        i32 target;
        ObjectProcess process;
        u8 kind;
        bool turns;
    } shots[] = {
        {row, fx_state_projectile, PLACE_KIND_PROJECTILE, true},
        {row, fx_state_guided_missile, PLACE_KIND_PROJECTILE, true},
        {bystander, fx_state_guided_missile, PLACE_KIND_PROJECTILE, false},
        {row, fx_state_guided_missile, PLACE_KIND_SMOKE, false},
        {row, wpn_impact, PLACE_KIND_PROJECTILE, false},
    };
    i32 rows[5] = {};
    for (i32 k = 0; k < 5; ++k) {
        rows[k] = world.spawn(missile_def, 600.0f + 10.0f * k, 600.0f, 0, SIDE_OTHER, 100);
        object_table[rows[k]].target = shots[k].target;
        object_table[rows[k]].process = shots[k].process;
        placement_table[rows[k]].kind = shots[k].kind;
    }
    // Launching asks for no supply by itself: the fixture left the side with 0 and the decoy still
    // goes out. The price belongs to the callers tested above.
    ASSERT_EQ(ai_launch_decoy(row), 1);
    i32 decoy = -1;
    for (i32 r = 0; r < object_count; ++r)
        if (obj_live_row(r) && object_table[r].def == bullet_def) decoy = r;
    ASSERT_GT(decoy, 0);
    EXPECT_EQ(object_table[decoy].process, ai_state_bullet_flight);
    EXPECT_EQ(placement_table[decoy].side, SIDE_OWN);
    // The plane heads along positive x at heading 0, so behind it is 1000 - 12 = 988, with 12 the
    // size given to the plane's definition.
    EXPECT_FLOAT_EQ(placement_table[decoy].x, 1000.0f - 12.0f) << "the plane's size behind it";
    for (i32 k = 0; k < 5; ++k) {
        EXPECT_EQ(object_table[rows[k]].target == decoy, shots[k].turns) << k;
        // A plain shell cannot follow a new target, so turning it also changes its process to that
        // of a guided missile; a missile that was guided already keeps its own.
        if (shots[k].turns) EXPECT_EQ(object_table[rows[k]].process, fx_state_guided_missile) << k;
        else EXPECT_EQ(object_table[rows[k]].process, shots[k].process) << k;
    }
    // The definition is checked along with the row, because the row may stay or come back in use
    // under another definition once the decoy is gone.
    for (i32 n = 0; n < 60 && obj_live_row(decoy) && object_table[decoy].def == bullet_def; ++n) world.run(1);
    EXPECT_TRUE(!obj_live_row(decoy) || object_table[decoy].def != bullet_def) << "the decoy burns out";
}

TEST_F(Manoeuvres, ADiveThatComesDownCrashesWithASplashOnlyOverWater) {
    const struct {
        i32 ground;
        i32 splashes;
    } cases[] = {{TERRAIN_OCEAN, 1}, {TERRAIN_RIVER, 1}, {TERRAIN_HARD_DIRT, 0}};
    const i32 splash_def = def_find_by_name("MediumSplash");
    for (const auto& c : cases) {
        world.flat_map(8, 8, c.ground);
        const i32 row = plane(1000, 1000, 30);
        // The dive's state is written by hand into a plane only 30 up, so that a single call of
        // the handler brings it to the ground.
        object_table[row].process = ai_state_looping;
        object_table[row].state_counter = 100;
        object_table[row].state_step = -600;
        const i32 before = count_of(splash_def);
        ai_state_looping(row);
        EXPECT_EQ(object_table[row].process, obj_state_end) << c.ground;
        // The crash also takes the plane from its owner: the ending row is neutral from then on.
        EXPECT_EQ(placement_table[row].side, SIDE_NEUTRAL) << c.ground;
        // Counted straight after the call, before a world step could move the splash on or end it.
        EXPECT_EQ(count_of(splash_def) - before, c.splashes) << c.ground;
        world.run(1);
    }
}

TEST_F(Manoeuvres, ADiveClimbsDivesAndComesBack) {
    const i32 row = plane(1000, 1000, 400);
    ObjectRecord& o = object_table[row];
    o.alt_delta = 4;
    o.speed = 4.0f;
    ai_apply_unit_reaction(row, 0, REACTION_DIVE);
    ASSERT_EQ(o.process, ai_state_looping);
    i32 highest = 0, steps = 0;
    // The handler is driven directly, so only the dive acts on the plane and each pass is one step
    // of it. The limit of 100 keeps a dive that never ends from hanging the test.
    while (o.process == ai_state_looping && steps < 100) {
        ai_state_looping(row);
        if (placement_table[row].altitude > highest) highest = placement_table[row].altitude;
        ++steps;
    }
    EXPECT_EQ(o.process, ai_state_wait_for_orders);
    // At two counts a step, 64 steps make 128, still short of 129; the 65th goes past it and ends
    // the dive.
    EXPECT_EQ(steps, 65) << "two counts a step, 129 counts";
    EXPECT_GT(highest, 800);
    EXPECT_LT(placement_table[row].altitude, highest);
    // The height goal after the dive is 256, not the 400 the plane was spawned with, so it does
    // not climb back to where it started.
    EXPECT_EQ(o.state_data_4, 256);
}

TEST_F(Manoeuvres, ALoopTurnsThePlaneRound) {
    const i32 row = plane(1000, 1000, 400);
    ObjectRecord& o = object_table[row];
    o.speed = 4.0f;
    ai_apply_unit_reaction(row, 0, REACTION_LOOP);
    ASSERT_EQ(o.process, ai_state_loop_and_follow);
    for (i32 n = 0; n < 400 && o.process == ai_state_loop_and_follow; ++n) ai_state_loop_and_follow(row);
    EXPECT_EQ(o.process, ai_state_wait_for_orders);
    // A full circle is 4096, so a plane that entered the loop at heading 0 leaves it at half a
    // circle, 2048.
    EXPECT_EQ(placement_table[row].heading, 2048);
    EXPECT_LT(o.vel_x, 0.0f) << "it flies back the way it came";
}

// The loop rolls the plane upside down on its way up; once it has turned
// round, the step levels it out again rather than banking it back over.
TEST_F(Manoeuvres, AfterALoopThePlaneFliesLevelAgain) {
    const i32 row = plane(1000, 1000, 400);
    ObjectRecord& o = object_table[row];
    o.speed = o.max_speed = 4.0f;
    o.selection = 1;
    keys_polled_held[VK_F3] = 1;
    ASSERT_EQ(ai_try_air_manoeuvre(row), 1);
    // Released before the steps below, so that they run without a key asking for another
    // manoeuvre.
    keys_polled_held[VK_F3] = 0;
    ASSERT_EQ(o.process, ai_state_loop_and_follow);
    i32 steps = 0, most_rolled = 0;
    while (o.process == ai_state_loop_and_follow && steps < 400) {
        // Whole world steps instead of direct handler calls, since the levelling out checked below
        // comes from the step and not from the loop's own handler.
        world.run(1);
        ++steps;
        // The roll goes negative on the way up, so the lowest value is the furthest roll; -2048 is
        // half of the 4096 circle.
        if (placement_table[row].roll < most_rolled) most_rolled = placement_table[row].roll;
    }
    ASSERT_NE(o.process, ai_state_loop_and_follow);
    EXPECT_EQ(most_rolled, -2048) << "half a turn over on the way up";
    world.run(100);
    ASSERT_TRUE(obj_live_row(row));
    EXPECT_EQ(placement_table[row].roll, 0);
    // Both values must be 0: a roll of 0 with another target would only be a plane passing through
    // level.
    EXPECT_EQ(o.target_roll, 0);
}

TEST_F(Manoeuvres, PlanesAtOneHeightWithin48VeerApart) {
    // The distance is rounded to a whole number before it is held against 48, and the heights must
    // be equal, so 200 and 201 do not meet. A plane ahead makes this one veer left, one behind
    // makes it veer right. If the plane ahead is already veering left, this one holds its course.
    const struct {
        const char* what;
        f32 dx, dy;
        i32 other_altitude;
        ObjectProcess other_process;
        ObjectProcess veer;  // null: none
    } cases[] = {
        {"48 apart ahead", 48, 0, 200, nullptr, ai_state_plane_veer_left},
        {"48.4 apart rounds to 48", 48.4f, 0, 200, nullptr, ai_state_plane_veer_left},
        {"48.5 apart rounds to 49", 48.5f, 0, 200, nullptr, nullptr},
        {"49 apart", 49, 0, 200, nullptr, nullptr},
        {"at 200 and 201", 10, 0, 201, nullptr, nullptr},
        {"48 apart behind", -48, 0, 200, nullptr, ai_state_plane_veer_right},
        {"behind, the other already veers right", -30, 0, 200, ai_state_plane_veer_right, ai_state_plane_veer_right},
        {"ahead, the other already veers left", 30, 0, 200, ai_state_plane_veer_left, nullptr},
    };
    for (const auto& c : cases) {
        const i32 row = plane(1000, 1000, 200);
        const i32 other = plane(1000 + c.dx, 1000 + c.dy, c.other_altitude);
        // Written again after the spawn so that the table holds the very fractions under test,
        // 48.4 and 48.5.
        placement_table[other].x = 1000.0f + c.dx;
        placement_table[other].y = 1000.0f + c.dy;
        if (c.other_process) object_table[other].process = c.other_process;
        // Positions were written straight into the table, so the grid that the search reads has to
        // be built again before the call.
        obj_grid_rebuild();
        const i32 started = ai_avoid_midair_collision(row);
        EXPECT_EQ(started, c.veer ? 1 : 0) << c.what;
        if (c.veer) {
            EXPECT_EQ(object_table[row].process, c.veer) << c.what;
            EXPECT_EQ(object_table[row].saved_process, ai_state_wait_for_orders) << c.what;
            EXPECT_EQ(object_table[row].state_counter, -1) << c.what;
            EXPECT_EQ(object_table[row].state_step, 682) << c.what;
        } else {
            EXPECT_EQ(object_table[row].process, ai_state_wait_for_orders) << c.what;
        }
        obj_kill(row);
        obj_kill(other);
        world.run(1);
    }
}

TEST_F(Manoeuvres, AVeerTurnsAwayAndComesBack) {
    const i32 row = plane(1000, 1000, 200);
    const i32 other = plane(1030, 1000, 200);
    object_table[row].speed = 4.0f;
    obj_grid_rebuild();
    ASSERT_EQ(ai_avoid_midair_collision(row), 1);
    ASSERT_EQ(object_table[row].process, ai_state_plane_veer_left);
    i32 steps = 0;
    while (object_table[row].process == ai_state_plane_veer_left && steps < 200) {
        ai_state_plane_veer_left(row);
        ++steps;
    }
    // Counting one a step from 48, the 16th step reaches 64 and the 17th passes it, which ends the
    // veer.
    EXPECT_EQ(steps, 17) << "from 48 to past 64";
    EXPECT_EQ(object_table[row].process, ai_state_wait_for_orders);
    // With the wanted heading equal to the actual one, no turn is left over to pull the plane
    // round after the veer.
    EXPECT_EQ(placement_table[row].target_heading, placement_table[row].heading);
    (void)other;
}

TEST_F(Manoeuvres, TheGridFindsWhatTheFullScanFinds) {
    // A crowd of aircraft on four heights, packed so that many meet.
    u32 seed = 12345;
    // A small generator of its own keeps the crowd the same on each run, whatever the simulation's
    // random numbers do. It takes the high bits because the low bits of such a generator repeat
    // after very few draws.
    const auto next = [&seed](u32 n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    i32 rows[200];
    for (i32& r : rows) {
        const f32 x = 300.0f + static_cast<f32>(next(600));
        const f32 y = 300.0f + static_cast<f32>(next(600));
        const i32 altitude = 100 + 50 * static_cast<i32>(next(4));
        r = plane(x, y, altitude);
        // Adds 0.00 to 0.99 to x so that some distances fall near the rounding limit, where the
        // two searches would be likeliest to differ.
        placement_table[r].x = x + static_cast<f32>(next(100)) / 100.0f;
    }
    // Some planes already veer, since that changes who gives way. The two patterns overlap, for
    // example at index 14, and there the second loop wins: that plane veers right.
    for (i32 k = 0; k < 200; k += 7) object_table[rows[k]].process = ai_state_plane_veer_left;
    for (i32 k = 3; k < 200; k += 11) object_table[rows[k]].process = ai_state_plane_veer_right;
    obj_grid_rebuild();
    i32 found = 0;
    for (const i32 r : rows) {
        // The walk over all rows is the reference; the grid search must name the same row, or the
        // same negative answer when there is no conflict.
        const i32 full = ai_midair_conflict_row_full_scan(r);
        EXPECT_EQ(ai_midair_conflict_row(r), full) << r;
        if (full >= 0) ++found;
    }
    EXPECT_GT(found, 50) << "the crowd is dense enough to test anything";
}

// A step climbs by 2 and sinks by 4 but never passes the goal: 100 becomes 102, 300 becomes 296,
// and both 199 and 202 end on 200. A result of 0 means hands off, as for a plane on the ground at
// 1, one told to hold, or one taking off, and the height stays as it was.
TEST_F(Manoeuvres, AltitudeSmoothingMovesTowardTheGoal) {
    const struct {
        i32 altitude, goal;
        u32 flags;
        i32 state;
        i32 result, after;
    } cases[] = {
        {100, 200, 0, STATE_WAIT_FOR_ORDERS, 1, 102},
        {199, 200, 0, STATE_WAIT_FOR_ORDERS, 1, 200},
        {300, 200, 0, STATE_WAIT_FOR_ORDERS, 1, 296},
        {202, 200, 0, STATE_WAIT_FOR_ORDERS, 1, 200},
        {200, 200, 0, STATE_WAIT_FOR_ORDERS, 1, 200},
        {1, 200, 0, STATE_WAIT_FOR_ORDERS, 0, 1},
        {100, 200, STATEF_HOLD, STATE_WAIT_FOR_ORDERS, 0, 100},
        {100, 200, 0, STATE_PLANE_TAKE_OFF, 0, 100},
        {100, 200, 0, STATE_HELI_TAKE_OFF, 0, 100},
    };
    for (const auto& c : cases) {
        const i32 row = plane(1000, 1000, c.altitude);
        object_table[row].state_data_4 = c.goal;
        object_table[row].state_flags = c.flags;
        object_table[row].process = ai_state_handler_of(c.state);
        EXPECT_EQ(ai_smooth_altitude(row), c.result) << c.altitude << " to " << c.goal;
        EXPECT_EQ(placement_table[row].altitude, c.after) << c.altitude << " to " << c.goal;
        obj_kill(row);
        world.run(1);
    }
}

TEST_F(Manoeuvres, ComputerPlanesManoeuvreOnlyInSinglePlay) {
    const i32 attacker = plane(1400, 1000, 200, SIDE_OTHER);
    i32 manoeuvres[2] = {};
    for (i32 net = 0; net < 2; ++net) {
        // The choice is random, so one try proves nothing. At one in seven, a hundred tries that
        // all come out empty have a chance of about two in ten million.
        for (i32 n = 0; n < 100; ++n) {
            const i32 row = plane(1000, 1000, 200);
            hurt(row, 100, attacker);
            side_supply_table[0] = 0;
            net_state = net ? NET_STATE_CLIENT : NET_STATE_OFF;
            // Sums the returned values, not decoys in the air. No key is down, so whatever is
            // counted was the plane's own decision.
            manoeuvres[net] += ai_try_air_manoeuvre(row);
            net_state = NET_STATE_OFF;
            obj_kill(row);
            world.run(1);
        }
    }
    EXPECT_GT(manoeuvres[0], 0) << "about one in seven tries drops a decoy";
    EXPECT_EQ(manoeuvres[1], 0);
}

TEST_F(Manoeuvres, OnlyTheOwnerMayAskForAnotherMachinesDiveLoopOrDecoy) {
    // The owning player's number sits in the id from bit 24 upward, here 2; the 5 fills the low
    // bits.
    const i32 owned_by_2 = static_cast<i32>(OBJ_ID_BASE | (2u << 24) | 5u);
    // Sender 2 matches the owner in the id and may ask for all three manoeuvres; any other sender
    // is refused, also for REACTION_ENGAGE.
    const struct {
        i32 reaction, sender, allowed;
    } cases[] = {
        {REACTION_DIVE, 2, 1}, {REACTION_DIVE, 3, 0}, {REACTION_LOOP, 2, 1},   {REACTION_LOOP, 1, 0},
        {REACTION_DECOY, 2, 1}, {REACTION_DECOY, 4, 0}, {REACTION_ENGAGE, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ai_remote_event_allowed(REMOTE_UNIT_REACTION, c.sender, 0, owned_by_2, 0, c.reaction), c.allowed)
            << c.reaction << " from " << c.sender;
}

}  // namespace

}  // namespace manoeuvres_test_cpp
