// The spotting scan: how far each kind of scanner sees each kind of enemy,
// what is never seen and what never looks, the radar's air contact, target
// designation, and spotting over the fog of war in running steps.
#include <gtest/gtest.h>

#include "ai/behaviour_wait.h"
#include "ai/construction.h"
#include "ai/sight.h"
#include "map/fog.h"
#include "map/terrain.h"
#include "sim/armour_classes.h"
#include "sim/command_classes.h"
#include "sim/map_bounds.h"
#include "sim/mission_state.h"
#include "sim/object_world.h"
#include "sim/sim_step.h"
#include "support/scenario.h"

namespace sight_test_cpp {

namespace {

// The farthest target offset measured from here is 2011, which lands at 4011 and stays inside the
// 5120 map, so those cases test reach and not the map edge.
constexpr f32 HOME = 2000.0f;  // where the scanner stands, well inside the map

// Common ground for the scan tests: one definition for each kind of object, and helpers that place
// rows with neutral sight properties. Tests then change the one property they are about, after
// placing the row, because put overwrites size, stealth, flags and timer.
struct Sight : ObjectWorld {
    i32 tank = 0, heli = 0, ship = 0, sensor = 0, missile = 0, designator = 0, wader = 0, shell = 0;
    void SetUp() override {
        ObjectWorld::SetUp();
        map_set_size(16, 16);  // 5120 units a side
        tank = add_def("Tank", DEF_TYPE_LAND, 5);
        heli = add_def("Heli", DEF_TYPE_AIR, 5);
        ship = add_def("Frigate", DEF_TYPE_SEA, 5);
        // The definition type and the armour class are independent: this is a sea object by type,
        // and its class is what makes it a sensor.
        sensor = add_def("Buoy", DEF_TYPE_SEA, ARMOR_SENSOR);
        missile = add_def("Scud", DEF_TYPE_LARGEMISSILE, 5);
        designator = add_def("Spotter", DEF_TYPE_LAND, ARMOR_DESIGNATOR);
        wader = add_def("Frogman", DEF_TYPE_LAND, ARMOR_INFANTRY_WADER);
        shell = add_def("Shell", DEF_TYPE_PROJECTILE, 5);
        put(tank, HOME + 20, HOME, SIDE_OTHER);  // row 0 is nobody: never seen
    }
    void TearDown() override {
        // The map set up for this test is released before the base fixture takes the object world
        // down.
        map_reset_terrain_store();
        ObjectWorld::TearDown();
    }
    // An object with a bare size and full visibility, at exactly (x, y).
    i32 put(i32 def, f32 x, f32 y, u8 side, i16 altitude = 0) {
        // The spawn call takes whole coordinates, so the exact floats are written into the
        // placement afterwards.
        const i32 row = obj_spawn(def, static_cast<i32>(x), static_cast<i32>(y), 0, nullptr, altitude, side);
        EXPECT_GE(row, 0);
        placement_table[row].x = x;
        placement_table[row].y = y;
        placement_table[row].altitude = altitude;
        // With no size and stealth 100 the reach equals the scanner's sight, so distances in the
        // tables can be read off directly.
        object_table[row].size = 0.0f;
        object_table[row].size_2 = 0.0f;
        object_table[row].stealth = 100;
        object_table[row].flags = 0;
        object_table[row].seen_timer = 0;
        return row;
    }
    i32 scanner(i32 def, i32 sight) {
        const i32 row = put(def, HOME, HOME, SIDE_OWN);
        object_table[row].sight = sight;
        return row;
    }
    // The flag alone could be a leftover. A timer at its full 100 as well shows that the scan just
    // made or renewed the mark.
    static bool seen(i32 row) { return (object_table[row].flags & OBJF_SEEN) != 0 && object_table[row].seen_timer == 100; }
};

// The reach is sight plus size, plus 1.2 times size_2 for a ship, scaled by stealth / 100 and
// compared with |dx| and |dy| separately. For the ship, 200 + 10 + 1.2 * 20 = 234, so 235 is
// missed; at stealth 50, (200 + 10) / 2 = 105. When the unscaled sum passes 999 the radar rule
// applies and a target at altitude 20 or lower is limited to 300, also scaled: at stealth 50 the
// limit is 150, so 151 is missed.
TEST_F(Sight, HowFarEachScannerSeesEachEnemy) {
    const struct {
        const char* what;
        i32 scanner_def;
        i32 sight;
        i32 target_def;
        i16 altitude;
        f32 size, size_2;
        i32 stealth;
        f32 dx, dy;
        bool seen;
    } cases[] = {
        {"a tank at the sight's edge", 0, 200, 0, 0, 0, 0, 100, 200, 0, true},
        {"one past it", 0, 200, 0, 0, 0, 0, 100, 201, 0, false},
        {"the edge is a square, not a circle", 0, 200, 0, 0, 0, 0, 100, -200, 200, true},
        {"its size widens the square", 0, 200, 0, 0, 10, 0, 100, 0, -210, true},
        {"a ship's beam counts 1.2 times", 0, 200, 2, 0, 10, 20, 100, 234, 0, true},
        {"one past the ship's", 0, 200, 2, 0, 10, 20, 100, 235, 0, false},
        {"stealth 50 halves the distance", 0, 200, 0, 0, 10, 0, 50, 105, 0, true},
        {"one past the halved distance", 0, 200, 0, 0, 10, 0, 50, 106, 0, false},
        {"a sensor sees through stealth", 3, 200, 0, 0, 10, 0, 50, 210, 0, true},
        {"a radar sees a low helicopter within 300", 0, 2000, 1, 15, 10, 0, 100, 300, 0, true},
        {"but not at 301", 0, 2000, 1, 15, 10, 0, 100, 301, 0, false},
        {"a radar sees a high aircraft at its sight plus size", 0, 2000, 1, 100, 10, 0, 100, 2010, 0, true},
        {"one past that", 0, 2000, 1, 100, 10, 0, 100, 2011, 0, false},
        {"the radar's reach is scaled by stealth", 0, 2000, 1, 100, 10, 0, 50, 1005, 0, true},
        {"one past the scaled reach", 0, 2000, 1, 100, 10, 0, 50, 1006, 0, false},
        {"altitude 20 still counts as low", 0, 2000, 1, 20, 10, 0, 100, 301, 0, false},
        {"a radar's low limit is scaled by stealth too", 0, 2000, 1, 15, 0, 0, 50, 151, 0, false},
        // The radar rule reads the distance with the target's size in it.
        {"sight and size past 999 count as radar", 0, 900, 0, 0, 100, 0, 100, 301, 0, false},
        {"sight and size at 999 do not", 0, 900, 0, 0, 99, 0, 100, 999, 0, true},
    };
    // The numbers in scanner_def and target_def index this array. The ids are read before the loop
    // repeats SetUp, so the repeated SetUp has to hand out the same ids.
    const i32 defs[] = {tank, heli, ship, sensor};
    for (const auto& c : cases) {
        // A fresh world for each case keeps earlier targets out of the scan, and SetUp puts the
        // tank back in row 0 so that the scanner never gets the row meaning nobody.
        reset_object_world();
        SetUp();
        const i32 s = scanner(defs[c.scanner_def], c.sight);
        const i32 t = put(defs[c.target_def], HOME + c.dx, HOME + c.dy, SIDE_OTHER, c.altitude);
        object_table[t].size = c.size;
        object_table[t].size_2 = c.size_2;
        object_table[t].stealth = c.stealth;
        if (defs[c.target_def] == ship) object_table[t].move_mode = MOVE_MODE_NAVAL;
        // The scan returns 0 even when it spots something, so the result cannot serve as a count
        // or a success flag; sightings are read from the target's row.
        EXPECT_EQ(ai_spot_enemies(s), 0) << c.what;
        EXPECT_EQ(seen(t), c.seen) << c.what;
    }
}

// Hiding is decided by several fields at once. A missile definition overrides both the neutral
// side and the projectile kind, and a nonzero smoke value or a sensor reveals a submerged boat,
// but a sensor does not reveal a passenger.
TEST_F(Sight, WhatIsNeverSeenAndWhatIsSeenAnyway) {
    const struct {
        const char* what;
        i32 def;
        u8 side, kind;
        u32 flags;
        i32 smoke;
        bool carried, by_sensor;
        f32 x;
        bool seen;
    } cases[] = {
        {"an enemy tank", 0, SIDE_OTHER, PLACE_KIND_OBJECT, 0, 0, false, false, 500, true},
        {"one of ours", 0, SIDE_OWN, PLACE_KIND_OBJECT, 0, 0, false, false, 500, false},
        {"a bridge's side", 0, SIDE_BRIDGE, PLACE_KIND_OBJECT, 0, 0, false, false, 500, false},
        {"a wreck", 0, SIDE_NEUTRAL, PLACE_KIND_OBJECT, 0, 0, false, false, 500, false},
        {"a missile on the neutral side", 1, SIDE_NEUTRAL, PLACE_KIND_OBJECT, 0, 0, false, false, 500, true},
        {"a projectile", 0, SIDE_OTHER, PLACE_KIND_PROJECTILE, 0, 0, false, false, 500, false},
        {"a smoke effect", 0, SIDE_OTHER, PLACE_KIND_SMOKE, 0, 0, false, false, 500, false},
        {"a missile of any kind", 1, SIDE_OTHER, PLACE_KIND_PROJECTILE, 0, 0, false, false, 500, true},
        {"kind 4 and above", 0, SIDE_OTHER, PLACE_KIND_LODGE_4, 0, 0, false, false, 500, true},
        {"a submerged boat", 0, SIDE_OTHER, PLACE_KIND_OBJECT, OBJF_SUBMERGED, 0, false, false, 500, false},
        {"a submerged boat surfacing", 0, SIDE_OTHER, PLACE_KIND_OBJECT, OBJF_SUBMERGED, 3, false, false, 500, true},
        {"a submerged boat before a sensor", 0, SIDE_OTHER, PLACE_KIND_OBJECT, OBJF_SUBMERGED, 0, false, true, 500, true},
        {"a passenger", 0, SIDE_OTHER, PLACE_KIND_OBJECT, 0, 0, true, false, 500, false},
        {"a passenger before a sensor", 0, SIDE_OTHER, PLACE_KIND_OBJECT, 0, 0, true, true, 500, false},
        {"just off the map's edge", 0, SIDE_OTHER, PLACE_KIND_OBJECT, 0, 0, false, false, -9, true},
        {"past the edge's margin", 0, SIDE_OTHER, PLACE_KIND_OBJECT, 0, 0, false, false, -10, false},
    };
    const i32 defs[] = {tank, missile};
    for (const auto& c : cases) {
        reset_object_world();
        SetUp();
        // The scanner stands at x = 100 so that the points just off the map are well within its
        // sight. Both -9 and -10 are about 110 away, so the difference between them comes from the
        // map margin, not from distance.
        const i32 s = put(c.by_sensor ? sensor : tank, 100, HOME, SIDE_OWN);
        // A sight of 900 with targets of size 0 stays under the radar limit of 999; a larger one
        // would limit ground targets to 300 and hide the tank 400 away.
        object_table[s].sight = 900;
        const i32 t = put(defs[c.def], c.x, HOME + 5, c.side);
        // Kind, flags and smoke are written after put, which clears the flags and spawns an
        // ordinary object.
        placement_table[t].kind = c.kind;
        object_table[t].flags = c.flags;
        object_table[t].smoke = c.smoke;
        // The carrier is stored as its row plus one, so scanner row 1 is written as 2.
        if (c.carried) object_table[t].carrier = s + 1;
        ai_spot_enemies(s);
        EXPECT_EQ(seen(t), c.seen) << c.what;
    }
    // Row 0 is nobody, whatever stands there.
    EXPECT_FALSE(object_table[0].flags & OBJF_SEEN);
}

// Whether an object looks depends on its type, side, placement kind and armour class. A sensor
// still looks when placed as an effect, where a tank does not. The entries written as a class plus
// one pin the neighbours of listed classes: 13 is excluded like those around it, while 15 looks.
TEST_F(Sight, WhoNeverLooks) {
    const struct {
        const char* what;
        i32 def;
        i32 armor;
        u8 kind, side;
        bool looks;
    } cases[] = {
        {"a tank", tank, 5, PLACE_KIND_OBJECT, SIDE_OWN, true},
        {"a projectile", shell, 5, PLACE_KIND_OBJECT, SIDE_OWN, false},
        {"something placed as an effect", tank, 5, PLACE_KIND_SMOKE, SIDE_OWN, false},
        {"a dead unit", tank, 5, PLACE_KIND_OBJECT, SIDE_NEUTRAL, false},
        {"a sensor placed as an effect", sensor, ARMOR_SENSOR, PLACE_KIND_SMOKE, SIDE_OWN, true},
        {"a jammer (it jams instead)", tank, ARMOR_JAMMER, PLACE_KIND_OBJECT, SIDE_OWN, false},
        {"a passenger weapon", tank, ARMOR_PASSENGER_WEAPON, PLACE_KIND_OBJECT, SIDE_OWN, false},
        {"class 13", tank, ARMOR_PASSENGER_WEAPON + 1, PLACE_KIND_OBJECT, SIDE_OWN, false},
        {"a torpedo", tank, ARMOR_TORPEDO, PLACE_KIND_OBJECT, SIDE_OWN, false},
        {"class 15 looks", tank, ARMOR_TORPEDO + 1, PLACE_KIND_OBJECT, SIDE_OWN, true},
        {"an air park", tank, ARMOR_AIR_PARK, PLACE_KIND_OBJECT, SIDE_OWN, false},
        {"a pad", tank, ARMOR_PAD, PLACE_KIND_OBJECT, SIDE_OWN, false},
        {"a supply station looks", tank, ARMOR_SUPPLY_STATION, PLACE_KIND_OBJECT, SIDE_OWN, true},
        {"a cloud weapon", tank, ARMOR_CLOUD_WEAPON, PLACE_KIND_OBJECT, SIDE_OWN, false},
        {"an unlisted one", tank, ARMOR_UNLISTED, PLACE_KIND_OBJECT, SIDE_OWN, false},
        {"a silent unlisted one looks", tank, ARMOR_UNLISTED_SILENT, PLACE_KIND_OBJECT, SIDE_OWN, true},
        {"a carrier", tank, ARMOR_CARRIER, PLACE_KIND_OBJECT, SIDE_OWN, false},
        {"a park marker", tank, ARMOR_PARK_MARKER, PLACE_KIND_OBJECT, SIDE_OWN, false},
        {"a satellite looks", tank, ARMOR_SATELLITE, PLACE_KIND_OBJECT, SIDE_OWN, true},
        {"a submarine looks", tank, ARMOR_SUBMERGED, PLACE_KIND_OBJECT, SIDE_OWN, true},
        {"a launcher", tank, ARMOR_LAUNCHER, PLACE_KIND_OBJECT, SIDE_OWN, false},
        {"a particle object", tank, ARMOR_PARTICLE, PLACE_KIND_OBJECT, SIDE_OWN, false},
    };
    for (const auto& c : cases) {
        reset_object_world();
        SetUp();
        const i32 s = put(c.def, HOME, HOME, c.side);
        // The class belongs to the definition, not to the row, so where the scanner is a tank the
        // target has the same class. Being spotted must therefore not depend on the target's class
        // here.
        resource_def_table[c.def].armor_class = c.armor;
        placement_table[s].kind = c.kind;
        object_table[s].sight = 500;
        // The target takes the opposing side so that it can be spotted at all; for the neutral
        // scanner it becomes one of ours.
        const i32 t = put(tank, HOME + 50, HOME, c.side == SIDE_OWN ? SIDE_OTHER : SIDE_OWN);
        ai_spot_enemies(s);
        EXPECT_EQ(seen(t), c.looks) << c.what;
    }
}

// Seeing through hiding covers two things together, submersion and stealth, so each scanner is
// tested against one target of each sort and must give the same answer for both.
TEST_F(Sight, WhoSeesThroughHiding) {
    const i32 dropper = add_def("SensorDropper", DEF_TYPE_AIR, 5);
    const struct {
        const char* what;
        i32 armor;
        u32 flags;
        i32 command;
        bool drops_sensor;
        bool sees;
    } cases[] = {
        {"an ordinary unit", 5, 0, CMD_ATTACK, false, false},
        {"a sensor", ARMOR_SENSOR, 0, CMD_ATTACK, false, true},
        {"a submarine", ARMOR_SUBMERGED, 0, CMD_ATTACK, false, true},
        {"anything submerged", 5, OBJF_SUBMERGED, CMD_ATTACK, false, true},
        {"a unit dropping sensors", 5, 0, CMD_DROP, true, true},
        {"a unit dropping something else", 5, 0, CMD_DROP, false, false},
        {"a sensor in a slot it does not drop", 5, 0, CMD_ATTACK, true, false},
    };
    for (const auto& c : cases) {
        resource_def_table[dropper].armor_class = c.armor;
        const i32 s = scanner(dropper, 200);
        object_table[s].flags = c.flags;
        object_table[s].primary_command = c.command;
        // Dropping counts as seeing through hiding when the command is CMD_DROP and the slot holds
        // a sensor. The last two cases each take away one of these conditions and lose the
        // ability.
        object_table[s].slot_weapon[0] = c.drops_sensor ? sensor : tank;
        const i32 hidden = put(tank, HOME + 100, HOME, SIDE_OTHER);
        object_table[hidden].flags = OBJF_SUBMERGED;
        const i32 stealthy = put(tank, HOME, HOME + 150, SIDE_OTHER);
        // Stealth 50 cuts the reach from 200 to 100. At 150 this target is therefore visible just
        // to a scanner that ignores stealth.
        object_table[stealthy].stealth = 50;
        ai_spot_enemies(s);
        EXPECT_EQ(seen(hidden), c.sees) << c.what;
        EXPECT_EQ(seen(stealthy), c.sees) << c.what;
        // Clearing these three rows leaves the dropper definition in place, which SetUp does not
        // add, and keeps this case's targets out of the next scan.
        obj_clear_row(s);
        obj_clear_row(hidden);
        obj_clear_row(stealthy);
    }
}

TEST_F(Sight, ARadarTakesTheNearestAirContactAsItsAttacker) {
    // A sight of 2000 is past 999, which makes an ordinary tank definition act as a radar: reach
    // decides this, not the type or class.
    const i32 radar = scanner(tank, 2000);
    object_table[radar].attacker = 0;
    // At altitude 15 and 100 away it lies within the low limit of 300, so it is seen. Its measure
    // of 100 would win if low contacts counted, which is what makes it a useful decoy.
    const i32 low = put(heli, HOME + 100, HOME, SIDE_OTHER, 15);
    const i32 far = put(heli, HOME + 900, HOME + 900, SIDE_OTHER, 100);
    const i32 near = put(heli, HOME - 500, HOME + 400, SIDE_OTHER, 100);
    const i32 ground = put(tank, HOME + 50, HOME, SIDE_OTHER);
    ai_spot_enemies(radar);
    for (const i32 r : {low, far, near, ground}) EXPECT_TRUE(seen(r)) << r;
    EXPECT_EQ(object_table[radar].attacker, near) << "|dx| + |dy| 900 beats 1800; the low one is no air contact";

    // Two at the same measure: the scan runs from the last row down, and the
    // first it meets keeps the place.
    const i32 twin = put(heli, HOME + 400, HOME - 500, SIDE_OTHER, 100);
    ai_spot_enemies(radar);
    EXPECT_EQ(object_table[radar].attacker, twin);

    // The bound starts at the sight: a contact at |dx| + |dy| equal to it is
    // seen but not taken, and the attacker stays what it was.
    for (const i32 r : {low, far, near, twin, ground}) obj_clear_row(r);
    object_table[radar].attacker = 0;
    // The measure is 1000 + 1000 = 2000, equal to the sight and so not below the bound, while each
    // axis on its own is well inside the sighting square.
    const i32 edge = put(heli, HOME + 1000, HOME + 1000, SIDE_OTHER, 100);
    ai_spot_enemies(radar);
    EXPECT_TRUE(seen(edge));
    EXPECT_EQ(object_table[radar].attacker, 0);

    // A scanner that is no radar never takes one.
    const i32 eyes = scanner(tank, 900);
    object_table[eyes].attacker = 0;
    // A high helicopter 10 away would be an ideal contact for a radar, so the unchanged attacker
    // comes from the scanner's sight of 900 staying under the radar limit.
    put(heli, HOME + 10, HOME, SIDE_OTHER, 100);
    ai_spot_enemies(eyes);
    EXPECT_EQ(object_table[eyes].attacker, 0);
}

// Adds a designator on a recon order whose target is in sight, the state in which designation
// happens. The tests spoil one condition at a time from there.
struct Designation : Sight {
    i32 spotter = 0, target = 0;
    void SetUp() override {
        Sight::SetUp();
        spotter = scanner(designator, 200);
        object_table[spotter].state_flags = STATEF_RECON;
        target = put(tank, HOME + 60, HOME + 30, SIDE_OTHER);
        object_table[spotter].target = target;
        // The starting aim point differs from the spotter's own position on both axes, so
        // aims_at_itself is false until the scan moves it.
        object_table[spotter].aim_x = 3000;
        object_table[spotter].aim_y = 3100;
    }
    // Designating shows as the aim point being set to the spotter's own position, which is (HOME,
    // HOME), so both axes are compared with the same constant.
    bool aims_at_itself() const {
        return object_table[spotter].aim_x == static_cast<i32>(HOME) && object_table[spotter].aim_y == static_cast<i32>(HOME);
    }
};

TEST_F(Designation, ADesignatorMarksItsGroundTargetForDestruction) {
    const struct {
        const char* what;
        i32 def;
        u32 state_flags;
        i16 altitude;
        f32 dx;
        i32 net, side;
        bool aims, counts_down;
    } cases[] = {
        {"a designator on its target", designator, STATEF_RECON, 0, 60, NET_STATE_OFF, SIDE_OWN, true, true},
        {"a frogman designates too", wader, STATEF_RECON, 0, 60, NET_STATE_OFF, SIDE_OWN, true, true},
        {"not on a recon order", designator, 0, 0, 60, NET_STATE_OFF, SIDE_OWN, false, false},
        {"an ordinary unit", tank, STATEF_RECON, 0, 60, NET_STATE_OFF, SIDE_OWN, false, false},
        {"a target in the air", designator, STATEF_RECON, 1, 60, NET_STATE_OFF, SIDE_OWN, false, false},
        {"a target out of sight", designator, STATEF_RECON, 0, 201, NET_STATE_OFF, SIDE_OWN, false, false},
        {"single play, the other army's designator", designator, STATEF_RECON, 0, 60, NET_STATE_OFF, SIDE_OTHER, true, true},
        {"the host's own designator", designator, STATEF_RECON, 0, 60, NET_STATE_HOST, SIDE_OWN, true, true},
        {"a client's own designator", designator, STATEF_RECON, 0, 60, NET_STATE_CLIENT, SIDE_OWN, true, true},
        // Another machine decides for it and sends the countdown.
        {"another player's designator", designator, STATEF_RECON, 0, 60, NET_STATE_CLIENT, SIDE_OTHER, true, false},
    };
    for (const auto& c : cases) {
        // SetUp resolves to the version in Designation, so the spotter and target are rebuilt
        // together with the world and no countdown carries over between cases.
        reset_object_world();
        SetUp();
        // Changing the definition on the existing row keeps the sight of 200, the recon order and
        // the target, so the definition is the one thing that differs.
        object_table[spotter].def = c.def;
        object_table[spotter].state_flags = c.state_flags;
        placement_table[spotter].side = static_cast<u8>(c.side);
        // The sides are swapped as a pair, because a target on the spotter's own side would not be
        // spotted and so could not be designated.
        placement_table[target].side = c.side == SIDE_OWN ? SIDE_OTHER : SIDE_OWN;
        placement_table[target].altitude = c.altitude;
        // With size 0 and sight 200, an offset of 201 is one unit out of reach although the target
        // is still assigned to the spotter.
        placement_table[target].x = HOME + c.dx;
        net_state = c.net;
        ai_spot_enemies(spotter);
        EXPECT_EQ(aims_at_itself(), c.aims) << c.what;
        // The aim and the countdown are checked apart because they can differ: for another
        // player's designator on a client the aim moves, but the countdown stays 0.
        EXPECT_EQ(object_table[target].self_destruct, c.counts_down ? 120 : 0) << c.what;
    }
}

TEST_F(Designation, ACountdownOnceSetRunsOnWhateverTheDesignatorDoes) {
    ai_spot_enemies(spotter);
    // An assertion that stops the test is used here because the later checks mean nothing unless a
    // countdown was started.
    ASSERT_EQ(object_table[target].self_destruct, 120);
    // The step counts it down; looking again does not put it back.
    object_table[target].self_destruct = 80;
    ai_spot_enemies(spotter);
    EXPECT_EQ(object_table[target].self_destruct, 80);

    // The designator loses its target: it stops designating at once (no
    // more aiming at itself) and the countdown is left alone.
    object_table[spotter].target = -1;
    // The first scan moved the aim to 2000, so it is set away again; otherwise a continued
    // designation would leave the value unchanged and go unnoticed.
    object_table[spotter].aim_x = 3000;
    ai_spot_enemies(spotter);
    EXPECT_EQ(object_table[spotter].aim_x, 3000);
    EXPECT_EQ(object_table[target].self_destruct, 80);
    EXPECT_TRUE(seen(target)) << "it is still seen, only no longer designated";
}

TEST_F(Sight, AFreedOrEmptyRowIsNoScanner) {
    const i32 s = scanner(tank, 500);
    // At 10 units away with a sight of 500 this tank would be spotted by a valid scanner, so the
    // unseen result comes from the scanner's row.
    const i32 t = put(tank, HOME + 10, HOME, SIDE_OTHER);
    object_table[s].def = DEF_NONE;  // a part row: it has no definition of its own
    EXPECT_EQ(ai_spot_enemies(s), 0);
    EXPECT_FALSE(seen(t));
    // Row numbers below 0 and from OBJ_TABLE_ROWS on must return 0 before the tables are indexed.
    for (const i32 row : {-1, -100, OBJ_TABLE_ROWS, OBJ_TABLE_ROWS + 7}) EXPECT_EQ(ai_spot_enemies(row), 0) << row;
    obj_clear_row(s);
    EXPECT_EQ(ai_spot_enemies(s), 0);
    EXPECT_FALSE(seen(t));
}

// Spotting in running steps, with the fog of war on: a lookout sees a big
// ship standing in the fog beyond what its sight clears, and the mark
// outlasts the sighting by the seen steps and then lapses.
TEST(SightOverFog, ALookoutSpotsAShipInTheFogUntilTheMarkLapses) {
    Scenario world;
    world.flat_map(12, 12, 6);
    // The fog setting is a global that the test changes, so the old value is kept and put back at
    // the end, after the grids are freed.
    const i32 old_setting = fog_setting;
    fog_mode = FOG_MODE_ON;
    fog_setting = 1;
    fog_init_grids();
    const i32 lookout_def = world.add_def(0, "Lookout", DEF_TYPE_LAND, 0.0f);
    const i32 ship_def = world.add_def(1, "Cruiser", DEF_TYPE_SEA, 0.0f);
    resource_def_table[lookout_def].visual_range = 400;
    resource_def_table[ship_def].visual_range = 10;
    resource_def_table[ship_def].stealth_factor = 100;
    const i32 lookout = world.spawn(lookout_def, 1500, 1500);
    // This behaviour does the looking as the steps run; the test never calls the scan itself.
    object_table[lookout].process = ai_state_wait_with_radar;
    // The square the lookout sees reaches its sight plus the ship's size and
    // 1.2 times its beam (400 + 300 + 240): farther than its sight clears of
    // fog along the diagonal.
    const i32 ship = world.spawn(ship_def, 1500 + 900, 1500 + 900, 0, SIDE_OTHER);
    // The boat mirrors the ship at 900 on both axes and gets the same beam, so hull size is the
    // one thing that separates them: 400 + 8 + 240 = 648 falls short of 900, where the ship's 940
    // reaches it. Both sums stay under 999, so the radar rule does not interfere.
    const i32 boat = world.spawn(ship_def, 1500 + 900, 1500 - 900, 0, SIDE_OTHER);
    for (const i32 r : {ship, boat}) {
        // An idle process keeps the two ships where they were placed, since the expected distances
        // hold for those positions alone.
        object_table[r].process = ai_state_do_nothing;
        object_table[r].move_mode = MOVE_MODE_NAVAL;
        object_table[r].size_2 = 200.0f;
    }
    object_table[ship].size = 300.0f;
    // The mark has to come from the lookout's behaviour running inside the steps, so the world is
    // run before anything is checked.
    world.run(3);
    EXPECT_EQ(fog_visibility_at(2400, 2400), 0) << "the ship stands in fog";
    EXPECT_EQ(fog_visibility_at(2400, 600), 0);
    EXPECT_TRUE(object_table[ship].flags & OBJF_SEEN);
    EXPECT_FALSE(object_table[boat].flags & OBJF_SEEN) << "a smaller one (size 8) as far off stays hidden";

    // The lookout stops looking; the mark lasts out its steps and then lapses.
    object_table[lookout].process = ai_state_do_nothing;
    // A sighting sets the timer to 100, so after 95 steps without a new one the mark should still
    // be there; the further 10 steps bring the total to 105 and past its end.
    world.run(95);
    EXPECT_TRUE(object_table[ship].flags & OBJF_SEEN);
    world.run(10);
    EXPECT_FALSE(object_table[ship].flags & OBJF_SEEN);
    fog_free_grids();
    fog_mode = FOG_MODE_OFF;
    fog_setting = old_setting;
}

}  // namespace

}  // namespace sight_test_cpp
