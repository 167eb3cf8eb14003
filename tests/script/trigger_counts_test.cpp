// The unit counts that trigger conditions and command scripts share: which
// rows each counts and where its rectangle's edges lie.
#include <gtest/gtest.h>

#include "map/terrain_classes.h"
#include "script/trigger_counts.h"
#include "sim/armour_classes.h"
#include "sim/object_flags.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/type_codes.h"
#include "support/scenario.h"

namespace trigger_counts_test_cpp {

namespace {

// Each test places its own units on a flat map and asks the counters about them. The definitions
// cover the types that the filters tell apart.
class Counts : public testing::Test {
protected:
    Scenario world{104};
    i32 tank = 0, plane = 0, bridge = 0, satellite = 0, barrier = 0, station = 0;

    void SetUp() override {
        world.flat_map(8, 6, TERRAIN_HARD_DIRT);  // 2560 x 1920
        tank = world.add_def(0, "Tank", DEF_TYPE_LAND, 0.0f);
        plane = world.add_def(1, "Plane", DEF_TYPE_AIR, 0.0f);
        bridge = world.add_def(2, "Bridge", DEF_TYPE_BRIDGE, 0.0f);
        satellite = world.add_def(3, "Satellite", DEF_TYPE_SATELLITE, 0.0f);
        barrier = world.add_def(4, "Wire", DEF_TYPE_BARRIER, 0.0f);
        // The supply station armour class is what marks this building as a flag for
        // trig_count_flags_owned.
        station = world.add_def(5, "Post", DEF_TYPE_BUILDING, 0.0f, ARMOR_SUPPLY_STATION);
    }
    // The count is global and one test raises it. Left raised, it would hide the first units of
    // later tests.
    void TearDown() override { static_object_count = 0; }

    i32 at(i32 def, i32 x, i32 y, i32 side = SIDE_OWN) {
        return world.spawn(def, static_cast<f32>(x), static_cast<f32>(y), 0, side);
    }
    // A unit that can fire at aircraft.
    i32 flak(i32 x, i32 y, i32 side = SIDE_OWN) {
        const i32 row = at(tank, x, y, side);
        // trig_count_side_in_rect and trig_count_side_near_object count only units with something
        // in this weapon slot.
        object_table[row].slot_weapon[2] = 1;
        return row;
    }
};

TEST_F(Counts, UnitsInRectIncludeAllFourEdges) {
    at(tank, 100, 100);
    at(tank, 200, 200);
    at(tank, 100, 200);
    EXPECT_EQ(trig_count_units_in_rect(SIDE_OWN, 100, 100, 200, 200, 0), 3);
    // Raising the near edge to 101 drops both units at x 100 and leaves the one at (200, 200).
    EXPECT_EQ(trig_count_units_in_rect(SIDE_OWN, 101, 100, 200, 200, 0), 1);
    // A far edge of 199 drops (200, 200) by both axes and (100, 200) by y alone.
    EXPECT_EQ(trig_count_units_in_rect(SIDE_OWN, 100, 100, 199, 199, 0), 1);
}

TEST_F(Counts, UnitsInRectWithNoBoundsCoverTheWholeMap) {
    at(tank, 10, 10);
    at(tank, 2550, 1910);
    at(tank, 1200, 900, SIDE_OTHER);
    // Four zeros mean no bounds, not the single point (0, 0).
    EXPECT_EQ(trig_count_units_in_rect(SIDE_OWN, 0, 0, 0, 0, 0), 2);
    EXPECT_EQ(trig_count_units_in_rect(SIDE_OTHER, 0, 0, 0, 0, 0), 1);
    // Off the map is not on it.
    at(tank, 2600, 100);
    EXPECT_EQ(trig_count_units_in_rect(SIDE_OWN, 0, 0, 0, 0, 0), 2);
}

TEST_F(Counts, UnitsInRectFilterWhatTheyCount) {
    const i32 x0 = 0, y0 = 0, x1 = 1000, y1 = 1000;
    at(tank, 100, 100);
    at(plane, 200, 100);
    const i32 low_bridge = at(bridge, 300, 100);
    placement_table[low_bridge].altitude = -1;
    at(satellite, 400, 100);
    at(barrier, 500, 100);
    const i32 flagged = at(tank, 600, 100);
    // The definition is still a land unit. The flag alone is enough to leave it out.
    object_table[flagged].flags |= OBJF_SATELLITE;
    const i32 shell = at(tank, 700, 100);
    placement_table[shell].kind = PLACE_KIND_PROJECTILE;
    const i32 sunk = at(tank, 800, 100);
    placement_table[sunk].altitude = -2;
    at(tank, 900, 100, SIDE_OTHER);

    // Nine units are placed. The low bridge, the satellite, the barrier, the flagged tank, the
    // projectile, the sunk tank and the other side's tank all drop out.
    EXPECT_EQ(trig_count_units_in_rect(SIDE_OWN, x0, y0, x1, y1, 0), 2);  // the tank and the plane
    EXPECT_EQ(trig_count_units_in_rect(SIDE_OWN, x0, y0, x1, y1, DEF_TYPE_AIR), 1);
    EXPECT_EQ(trig_count_units_in_rect(SIDE_OWN, x0, y0, x1, y1, DEF_TYPE_LAND), 1);
    // Bridges are counted below the ground line when bridges are asked for.
    EXPECT_EQ(trig_count_units_in_rect(SIDE_OWN, x0, y0, x1, y1, DEF_TYPE_BRIDGE), 1);
    // Asking for satellites or barriers by type does not bring them back, unlike bridges.
    EXPECT_EQ(trig_count_units_in_rect(SIDE_OWN, x0, y0, x1, y1, DEF_TYPE_SATELLITE), 0);
    EXPECT_EQ(trig_count_units_in_rect(SIDE_OWN, x0, y0, x1, y1, DEF_TYPE_BARRIER), 0);
}

TEST_F(Counts, TheMapsOwnObjectsAreNotCounted) {
    const i32 first = at(tank, 100, 100);
    at(tank, 200, 100);
    // Rows below this count belong to the map, so first + 1 takes in the first tank and leaves the
    // second as a mission unit.
    static_object_count = first + 1;
    EXPECT_EQ(trig_count_units_in_rect(SIDE_OWN, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(trig_count_units_in_rect_by_type(SIDE_OWN, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(trig_count_side_in_rect(0, 0, 2560, 1920, SIDE_OWN), 0);
}

TEST_F(Counts, ByTypeFiltersByDefinitionOrPackage) {
    at(tank, 100, 100);
    const i32 packed = at(tank, 200, 100);
    object_table[packed].package_data = 5;
    const i32 low = at(plane, 300, 100);
    placement_table[low].altitude = -1;
    at(barrier, 400, 100);
    // This count is wider than the one above: the plane below ground and the barrier are both in
    // it.
    EXPECT_EQ(trig_count_units_in_rect_by_type(SIDE_OWN, 0, 0, 1000, 1000, 0), 4);
    EXPECT_EQ(trig_count_units_in_rect_by_type(SIDE_OWN, 0, 0, 1000, 1000, tank), 2);
    EXPECT_EQ(trig_count_units_in_rect_by_type(SIDE_OWN, 0, 0, 1000, 1000, plane), 1);
    // With bit 0x8000 set, the rest of the argument is a package number compared with
    // package_data, not a definition.
    EXPECT_EQ(trig_count_units_in_rect_by_type(SIDE_OWN, 0, 0, 1000, 1000, 0x8000 | 5), 1);
    EXPECT_EQ(trig_count_units_in_rect_by_type(SIDE_OWN, 0, 0, 1000, 1000, 0x8000 | 6), 0);
    // The rectangle is a single line at y 100. It still finds both tanks, because all its edges
    // are included.
    EXPECT_EQ(trig_count_units_in_rect_by_type(SIDE_OWN, 100, 100, 200, 100, tank), 2);
    EXPECT_EQ(trig_count_units_in_rect_by_type(SIDE_OTHER, 0, 0, 1000, 1000, tank), 0);
}

TEST_F(Counts, SideInRectLeavesOutTheFarEdgesAndTheUnarmed) {
    flak(100, 100);
    flak(200, 200);
    at(tank, 150, 150);  // no weapon against aircraft
    flak(150, 150, SIDE_OTHER);
    // The far edges are excluded here, unlike in trig_count_units_in_rect: (200, 200) is out until
    // the bounds reach 201.
    EXPECT_EQ(trig_count_side_in_rect(100, 100, 200, 200, SIDE_OWN), 1);
    EXPECT_EQ(trig_count_side_in_rect(100, 100, 201, 201, SIDE_OWN), 2);
    EXPECT_EQ(trig_count_side_in_rect(100, 100, 201, 201, SIDE_OTHER), 1);
}

TEST_F(Counts, SideInRectIsHeldToTheMap) {
    flak(0, 0);
    // The last point inside a map of 2560 x 1920. With the bounds cut to the map and the far edge
    // excluded, it still counts.
    flak(2559, 1919);
    flak(2600, 100);  // off the map
    EXPECT_EQ(trig_count_side_in_rect(-5000, -5000, 99999, 99999, SIDE_OWN), 2);
}

TEST_F(Counts, SideNearAnObjectCountsTheSquareAroundIt) {
    const i32 centre = flak(1000, 1000);
    flak(1099, 1000);
    flak(1100, 1000);  // the far edge is out
    flak(901, 901);
    flak(900, 900);  // the near edge is in
    // The square runs from 900 up to but not including 1100 on both axes. The centre unit counts
    // itself, so with 1099, 901 and 900 that makes four.
    EXPECT_EQ(trig_count_side_near_object(centre, SIDE_OWN, 100), 4);
    EXPECT_EQ(trig_count_side_near_object(centre, SIDE_OTHER, 100), 0);
    // Half sizes larger than the map are held to it.
    EXPECT_EQ(trig_count_side_near_object(centre, SIDE_OWN, 0x7FFFFFFF), 5);
    // A row just past the table has no position to measure from, so the answer is 0.
    EXPECT_EQ(trig_count_side_near_object(OBJ_TABLE_ROWS, SIDE_OWN, 100), 0);
}

TEST_F(Counts, FlagsOwnedWithinARadius) {
    at(station, 300, 400);
    at(station, 1000, 1000);
    at(station, 301, 400, SIDE_OTHER);
    at(tank, 300, 400);
    // A radius of 0 means no limit on distance.
    EXPECT_EQ(trig_count_flags_owned(SIDE_OWN, 0, 0, 0), 2);
    // (300, 400) is exactly 500 from the origin, so 500 takes it in and 499 does not. The tank on
    // the same spot is no flag.
    EXPECT_EQ(trig_count_flags_owned(SIDE_OWN, 0, 0, 500), 1);
    EXPECT_EQ(trig_count_flags_owned(SIDE_OWN, 0, 0, 499), 0);
    EXPECT_EQ(trig_count_flags_owned(SIDE_OTHER, 0, 0, 0), 1);
}

}  // namespace

}  // namespace trigger_counts_test_cpp
