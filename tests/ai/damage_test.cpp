// Damage: points and steps, veterancy, armour and the counter-unit rule,
// passing damage on to a linked object, immunities, death with its kill
// bookkeeping, and which machine may tell this one about damage.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "ai/damage.h"
#include "ai/unit_statistics.h"
#include "map/res_graphics.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "net/net_state.h"
#include "platform/present_random.h"
#include "script/roe.h"
#include "sim/blast.h"
#include "sim/objects.h"
#include "sim/random.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/spawn.h"
#include "support/scenario.h"
#include "ui/alert.h"

namespace damage_test_cpp {

namespace {

// Fixture for hits applied straight to the object tables. SetUp builds a small flat map with a few
// definitions, unit() places targets and attackers, and the tests call ai_apply_damage and read
// the rows back. No simulation step is run, so whatever a step would clear stays until a test
// clears it by hand. Several inputs are globals, such as area_blast_kind and static_object_count,
// and a test that sets one must put it back.
class Damage : public testing::Test {
protected:
    Scenario world{11};
    // Definition numbers from add_def, used as indexes into resource_def_table and
    // def_graphics_table. They are valid only once SetUp has run.
    i32 tank = 0, soldier = 0, fort = 0, smoke = 0;

    void SetUp() override {
        world.flat_map(4, 4, TERRAIN_HARD_DIRT);
        smoke = world.add_def(0, "Fire", DEF_TYPE_GENERIC, 0.0f);
        tank = world.add_def(1, "Tank", DEF_TYPE_LAND, 4.0f);
        soldier = world.add_def(2, "Rifleman", DEF_TYPE_LAND, 1.0f, ARMOR_INFANTRY);
        fort = world.add_def(3, "Fort", DEF_TYPE_LAND, 0.0f);
        // The loss statistics are global, and the tests expect exact counts such as one tank lost,
        // so each test has to start from zero.
        ai_reset_unit_statistics();
    }
    // Runs even when an assertion has ended the test early, so the host state set by the area
    // weapon test cannot reach the next one.
    void TearDown() override { net_state = NET_STATE_OFF; }

    // Three fires in the destruction sequence: three steps, then death.
    void give_three_fires(i32 def) {
        for (i32 k = 0; k < 3; ++k) def_graphics_table[def].fire_damage[k] = FireDamage{static_cast<i16>(smoke), 0, 10, 0, 0, 0};
        // Must match the number of fire entries filled above. With 10 points to a step, three
        // fires mean death on the fourth full step, at point 40.
        resource_def_table[def].damage_link_count = 3;
    }
    // Places a unit at a fixed y of 320, so the distance between two units is simply the
    // difference of their x. The health given is the points in one step, not the total a unit can
    // take. Setting counted to 1 enters the unit in the books; its death then moves the value to
    // 2.
    i32 unit(i32 def, f32 x, i32 side, i32 health) {
        const i32 r = world.spawn(def, x, 320.0f, 0, side);
        object_table[r].unit_health = health;
        object_table[r].army = side;
        object_table[r].counted = 1;
        return r;
    }
    // Total damage taken: full steps lost times the points in a step, plus the points of the step
    // begun. With 20 points to a step, one step lost and 16 over give 36.
    static i32 points(i32 row) {
        return object_table[row].units_lost * object_table[row].unit_health + object_table[row].unit_damage;
    }
};

// The minimum of one point belongs to the amount, not to the result: 0 becomes 1, yet 2 against
// armour 5 ends at 0 and is not raised again. The factors work out as 8 * 2.5 = 20 for a veteran
// and 5 * (2 + 1) = 15 for the counter unit.
TEST_F(Damage, AmountsBecomePointsAfterVeterancyArmourAndCounterUnit) {
    struct Case {
        const char* what;
        i32 amount;
        // Both kinds of kill are added together for the veteran threshold: 4 + 3 stays below it, 4
        // + 4 reaches it.
        i16 attacker_kills, attacker_vehicle_kills;
        i16 target_kills;
        i32 armour;
        bool counter;
        i32 expected;
    } cases[] = {
        {"zero still costs a point", 0, 0, 0, 0, 0, false, 1},
        {"plain hit", 7, 0, 0, 0, 0, false, 7},
        {"seven kills are not yet a veteran", 8, 4, 3, 0, 0, false, 8},
        {"eight kills deal two and a half times", 8, 4, 4, 0, 0, false, 20},
        {"armour takes off its value", 9, 0, 0, 0, 3, false, 6},
        {"a veteran target shrugs off a point", 9, 0, 0, 8, 0, false, 8},
        {"armour above the amount leaves nothing", 2, 0, 0, 0, 5, false, 0},
        {"the named counter unit deals factor + 1 times", 5, 0, 0, 0, 0, true, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With 1000 points to a step no case completes one, so nobody dies and the points can be
        // read in full.
        const i32 t = unit(tank, 300.0f, SIDE_OTHER, 1000);
        const i32 a = unit(soldier, 200.0f, SIDE_OWN, 1000);
        object_table[a].kills = c.attacker_kills;
        object_table[a].vehicle_kills = c.attacker_vehicle_kills;
        object_table[t].kills = c.target_kills;
        object_table[t].shield_2 = c.armour;
        resource_def_table[tank].counter_unit_name[0] = '\0';
        if (c.counter) {
            // Must be the name SetUp gives the soldier definition, as the attacker is matched by
            // name.
            std::strcpy(resource_def_table[tank].counter_unit_name, "Rifleman");
            resource_def_table[tank].counter_unit_value = 2;
        }
        ai_apply_damage(t, c.amount, a);
        EXPECT_EQ(points(t), c.expected);
        // Clears both units away, since the next case puts its own pair on the same spots.
        obj_kill(t);
        obj_kill(a);
    }
    // The last case sets the name, so the reset at the top of the loop does not undo it.
    resource_def_table[tank].counter_unit_name[0] = '\0';
}

// A map object takes a full step of points as a change of its art: to the
// damaged art its overlay names, and it dies once that art leads nowhere
// further, or names itself. An overlay whose next word names no overlay at
// all (the file's 0xFFFF) leaves the art as it is and the object dies.
TEST_F(Damage, AMapObjectTurnsIntoItsDamagedArtAndDiesWhenItRunsOut) {
    // 0 a placeholder; 1 intact, turning into 2; 2 damaged, turning into the
    // ruin 3, which leads nowhere; 4 names itself; 5 names no overlay.
    const i16 next[] = {0, 2, 3, 0, 4, -1};
    // The position in this list is the overlay's number, so the order matters: the cases below
    // name their art by it. This relies on the overlays being added to an empty table.
    for (const i16 n : next) {
        const i32 k = map_add_overlay(nullptr);
        map_overlay_table[k].animate_mode = TILE_ANIMATE_ALWAYS;
        map_overlay_table[k].next_overlay = n;
    }
    struct Case {
        const char* what;
        u32 art, art_after;
        bool dies;
        ObjectProcess process;  // null: not checked
    } const cases[] = {
        {"intact art turns into its damaged art", 1, 2, false, nullptr},
        {"damaged art turns into the ruin and the object burns", 2, 3, true, wpn_state_burning},
        {"art that names itself dies as it is", 4, 4, true, wpn_state_death},
        {"art that names no overlay stays and the object burns", 5, 5, true, wpn_state_burning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const i32 row = unit(fort, 200.0f, SIDE_OTHER, 10);
        // Rows below static_object_count are map objects, so this makes the fort one. It has to
        // follow the spawn, which decides the row.
        static_object_count = row + 1;
        placement_table[row].graphic = c.art;
        // Exactly one full step: 10 points against a health of 10.
        ai_apply_damage(row, 10, 0);
        // Death does not free the row at once, because the object still burns or falls apart in
        // it. The sign of death is the side turning neutral.
        EXPECT_FALSE(obj_row_is_free(row));
        EXPECT_EQ(placement_table[row].graphic, c.art_after);
        EXPECT_EQ(placement_table[row].side == SIDE_NEUTRAL, c.dies);
        EXPECT_EQ(object_table[row].units_lost, 1);
        if (c.process) EXPECT_EQ(object_table[row].process, c.process);
    }
    // Left as it was, the count would turn the ordinary units of later tests into map objects.
    static_object_count = 0;
    map_free_overlays();
}

// A hit on one of the player's own units puts its name and "is under fire"
// in the banner, with the unit's place as the point a click jumps to. Hits on
// the other side, a blast over a whole area and a name that starts with a
// blank (nothing to show) leave the banner alone.
TEST_F(Damage, APlayersUnitUnderFireIsAnnouncedInTheBanner) {
    struct Case {
        const char* what;
        i32 side;
        i32 area;
        const char* desc;
        const char* banner;  // null: no notice
    };
    const Case cases[] = {
        {"own unit", SIDE_OWN, 0, "", "Tank\nis under fire..."},
        {"own unit with a description", SIDE_OWN, 0, "Heavy Tank", "Heavy Tank\nis under fire..."},
        {"the other side's unit", SIDE_OTHER, 0, "", nullptr},
        {"an area blast", SIDE_OWN, 1, "", nullptr},
        {"a name starting with a blank", SIDE_OWN, 0, " Tank", nullptr},
    };
    for (const Case& c : cases) {
        // A notice left by the case before would make the cases that expect none fail.
        hud_clear_alert_notice();
        hud_alert_text[0] = '\0';
        hud_alert_target_x = hud_alert_target_y = 0;
        // An empty description makes the banner fall back on the definition's name, "Tank";
        // otherwise the description is shown.
        std::snprintf(resource_def_table[tank].desc, sizeof resource_def_table[tank].desc, "%s", c.desc);
        const i32 t = unit(tank, 300.0f, c.side, 1000);
        area_blast_kind = c.area;
        ai_apply_damage(t, 5, 0);
        area_blast_kind = 0;
        if (c.banner) {
            EXPECT_STREQ(hud_alert_text, c.banner) << c.what;
            EXPECT_GT(hud_alert_frames, 0) << c.what;
            EXPECT_EQ(hud_alert_target_x, 300) << c.what;
            EXPECT_EQ(hud_alert_target_y, 320) << c.what;
        } else {
            // Only the frame count tells that no notice is up; the text is not checked here.
            EXPECT_EQ(hud_alert_frames, 0) << c.what;
        }
    }
    resource_def_table[tank].desc[0] = '\0';
}

// A bridge that is destroyed takes down what stands on it: a blast of 1000
// within 64 of it.
TEST_F(Damage, ADestroyedBridgeBlastsWhatStandsOnIt) {
    const i32 bridge = world.add_def(4, "Bridge", DEF_TYPE_BRIDGE, 0.0f);
    const i32 b = unit(bridge, 300.0f, SIDE_OTHER, 10);
    const i32 on = unit(tank, 340.0f, SIDE_OWN, 500);
    // 80 from the bridge and so outside the blast's 64, while the other tank at 40 is inside. Both
    // have 500 points to a step, which the blast of 1000 exceeds.
    const i32 beside = unit(tank, 380.0f, SIDE_OWN, 500);
    obj_grid_rebuild();  // the blast finds its victims through the object grid
    ai_apply_damage(b, 10, 0);
    EXPECT_EQ(placement_table[b].side, SIDE_NEUTRAL);
    EXPECT_EQ(placement_table[on].side, SIDE_NEUTRAL) << "a tank 40 from the bridge goes down with it";
    EXPECT_EQ(points(beside), 0) << "one 80 away is not touched";
    EXPECT_NE(placement_table[beside].side, SIDE_NEUTRAL);
}

// The second hit is worth 5 + 5 = 10, because damage_events still holds the first, so the total is
// 15 and not 10. Tests that hit one target repeatedly must allow for this.
TEST_F(Damage, SecondHitInOneStepCountsTheFirstAgain) {
    const i32 t = unit(tank, 300.0f, SIDE_OTHER, 1000);
    ai_apply_damage(t, 5, 0);
    ai_apply_damage(t, 5, 0);
    EXPECT_EQ(points(t), 5 + 10);
    EXPECT_EQ(object_table[t].damage_events, 10);
}

// The cases sit on the edges of the bands: 12 is kept as it is, 13 to 24 give 40, and from 25 on
// it is 60.
TEST_F(Damage, HitSeverityFollowsTheAmount) {
    const struct {
        i32 amount;
        i32 impact;
    } cases[] = {{12, 12}, {13, 40}, {24, 40}, {25, 60}};
    for (const auto& c : cases) {
        // A new target for each amount, since a second hit on the same one would have the first
        // added to it.
        const i32 t = unit(soldier, 300.0f, SIDE_OTHER, 1000);
        ai_apply_damage(t, c.amount, 0);
        EXPECT_EQ(object_table[t].impact, c.impact) << c.amount;
    }
}

TEST_F(Damage, UnitWithThreeFiresDiesOnTheFortiethPoint) {
    give_three_fires(tank);
    const i32 t = unit(tank, 300.0f, SIDE_OTHER, 10);
    const i32 a = unit(tank, 200.0f, SIDE_OWN, 10);
    // A kill is credited only to an attacker whose target is the victim, so the aim must be set
    // before the hits.
    object_table[a].target = t;
    for (i32 hit = 1; hit <= 39; ++hit) {
        // Stands in for the start of a new step. Without it the hits would count 1, 2, 3 and so
        // on, and the unit would be dead by the ninth.
        object_table[t].damage_events = 0;
        ai_apply_damage(t, 1, a);
        ASSERT_NE(placement_table[t].side, SIDE_NEUTRAL) << "alive after point " << hit;
    }
    // 39 points are three full steps of 10 and 9 over, so the next point completes the fourth
    // step.
    EXPECT_EQ(object_table[t].units_lost, 3);
    object_table[t].damage_events = 0;
    ai_apply_damage(t, 1, a);
    EXPECT_EQ(placement_table[t].side, SIDE_NEUTRAL);
    EXPECT_EQ(object_table[t].process, wpn_state_burning_wreck);
    EXPECT_EQ(object_table[a].kills, 1);
    EXPECT_EQ(object_table[a].vehicle_kills, 1);
    EXPECT_EQ(stats_lost(ASSET_LAND, SIDE_OTHER), 1);
    EXPECT_EQ(object_table[t].counted, 2);
}

TEST_F(Damage, KillOfAFootSoldierIsNoVehicleKillAndOnlyTheAimedAttackerIsCredited) {
    const i32 s = unit(soldier, 300.0f, SIDE_OTHER, 5);
    const i32 a = unit(tank, 200.0f, SIDE_OWN, 10);
    object_table[a].target = s;
    ai_apply_damage(s, 50, a);
    EXPECT_EQ(object_table[a].kills, 1);
    EXPECT_EQ(object_table[a].vehicle_kills, 0);

    const i32 t = unit(tank, 400.0f, SIDE_OTHER, 5);
    // With no target set, the same attacker destroys the tank but gets no credit, so its count
    // stays at the one kill from the soldier.
    object_table[a].target = -1;
    ai_apply_damage(t, 50, a);
    EXPECT_EQ(placement_table[t].side, SIDE_NEUTRAL);
    EXPECT_EQ(object_table[a].kills, 1);
}

// Only this machine cries out for its own aircraft going down: the draw for
// the cry must leave the simulation's generator where the other machines
// have theirs.
TEST_F(Damage, AnOwnPlaneGoingDownDrawsItsCryFromThePresentationGenerator) {
    const i32 jet = unit(tank, 300.0f, SIDE_OWN, 5);
    const i32 a = unit(tank, 200.0f, SIDE_OTHER, 10);
    // The tank definition serves as a plane: the mode and the altitude on the row make it an
    // aircraft in flight.
    object_table[jet].mode_byte = MODE_PLANE;
    placement_table[jet].altitude = 200;
    // Seeded after both spawns, so that only draws made by the hit itself can move either
    // generator.
    sim_seed_random(77);
    plat_seed_present_random(5);
    ai_apply_damage(jet, 50, a);
    ASSERT_EQ(placement_table[jet].side, SIDE_NEUTRAL);
    // Take the next number of each generator before seeding again. If it equals the first number
    // after the seed, nothing was drawn during the hit; if it differs, something was.
    const i32 sim_next = sim_random();
    const i32 present_next = plat_present_random();
    sim_seed_random(77);
    EXPECT_EQ(sim_next, sim_random());
    plat_seed_present_random(5);
    EXPECT_NE(present_next, plat_present_random()) << "the cry was drawn here";
}

TEST_F(Damage, DeadTargetIsNotCountedTwice) {
    const i32 t = unit(tank, 300.0f, SIDE_OTHER, 5);
    const i32 a = unit(tank, 200.0f, SIDE_OWN, 10);
    object_table[a].target = t;
    ai_apply_damage(t, 50, a);
    // The target is already neutral here, so this hit must add neither a kill nor a loss.
    ai_apply_damage(t, 50, a);
    EXPECT_EQ(object_table[a].kills, 1);
    EXPECT_EQ(stats_lost(ASSET_LAND, SIDE_OTHER), 1);
}

TEST_F(Damage, LinkedPartPassesHalfTheDamageOnOncePerStep) {
    const i32 body = unit(fort, 300.0f, SIDE_OTHER, 1000);
    const i32 part = unit(tank, 310.0f, SIDE_OTHER, 1000);
    // The link goes by the body's id, not by its row number.
    object_table[part].group_key = object_table[body].id;
    ai_apply_damage(part, 10, 0);
    EXPECT_EQ(points(part), 0);
    // Half of 10 plus one. The part itself keeps none of the damage.
    EXPECT_EQ(points(body), 6);
    EXPECT_TRUE(object_table[body].flags & OBJF_DAMAGE_PASSED);
    // Set by hand to mark the part as having passed its damage on. The second hit then brings the
    // body only 0 / 2 + 1 = 1, counted together with the earlier 6 as 7, for 13 in all.
    object_table[part].flags |= OBJF_DAMAGE_PASSED;
    ai_apply_damage(part, 10, 0);
    EXPECT_EQ(points(body), 6 + 6 + 1) << "passed already this step: 0 halved plus one, on top of the 6 received this step";
}

TEST_F(Damage, ImmuneObjectsKeepTheirHealth) {
    const i32 classes[] = {ARMOR_INERT, ARMOR_SATELLITE, ARMOR_PAD};
    i32 slot = 10;
    for (i32 armour : classes) {
        const i32 d = world.add_def(slot++, "Immune", DEF_TYPE_LAND, 0.0f, armour);
        const i32 t = unit(d, 300.0f, SIDE_OTHER, 10);
        // Fifty times the points in a step, so any share that got through would show.
        ai_apply_damage(t, 500, 0);
        EXPECT_EQ(points(t), 0) << armour;
    }
    // The air park is linked to no other object, and in that state it takes the hit in full.
    const i32 park = world.add_def(40, "Park", DEF_TYPE_LAND, 0.0f, ARMOR_AIR_PARK);
    const i32 free_park = unit(park, 300.0f, SIDE_OTHER, 10);
    ai_apply_damage(free_park, 5, 0);
    EXPECT_EQ(points(free_park), 5) << "an air park of its own takes damage";
}

TEST_F(Damage, FloatingChargeTakesOneStepFromASubmergedTarget) {
    const i32 sub = unit(tank, 300.0f, SIDE_OTHER, 20);
    object_table[sub].flags |= OBJF_SUBMERGED;
    depth_charge_blast = 1;
    // Unreduced, 75 points would be three steps of 20 and 15 over. The submerged target takes 36
    // instead, one step and 16 points, and stays in play.
    ai_apply_damage(sub, 75, 0);
    depth_charge_blast = 0;
    EXPECT_EQ(object_table[sub].units_lost, 1);
    EXPECT_EQ(object_table[sub].unit_damage, 16);
    EXPECT_NE(placement_table[sub].side, SIDE_NEUTRAL);
}

TEST_F(Damage, AreaBlastOverwhelms) {
    const i32 t = unit(tank, 300.0f, SIDE_OTHER, 200);
    // An ordinary hit of 0 would come to nothing against this armour. The area blast ignores both
    // the amount and the armour and kills at once, with the highest impact value.
    object_table[t].shield_2 = 1000;
    area_blast_kind = 1;
    ai_apply_damage(t, 0, 0);
    area_blast_kind = 0;
    EXPECT_EQ(placement_table[t].side, SIDE_NEUTRAL);
    EXPECT_EQ(object_table[t].impact, 60);
}

TEST_F(Damage, SupplyDamageRuleTakesItsPercentOff) {
    const i32 depot = world.add_def(41, "Depot", DEF_TYPE_SUPPLY, 0.0f);
    const i32 t = unit(depot, 300.0f, SIDE_OTHER, 1000);
    roe_supply_damage = 50;
    ai_apply_damage(t, 10, 0);
    roe_supply_damage = 0;
    EXPECT_EQ(points(t), 5);
}

TEST_F(Damage, AreaWeaponsAreCountedBySideOrPlayer) {
    // The counters are global and the test expects exact values.
    std::memset(area_weapon_count, 0, sizeof area_weapon_count);
    const i32 own = unit(tank, 300.0f, SIDE_OWN, 10);
    const i32 other = unit(tank, 400.0f, SIDE_OTHER, 10);
    ai_count_area_weapon_for_side(own);
    ai_count_area_weapon_for_side(other);
    ai_count_area_weapon_for_side(other);
    // Outside a network game the counter is chosen by side: 2 for the own side, 3 for the other.
    // In a network game the owner's number is the index, which is why owner 4 counts in entry 4.
    EXPECT_EQ(area_weapon_count[2], 1);
    EXPECT_EQ(area_weapon_count[3], 2);
    net_state = NET_STATE_HOST;
    object_table[own].owner = 4;
    ai_count_area_weapon_for_side(own);
    EXPECT_EQ(area_weapon_count[4], 1);
}

TEST_F(Damage, RemoteEventsComeOnlyFromWhoMaySendThem) {
    const i32 mine_def = world.add_def(42, "Mine", DEF_TYPE_MORALE, 0.0f, ARMOR_HIDDEN_MINE);
    // The maker's number sits in the bits from 24 up: 1 << 25 is 2 << 24, so this reads as player
    // 2.
    const i32 owned_by_2 = 0x800000 | (1 << 25);  // made by player slot + 1 = 2
    const i32 victim = unit(tank, 300.0f, SIDE_OTHER, 10);
    object_table[victim].id = 0x800000 | (1 << 24) | 7;  // made by player 1
    // 20 away from the victim, near enough for the counter case that needs a mine beside it.
    const i32 mine = unit(mine_def, 320.0f, SIDE_OTHER, 10);
    object_table[mine].id = owned_by_2 | 9;
    const i32 victim_id = object_table[victim].id;
    // Being host helps only with damage, and only with a sender number inside the slots. Otherwise
    // damage needs the sender's own mine as attacker; owning a tank is not enough. The other kinds
    // go by who owns the id, except that a counter of exactly -2 is also open to the owner of a
    // mine near the victim.
    const struct {
        const char* what;
        i32 kind, sender, host, id, attacker_id, amount;
        i32 allowed;
    } cases[] = {
        {"damage from the host", REMOTE_DAMAGE, 3, 1, victim_id, 0, 0, 1},
        {"damage from a client", REMOTE_DAMAGE, 3, 0, victim_id, 0, 0, 0},
        {"damage from a client for its own mine", REMOTE_DAMAGE, 2, 0, victim_id, owned_by_2 | 9, 0, 1},
        {"damage naming someone else's mine", REMOTE_DAMAGE, 3, 0, victim_id, owned_by_2 | 9, 0, 0},
        {"damage naming a tank of the sender", REMOTE_DAMAGE, 1, 0, owned_by_2 | 9, victim_id, 0, 0},
        {"re-key by the id's owner", REMOTE_REKEY, 1, 0, victim_id, 0, 0, 1},
        {"re-key by another player, even the host", REMOTE_REKEY, 2, 1, victim_id, 0, 0, 0},
        {"counter by the id's owner", REMOTE_COUNTER, 1, 0, victim_id, 0, 5, 1},
        {"counter by another player", REMOTE_COUNTER, 3, 0, victim_id, 0, -2, 0},
        {"-2 counter by the owner of a mine beside the victim", REMOTE_COUNTER, 2, 0, victim_id, 0, -2, 1},
        {"other counter by the mine's owner", REMOTE_COUNTER, 2, 0, victim_id, 0, -3, 0},
        {"a sender outside the slots", REMOTE_DAMAGE, 0, 1, victim_id, 0, 0, 0},
        {"area removal by the mine's owner", REMOTE_AREA_REMOVAL, 2, 0, owned_by_2 | 9, 0, 0, 1},
        {"area removal by another player", REMOTE_AREA_REMOVAL, 1, 0, owned_by_2 | 9, 0, 0, 0},
        {"area removal by the host for another's mine", REMOTE_AREA_REMOVAL, 3, 1, owned_by_2 | 9, 0, 0, 0},
        {"area removal for no object", REMOTE_AREA_REMOVAL, 2, 0, 0, 0, 0, 0},
        {"aimed fire by the shooter's owner", REMOTE_AIMED_FIRE, 1, 0, victim_id, 0, 0, 1},
        {"aimed fire by another player", REMOTE_AIMED_FIRE, 2, 0, victim_id, 0, 0, 0},
        {"aimed fire by the host for another's unit", REMOTE_AIMED_FIRE, 3, 1, victim_id, 0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ai_remote_event_allowed(c.kind, c.sender, c.host, c.id, c.attacker_id, c.amount), c.allowed)
            << c.what;
    // Moves the mine 2700 away and repeats a call that was allowed above, so only the distance can
    // change the answer. It has to come after the table, whose -2 case needs the mine close by.
    placement_table[mine].x = 3000.0f;
    EXPECT_EQ(ai_remote_event_allowed(REMOTE_COUNTER, 2, 0, victim_id, 0, -2), 0) << "no mine near the victim";
}

}  // namespace

}  // namespace damage_test_cpp
