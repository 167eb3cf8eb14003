/*
 * Spawns objects into the parallel tables object_table and placement_table, then checks the rows
 * they get, the fields filled from the definition, and what happens to other rows when an object
 * is killed, deleted or released. Callers pass optional inputs through the shared spawn_context,
 * which is filled just before a spawn and expected to be clear after it. Row 0 means "no row", so
 * a failed spawn returns 0. Killing and removing are separate steps: obj_kill hands the row to
 * obj_state_end, and running that process frees it. The later tests repeat spawning under network
 * rules, where rows and ids belong to owners.
 */
#include <gtest/gtest.h>

#include "ai/behaviour_wait.h"
#include "ai/construction.h"
#include "ai/orders.h"
#include "object_world.h"
#include "sim/blast.h"
#include "sim/effects.h"
#include "sim/rotation.h"

namespace spawn_test_cpp {

namespace {

using Spawn = ObjectWorld;

// Heading and altitude are fixed at 0. The side argument is passed on unchanged, and what it means
// depends on the mode: a side in local play, an owner number under SPAWN_REMOTE, and a player id
// such as 1000 under SPAWN_REMOTE_PACKAGE.
i32 spawn_at(i32 def, i32 x, i32 y, i32 side = 1, ObjectProcess process = ai_state_wait_for_orders) {
    return obj_spawn(def, x, y, 0, process, 0, side);
}

// Every row but row 0 in use by an object of side 1.
void fill_table(i32 def) {
    // Sets just the fields that make a row count as taken, so these rows are not complete objects.
    // Setting object_count to the table size as well leaves a spawn neither a free row nor room at
    // the end.
    for (i32 r = 1; r < OBJ_TABLE_ROWS; ++r) {
        placement_table[r].graphic = GFX_IMAGE;
        placement_table[r].side = SIDE_OWN;
        object_table[r].def = def;
    }
    object_count = OBJ_TABLE_ROWS;
}

// The context serves one spawn. A field left set would leak into the next, unrelated spawn, so the
// tests check this after successes and after refusals alike.
bool context_is_clear() {
    const SpawnContext& c = spawn_context;
    return c.effect_flag == 0 && c.net_mode == 0 && c.group_key == 0 && c.word_a == 0 && c.word_b == 0 &&
           c.given_id == 0 && c.row_hint == 0 && c.owner == 0 && c.block_request == 0;
}

// The small box a new unit gets around its point is worked out in 64 bits:
// a caller's point at either end of the range does not wrap.
TEST_F(Spawn, TheFirstBoxOfAPointAtTheEndsOfTheRangeDoesNotWrap) {
    const i32 def = add_def("Tank", DEF_TYPE_LAND, 0, 2.0f);
    const struct {
        // The lowest i32 is written as -2147483647 - 1 because 2147483648 does not fit in an i32
        // before the minus sign is applied.
        i32 x, y;
    } cases[] = {{-2147483647 - 1, 2147483647}, {2147483647, -2147483647 - 1}, {100, 200}};
    for (const auto& c : cases) {
        // Empties the tables so that each case spawns into a fresh world; the definition made
        // above stays usable.
        obj_reset_tables();
        const i32 row = obj_spawn(def, c.x, c.y, 0, ai_state_wait_for_orders, 0, SIDE_OWN);
        ASSERT_GT(row, 0);
        const ObjectRecord& o = object_table[row];
        // The expected edge is worked out in f64 and then narrowed. For x = -2147483648 the lower
        // edge is -2147483650, which 32-bit arithmetic would wrap to +2147483646, so a wrap shows
        // up as a wrong sign. For x = 100 the edges are 98 and 102.
        EXPECT_EQ(o.bounds[0], static_cast<f32>(static_cast<f64>(c.x) - 2)) << c.x;
        EXPECT_EQ(o.bounds[1], static_cast<f32>(static_cast<f64>(c.y) - 2)) << c.y;
        EXPECT_EQ(o.bounds[2], static_cast<f32>(static_cast<f64>(c.x) + 2)) << c.x;
        EXPECT_EQ(o.bounds[3], static_cast<f32>(static_cast<f64>(c.y) + 2)) << c.y;
    }
}

TEST_F(Spawn, MakesAUnitFromItsDefinition) {
    i32 def = add_def("Tank", DEF_TYPE_LAND, 0, 2.0f);
    ResourceDef& d = resource_def_table[def];
    d.vectors[0] = 10.0f;
    d.vectors[3] = 4.0f;
    d.air_ammo = 6;
    d.visual_range = 300;
    d.deployment[0] = 11;
    d.deployment[1] = 12;
    d.alt_delta_2 = 9;
    d.obj_alias = 5;
    // Goes in through the context, not as an argument. It must come out in o.group_key and be gone
    // from the context afterwards.
    spawn_context.group_key = 0x800042;

    i32 row = obj_spawn(def, 100, 200, 1024, ai_state_wait_for_orders, 3, SIDE_OWN);
    ASSERT_EQ(row, 1);
    EXPECT_TRUE(context_is_clear());
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    EXPECT_EQ(o.def, def);
    EXPECT_EQ(p.graphic, GFX_IMAGE);
    EXPECT_EQ(p.x, 100.0f);
    EXPECT_EQ(p.heading, 1024);
    EXPECT_EQ(p.target_heading, 1024);
    EXPECT_EQ(p.altitude, 3);
    EXPECT_EQ(p.side, SIDE_OWN);
    EXPECT_EQ(o.process, ai_state_wait_for_orders);
    // The serial bit 0x800000 plus serial number 1. Outside network play the top byte, which marks
    // the owner, stays 0. The same id is kept in both tables, so the two must agree.
    EXPECT_EQ(o.id, 0x800001);
    EXPECT_EQ(p.object_id, 0x800001);
    EXPECT_EQ(o.group_key, 0x800042);
    // The definition's speed of 2 is stored as 6, scaled by three for a unit with armour class 0.
    // All three speed fields start out equal.
    EXPECT_EQ(o.speed, 6.0f);
    EXPECT_EQ(o.max_speed, 6.0f);
    EXPECT_EQ(o.base_speed, 6.0f);
    EXPECT_EQ(o.size, 10.0f);
    EXPECT_EQ(o.size_4, 4.0f);
    EXPECT_EQ(o.ammo, 6);
    EXPECT_EQ(o.sight, 300);
    EXPECT_EQ(o.stealth, 100);
    EXPECT_EQ(o.alt_delta, 7);
    EXPECT_EQ(o.alias, 5);
    EXPECT_EQ(o.primary_command, CMD_ATTACK);
    EXPECT_EQ(o.def_value_884, 11);
    EXPECT_EQ(o.def_value_888, 12);
    // These fields hold row numbers and use -1 for "none". Other row fields use 0 for that, as the
    // removal tests below show, so the two kinds must not be mixed up.
    EXPECT_EQ(o.target, -1);
    EXPECT_EQ(o.target_2, -1);
    EXPECT_EQ(o.defend_row, -1);
    EXPECT_EQ(o.group_target, -1);
    EXPECT_EQ(o.next_in_cell, -1);
    EXPECT_EQ(o.drawn_x, -1);
    EXPECT_EQ(o.drawn_heading, 1024);
    EXPECT_EQ(o.drawn_altitude, 3);
    EXPECT_EQ(o.screen_x, -200);
    EXPECT_EQ(o.screen_w, 1);
    EXPECT_EQ(o.countdown_step, 8);
    EXPECT_EQ(o.visible, 1);
    EXPECT_EQ(o.draw_flag, 1);
    EXPECT_EQ(o.link, &d.link_image[0]);
    EXPECT_EQ(o.link_2, &d.link_image[1]);
    EXPECT_EQ(o.bounds[0], 98.0f);
    EXPECT_EQ(o.bounds[3], 202.0f);
    // Rally point 315 degrees out, one radius from the centre.
    EXPECT_EQ(o.rally_x, 107);
    // The radius is the size, 10. At 315 degrees both offsets have length 10 * 0.7071 = 7.07, kept
    // as 7, and y runs against the angle, so the point is 100 + 7 and 200 + 7.
    EXPECT_EQ(o.rally_y, 207);

    // The second object takes the next row and the next serial number, with nothing left over from
    // the first spawn.
    EXPECT_EQ(spawn_at(def, 0, 0), 2);
    EXPECT_EQ(object_table[2].id, 0x800002);
}

// The first two cases differ only in armour, and ARMOR_CARRIER triples the health from 30 to 90.
// With damage steps, unit_health covers one step and max_health covers them all: 100 * 3 = 300 for
// the land base and 30 * 2 = 60 for the heavy building. With 0 steps the two are equal.
TEST_F(Spawn, HealthBySizeTypeAndArmour) {
    const struct {
        const char* what;
        i32 type, armor, shield, steps, health, max_health;
    } cases[] = {
        {"land unit", DEF_TYPE_LAND, 0, 20, 0, 30, 30},
        {"heavy armour", DEF_TYPE_LAND, ARMOR_CARRIER, 20, 0, 90, 90},
        {"building", DEF_TYPE_BUILDING, 0, 5, 0, 150, 150},
        {"land base", DEF_TYPE_LANDBASE, 0, 0, 3, 100, 300},
        {"heavy building", DEF_TYPE_BUILDING, ARMOR_CARRIER, 0, 2, 30, 60},
    };
    for (const auto& c : cases) {
        i32 def = add_def(c.what, c.type, c.armor);
        resource_def_table[def].shield[0] = c.shield;
        resource_def_table[def].shield[1] = 4;
        resource_def_table[def].damage_link_count = c.steps;
        i32 row = spawn_at(def, 50, 50);
        ASSERT_GT(row, 0) << c.what;
        EXPECT_EQ(object_table[row].unit_health, c.health) << c.what;
        EXPECT_EQ(object_table[row].max_health, c.max_health) << c.what;
        EXPECT_EQ(object_table[row].shield_2, 4) << c.what;
    }
}

// The factor depends on the armour class: class 0 gives 2 * 3 = 6, while classes 1, 37 and 47 give
// two and a half times, such as 4 * 2.5 = 10. A speed of exactly 1 is still scaled, to 2.5, but
// 0.5 is kept as it is.
TEST_F(Spawn, SpeedIsScaledOnlyFromOneUp) {
    const struct {
        i32 armor;
        f32 speed, expected;
    } cases[] = {{0, 2.0f, 6.0f}, {1, 2.0f, 5.0f}, {37, 4.0f, 10.0f}, {47, 1.0f, 2.5f}, {0, 0.5f, 0.5f}};
    for (const auto& c : cases) {
        i32 row = spawn_at(add_def("Mover", DEF_TYPE_LAND, c.armor, c.speed), 0, 0);
        EXPECT_EQ(object_table[row].speed, c.expected) << c.armor << " " << c.speed;
    }
}

TEST_F(Spawn, WeaponSlotsFallBackOnTheMainWeapon) {
    i32 gun = add_def("Shell", DEF_TYPE_PROJECTILE);
    i32 rocket = add_def("Rocket", DEF_TYPE_PROJECTILE);
    i32 def = add_def("Tank", DEF_TYPE_LAND);
    ResourceDef& d = resource_def_table[def];
    d.linked_defs[0] = gun;
    d.linked_defs[2] = rocket;
    // Every parameter gets its own ten and every slot its own unit, so a wrong value tells where
    // it came from: 22 can only be p2 of slot 2.
    for (i32 s = 0; s < 5; ++s) {
        d.slot_flags[s] = 10 + s;
        d.slot_p2[s] = 20 + s;
        d.slot_p3[s] = 30 + s;
        d.slot_p4[s] = 40 + s;
        d.slot_p5[s] = 50 + s;
        d.shot_count[s] = 60 + s;
    }
    const ObjectRecord& o = object_table[spawn_at(def, 0, 0)];
    EXPECT_EQ(o.weapon_def, gun);
    EXPECT_EQ(o.weapon_flags, 10);
    EXPECT_EQ(o.weapon_p2, 20);
    EXPECT_EQ(o.weapon_p4, 40);
    EXPECT_EQ(o.weapon_p5, 50);
    EXPECT_EQ(o.weapon_shots, 60);
    // Slots 1 and 3 have no weapon of their own and borrow the gun with its flags and p2 from slot
    // 0, yet keep their own shot counts, 61 and 63. Slot 2 has the rocket and uses its own values
    // throughout. Slot 4 does not borrow.
    const struct {
        i32 slot, weapon, flags, p2, shots;
    } slots[] = {{0, gun, 10, 20, 60}, {1, gun, 10, 20, 61}, {2, rocket, 12, 22, 62},
                 {3, gun, 10, 20, 63}, {4, -1, 0, 0, 0}};  // slot 4 stays empty, shots and all
    for (const auto& s : slots) {
        EXPECT_EQ(o.slot_weapon[s.slot], s.weapon) << s.slot;
        EXPECT_EQ(o.slot_flags[s.slot], s.flags) << s.slot;
        EXPECT_EQ(o.slot_p2[s.slot], s.p2) << s.slot;
        EXPECT_EQ(o.slot_shots[s.slot], s.shots) << s.slot;
    }

    // No main weapon: nothing is borrowed, the reach of slot 0 stays.
    d.linked_defs[0] = 0;
    // A linked definition of 0 means "none" and becomes -1 in the object. The flags are cleared
    // with it, but weapon_p4 is still taken from the definition.
    const ObjectRecord& bare = object_table[spawn_at(def, 0, 0)];
    EXPECT_EQ(bare.weapon_def, -1);
    EXPECT_EQ(bare.weapon_p4, 40);
    EXPECT_EQ(bare.weapon_flags, 0);
    EXPECT_EQ(bare.slot_weapon[1], -1);
    EXPECT_EQ(bare.slot_weapon[2], rocket);
    // Every slot is copied as it stands, the shots of an empty one too.
    for (i32 slot : {1, 4}) EXPECT_EQ(bare.slot_shots[slot], 60 + slot) << slot;
}

// An id is given to objects of a playing side. An effect is left without one even though it is
// spawned for SIDE_OWN, so the flag outweighs the side.
TEST_F(Spawn, EffectsAndNeutralsGetNoId) {
    i32 def = add_def("Smoke", DEF_TYPE_GENERIC);
    spawn_context.effect_flag = SPAWN_EFFECT;
    i32 effect = spawn_at(def, 0, 0, SIDE_OWN);
    EXPECT_EQ(object_table[effect].id, 0);
    EXPECT_EQ(placement_table[effect].object_id, 0);
    EXPECT_EQ(object_table[effect].terrain, 3);
    EXPECT_TRUE(context_is_clear());

    for (i32 side : {-1, 3}) {
        i32 row = spawn_at(def, 0, 0, side);
        ASSERT_GT(row, 0);
        EXPECT_EQ(object_table[row].id, 0) << side;
    }
    // The mission file gives its objects their ids itself.
    spawn_context.net_mode = SPAWN_MISSION_FILE;
    EXPECT_EQ(object_table[spawn_at(def, 0, 0)].id, 0);
    // The mission-file mode covered just the spawn before this one. The serial is still 1 here,
    // which shows that the objects without ids above did not use up any numbers.
    EXPECT_EQ(object_table[spawn_at(def, 0, 0)].id, 0x800001);
}

TEST_F(Spawn, FailuresReturnZeroAndClearTheContext) {
    i32 def = add_def("Tank", DEF_TYPE_LAND);
    // Covers one below the first definition, the first unused entry, the end of the store and a
    // value far beyond it. A check against the store's size alone would let the unused entry
    // through.
    const i32 bad_defs[] = {-1, resource_def_count, RESOURCE_DEF_MAX, 1 << 30};
    for (i32 bad : bad_defs) {
        spawn_context.group_key = 5;
        spawn_context.effect_flag = 1;
        EXPECT_EQ(spawn_at(bad, 0, 0), 0) << bad;
        EXPECT_TRUE(context_is_clear()) << bad;
    }
    fill_table(def);
    spawn_context.group_key = 5;
    EXPECT_EQ(spawn_at(def, 0, 0), 0);
    EXPECT_TRUE(context_is_clear());
}

// With lodgements_placed at 0 the tables follow the editors' rules, under which rows are kept
// packed. Row 0 must stay free even then, since 0 is the failure result of a spawn and "none" in
// several row fields.
TEST_F(Spawn, EditorRegimeNeverPutsAnObjectInRowZero) {
    lodgements_placed = 0;
    i32 def = add_def("Tank", DEF_TYPE_LAND);
    i32 row = spawn_at(def, 0, 0);
    EXPECT_EQ(row, 1);
    EXPECT_TRUE(obj_row_is_free(0));
    // object_count is one past the highest row in use and not the number of objects: a single
    // object in row 1 gives 2, with row 0 counted in.
    EXPECT_EQ(object_count, 2);
    EXPECT_EQ(spawn_at(def, 0, 0), 2);
}

// Each part takes a table row of its own, here directly after the body. A part has no definition
// itself (DEF_NONE) and points back through parent_def, and its part_index starts at 1, which
// leaves 0 for the body.
TEST_F(Spawn, PartRowsFollowTheLinks) {
    i32 def = add_def("Launcher", DEF_TYPE_LAND, ARMOR_LAUNCHER);
    ResourceDef& d = resource_def_table[def];
    d.link_count = 2;
    d.link_graphic[0] = GFX_MODEL | 5;
    d.link_graphic[1] = GFX_MODEL | 6;
    i32 row = obj_spawn(def, 40, 40, 512, nullptr, 0, SIDE_OWN);
    const ObjectRecord& o = object_table[row];
    ASSERT_EQ(o.part_count, 2);
    for (i32 m = 0; m < 2; ++m) {
        i32 part = o.part_rows[m];
        EXPECT_EQ(part, row + 1 + m);
        EXPECT_EQ(object_table[part].def, DEF_NONE);
        EXPECT_EQ(object_table[part].parent_def, def);
        EXPECT_EQ(object_table[part].part_index, m + 1);
        EXPECT_EQ(object_table[part].link, &d.link_extra[m]);
        EXPECT_EQ(placement_table[part].graphic, d.link_graphic[m]);
        EXPECT_EQ(placement_table[part].heading, 512);
        EXPECT_EQ(placement_table[part].altitude, 90);
        EXPECT_FALSE(obj_row_is_free(part));
    }

    // Only the parts that found a row are listed.
    fill_table(def);
    // Leaves two free rows at the end of a full table. The body takes the first and one part the
    // second, so three of the four parts find no row and part_count is 1. The unused entry in
    // part_rows stays 0.
    object_count = OBJ_TABLE_ROWS - 2;
    for (i32 r : {OBJ_TABLE_ROWS - 2, OBJ_TABLE_ROWS - 1}) obj_clear_row(r);
    d.link_count = 4;
    row = spawn_at(def, 0, 0);
    ASSERT_EQ(row, OBJ_TABLE_ROWS - 2);
    EXPECT_EQ(object_table[row].part_count, 1);
    EXPECT_EQ(object_table[row].part_rows[0], OBJ_TABLE_ROWS - 1);
    EXPECT_EQ(object_table[row].part_rows[1], 0);
}

TEST_F(Spawn, KillMarksTheObjectDead) {
    i32 def = add_def("Tank", DEF_TYPE_LAND);
    i32 row = spawn_at(def, 0, 0);
    i32 site = spawn_at(def, 0, 0);
    // The kill spreads to linked_row because the object is in the state of raising a building, so
    // both the process and the link have to be set up.
    object_table[row].process = ai_state_build_building;
    object_table[row].linked_row = site;
    // The row is not freed here. It turns neutral and gets obj_state_end as its process, and it is
    // removed when that process runs.
    EXPECT_EQ(obj_kill(row), 1);
    EXPECT_EQ(object_table[row].process, obj_state_end);
    EXPECT_EQ(placement_table[row].side, SIDE_NEUTRAL);
    EXPECT_EQ(object_table[row].linked_row, 0);
    // The unfinished building it was raising goes too.
    EXPECT_EQ(object_table[site].process, obj_state_end);
    EXPECT_EQ(placement_table[site].side, SIDE_NEUTRAL);
}

// Each kill adds one entry, and destroyed_building_count runs on past the ring size without
// wrapping. With three kills more than the ring holds, the count is DESTROYED_RING_SIZE + 3 and
// entries 0 to 2 hold the newest buildings.
TEST_F(Spawn, SkirmishRemembersDestroyedEnemyBuildingsInARing) {
    skirmish_active = 1;
    i32 hq = add_def("HQ", DEF_TYPE_BUILDING);
    i32 ruin = add_def("Barracks", DEF_TYPE_BUILDING);
    // The text must match the name of the ruin's definition exactly, as that is how the ring entry
    // is found. The depot has no such name and is remembered as itself.
    std::strcpy(resource_def_table[hq].linked_names[0], "Barracks");
    i32 plain = add_def("Depot", DEF_TYPE_LANDBASE);
    for (i32 k = 0; k < DESTROYED_RING_SIZE + 3; ++k) {
        i32 row = spawn_at(k < DESTROYED_RING_SIZE ? hq : plain, 0, 0, SIDE_OTHER);
        // The side is already neutral when the kill comes, so the army is set to tell that the
        // building was an enemy's.
        object_table[row].army = 2;
        placement_table[row].side = SIDE_NEUTRAL;
        obj_kill(row);
        obj_state_end(row);
    }
    EXPECT_EQ(destroyed_building_count, static_cast<u32>(DESTROYED_RING_SIZE + 3));
    // The headquarters is remembered as the building its first ordnance name
    // gives; the last three kills overwrote the oldest entries.
    for (i32 k = 0; k < 3; ++k) EXPECT_EQ(destroyed_building_ring[k], plain) << k;
    for (i32 k = 3; k < DESTROYED_RING_SIZE; ++k) EXPECT_EQ(destroyed_building_ring[k], ruin) << k;
}

TEST_F(Spawn, CountdownAndOffScreenProcesses) {
    i32 row = spawn_at(add_def("Flare", DEF_TYPE_GENERIC), 0, 0);
    // With a counter of 2 the first call leaves the object alive and the second ends it. Both
    // calls return 1, because the row itself is not removed yet.
    object_table[row].state_counter = 2;
    EXPECT_EQ(obj_state_countdown_kill(row), 1);
    EXPECT_NE(object_table[row].process, obj_state_end);
    EXPECT_EQ(obj_state_countdown_kill(row), 1);
    EXPECT_EQ(object_table[row].process, obj_state_end);

    // The killed row still exists, as obj_state_end has not been run on it. Putting an ordinary
    // process back lets the same row serve for the next check.
    object_table[row].vel_x = 3.0f;
    object_table[row].process = ai_state_wait_for_orders;
    EXPECT_EQ(obj_state_stop_or_kill_off_screen(row), 1);
    EXPECT_EQ(object_table[row].vel_x, 0.0f);
}

// Objects that refer to the victim row and to a row above it, in every field
// that holds a row.
struct Watchers {
    i32 victim, above, watcher;
};

// Needs tables without gaps, so that the rows come out as victim < above < watcher. Removing the
// victim in the editors then moves both of the others. The distinct positions 10, 20 and 30
// identify each object after its row number has changed.
Watchers make_watchers(i32 def) {
    Watchers w{};
    w.victim = spawn_at(def, 10, 10);
    w.above = spawn_at(def, 20, 20);
    w.watcher = spawn_at(def, 30, 30);
    ObjectRecord& o = object_table[w.watcher];
    o.target = w.victim;
    o.target_2 = w.above;
    o.aimed_row = w.victim;
    o.engage_target = w.above;
    o.defend_row = w.victim;
    o.shooter = w.victim;
    o.attacker = w.above;
    o.fire_target = w.victim;
    o.linked_row = w.above;
    // pad and carrier hold the row plus one, so that 0 can mean "none". Code that compares or
    // renumbers them has to allow for the offset.
    o.pad = w.victim + 1;
    o.carrier = w.above + 1;
    o.protect_target = w.victim;
    o.order_position = 4;
    o.state_counter = 9;
    // Builds the cell chain watcher, victim, above. Taking the victim out must join the watcher to
    // the row above; resetting the link to -1 would lose the rest of the chain.
    o.next_in_cell = static_cast<i16>(w.victim);
    object_table[w.victim].next_in_cell = static_cast<i16>(w.above);
    o.passenger_count = 2;
    o.passengers[0] = w.victim;
    o.passengers[1] = w.above;
    return w;
}

// In play a row is freed where it stands and no other row moves, so references to other rows keep
// their numbers. References to the victim go to the "none" value of their field, -1 or 0. The
// passenger list closes its gap: with the victim gone, the row above moves to entry 0 and the
// count drops from 2 to 1.
TEST_F(Spawn, RemovalInPlayDropsReferencesToTheRow) {
    Watchers w = make_watchers(add_def("Tank", DEF_TYPE_LAND));
    hud_selected_unit = w.victim;
    camera_follow_mode = 1;
    camera_followed_row = w.victim;
    light_table[7][0] = 1;
    object_table[w.victim].light_slot = 7;
    // The victim is the site of this claim and the row above is its claimer. The two are cleared
    // independently, so the claimer stays when the site goes.
    pad_claim_table.site[3] = w.victim;
    pad_claim_table.claimer[3] = w.above;

    EXPECT_EQ(obj_state_end(w.victim), -1);
    EXPECT_TRUE(obj_row_is_free(w.victim));
    EXPECT_EQ(object_count, w.watcher + 1);  // nothing moved
    const ObjectRecord& o = object_table[w.watcher];
    const struct {
        const char* field;
        i32 got, expected;
    } refs[] = {
        {"target", o.target, -1},
        {"target_2", o.target_2, w.above},
        {"aimed_row", o.aimed_row, -1},
        {"engage_target", o.engage_target, w.above},
        {"defend_row", o.defend_row, -1},
        {"shooter", o.shooter, 0},
        {"attacker", o.attacker, w.above},
        {"fire_target", o.fire_target, 0},
        {"linked_row", o.linked_row, w.above},
        {"pad", o.pad, 0},
        {"carrier", o.carrier, w.above + 1},
        {"protect_target", o.protect_target, 0},
        {"order_position", o.order_position, 0},
        {"state_counter", o.state_counter, 0},
        {"next_in_cell", o.next_in_cell, w.above},
        {"passenger_count", o.passenger_count, 1},
        {"passengers[0]", o.passengers[0], w.above},
        {"selected unit", hud_selected_unit, -1},
        {"camera row", camera_followed_row, 0},
        {"camera mode", camera_follow_mode, 0},
        {"light", light_table[7][0], 0},
        {"pad claim site", pad_claim_table.site[3], 0},
        {"pad claim claimer", pad_claim_table.claimer[3], w.above},
    };
    for (const auto& r : refs) EXPECT_EQ(r.got, r.expected) << r.field;

    // The freed row is taken by the next object.
    EXPECT_EQ(spawn_at(object_table[w.above].def, 0, 0), w.victim);
}

// In the editors the rows above the deleted one move down by one, so every kept reference has to
// be renumbered too. With rows 1, 2 and 3 in use, the row above goes from 2 to 1 and the watcher
// from 3 to 2, and a carrier field holding 2 + 1 becomes 1 + 1.
TEST_F(Spawn, RemovalInTheEditorsShiftsAndRenumbers) {
    lodgements_placed = 0;
    mission_editor_active = 1;
    Watchers w = make_watchers(add_def("Tank", DEF_TYPE_LAND));
    hud_selected_unit = w.above;
    pad_claim_table.site[3] = w.victim;
    pad_claim_table.claimer[3] = w.above;
    i32 count = object_count;

    obj_delete_row(w.victim);
    EXPECT_EQ(object_count, count - 1);
    i32 above = w.above - 1;
    i32 watcher = w.watcher - 1;
    EXPECT_EQ(placement_table[above].x, 20.0f);
    EXPECT_EQ(placement_table[watcher].x, 30.0f);
    EXPECT_TRUE(obj_row_is_free(count - 1));
    const ObjectRecord& o = object_table[watcher];
    const struct {
        const char* field;
        i32 got, expected;
    } refs[] = {
        {"target", o.target, -1},
        {"target_2", o.target_2, above},
        {"aimed_row", o.aimed_row, -1},
        {"engage_target", o.engage_target, above},
        {"defend_row", o.defend_row, -1},
        {"shooter", o.shooter, 0},
        {"attacker", o.attacker, above},
        {"fire_target", o.fire_target, 0},
        {"linked_row", o.linked_row, above},
        {"pad", o.pad, 0},
        {"carrier", o.carrier, above + 1},
        {"protect_target", o.protect_target, 0},
        {"order_position", o.order_position, 0},
        {"next_in_cell", o.next_in_cell, above},
        {"passenger_count", o.passenger_count, 1},
        {"passengers[0]", o.passengers[0], above},
        {"selected unit", hud_selected_unit, above},
        {"pad claim site", pad_claim_table.site[3], 0},
        {"pad claim claimer", pad_claim_table.claimer[3], above},
    };
    for (const auto& r : refs) EXPECT_EQ(r.got, r.expected) << r.field;
}

TEST_F(Spawn, EndingAnObjectInTheEditorsTakesItsPartsAlong) {
    lodgements_placed = 0;
    i32 def = add_def("Launcher", DEF_TYPE_LAND);
    resource_def_table[def].link_count = 2;
    i32 first = spawn_at(def, 0, 0);
    i32 second = spawn_at(def, 5, 5);
    // Each object fills three rows, a body and two parts: rows 1 to 3 and 4 to 6, with row 0
    // counted in. Ending the first takes three rows out, so the count falls to 4, the second body
    // moves from 4 to 1 and its parts from 5 and 6 to 2 and 3.
    ASSERT_EQ(object_count, 7);
    object_table[second].target = first;

    EXPECT_EQ(obj_state_end(first), -1);
    EXPECT_EQ(object_count, 4);
    EXPECT_EQ(placement_table[1].x, 5.0f);
    EXPECT_EQ(object_table[1].part_rows[0], 2);
    EXPECT_EQ(object_table[1].part_rows[1], 3);
    EXPECT_EQ(object_table[2].def, DEF_NONE);
    EXPECT_EQ(object_table[1].target, -1);
}

// The rider is aboard (carrier is set) and dies with either kind of carrier, taking along the
// object it carries itself. The walker is still boarding (boarding_carrier and carry_state are
// set) and dies only with a builder carrier. Otherwise it stays where it stands, with its
// destination and home set to 77, 88.
TEST_F(Spawn, ReleasedPassengersDieOrStopByCarrierKind) {
    const struct {
        const char* what;
        i32 carrier_command;
        bool walker_dies;
    } cases[] = {{"builder carrier", ORDER_BUILD, true}, {"transport", 3, false}};
    for (const auto& c : cases) {
        reset_object_world();
        i32 def = add_def("Truck", DEF_TYPE_LAND);
        i32 carrier = spawn_at(def, 0, 0);
        i32 rider = spawn_at(def, 0, 0);
        i32 walker = spawn_at(def, 77, 88);
        i32 inner = spawn_at(def, 0, 0);
        ObjectRecord& cr = object_table[carrier];
        cr.primary_command = c.carrier_command;
        cr.passenger_count = 2;
        cr.passengers[0] = rider;
        cr.passengers[1] = walker;
        object_table[rider].carrier = carrier + 1;
        object_table[rider].passenger_count = 1;
        object_table[rider].passengers[0] = inner;
        object_table[inner].carrier = rider + 1;
        object_table[walker].boarding_carrier = carrier + 1;
        object_table[walker].carry_state = 2;

        obj_release_carried(carrier);
        EXPECT_EQ(object_table[rider].process, obj_state_end) << c.what;
        EXPECT_EQ(object_table[inner].process, obj_state_end) << c.what;
        EXPECT_EQ(object_table[walker].carry_state, 0) << c.what;
        EXPECT_EQ(object_table[walker].process == obj_state_end, c.walker_dies) << c.what;
        EXPECT_EQ(object_table[walker].boarding_carrier, 0) << c.what;
        if (!c.walker_dies) {
            EXPECT_EQ(object_table[walker].dest_x, 77) << c.what;
            EXPECT_EQ(object_table[walker].home_y, 88) << c.what;
            EXPECT_EQ(placement_table[walker].side, SIDE_OWN) << c.what;
        }
    }
}

TEST_F(Spawn, CarriersThatCarryEachOtherDoNotLoopForEver) {
    i32 def = add_def("Truck", DEF_TYPE_LAND);
    i32 a = spawn_at(def, 0, 0);
    i32 b = spawn_at(def, 0, 0);
    // Makes a and b each the other's passenger. Releasing a kills b, and releasing b's passengers
    // leads back to a, so the release has to notice objects already dealt with or it would recurse
    // without end.
    for (auto [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
        object_table[x].primary_command = ORDER_BUILD;
        object_table[x].passenger_count = 1;
        object_table[x].passengers[0] = y;
    }
    obj_release_carried(a);
    EXPECT_EQ(object_table[b].process, obj_state_end);
}

// The rider takes over the carrier's position, heading, altitude and side, so it changes hands
// with the carrier. Its destination moves too and its own speed is cleared, which leaves it no
// movement of its own.
TEST_F(Spawn, PassengersRideAlong) {
    i32 def = add_def("Truck", DEF_TYPE_LAND);
    i32 carrier = spawn_at(def, 100, 50);
    i32 rider = spawn_at(def, 0, 0);
    placement_table[carrier].heading = 300;
    placement_table[carrier].altitude = 20;
    placement_table[rider].side = SIDE_OTHER;
    object_table[carrier].passenger_count = 1;
    object_table[carrier].passengers[0] = rider;
    object_table[rider].carrier = carrier + 1;
    object_table[rider].vel_x = 5.0f;
    obj_carry_passengers_along(carrier);
    EXPECT_EQ(placement_table[rider].x, 100.0f);
    EXPECT_EQ(placement_table[rider].heading, 300);
    EXPECT_EQ(placement_table[rider].altitude, 20);
    EXPECT_EQ(placement_table[rider].side, SIDE_OWN);
    EXPECT_EQ(object_table[rider].dest_x, 100);
    EXPECT_EQ(object_table[rider].vel_x, 0.0f);
}

TEST_F(Spawn, CarriedObjectsStandAtTheirOffsetsInTheEditors) {
    // The placing turns offsets with these tables, so they must be built first.
    r3d_build_rotation_tables();
    i32 def = add_def("Ship", DEF_TYPE_SEA);
    i32 carrier = spawn_at(def, 100, 100);
    i32 cargo = spawn_at(def, 0, 0);
    object_table[cargo].carrier = carrier + 1;
    // For a carried object in the editors dest_x and dest_y are an offset in the carrier's frame,
    // not a point on the map. A full turn is 4096, so at heading 1024, a quarter turn, the offset
    // (10, 0) becomes (0, -10) and the cargo stands at 100, 90.
    object_table[cargo].dest_x = 10;
    object_table[cargo].dest_y = 0;
    const struct {
        i16 heading;
        f32 x, y;
    } cases[] = {{0, 110.0f, 100.0f}, {1024, 100.0f, 90.0f}, {2048, 90.0f, 100.0f}};
    for (const auto& c : cases) {
        placement_table[carrier].heading = c.heading;
        obj_place_carried_at_offsets();
        EXPECT_NEAR(placement_table[cargo].x, c.x, 1e-3) << c.heading;
        EXPECT_NEAR(placement_table[cargo].y, c.y, 1e-3) << c.heading;
        EXPECT_EQ(placement_table[cargo].heading, c.heading);
    }
}

// Network play: this machine is slot 1 (owner 2).
struct NetworkSpawn : ObjectWorld {
    i32 tank = 0;
    void SetUp() override {
        // The override replaces the base set-up, so it has to be called by hand, and before a
        // definition is added to the world it prepares.
        ObjectWorld::SetUp();
        tank = add_def("Tank", DEF_TYPE_LAND);
        start_network_game(1);
    }
};

// In network play a player's units come from that owner's block of rows, so the first spawn gets
// row 456 and not row 1. The top byte of an id has one bit for each owner, 1, 2 and 4 for owners
// 1, 2 and 3, which makes owner 2's first id 0x2000000 + 0x800000 + 1 = 0x2800001.
TEST_F(NetworkSpawn, OwnUnitsGetOwnerIdsAndBlockRows) {
    i32 row = spawn_at(tank, 0, 0);
    EXPECT_EQ(row, 456);
    EXPECT_EQ(object_table[row].owner, 2);
    EXPECT_EQ(object_table[row].id, 0x2800001);
    EXPECT_EQ(spawn_at(tank, 0, 0), 457);
    EXPECT_EQ(object_table[457].id, 0x2800002);

    // Effects and the other side's objects stay out of the blocks.
    spawn_context.effect_flag = SPAWN_EFFECT;
    i32 effect = spawn_at(add_def("Puff", DEF_TYPE_GENERIC), 0, 0);
    EXPECT_TRUE(effect < OBJ_BLOCK_FIRST || effect >= OBJ_BLOCK_END) << effect;
    EXPECT_EQ(object_table[effect].owner, 0);
}

TEST_F(NetworkSpawn, PackageMembersAreListedForTheMessage) {
    spawn_context.net_mode = SPAWN_PACKAGE;
    i32 a = spawn_at(tank, 0, 0);
    // The mode has to be set again because the first spawn cleared the context. Without it the
    // second unit would not be listed.
    spawn_context.net_mode = SPAWN_PACKAGE;
    i32 b = spawn_at(tank, 0, 0);
    ASSERT_EQ(spawn_package_list.count, 2);
    EXPECT_EQ(spawn_package_list.rows[0], a);
    EXPECT_EQ(spawn_package_list.rows[1], b);
    EXPECT_EQ(spawn_package_list.ids[1], object_table[b].id);
}

// The receiver uses the row and id sent to it and does not choose its own, so that both machines
// name the object alike. Owner 3 is not this machine's owner 2, hence SIDE_OTHER.
TEST_F(NetworkSpawn, RemoteCreationTakesTheSendersRowAndId) {
    spawn_context.net_mode = SPAWN_REMOTE;
    spawn_context.row_hint = 660;
    spawn_context.given_id = 0x4800009;
    i32 row = spawn_at(tank, 0, 0, 3);  // owner 3
    ASSERT_EQ(row, 660);
    EXPECT_EQ(object_table[row].id, 0x4800009);
    EXPECT_EQ(object_table[row].owner, 3);
    EXPECT_EQ(placement_table[row].side, SIDE_OTHER);

    spawn_received_list.count = 2;
    spawn_received_list.rows[0] = 260;
    spawn_received_list.ids[0] = 0x1800004;
    spawn_received_list.rows[1] = 2000;  // outside the blocks: any general row
    spawn_received_list.ids[1] = 0x1800005;
    // In this mode row and id come from the received list and not from the context, and each spawn
    // moves read_index on by one entry. The second entry's row lies outside the blocks, so another
    // row is chosen but the sent id is kept.
    for (i32 k = 0; k < 2; ++k) {
        spawn_context.net_mode = SPAWN_REMOTE_PACKAGE;
        row = spawn_at(tank, 0, 0, 1000);  // player id of slot 0
        ASSERT_GT(row, 0) << k;
        EXPECT_EQ(object_table[row].id, spawn_received_list.ids[k]);
        EXPECT_EQ(object_table[row].owner, 1);
    }
    EXPECT_EQ(object_table[260].id, 0x1800004);
    EXPECT_EQ(spawn_received_list.read_index, 2);
}

// Row, id and owner have to agree with each other. Row 660 suits owner 3, but id 0x2800003 carries
// owner 2's bit and is refused. For the id already held, row 470 is free and in owner 2's block,
// so the duplicate is what stops it.
TEST_F(NetworkSpawn, BadRemoteCreationsAreRefused) {
    i32 taken = spawn_at(tank, 0, 0);  // row 456, id 0x2800001
    const struct {
        const char* what;
        i32 mode, def, side, row_hint, id;
    } cases[] = {
        {"row in another player's block", SPAWN_REMOTE, 1, 3, 300, 0x4800001},
        {"row of the receiver's own block", SPAWN_REMOTE, 1, 3, 456, 0x4800001},
        {"row in use", SPAWN_REMOTE, 1, 2, 456, 0x2800009},
        {"definition past the store", SPAWN_REMOTE, 999, 3, 660, 0x4800001},
        {"negative definition", SPAWN_REMOTE, -5, 3, 660, 0x4800001},
        {"id of another owner", SPAWN_REMOTE, 1, 3, 660, 0x2800003},
        {"id without the serial bit", SPAWN_REMOTE, 1, 3, 660, 0x4000001},
        {"id already held", SPAWN_REMOTE, 1, 2, 470, 0x2800001},
        {"owner out of range", SPAWN_REMOTE, 1, 7, 0, 0},
        {"unknown player", SPAWN_REMOTE_PACKAGE, 1, 4242, 0, 0},
    };
    for (const auto& c : cases) {
        // A 1 in the table selects the tank, whose definition number is known only at run time.
        // The other values are passed on as they are.
        i32 def = c.def == 1 ? tank : c.def;
        i32 count = object_count;
        spawn_context.net_mode = c.mode;
        spawn_context.row_hint = c.row_hint;
        spawn_context.given_id = c.id;
        // The row and id go into both the context and the received list, so one loop serves both
        // remote modes. A new list also puts read_index back to 0.
        spawn_received_list = SpawnList{};
        spawn_received_list.count = 1;
        spawn_received_list.rows[0] = c.row_hint;
        spawn_received_list.ids[0] = c.id;
        EXPECT_EQ(spawn_at(def, 0, 0, c.side), 0) << c.what;
        EXPECT_TRUE(context_is_clear()) << c.what;
        // A refusal must leave no half-made object behind, so the table's extent has to be
        // unchanged.
        EXPECT_EQ(object_count, count) << c.what;
    }
    EXPECT_EQ(object_table[taken].id, 0x2800001);

    // A package replay with its lists used up makes nothing.
    spawn_received_list = SpawnList{};
    spawn_context.net_mode = SPAWN_REMOTE_PACKAGE;
    EXPECT_EQ(spawn_at(tank, 0, 0, 1000), 0);
    spawn_received_list.count = 1000;  // a corrupt count is no licence to read on
    spawn_received_list.read_index = SPAWN_LIST_MAX;
    spawn_context.net_mode = SPAWN_REMOTE_PACKAGE;
    EXPECT_EQ(spawn_at(tank, 0, 0, 1000), 0);
}

}  // namespace

}  // namespace spawn_test_cpp
