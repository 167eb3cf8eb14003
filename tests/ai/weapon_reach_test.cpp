// Weapon choice and reach: which of its five weapons a unit takes against a
// target, how far it reaches, borrowed passenger weapons, missile launch
// countdowns; and the point searches the behaviours share: free water and
// shore near a point, explosions near a point, and the on-screen test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ai/orders.h"
#include "ai/weapon_reach.h"
#include "map/mission_load.h"
#include "map/passability.h"
#include "map/terrain_classes.h"
#include "media/draw_target.h"
#include "sim/armour_classes.h"
#include "sim/object_flags.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/type_codes.h"
#include "support/scenario.h"

namespace weapon_reach_test_cpp {

namespace {

// World positions count in units and tiles are 32 units wide, so tile n covers n * 32 to n * 32 +
// 31.
constexpr i32 TILE = 32;
// The middle of a tile in world units: centre(22) is 22 * 32 + 16 = 720.
i32 centre(i32 tile) { return tile * TILE + TILE / 2; }

// Every slot holds a weapon of its own whose reach tells the slot apart:
// slot c reaches 100 + 10 c and can hit what its category aims at.
i32 slot_reach(i32 slot) { return 100 + 10 * slot; }

// The tests share one way of working: place puts a unit on the map, arm gives it five
// distinguishable weapons, the call under test runs, and loaded_slot or reach_slot turns the
// outcome back into a slot number. Expectations can then be written as slots rather than as
// definitions and distances.
class WeaponReach : public testing::Test {
protected:
    Scenario world{31};
    i32 gun[OBJ_WEAPON_SLOTS] = {};
    i32 tank = 0, heli = 0, plane = 0, ship = 0, rifleman = 0, wader = 0, unlisted = 0, hidden_art = 0;
    i32 rocket = 0, silo = 0, launcher = 0, big_missile = 0, torpedo = 0, bullet = 0, charge = 0, flag = 0;

    // The first argument of add_def settles the returned definition number, 700 plus that
    // argument. Slots 0 to 4 are taken by the guns, so the rest begin at 5. Several tables below
    // write 700 + 5 and the like directly, so renumbering a definition here means changing them
    // too.
    void SetUp() override {
        world.flat_map(4, 4, TERRAIN_HARD_DIRT);
        for (i32 s = 0; s < OBJ_WEAPON_SLOTS; ++s) gun[s] = world.add_def(s, "Gun", DEF_TYPE_PROJECTILE, 10.0f);
        big_missile = world.add_def(5, "Missile", DEF_TYPE_LARGEMISSILE, 10.0f);
        torpedo = world.add_def(6, "Torpedo", DEF_TYPE_PROJECTILE, 6.0f, ARMOR_TORPEDO);
        bullet = world.add_def(7, "Bullet", DEF_TYPE_SMALLBULLET, 20.0f);
        charge = world.add_def(8, "Charge", DEF_TYPE_BARRIER, 0.0f);
        flag = world.add_def(9, "Flag", DEF_TYPE_MORALE, 0.0f);
        tank = world.add_def(10, "Tank", DEF_TYPE_LAND, 2.0f);
        heli = world.add_def(11, "Heli", DEF_TYPE_AIR, 6.0f);
        plane = world.add_def(12, "Plane", DEF_TYPE_AIR, 12.0f);
        ship = world.add_def(13, "Ship", DEF_TYPE_SEA, 2.0f);
        rifleman = world.add_def(14, "Rifleman", DEF_TYPE_LAND, 1.0f, ARMOR_INFANTRY);
        wader = world.add_def(15, "Wader", DEF_TYPE_LAND, 1.0f, ARMOR_INFANTRY_WADER);
        unlisted = world.add_def(16, "Unlisted", DEF_TYPE_LAND, 0.0f, ARMOR_UNLISTED_SILENT);
        hidden_art = world.add_def(17, "Hidden", DEF_TYPE_LAND, 0.0f, ARMOR_HIDDEN_ART);
        rocket = world.add_def(18, "Rocket", DEF_TYPE_LAND, 0.0f, ARMOR_PASSENGER_WEAPON);
        silo = world.add_def(19, "Silo", DEF_TYPE_BUILDING, 0.0f, ARMOR_SILO);
        launcher = world.add_def(20, "Launcher", DEF_TYPE_LAND, 0.0f, ARMOR_LAUNCHER);
    }
    // draw_target is a global that outlives the fixture. It is cleared here so that the size set
    // by the on-screen test does not carry over into another test.
    void TearDown() override { draw_target = {}; }

    // Units stand on the line y = 400. With the default x of 400 and the 600 used for most
    // targets, the two are 200 apart, which is more than the 100 to 140 the armed slots reach. A
    // land unit's in-range answer still comes back non-zero, because only a ship's reach against
    // land is measured.
    i32 place(i32 def, i32 altitude = 0, i32 side = SIDE_OWN, f32 x = 400.0f) {
        const i32 r = world.spawn(def, x, 400.0f, 0, side, altitude);
        ObjectRecord& o = object_table[r];
        // The flying and naval modes are set by comparing with the fixture's own definitions. A
        // further aircraft or ship definition would need its own line here, or its rows would keep
        // the mode they were spawned with.
        if (def == heli) o.mode_byte = MODE_HELICOPTER;
        if (def == plane) o.mode_byte = MODE_PLANE;
        if (def == ship) o.move_mode = MOVE_MODE_NAVAL;
        return r;
    }
    // Loads every slot with its own gun; the current weapon is none.
    void arm(i32 row) {
        // Each copied field gets its own range of numbers, so a value copied from the wrong slot
        // or into the wrong field shows up. Slot 3, for instance, holds 13, 23, a reach of 130, 33
        // and 4 shots.
        ObjectRecord& o = object_table[row];
        for (i32 s = 0; s < OBJ_WEAPON_SLOTS; ++s) {
            o.slot_weapon[s] = gun[s];
            o.slot_p4[s] = slot_reach(s);
            // The tables below write slots as plain numbers: 0 is air to air, 1 air to ground, 2
            // ground to air, 3 ground to ground and 4 infantry. Slots 0 and 2 can hit only
            // aircraft, the others only the ground.
            const bool air = s == ENGAGE_AIR_TO_AIR || s == ENGAGE_GROUND_TO_AIR;
            o.slot_flags[s] = air ? WEAPON_HITS_AIR : WEAPON_HITS_GROUND;
            o.slot_p2[s] = static_cast<i16>(10 + s);
            o.slot_p3[s] = static_cast<i16>(20 + s);
            o.slot_p5[s] = static_cast<i16>(30 + s);
            o.slot_shots[s] = static_cast<i16>(1 + s);
        }
        // With no current weapon, loaded_slot gives -1 until a selection really loads something.
        // Tests that need a current weapon must set it after calling arm.
        o.weapon_def = -1;
        o.weapon_p4 = 0;
        o.weapon_flags = 0;
        o.weapon_slot = 0;
    }
    static void empty_slot(i32 row, i32 slot) {
        ObjectRecord& o = object_table[row];
        // Clears the weapon, its reach and its flags, but leaves the other slot fields as arm set
        // them. Some cases set only slot_weapon to -1 instead, which keeps the slot's reach and
        // flags in place.
        o.slot_weapon[slot] = -1;
        o.slot_p4[slot] = 0;
        o.slot_flags[slot] = 0;
    }
    // The slot a selection loaded, read from the gun in the current weapon; -1 none.
    i32 loaded_slot(i32 row) const {
        // This works because the five guns are separate definitions. A borrowed or replaced weapon
        // such as big_missile matches none of them and reads as -1.
        for (i32 s = 0; s < OBJ_WEAPON_SLOTS; ++s)
            if (object_table[row].weapon_def == gun[s]) return s;
        return -1;
    }
    // The slot a reach names, -1 for 0.
    static i32 reach_slot(i32 reach) {
        // A reach that is neither 0 nor one of the five slot reaches becomes -2. No table expects
        // -2, so an odd value such as 160 or 900 fails instead of passing for "nothing".
        for (i32 s = 0; s < OBJ_WEAPON_SLOTS; ++s)
            if (reach == slot_reach(s)) return s;
        return reach == 0 ? -1 : -2;
    }
    void make_static(i32 row) {
        // The map's own objects stand below the static count.
        static_object_count = row + 1;
        if (object_count < static_object_count) object_count = static_object_count;
    }
};

// --- Categories ----------------------------------------------------------------------

TEST_F(WeaponReach, TheCategoryFollowsBothAltitudesAndTheTargetsKind) {
    // The choice, the plain reach and the in-range reach can disagree, so each has its own column.
    // An airborne shooter facing an unlisted unit in the air loads slot 3 yet gets the reach of
    // slot 0. A parked helicopter loads nothing, has a plain reach from slot 2 and an in-range
    // reach of 0.
    struct Case {
        const char* what;
        i32 shooter_def, shooter_alt;
        i32 target_def, target_alt;  // target_def 0: no target
        bool static_target;
        i32 choice, reach, in_range;  // slots; -1 nothing
    } const cases[] = {
        {"tank against a hovering helicopter", tank, 0, heli, 5, false, 2, 2, 2},
        {"tank against a parked plane", tank, 0, plane, 0, false, 3, 3, 3},
        {"tank against a tank", tank, 0, tank, 0, false, 3, 3, 3},
        {"tank against nothing", tank, 0, 0, 0, false, 3, 3, -1},
        {"helicopter against nothing", heli, 50, 0, 0, false, 0, 0, -1},
        {"helicopter against a tank", heli, 50, tank, 0, false, 1, 1, 1},
        // Anything above the ground is flying to an airborne shooter.
        {"helicopter against something just off the ground", heli, 50, tank, 3, false, 0, 0, 0},
        {"helicopter against something submerged", heli, 50, tank, -3, false, 1, 1, 1},
        {"helicopter against a helicopter", heli, 50, heli, 50, false, 0, 0, 0},
        {"helicopter against something at 4", heli, 50, tank, 4, false, 0, 0, 0},
        {"tank against something submerged", tank, 0, tank, -3, false, 3, 3, 3},
        {"an unlisted unit in the air, shooter airborne", heli, 50, unlisted, 50, false, 3, 0, 0},
        {"an unlisted unit in the air, shooter on the ground", tank, 0, unlisted, 50, false, 3, 3, 3},
        {"an unlisted object of the map in the air", tank, 0, unlisted, 50, true, 2, 2, 2},
        // A parked helicopter counts as flying when its reach is measured for real.
        {"parked helicopter against a helicopter", heli, 0, heli, 50, false, -1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.flat_map(4, 4, TERRAIN_HARD_DIRT);
        // Row -1 stands for no target. The choice and the plain reach then fall back to slot 3 for
        // a tank and slot 0 for a flying helicopter, while the in-range reach is 0.
        const i32 t = c.target_def ? place(c.target_def, c.target_alt, SIDE_OTHER, 600.0f) : -1;
        const i32 s = place(c.shooter_def, c.shooter_alt);
        if (c.static_target) make_static(t);
        arm(s);
        object_table[s].target = t;
        // The return value is 1 exactly when the case expects a slot to be loaded.
        EXPECT_EQ(ai_select_weapon_for_target(s), c.choice >= 0 ? 1 : 0);
        EXPECT_EQ(loaded_slot(s), c.choice);
        EXPECT_EQ(reach_slot(ai_weapon_range_against(s, t)), c.reach);
        // Nobody is aboard in these cases, so the passenger variant has to agree with the plain
        // reach.
        EXPECT_EQ(reach_slot(ai_weapon_range_with_passengers(s, t)), c.reach);
        EXPECT_EQ(reach_slot(ai_weapon_range_if_in_range(s, t)), c.in_range);
        // The static count is global, so it is put back before the next case places its own
        // objects.
        static_object_count = 0;
    }
}

// Between two ships the air to ground slot is preferred although neither is flying, and the ground
// to ground slot is only the fallback. The reach and the choice must make the same decision both
// times, or a ship would be credited with the reach of a weapon it does not load.
TEST_F(WeaponReach, AShipTakesItsAirToGroundWeaponAgainstAShip) {
    const i32 enemy = place(ship, 0, SIDE_OTHER, 600.0f);
    const i32 s = place(ship);
    arm(s);
    object_table[s].aim_x = 400;
    object_table[s].aim_y = 400;
    EXPECT_EQ(reach_slot(ai_weapon_range_against(s, enemy)), ENGAGE_AIR_TO_GROUND);
    EXPECT_EQ(ai_select_weapon_for_row(s, enemy), 1);
    EXPECT_EQ(loaded_slot(s), ENGAGE_AIR_TO_GROUND);
    empty_slot(s, ENGAGE_AIR_TO_GROUND);
    EXPECT_EQ(reach_slot(ai_weapon_range_against(s, enemy)), ENGAGE_GROUND_TO_GROUND);
    EXPECT_EQ(ai_select_weapon_for_row(s, enemy), 1);
    EXPECT_EQ(loaded_slot(s), ENGAGE_GROUND_TO_GROUND);
}

// --- Weapon choice ---------------------------------------------------------------------

TEST_F(WeaponReach, LoadingASlotCopiesItsWeaponWhole) {
    const i32 t = place(tank, 0, SIDE_OTHER, 600.0f);
    const i32 s = place(tank);
    arm(s);
    object_table[s].target = t;
    // An arbitrary marker. Loading one of the unit's own slots must not write weapon_slot, because
    // that field names the lender of a borrowed weapon.
    object_table[s].weapon_slot = 1234;
    ASSERT_EQ(ai_select_weapon_for_target(s), 1);
    const ObjectRecord& o = object_table[s];
    EXPECT_EQ(o.weapon_def, gun[3]);
    EXPECT_EQ(o.weapon_p4, slot_reach(3));
    EXPECT_EQ(o.weapon_flags, WEAPON_HITS_GROUND);
    EXPECT_EQ(o.weapon_p2, 13);
    EXPECT_EQ(o.weapon_p3, 23);
    EXPECT_EQ(o.weapon_p5, 33);
    EXPECT_EQ(o.weapon_shots, 4);
    EXPECT_EQ(o.weapon_slot, 1234) << "the lender stays as it was for the unit's own slot";
}

// There are two kinds of refusal. An empty silo or launcher, or an aircraft at altitude 10, leaves
// the current weapon alone. A wader in the ocean, an empty slot or a slot that cannot hit the
// target clears the weapon to -1 and its reach to 0. Both return 0, so callers cannot tell them
// apart by the result.
TEST_F(WeaponReach, WhatAChoiceRefusesAndWhatItLeaves) {
    struct Case {
        const char* what;
        i32 shooter_def, shooter_alt, target_def;
        void (*setup)(ObjectRecord&);
        i32 result;
        i32 weapon_def_after;  // -2: left as it was (gun[1] before the call)
        i32 reach_after;
    };
    // The last case adds 96 to the loaded reach: against hidden art, slot 3 gives 130 + 96 = 226.
    const Case cases[] = {
        {"a silo with nothing to launch", silo, 0, tank, nullptr, 0, -2, 777},
        {"a launcher with nothing to launch", launcher, 0, tank, nullptr, 0, -2, 777},
        {"a helicopter on the ground", heli, 10, tank, nullptr, 0, -2, 777},
        {"a plane barely off the ground", plane, 10, tank, nullptr, 0, -2, 777},
        {"a wader in the water", wader, 0, tank, [](ObjectRecord& o) { o.terrain = TERRAIN_OCEAN; }, 0, -1, 0},
        {"a wader on land", wader, 0, tank, nullptr, 1, gun[3], slot_reach(3)},
        {"a ground slot that cannot hit the ground", tank, 0, tank,
         [](ObjectRecord& o) { o.slot_flags[3] = WEAPON_HITS_AIR; }, 0, -1, 0},
        {"the same with a current weapon for air and ground", tank, 0, tank,
         [](ObjectRecord& o) {
             o.slot_flags[3] = WEAPON_HITS_AIR;
             // Both bits on the current weapon override the slot's own flags. Slot 3 is marked as
             // hitting only aircraft here, yet it is still chosen against a tank. The flags are
             // read from the weapon held before the choice.
             o.weapon_flags = WEAPON_HITS_GROUND | WEAPON_HITS_AIR;
         },
         1, gun[3], slot_reach(3)},
        {"an empty slot", tank, 0, tank,
         [](ObjectRecord& o) {
             // Only the definition is removed; the slot keeps its reach of 130. Together with the
             // two bits on the current weapon, this shows that an empty slot is refused whatever
             // the capability flags say.
             o.slot_weapon[3] = -1;
             o.weapon_flags = WEAPON_HITS_GROUND | WEAPON_HITS_AIR;
         },
         0, -1, 0},
        {"infantry, with an anti-infantry weapon", tank, 0, rifleman, nullptr, 1, gun[4], slot_reach(4)},
        {"infantry, without one", tank, 0, rifleman, [](ObjectRecord& o) { o.slot_weapon[4] = -1; }, 0, -1, 0},
        {"hidden art stands further off", tank, 0, hidden_art, nullptr, 1, gun[3], slot_reach(3) + 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.flat_map(4, 4, TERRAIN_HARD_DIRT);
        const i32 t = place(c.target_def, 0, SIDE_OTHER, 600.0f);
        const i32 s = place(c.shooter_def, c.shooter_alt);
        arm(s);
        ObjectRecord& o = object_table[s];
        // gun[1] and 777 are values that neither a successful choice nor a clearing refusal would
        // leave in these cases, so an untouched weapon can be recognised.
        o.weapon_def = gun[1];
        o.weapon_p4 = 777;
        o.weapon_p5 = 55;
        // The setup has to run after arm and the lines above, since arm resets the current
        // weapon's flags and would undo what a case has changed.
        if (c.setup) c.setup(o);
        o.target = t;
        EXPECT_EQ(ai_select_weapon_for_target(s), c.result);
        EXPECT_EQ(o.weapon_def, c.weapon_def_after == -2 ? gun[1] : c.weapon_def_after);
        EXPECT_EQ(o.weapon_p4, c.reach_after);
    }
}

// The slots hold costs of 30 to 34, so the starting 55 can belong to none of them. A result of 0
// means the old cost was cleared along with the weapon, not replaced by a slot's.
TEST_F(WeaponReach, AnEmptySlotAlsoDropsTheSupplyCost) {
    const i32 t = place(tank, 0, SIDE_OTHER, 600.0f);
    const i32 s = place(tank);
    arm(s);
    empty_slot(s, ENGAGE_GROUND_TO_GROUND);
    object_table[s].weapon_flags = WEAPON_HITS_GROUND | WEAPON_HITS_AIR;
    object_table[s].weapon_p5 = 55;
    EXPECT_EQ(ai_select_weapon_for_row(s, t), 0);
    EXPECT_EQ(object_table[s].weapon_p5, 0);
}

// The same unit and target give opposite answers through the two entry points. The row version
// loads slot 3 although it is marked as hitting only aircraft. The target version then refuses it,
// and in doing so clears the weapon that the first call had just loaded.
TEST_F(WeaponReach, ChoosingForAGivenRowSkipsTheCapabilityCheck) {
    const i32 t = place(tank, 0, SIDE_OTHER, 600.0f);
    const i32 s = place(tank);
    arm(s);
    object_table[s].slot_flags[3] = WEAPON_HITS_AIR;
    EXPECT_EQ(ai_select_weapon_for_row(s, t), 1);
    EXPECT_EQ(loaded_slot(s), 3);
    object_table[s].target = t;
    // The first call copied the slot's air-only flags into the current weapon, so the two-bit
    // exception does not apply and the refusal stands.
    EXPECT_EQ(ai_select_weapon_for_target(s), 0);
    EXPECT_EQ(object_table[s].weapon_def, -1);
}

// A carrier looks through its passengers for one of the weapon kind and takes that passenger's
// ground weapon ahead of its own. The ordinary tank listed first must be passed over, so the
// search cannot stop at the first passenger.
TEST_F(WeaponReach, AWeaponPassengerLendsItsGroundWeapon) {
    const i32 t = place(tank, 0, SIDE_OTHER, 600.0f);
    const i32 carrier = place(tank);
    const i32 passenger = place(rocket);
    const i32 other = place(tank);
    arm(carrier);
    arm(passenger);
    ObjectRecord& p = object_table[passenger];
    // A missile with a reach of 900 cannot be mistaken for the carrier's own slot 3, which reaches
    // 130.
    p.slot_weapon[3] = big_missile;
    p.slot_p4[3] = 900;
    p.slot_flags[3] = WEAPON_HITS_GROUND;
    ObjectRecord& c = object_table[carrier];
    c.passenger_count = 2;
    c.passengers[0] = other;  // not a weapon
    c.passengers[1] = passenger;
    c.target = t;

    ASSERT_EQ(ai_select_weapon_for_target(carrier), 1);
    EXPECT_EQ(c.weapon_def, big_missile);
    EXPECT_EQ(c.weapon_p4, 900);
    // The lender's row is packed into weapon_slot beside a marker bit, which tells a borrowed
    // weapon from one of the unit's own. ai_attack_taker_row relies on this to hand the order to
    // the passenger.
    EXPECT_EQ(static_cast<u32>(c.weapon_slot), WEAPON_LENT_BY_ROW | static_cast<u32>(passenger));
    EXPECT_EQ(ai_attack_taker_row(carrier), passenger) << "the attack order goes to the lender";

    EXPECT_EQ(ai_weapon_range_with_passengers(carrier, t), 900);
    EXPECT_EQ(ai_weapon_range_if_in_range(carrier, t), 900);
    EXPECT_EQ(ai_weapon_range_against(carrier, t), slot_reach(3)) << "its own weapons only";
    // Against an aircraft the passenger lends nothing.
    const i32 air = place(heli, 50, SIDE_OTHER, 600.0f);
    // Slot 2 gives 120, not the missile's 900: borrowing is confined to ground targets.
    EXPECT_EQ(ai_weapon_range_with_passengers(carrier, air), slot_reach(2));
}

// --- Reach ------------------------------------------------------------------------------

TEST_F(WeaponReach, ReachOfAnEmptySlotAndOfInfantryTargets) {
    // With the ground slot empty, the plain reach is the current weapon's reach but at least 160:
    // 100 becomes 160, 200 stays 200 and 0 becomes 160. The in-range reach uses the current value
    // without that floor. An empty infantry slot has no such fallback and gives 0 even with a
    // current reach of 500.
    struct Case {
        const char* what;
        i32 target_def;
        bool slot_empty, infantry_slot_empty;
        i32 current;
        i32 against, if_in_range;
    } const cases[] = {
        {"empty slot, current reach 100", tank, true, false, 100, 160, 100},
        {"empty slot, current reach 200", tank, true, false, 200, 200, 200},
        {"empty slot, no current reach", tank, true, false, 0, 160, 0},
        {"filled slot", tank, false, false, 500, slot_reach(3), slot_reach(3)},
        {"infantry", rifleman, false, false, 500, slot_reach(4), slot_reach(4)},
        {"infantry, no anti-infantry weapon", rifleman, false, true, 500, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const i32 t = place(c.target_def, 0, SIDE_OTHER, 600.0f);
        const i32 s = place(tank);
        arm(s);
        if (c.slot_empty) empty_slot(s, ENGAGE_GROUND_TO_GROUND);
        if (c.infantry_slot_empty) empty_slot(s, ENGAGE_INFANTRY);
        // empty_slot leaves the slot with no flags, so the current weapon carries both bits here,
        // as in the matching choice tests.
        object_table[s].weapon_flags = WEAPON_HITS_GROUND | WEAPON_HITS_AIR;
        object_table[s].weapon_p4 = c.current;
        EXPECT_EQ(ai_weapon_range_against(s, t), c.against);
        EXPECT_EQ(ai_weapon_range_with_passengers(s, t), c.against);
        EXPECT_EQ(ai_weapon_range_if_in_range(s, t), c.if_in_range);
    }
}

// The plain reach asks only what the weapon could do, while the in-range reach also looks at the
// target's present state. A vanished target therefore keeps a plain reach of 130 but is never in
// range. A large missile in flight counts as in range only from altitude 200 up, and not for a
// plane even at 300.
TEST_F(WeaponReach, ReachRefusals) {
    struct Case {
        const char* what;
        i32 shooter_def, shooter_alt, target_def, target_alt;
        // The setup takes both records because some cases change the target: one makes it a ship,
        // another empties its row.
        void (*setup)(ObjectRecord& shooter, ObjectRecord& target);
        i32 against, if_in_range;
    };
    const Case cases[] = {
        {"a silo with nothing to launch", silo, 0, tank, 0, nullptr, 0, 0},
        {"a launcher with nothing to launch", launcher, 0, tank, 0, nullptr, 0, 0},
        {"a slot that cannot hit the ground", tank, 0, tank, 0,
         [](ObjectRecord& s, ObjectRecord&) { s.slot_flags[3] = WEAPON_HITS_AIR; }, 0, 0},
        {"a torpedo against land", tank, 0, tank, 0,
         [](ObjectRecord& s, ObjectRecord&) { s.slot_weapon[3] = 700 + 6; }, 0, 0},
        {"a torpedo against a ship", tank, 0, tank, 0,
         [](ObjectRecord& s, ObjectRecord& t) {
             s.slot_weapon[3] = 700 + 6;
             t.move_mode = MOVE_MODE_NAVAL;
         },
         slot_reach(3), slot_reach(3)},
        {"a target gone from the table", tank, 0, tank, 0,
         [](ObjectRecord&, ObjectRecord& t) { t.def = -1; }, slot_reach(3), 0},
        {"a large missile high up, from the ground", tank, 0, 700 + 5, 200, nullptr, slot_reach(2), slot_reach(2)},
        {"a large missile still low", tank, 0, 700 + 5, 199, nullptr, slot_reach(2), 0},
        {"a large missile, from a plane on the ground", plane, 0, 700 + 5, 300, nullptr, slot_reach(2), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.flat_map(4, 4, TERRAIN_HARD_DIRT);
        const i32 t = place(c.target_def, c.target_alt, SIDE_OTHER, 600.0f);
        const i32 s = place(c.shooter_def, c.shooter_alt);
        arm(s);
        // The setups are plain function pointers, so their lambdas cannot capture the fixture and
        // must write the torpedo as 700 + 6. These checks fail first if the numbering ever shifts.
        ASSERT_EQ(torpedo, 700 + 6);
        ASSERT_EQ(big_missile, 700 + 5);
        if (c.setup) c.setup(object_table[s], object_table[t]);
        // A row is spread over two tables, and the setup sees only the object record. The
        // placement half is marked free here so that both halves agree.
        if (object_table[t].def == -1) placement_table[t].graphic = GFX_FREE;
        EXPECT_EQ(ai_weapon_range_against(s, t), c.against);
        EXPECT_EQ(ai_weapon_range_if_in_range(s, t), c.if_in_range);
    }
    // Rows below 0 or past the end of the table, as target or as shooter, give 0.
    EXPECT_EQ(ai_weapon_range_if_in_range(place(tank), -1), 0);
    EXPECT_EQ(ai_weapon_range_if_in_range(place(tank), OBJ_TABLE_ROWS + 5), 0);
    EXPECT_EQ(ai_weapon_range_against(-3, 1), 0);
}

// One passenger is enough to lift the refusal for an empty silo, and it need not be a missile: an
// ordinary tank serves here. The reach is then the silo's own slot 3, 130.
TEST_F(WeaponReach, ALauncherWithSomethingAboardReaches) {
    const i32 t = place(tank, 0, SIDE_OTHER, 600.0f);
    const i32 s = place(silo);
    const i32 m = place(tank);
    arm(s);
    object_table[s].passenger_count = 1;
    object_table[s].passengers[0] = m;
    EXPECT_EQ(ai_weapon_range_against(s, t), slot_reach(3));
}

// A large missile, a barrier or a morale charge gives 1, while an empty slot or small arms gives
// 0. For a shell the shooter matters: aircraft get the projectile type itself, the tank just 1.
TEST_F(WeaponReach, GroundWeaponClass) {
    struct Case {
        const char* what;
        i32 shooter_def, slot3;  // slot3 -1: empty
        i32 want;
    } const cases[] = {
        {"nothing in the slot", tank, -1, 0},
        {"small arms", tank, 700 + 7, 0},
        {"a large missile", tank, 700 + 5, 1},
        {"a barrier", plane, 700 + 8, 1},
        {"a morale charge", plane, 700 + 9, 1},
        {"a shell from the ground", tank, 700 + 0, 1},
        {"a shell from a plane", plane, 700 + 0, DEF_TYPE_PROJECTILE},
        {"a shell from a helicopter", heli, 700 + 0, DEF_TYPE_PROJECTILE},
    };
    ASSERT_EQ(bullet, 700 + 7);
    ASSERT_EQ(charge, 700 + 8);
    ASSERT_EQ(flag, 700 + 9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each shooter stands at altitude 100, the tank included. The tank still gets the ground
        // answer for a shell, so it is the kind of unit that decides and not its height.
        const i32 s = place(c.shooter_def, 100);
        arm(s);
        object_table[s].slot_weapon[3] = c.slot3;
        EXPECT_EQ(ai_ground_weapon_class(s), c.want);
    }
}

// A ship's reach against land is measured from where it is heading to the
// water nearest the target.
TEST_F(WeaponReach, AShipReachesLandOnlyFromWaterNearIt) {
    // The sea starts at x = 25 * 32 = 800 and the target stands at 720. Searching outward in steps
    // of 24, the first point on water is 720 + 4 * 24 = 816.
    world.paint_rect(25, 0, 39, 39, TERRAIN_OCEAN);
    // The passability grid is built from the map, so it has to be made again after the terrain is
    // painted.
    path_create_grid();
    const i32 target = place(tank, 0, SIDE_OTHER, static_cast<f32>(centre(22)));  // three tiles inland
    const i32 s = place(ship, 0, SIDE_OWN, static_cast<f32>(centre(34)));
    arm(s);
    ObjectRecord& o = object_table[s];
    // The aim point shares the target's y, so the distance to the water is simply the difference
    // in x.
    o.aim_y = 400;
    struct Case {
        i32 aim_x, reach, want;
    } const cases[] = {
        // The nearest free water from the target lies at (816, 400).
        {816 + 150, 150, 1},
        {816 + 151, 150, 0},
    };
    for (const Case& c : cases) {
        // The limit is inclusive: an aim of 966 is exactly 150 from 816 and passes, while 967 is
        // 151 away and fails. The ship itself stays at 1104 throughout, so only its aim point can
        // change the answer.
        o.aim_x = c.aim_x;
        EXPECT_EQ(ai_target_ground_within(s, target, c.reach), c.want) << c.aim_x;
    }
    // The same boundary again, now with the reach taken from the weapon slot rather than passed
    // in.
    o.slot_p4[ENGAGE_GROUND_TO_GROUND] = 150;
    o.aim_x = 816 + 150;
    EXPECT_EQ(ai_weapon_range_if_in_range(s, target), 150);
    o.aim_x = 816 + 151;
    EXPECT_EQ(ai_weapon_range_if_in_range(s, target), 0);
    EXPECT_EQ(ai_weapon_range_against(s, target), 150) << "the plain reach does not look for water";
    // Ships against ships, and land units, are never measured.
    EXPECT_EQ(ai_target_ground_within(s, place(ship, 0, SIDE_OTHER, 1200.0f), 1), 1);
    // The two stand 384 apart, so a reach of 1 could not pass if any distance were measured.
    EXPECT_EQ(ai_target_ground_within(target, s, 1), 1);
}

// Without water there is no point to measure from, and the answer is 0 whatever the reach, even
// 100000.
TEST_F(WeaponReach, AShipCannotReachLandWithNoWaterNear) {
    const i32 target = place(tank, 0, SIDE_OTHER);
    const i32 s = place(ship, 0, SIDE_OWN, 500.0f);
    arm(s);
    object_table[s].aim_x = 500;
    object_table[s].aim_y = 400;
    EXPECT_EQ(ai_target_ground_within(s, target, 100000), 0);
    EXPECT_EQ(ai_weapon_range_if_in_range(s, target), 0);
}

// --- Missile launches ---------------------------------------------------------------

TEST_F(WeaponReach, ALaunchStartsTheCountdownOnce) {
    const i32 t = place(tank, 0, SIDE_OTHER, 900.0f);
    const i32 s = place(tank);
    arm(s);
    object_table[s].slot_weapon[3] = big_missile;
    // The launch takes the target's object id, not its row number.
    const i32 id = object_table[t].id;
    ASSERT_NE(id, 0);
    struct Case {
        const char* what;
        // The smoke field doubles as the launch countdown. At 0 or above no launch is running, so
        // it is set to the starting value. The negative values here are launches already running,
        // and they must not be restarted by a repeated order.
        i32 smoke_before;
        i32 mode_byte;
        i32 want, smoke_after;
    } const cases[] = {
        {"at rest", 0, 0, 1, LAUNCH_COUNTDOWN_START},
        {"smoking", 40, 0, 1, LAUNCH_COUNTDOWN_START},
        {"just under way", -100, 0, 0, -100},
        {"under way", -105, 0, 0, -105},
        {"an open silo", 0, MODE_OPEN_SILO, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        object_table[s].smoke = c.smoke_before;
        object_table[s].mode_byte = static_cast<u8>(c.mode_byte);
        EXPECT_EQ(ai_start_missile_launch_at(s, id), c.want);
        EXPECT_EQ(object_table[s].smoke, c.smoke_after);
        // The weapon is loaded before the countdown is considered, so a return of 0 does not mean
        // that the unit's current weapon is unchanged.
        EXPECT_EQ(object_table[s].weapon_def, big_missile) << "the weapon is loaded either way";
    }
    object_table[s].mode_byte = 0;
    object_table[s].smoke = 0;
    // An id of 0 and an id that belongs to no object both start nothing.
    EXPECT_EQ(ai_start_missile_launch_at(s, 0), 0);
    EXPECT_EQ(ai_start_missile_launch_at(s, 0x7ABCDE), 0);
    object_table[s].slot_weapon[3] = gun[3];
    EXPECT_EQ(ai_start_missile_launch_at(s, id), 0) << "not a large missile";
    EXPECT_EQ(object_table[s].smoke, 0);
    const i32 l = place(launcher);
    arm(l);
    object_table[l].slot_weapon[3] = big_missile;
    // Something is put aboard so that the launcher is not turned down merely for being empty; the
    // 0 then comes from its being a launcher.
    object_table[l].passenger_count = 1;
    object_table[l].passengers[0] = t;
    EXPECT_EQ(ai_start_missile_launch_at(l, id), 0) << "a launcher fires its missiles another way";
}

// The countdown is done only strictly below -110: -111 passes and -110 does not. Ordinary smoke,
// at 0 or above, is never taken for a finished launch.
TEST_F(WeaponReach, TheCountdownRunsItsFirstTenStepsBelowTheEnd) {
    const i32 s = place(tank);
    struct Case {
        i32 smoke, want;
    } const cases[] = {{-120, 1}, {-111, 1}, {-110, 0}, {-105, 0}, {0, 0}, {50, 0}};
    for (const Case& c : cases) {
        object_table[s].smoke = c.smoke;
        EXPECT_EQ(ai_is_launch_countdown_done(s), c.want) << c.smoke;
    }
    EXPECT_EQ(ai_is_launch_countdown_done(-1), 0);
    EXPECT_EQ(ai_is_launch_countdown_done(OBJ_TABLE_ROWS), 0);
}

// The window depends on the size of the carrier's smoke value, whatever its sign. Below 30 it is
// open, and from 30 up it is closed unless the unit is on ice, where 40 is still open and 50 is
// not.
TEST_F(WeaponReach, ACarriedUnitWaitsForItsCarrierToSurface) {
    struct Case {
        const char* what;
        bool submerged_carrier;
        i32 smoke, terrain;
        i32 want, smoke_after;
    } const cases[] = {
        {"carrier at rest starts to surface", true, 0, 0, 1, 1},
        {"surfacing", true, 29, 0, 1, 29},
        {"surfacing, coming down", true, -29, 0, 1, -29},
        {"up and firing", true, 30, 0, 0, 30},
        {"up, going down", true, -30, 0, 0, -30},
        {"up, on ice", true, 40, TERRAIN_ICEPACK, 1, 40},
        {"out of the window, on ice", true, 50, TERRAIN_ICEPACK, 0, 50},
        {"out of the window below", true, -50, TERRAIN_ICEPACK, 0, -50},
        {"a carrier that does not dive", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const i32 carrier = place(ship);
        const i32 unit = place(tank);
        // The carrier is stored as its row plus one, which leaves 0 to mean that the unit is not
        // carried.
        object_table[unit].carrier = carrier + 1;
        object_table[unit].terrain = c.terrain;
        object_table[carrier].flags = c.submerged_carrier ? OBJF_SUBMERGED : 0;
        object_table[carrier].smoke = c.smoke;
        EXPECT_EQ(ai_parent_launch_window_open(unit), c.want);
        // Asking has a side effect: a diving carrier at 0 is moved to 1, which starts it
        // surfacing. In the other cases the value stays as it was.
        EXPECT_EQ(object_table[carrier].smoke, c.smoke_after);
    }
    EXPECT_EQ(ai_parent_launch_window_open(place(tank)), 0) << "not carried";
}

// --- Water and shore ------------------------------------------------------------------

class WaterSearch : public WeaponReach {
protected:
    void SetUp() override {
        // The base set-up lays down flat land, so it must run before the sea is painted over it.
        WeaponReach::SetUp();
        // Land to tile 24, sea from tile 25 to the map's edge at 39.
        world.paint_rect(25, 0, 39, 39, TERRAIN_OCEAN);
        path_create_grid();
    }
    // A tile reports two terrain classes, and both must be ocean. A tile that is only partly sea
    // does not count.
    static bool ocean_at(i32 x, i32 y) {
        i32 c0 = 0, c1 = 0;
        map_tile_classes_at(x, y, &c0, &c1);
        return c0 == TERRAIN_OCEAN && c1 == TERRAIN_OCEAN;
    }
};

// From 400, sixteen steps of 24 end at 784, still on land, and the seventeenth ends at 808, just
// past the coast at 800.
TEST_F(WaterSearch, TheNearestRayWinsAndAmongEqualsTheFirst) {
    i32 x = -1, y = -1;
    ASSERT_EQ(ai_find_free_water_near(400, 400, &x, &y), 1);
    // Straight along +x, 17 steps of 24: the first point on the sea. The rays
    // either side reach the sea at the same step and lose to the first.
    EXPECT_EQ(x, 808);
    EXPECT_EQ(y, 400);
}

// The start itself is tested before any ray is followed, so open water underfoot is returned
// unchanged.
TEST_F(WaterSearch, StartingOnOpenWaterFindsTheStart) {
    i32 x = -1, y = -1;
    ASSERT_EQ(ai_find_free_water_near(1000, 500, &x, &y), 1);
    EXPECT_EQ(x, 1000);
    EXPECT_EQ(y, 500);
}

TEST_F(WaterSearch, AnObjectOnTheWaterPushesThePointAway) {
    const i32 boat = place(ship, 0, SIDE_OWN, 830.0f);
    // Objects are found through the grid, so the boat has to be entered there before the search
    // can notice it.
    obj_grid_rebuild();  // as the next step would
    i32 x = -1, y = -1;
    ASSERT_EQ(ai_find_free_water_near(400, 400, &x, &y), 1);
    EXPECT_TRUE(ocean_at(x, y));
    const f64 d = std::hypot(x - placement_table[boat].x, y - placement_table[boat].y);
    EXPECT_GT(d, 64.0);
    // A ray beside the first reaches clear water sooner than the first does.
    EXPECT_LT(std::hypot(x - 400.0, y - 400.0), 896.0 - 400.0);
    // Along y = 400 the sea points 808 to 880 lie within 64 of the boat at 830, and the first
    // clear one would be 904. A slanting ray clears the boat sooner, so the result leaves that
    // line.
    EXPECT_NE(y, 400);
}

// The off-map start walks in along +x: -200 + 42 * 24 = 808. From the corner that ray would stay
// in the edge row, which never counts, so a ray 11.25 degrees off it wins: 34 steps make 816, and
// 816 times the cosine and sine gives 800.3 and 159.2, cut to 800 and 159.
TEST_F(WaterSearch, AtTheMapsEdges) {
    struct Case {
        const char* what;
        i32 sea_from;  // first sea tile column; the rest of the map is land
        i32 x, y;
        bool outside_is_nopass;
        i32 found, want_x, want_y;
    } const cases[] = {
        // The outermost ring of tiles never counts as open.
        {"sea only in the edge column", 39, 1200, 400, false, 0, 0, 0},
        {"sea from the column before the edge", 38, 1200, 400, false, 1, 1224, 400},
        {"a start off the map", 25, -200, 400, false, 1, 808, 400},
        {"a start off the map while the caller reads off-map as impassable", 25, -200, 400, true, 1, 808, 400},
        {"water beyond the search's reach", 25, -4000, 400, false, 0, 0, 0},
        {"from the map's corner", 25, 0, 0, false, 1, 800, 159},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.flat_map(4, 4, TERRAIN_HARD_DIRT);
        world.paint_rect(c.sea_from, 0, 39, 39, TERRAIN_OCEAN);
        path_create_grid();
        // The search has to read the ground off the map in its own way whatever the caller has
        // set, and then restore the caller's setting.
        terrain_outside_is_nopass = c.outside_is_nopass ? 1 : 0;
        i32 x = 0, y = 0;
        EXPECT_EQ(ai_find_free_water_near(c.x, c.y, &x, &y), c.found);
        EXPECT_EQ(terrain_outside_is_nopass, c.outside_is_nopass ? 1 : 0) << "put back";
        if (c.found) {
            EXPECT_EQ(x, c.want_x);
            EXPECT_EQ(y, c.want_y);
            EXPECT_TRUE(ocean_at(x, y));
            // The result is checked against the passability grid as well as the terrain, since a
            // point may be sea and still be blocked.
            EXPECT_EQ(path_tile_blocked_at(x, y), 0);
        }
        // Cleared even though the search restores it, because the case itself switched it on.
        terrain_outside_is_nopass = 0;
    }
}

TEST_F(WaterSearch, ImpassableGroundStopsTheRaysUnlessAScriptAsks) {
    // The strip covers the full height of the map between the start and the sea, so no ray can go
    // round it.
    world.paint_rect(20, 0, 20, 39, TERRAIN_NOPASS);
    path_create_grid();
    // The counter is compared with its earlier value. It rises by 2, so the failed search counts
    // as well as the successful one.
    const i32 before = water_search_count;
    i32 x = 0, y = 0;
    EXPECT_EQ(ai_find_free_water_near(400, 400, &x, &y), 0);
    // This switch is global and stays on until cleared, so it is turned on for just one call.
    water_search_through_nopass = 1;
    EXPECT_EQ(ai_find_free_water_near(400, 400, &x, &y), 1);
    water_search_through_nopass = 0;
    // Once the strip is ignored, the answer is the same 808 as on the map without it.
    EXPECT_EQ(x, 808);
    EXPECT_EQ(water_search_count, before + 2);
    ai_reset_weapon_reach();
    EXPECT_EQ(water_search_count, 0);
}

TEST_F(WaterSearch, TheShoreLiesInlandOfTheNearestSea) {
    i32 x = 0, y = 0;
    ASSERT_EQ(ai_find_free_shore_near(400, 400, &x, &y), 1);
    // The sea at 808; back in steps of 4 to 796, the first point on land,
    // then 48 further toward the start.
    EXPECT_EQ(x, 748);
    EXPECT_EQ(y, 400);
    // The shore needs no clear water: a boat there changes nothing.
    place(ship, 0, SIDE_OWN, 830.0f);
    obj_grid_rebuild();
    ASSERT_EQ(ai_find_free_shore_near(400, 400, &x, &y), 1);
    EXPECT_EQ(x, 748);
}

TEST_F(WaterSearch, OutAtSeaThereIsNoShoreWithinTheWalk) {
    i32 x = 0, y = 0;
    // Land is about 300 units away here, further than the walk back from the water goes.
    EXPECT_EQ(ai_find_free_shore_near(1100, 400, &x, &y), 0);
    // Close enough to the coast, the walk back comes ashore past the start.
    ASSERT_EQ(ai_find_free_shore_near(820, 400, &x, &y), 1);
    // The start is already on water, so it serves as the sea point. The walk goes toward smaller x
    // in steps of 4 and reaches land at 796 after 24 units; another 48 inland gives 748.
    EXPECT_EQ(x, 820 - 24 - 48);
}

TEST_F(WaterSearch, NoSeaNoShore) {
    world.flat_map(4, 4, TERRAIN_HARD_DIRT);
    path_create_grid();
    // The 7s are markers: a failed search must leave the caller's coordinates untouched.
    i32 x = 7, y = 7;
    EXPECT_EQ(ai_find_free_water_near(400, 400, &x, &y), 0);
    EXPECT_EQ(ai_find_free_shore_near(400, 400, &x, &y), 0);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 7);
}

// --- Explosions near a point ------------------------------------------------------

TEST_F(WeaponReach, OnlyExplosionsMadeInPlayCount) {
    const i32 loaded = place(tank, 0, SIDE_NEUTRAL, 100.0f);
    object_table[loaded].flags |= OBJF_EXPLOSION;
    // Rows below this count belong to the mission's load. It is taken between the two spawns, so
    // the first object falls below it and is ignored even though it carries the explosion flag.
    mission_lodged_object_count = object_count;
    const i32 blast = world.spawn(tank, 300.9f, 200.0f, 0, SIDE_NEUTRAL);
    // Writes the fraction straight into the table, because the cases at the side of the square
    // depend on it.
    placement_table[blast].x = 300.9f;
    struct Case {
        const char* what;
        u32 flags;
        // half is the distance from the centre to each side of a square, sides included. The
        // object's position loses its fraction first: 300.9 counts as 300, which 290 + 10 reaches
        // and 289 + 10 does not. A half of 0 still matches the exact point, and a negative one
        // matches nothing.
        i32 x, y, half;
        i32 want;
    } const cases[] = {
        {"on the point", OBJF_EXPLOSION, 300, 200, 0, 1},
        {"a fraction past the side", OBJF_EXPLOSION, 290, 200, 10, 1},
        {"a whole unit past the side", OBJF_EXPLOSION, 289, 200, 10, 0},
        {"in x but not in y", OBJF_EXPLOSION, 300, 211, 10, 0},
        {"below and to the right", OBJF_EXPLOSION, 310, 210, 10, 1},
        {"not an explosion", 0, 300, 200, 10, 0},
        {"one from the mission's load", OBJF_EXPLOSION, 100, 400, 50, 0},
        {"a negative side", OBJF_EXPLOSION, 300, 200, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        object_table[blast].flags = c.flags;
        EXPECT_EQ(ai_any_marked_object_near_point(c.x, c.y, c.half), c.want);
    }
    obj_clear_row(blast);
    EXPECT_EQ(ai_any_marked_object_near_point(300, 200, 10), 0) << "a free row is nothing";
    // The count is global and is put back so that later tests do not treat their own objects as
    // loaded with the mission.
    mission_lodged_object_count = 0;
}

// --- On screen ----------------------------------------------------------------------------

TEST_F(WeaponReach, OnScreenMeansInsideTheDrawTargetEdgesIncluded) {
    draw_target.width = 640;
    draw_target.height = 480;
    const i32 r = place(tank);
    // A new row starts with screen coordinates outside the target, so it reads as off screen until
    // it has been given a real position.
    EXPECT_EQ(object_table[r].screen_x, -200);
    EXPECT_EQ(ai_is_on_screen(r), 0) << "never drawn";
    struct Case {
        i32 x, y, want;
    } const cases[] = {
        {0, 0, 1},     {640, 480, 1}, {320, 240, 1}, {-1, 10, 0},     {10, -1, 0},
        {641, 10, 0},  {10, 481, 0},  {640, 0, 1},   {-200, -200, 0},
    };
    for (const Case& c : cases) {
        object_table[r].screen_x = c.x;
        object_table[r].screen_y = c.y;
        // The far edges are included: 640 and 480 are on screen, 641 and 481 are not.
        EXPECT_EQ(ai_is_on_screen(r), c.want) << c.x << ", " << c.y;
    }
    EXPECT_EQ(ai_is_on_screen(-1), 0);
    EXPECT_EQ(ai_is_on_screen(OBJ_TABLE_ROWS), 0);
}

// --- The demo mission -----------------------------------------------------------------

// The armour troops on the demo's southern front stand on guard in reach of
// each other: nobody gives them a target or a weapon, they take both
// themselves and fight it out.
TEST(DemoFront, TheArmourTroopsChooseEachOtherAndFight) {
    Scenario world{3};
    ASSERT_TRUE(world.load_demo_mission());
    const char* const names[] = {"Bravo 1", "Bravo 2", "Bravo 3", "Red Armour 1", "Red Armour 2", "Red Armour 3"};
    i32 rows[6] = {};
    for (i32 k = 0; k < 6; ++k) {
        rows[k] = Scenario::row_named(names[k]);
        ASSERT_GE(rows[k], 0) << names[k];
    }
    // Checks before any step has run that the two sides can reach each other at all, so a later
    // failure points to the choosing rather than to the mission's layout.
    EXPECT_GT(ai_weapon_range_against(rows[0], rows[3]), 0);
    world.run(60);
    for (i32 k = 0; k < 6; ++k) {
        SCOPED_TRACE(names[k]);
        const i32 t = object_table[rows[k]].target;
        // This stops the test on a bad row, because the lines below use the target as an index.
        ASSERT_TRUE(obj_live_row(t));
        EXPECT_NE(placement_table[t].side, placement_table[rows[k]].side);
        // The reach stored when the weapon was chosen must match the one worked out afresh for the
        // same target, which ties selection and range together in a real mission.
        EXPECT_EQ(object_table[rows[k]].weapon_p4, ai_weapon_range_against(rows[k], t));
    }
    i32 lost = 0;
    for (i32 step = 0; step < 600 && lost == 0; ++step) {
        world.run(1);
        // A unit counts as lost once its side turns neutral or its row is freed, so a wreck still
        // on the map is enough. The loop ends at the first loss and gives up after 600 steps.
        for (const i32 r : rows) lost += placement_table[r].side == SIDE_NEUTRAL || obj_row_is_free(r);
    }
    EXPECT_GT(lost, 0);
}

}  // namespace

}  // namespace weapon_reach_test_cpp
