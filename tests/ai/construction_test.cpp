// Construction sites, air parks, water crossings and bridge spans, and the
// missile silo's door cycle.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ai/air_parks.h"
#include "ai/behaviour_mines.h"
#include "ai/construction.h"
#include "ai/terrain_probes.h"
#include "map/res_graphics.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "sim/armour_classes.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "support/scenario.h"

namespace {

class Construction : public ::testing::Test {
protected:
    Scenario world{13};
    i32 builder_def = 0, hall_def = 0, part_def = 0, park_def = 0, jet_def = 0;

    void SetUp() override {
        world.flat_map(10, 10, TERRAIN_HARD_DIRT);
        builder_def = world.add_def(1, "Dozer", DEF_TYPE_LAND, 2.0f);
        hall_def = world.add_def(2, "Hall", DEF_TYPE_BUILDING, 0.0f, 0, 32.0f);
        part_def = world.add_def(3, "HallWing", DEF_TYPE_BUILDING, 0.0f, 0, 16.0f);
        park_def = world.add_def(4, "AirPark", DEF_TYPE_GENERIC, 0.0f, ARMOR_AIR_PARK);
        jet_def = world.add_def(5, "Jet", DEF_TYPE_AIR, 8.0f);
    }
    void TearDown() override { skirmish_active = 0; }

    i32 site(f32 x, f32 y, i32 side = SIDE_OWN) {
        const i32 b = world.spawn(builder_def, x - 100.0f, y, 0, side);
        const i32 s = obj_spawn(hall_def, static_cast<i32>(x), static_cast<i32>(y), 0, ai_state_build_building, 0, side);
        object_table[s].shooter = b;
        return s;
    }

    std::vector<i32> rows_of(i32 def) {
        std::vector<i32> rows;
        for (i32 r = 0; r < obj_used_rows(); ++r)
            if (!obj_row_is_free(r) && object_table[r].def == def) rows.push_back(r);
        return rows;
    }
};

TEST_F(Construction, PaceFollowsThePowerBalance) {
    struct Case {
        i32 produced, used, side, skirmish, pace;
    };
    for (const Case c : {Case{100, 150, 1, 0, 3}, Case{100, 1500, 1, 0, SITE_PACE_STALLED}, Case{0, 50, 1, 0, 10},
                         Case{100, 0, 1, 0, 1}, Case{100, 1200, 2, 0, 20}, Case{100, 150, 2, 1, 1},
                         Case{100, 1500, 2, 1, 15}, Case{100, 5000, 2, 1, 20}, Case{100, 40, 1, 0, 1}, Case{5, 900, 3, 0, 1}}) {
        skirmish_active = c.skirmish;
        const i32 s = site(500.0f, 500.0f, c.side == 3 ? SIDE_NEUTRAL : c.side);
        const i32 k = c.side == 2 ? 1 : 0;
        side_power_produced[k] = c.produced;
        side_power_used[k] = c.used;
        EXPECT_EQ(ai_site_pace(s), c.pace) << c.produced << "/" << c.used << " side " << c.side;
    }
    // Power plants and fast builds keep pace 1 whatever the balance.
    side_power_produced[0] = 100;
    side_power_used[0] = 1500;
    const i32 s = site(900.0f, 900.0f);
    resource_def_table[hall_def].armor_class = ARMOR_POWER_PLANT;
    EXPECT_EQ(ai_site_pace(s), 1);
}

TEST_F(Construction, ASiteProgressesAtItsPaceThenRaisesItsParts) {
    std::strcpy(resource_def_table[hall_def].linked_names[1], "HallWing");
    resource_def_table[hall_def].link_to_x[1] = 64;
    std::strcpy(resource_def_table[hall_def].linked_names[3], "HallWing");
    resource_def_table[hall_def].link_to_x[3] = -64;
    std::strcpy(resource_def_table[hall_def].linked_names[5], "Nothing");
    const i32 s = site(1000.0f, 1000.0f);
    // Driven directly, outside the step (which rebuilds the power every step).
    side_power_produced[0] = 100;
    side_power_used[0] = 150;
    for (i32 k = 0; k < 30; ++k) ai_state_build_building(s);
    EXPECT_EQ(object_table[s].state_counter, 11);  // 1 at the start, then one every third step
    side_power_used[0] = 1500;
    for (i32 k = 0; k < 30; ++k) ai_state_build_building(s);
    EXPECT_EQ(object_table[s].state_counter, 11);
    side_power_used[0] = 0;
    while (object_table[s].state_counter < SITE_PROGRESS_DONE) ai_state_build_building(s);
    EXPECT_TRUE(rows_of(part_def).empty());
    for (i32 k = 0; k < 4; ++k) ai_state_build_building(s);
    const std::vector<i32> parts = rows_of(part_def);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(placement_table[parts[0]].x, 1064.0f);
    EXPECT_EQ(placement_table[parts[1]].x, 936.0f);
    EXPECT_EQ(object_table[parts[1]].group_key, object_table[parts[0]].id);
    world.run(1);
    EXPECT_TRUE(obj_row_is_free(s));
}

TEST_F(Construction, ASiteWithoutItsBuilderGoes) {
    const i32 s = site(1000.0f, 1000.0f);
    object_table[s].shooter = 0;
    ai_state_build_building(s);
    world.run(1);
    EXPECT_TRUE(obj_row_is_free(s));
}

TEST_F(Construction, NearestAirPark) {
    const i32 jet = world.spawn(jet_def, 1000.0f, 1000.0f);
    EXPECT_EQ(ai_find_nearest_air_park(jet, 1000, 1000), -1);
    const i32 a = world.spawn(park_def, 1100.0f, 1000.0f, 0, SIDE_OWN, -1);
    const i32 b = world.spawn(park_def, 900.0f, 1000.0f, 0, SIDE_OWN, -1);
    world.spawn(park_def, 1010.0f, 1000.0f, 0, SIDE_OTHER, -1);  // the enemy's
    world.spawn(park_def, 2500.0f, 1000.0f, 0, 0, -1);           // beyond reach
    // Equal distance: the higher row.
    EXPECT_EQ(ai_find_nearest_air_park(jet, 1000, 1000), b);
    object_table[b].parked = 77;
    EXPECT_EQ(ai_find_nearest_air_park(jet, 1000, 1000), a);
    // A park it already holds comes first.
    object_table[b].parked = jet;
    EXPECT_EQ(ai_find_nearest_air_park(jet, 1090, 1000), b);
    ai_release_air_park(jet);
    EXPECT_EQ(object_table[b].parked, 0);
    // Renumbering after an editor removed a row.
    object_table[a].parked = 40;
    object_table[b].parked = 50;
    ai_renumber_air_parks(40);
    EXPECT_EQ(object_table[a].parked, 0);
    EXPECT_EQ(object_table[b].parked, 49);
}

TEST_F(Construction, APlaneOnTheGroundTakesItsPark) {
    const i32 park = world.spawn(park_def, 1200.0f, 1000.0f, 0, SIDE_OWN, -1);
    const i32 jet = world.spawn(jet_def, 1000.0f, 1000.0f);
    object_table[jet].mode_byte = MODE_PLANE;
    EXPECT_EQ(ai_assign_air_park(jet), park);
    EXPECT_EQ(object_table[park].parked, jet);
    EXPECT_EQ(placement_table[jet].x, 1200.0f);
    EXPECT_EQ(object_table[jet].home_x, 1200);
}

class Crossing : public Construction {
protected:
    // A diagonal strip of river, painted tile by tile.
    void strip() {
        for (i32 ty = 0; ty < 100; ++ty)
            for (i32 tx = 0; tx < 100; ++tx)
                if (tx + ty >= 90 && tx + ty <= 100) world.paint(tx, ty, TERRAIN_RIVER);
    }
};

TEST_F(Crossing, DryGroundHasNoCrossing) {
    EXPECT_EQ(ai_find_water_crossing(1000, 1000), 0);
    EXPECT_EQ(ai_find_water_crossing_2(1000, 1000), 0);
}

TEST_F(Crossing, TheShorterDirectionWinsAndTheResultIsOneOrZero) {
    strip();
    bridge_span = BridgeSpan{};
    EXPECT_EQ(ai_find_water_crossing_2(1616, 1456), 1);
    EXPECT_EQ(bridge_span.length, 0.0f);  // the preview records nothing
    ASSERT_EQ(ai_find_water_crossing(1616, 1456), 1);
    EXPECT_GT(bridge_span.length, 0.0f);
    EXPECT_LT(bridge_span.length, BRIDGE_MAX_SPAN);
    // Across a strip running from north-east to south-west direction 1748 is the shorter.
    EXPECT_EQ(bridge_span.direction, BRIDGE_DIRECTION_B);
    EXPECT_EQ(bridge_span.variant, 4);
    EXPECT_EQ(ai_site_direction_image, 1);
}

TEST_F(Crossing, AWalkOffAnyMapEdgeFindsNoShore) {
    world.paint_rect(90, 0, 99, 99, TERRAIN_OCEAN);  // open sea along the east edge
    EXPECT_EQ(ai_find_water_crossing(3150, 1500), 0);
    world.paint_rect(0, 0, 99, 99, TERRAIN_RIVER);  // water everywhere
    EXPECT_EQ(ai_find_water_crossing(1500, 1500), 0);
}

TEST_F(Crossing, SpansOf1024AndMoreAreRefused) {
    world.paint_rect(0, 30, 99, 63, TERRAIN_RIVER);  // 34 tiles: 1088 across
    EXPECT_EQ(ai_find_water_crossing(1600, 1500), 0);
}

TEST_F(Crossing, ABridgeSpanLaysItsSegments) {
    const i32 seg = world.add_def(6, "Span", DEF_TYPE_BRIDGE, 0.0f);
    bridge_span = BridgeSpan{};
    bridge_span.end_x = 1000.0f;
    bridge_span.end_y = 1000.0f;
    bridge_span.length = 320.0f;
    bridge_span.start_def = bridge_span.middle_def = bridge_span.end_def = seg;
    bridge_span.step_x = 64.0f;
    const i32 s = site(900.0f, 900.0f);
    EXPECT_EQ(ai_build_bridge_span(s), 1);
    EXPECT_EQ(rows_of(seg).size(), 7u);  // start, five middles, end
    // A step under one unit is refused rather than dividing by it.
    bridge_span.step_x = 0.5f;
    EXPECT_EQ(ai_build_bridge_span(s), 0);
    bridge_span.step_x = 0.0f;
    EXPECT_EQ(ai_build_bridge_span(s), 0);
    EXPECT_EQ(rows_of(seg).size(), 7u);
}

class Silo : public Construction {
protected:
    i32 silo_def = 0, silo = 0, enemy = 0;
    void SetUp() override {
        Construction::SetUp();
        silo_def = world.add_def(7, "Silo", DEF_TYPE_BUILDING, 0.0f, ARMOR_SILO, 32.0f);
        silo = world.spawn(silo_def, 1000.0f, 1000.0f);
        enemy = world.spawn(builder_def, 2000.0f, 1000.0f, 0, SIDE_OTHER);
        def_graphics_table[silo_def].frame_count = 0;
    }
};

TEST_F(Silo, WaitsWithoutATargetAndNeverGoesBelowZero) {
    object_table[silo].state_counter = -5;
    object_table[silo].target = -1;
    ai_state_open_silo_fire(silo);
    EXPECT_EQ(object_table[silo].state_counter, 0);
    ai_state_open_silo_fire(silo);
    EXPECT_EQ(object_table[silo].state_counter, 0);
}

TEST_F(Silo, TheDoorClosesAndTheCycleEnds) {
    ObjectRecord& o = object_table[silo];
    o.target = -1;
    o.state_counter = SILO_FIRE + 1;
    for (i32 k = SILO_FIRE + 1; k < SILO_CYCLE_END; ++k) ai_state_open_silo_fire(silo);
    EXPECT_EQ(o.state_counter, 0);
    // A target given while the silo rests restarts the cycle at once.
    o.state_counter = SILO_CLOSED + 10;
    o.target = enemy;
    ai_state_open_silo_fire(silo);
    EXPECT_EQ(o.state_counter, 0);
    // A neutral target is dropped.
    placement_table[enemy].side = SIDE_NEUTRAL;
    ai_state_open_silo_fire(silo);
    EXPECT_EQ(o.target, -1);
}

TEST_F(Silo, TheDoorFollowsItsFramesEvenWithNegativeTicks) {
    ObjectRecord& o = object_table[silo];
    def_graphics_table[silo_def].frame_count = 4;
    def_graphics_table[silo_def].actions[0].delay = -7;  // counts as 0: one step a frame
    o.state_counter = SILO_CLOSE;
    o.seq_frame_2 = 3;
    o.target = -1;
    for (i32 k = 0; k < 3; ++k) ai_state_open_silo_fire(silo);
    EXPECT_EQ(o.state_counter, SILO_CLOSED);
}

}  // namespace
