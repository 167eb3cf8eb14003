// Making the map's static objects at mission start: keys, overlay values,
// overlay column bytes, graphic words that name no overlay, and the random
// choice among a building group.
#include "project_fixture.h"

#include "ai/display_smoothing.h"
#include "ai/state_codes.h"
#include "platform/memory.h"

namespace lodgement_spawn_test_cpp {

namespace {

using LodgementSpawn = ProjectTest;

void add_overlay(i32 width, u8 left, u8 right) {
    MapOverlay o{};
    o.width = width;
    o.height = 1;
    if (width > 0) o.pixels = static_cast<u16*>(plat_alloc(width * 2));
    const i32 index = map_add_overlay(&o);
    map_overlay_table[index].left_column = left;
    map_overlay_table[index].right_column = right;
    map_overlay_table[index].primary_command = 4;
    map_overlay_table[index].package_group = 5;
    map_overlay_table[index].package = 6;
}

// The mission loop's part: the lodgements become the static rows.
void start_mission(i32 count) {
    static_object_count = count;
    obj_reset_tables();
    static_object_count = count;
    for (i32 i = 0; i < count; ++i) placement_table[i] = lodgement_table[i];
    object_count = count;
    map_spawn_lodgements();
}

TEST_F(LodgementSpawn, RowsTakeKeysOverlayValuesAndValidColumns) {
    add_overlay(20, 3, 7);    // columns fine
    add_overlay(20, 12, 30);  // both beyond the left half, then not apart
    add_overlay(20, 6, 2);    // right not beyond left
    add_overlay(1, 5, 5);     // no half to speak of
    for (i32 i = 0; i < 4; ++i) {
        lodgement_table[i] = PlacementRecord{};
        lodgement_table[i].graphic = static_cast<u32>(i);
        lodgement_table[i].side = 2;
        lodgement_table[i].lodge_time = static_cast<i32>(0x40000000u);
    }
    lodgement_table[1].object_id = 9;
    start_mission(4);

    struct Expect {
        u8 left, right;
    } columns[] = {{3, 7}, {0, 9}, {0, 9}, {0, 0}};
    for (i32 i = 0; i < 4; ++i) {
        EXPECT_EQ(map_overlay_table[i].left_column, columns[i].left) << i;
        EXPECT_EQ(map_overlay_table[i].right_column, columns[i].right) << i;
        const ObjectRecord& o = object_table[i];
        EXPECT_EQ(o.army, 2);
        EXPECT_EQ(o.flags, 0x40u);
        EXPECT_EQ(o.unit_health, 10);
        EXPECT_EQ(o.max_health, 40);
        EXPECT_EQ(o.sight, 128);
        EXPECT_EQ(o.primary_command, 4);
        EXPECT_EQ(o.package_data, 6);
        EXPECT_EQ(o.id, placement_table[i].object_id);
        EXPECT_EQ(o.id, lodgement_table[i].object_id);
        EXPECT_NE(o.id, 0);
    }
    // Keys are handed out above the largest one present.
    EXPECT_EQ(object_table[1].id, 9);
    EXPECT_EQ(object_table[0].id, 10);
    EXPECT_EQ(object_table[2].id, 11);
}

// Static art is drawn on its point from the first frame, not slid in from
// the map's corner by the smoothing.
TEST_F(LodgementSpawn, StaticArtIsDrawnOnItsPointFromTheFirstFrame) {
    add_overlay(20, 3, 7);
    lodgement_table[0] = PlacementRecord{};
    lodgement_table[0].x = 1200.0f;
    lodgement_table[0].y = 2400.0f;
    start_mission(1);
    ai_smooth_all_display_positions();
    EXPECT_EQ(object_table[0].drawn_x, 1200);
    EXPECT_EQ(object_table[0].drawn_y, 2400);
}

TEST_F(LodgementSpawn, GraphicWordsNamingNoOverlayAreLeftAlone) {
    add_overlay(20, 30, 30);
    const u32 words[] = {1, 0x7FFF, 0x8001, 0x40000000u};
    for (i32 i = 0; i < 4; ++i) {
        lodgement_table[i] = PlacementRecord{};
        lodgement_table[i].graphic = words[i];
        lodgement_table[i].object_id = i + 1;
    }
    start_mission(4);
    // Overlay 0 was never named, so its bytes are as they were.
    EXPECT_EQ(map_overlay_table[0].left_column, 30);
    for (i32 i = 0; i < 4; ++i) {
        EXPECT_EQ(object_table[i].primary_command, 0) << i;
        EXPECT_EQ(object_table[i].sight, 128) << i;
    }
}

TEST_F(LodgementSpawn, OneOfAGroupStaysActive) {
    add_overlay(20, 0, 5);
    // Three rows of group 7 with a secondary word, one drawing among them;
    // a fourth row of another group is not touched.
    for (i32 i = 0; i < 4; ++i) {
        PlacementRecord& r = lodgement_table[i];
        r = PlacementRecord{};
        r.object_id = i + 1;
        r.initial_state = 1;
        r.target_heading = 1;
        r.kind = 12;
        r.lodge_time = (i == 3 ? 8 : 7) << 8 | (10 + i);
    }
    lodgement_table[0].lodge_time |= 2 << 16;
    for (u32 seed = 1; seed <= 20; ++seed) {
        sim_seed_random(seed);
        start_mission(4);
        i32 active = 0;
        for (i32 i = 0; i < 3; ++i) {
            const bool chosen = object_table[i].flags & 0x8;
            const PlacementRecord& p = placement_table[i];
            if (chosen) {
                ++active;
                EXPECT_EQ((p.lodge_time >> 8) & 0xFF, 7) << seed;
                EXPECT_NE(object_table[i].process, nullptr) << seed;
            } else {
                // Inert: its own name as its group, no draw, no state.
                EXPECT_EQ(p.lodge_time & 0xFFFFFF, (10 + i) << 8 | (10 + i)) << seed;
                EXPECT_EQ(p.initial_state, 0) << seed;
                EXPECT_EQ(object_table[i].process, nullptr) << seed;
            }
            EXPECT_EQ(p.kind, PLACE_KIND_OBJECT);
        }
        EXPECT_EQ(active, 1) << seed;
        EXPECT_EQ(object_table[3].flags & 0x8, 0u);
        EXPECT_EQ(placement_table[3].initial_state, 1);
    }
    // A draw of 3 keeps two of the group active.
    lodgement_table[0].lodge_time = 3 << 16 | 7 << 8 | 10;
    start_mission(4);
    EXPECT_EQ(((object_table[0].flags >> 3) & 1) + ((object_table[1].flags >> 3) & 1) + ((object_table[2].flags >> 3) & 1), 2u);
}

TEST_F(LodgementSpawn, ADrawOfOneMostlyMakesTheRowInert) {
    lodgement_table[0] = PlacementRecord{};
    lodgement_table[0].object_id = 1;
    lodgement_table[0].initial_state = 1;
    lodgement_table[0].target_heading = 1;
    lodgement_table[0].lodge_time = 1 << 16;
    i32 inert = 0;
    for (u32 seed = 1; seed <= 200; ++seed) {
        sim_seed_random(seed);
        start_mission(1);
        if (placement_table[0].initial_state == 0) {
            ++inert;
            EXPECT_EQ(object_table[0].process, nullptr);
            EXPECT_EQ(placement_table[0].target_heading, 0);
        }
    }
    // 91 chances in 100.
    EXPECT_GT(inert, 160);
    EXPECT_LT(inert, 200);
}

}  // namespace

namespace {

TEST_F(LodgementSpawn, PackagesPastTheTableAndScriptBytes) {
    // The overlay's package byte reaches past the 100 packages; such a
    // package is the static objects' none.
    const u8 packages[] = {99, 100, 255};
    for (i32 i = 0; i < 3; ++i) {
        add_overlay(20, 0, 5);
        map_overlay_table[i].package = packages[i];
        lodgement_table[i] = PlacementRecord{};
        lodgement_table[i].graphic = static_cast<u32>(i);
        lodgement_table[i].object_id = i + 1;
        lodgement_table[i].lodge_byte_1 = 3;
        lodgement_table[i].lodge_byte_2 = static_cast<u8>(40 + i);
    }
    start_mission(3);
    const i32 expected[] = {99, 2, 2};
    for (i32 i = 0; i < 3; ++i) {
        EXPECT_EQ(object_table[i].package_data, expected[i]) << i;
        EXPECT_EQ(object_table[i].script_mode, 3) << i;
        EXPECT_EQ(object_table[i].script_number, 40 + i) << i;
    }
}

}  // namespace

namespace {

// The overlay's six object bytes are the static object's values, read as a
// mission's COGS line would give them: the last two are also the art's
// shadow, and are taken all the same.
TEST_F(LodgementSpawn, AllSixOverlayBytesBecomeTheObjectsValues) {
    const struct {
        u8 hit_shield;
        i8 shadow_intensity;
        u8 shadow_object;
    } cases[] = {{7, 1, 3}, {0, 0, 0}, {255, -12, 200}};
    for (i32 i = 0; i < 3; ++i) {
        add_overlay(20, 0, 5);
        map_overlay_table[i].hit_shield = cases[i].hit_shield;
        map_overlay_table[i].shadow_intensity = cases[i].shadow_intensity;
        map_overlay_table[i].shadow_object = cases[i].shadow_object;
        lodgement_table[i] = PlacementRecord{};
        lodgement_table[i].graphic = static_cast<u32>(i);
        lodgement_table[i].object_id = i + 1;
    }
    start_mission(3);
    for (i32 i = 0; i < 3; ++i) {
        const ObjectRecord& o = object_table[i];
        EXPECT_EQ(o.hit_shield, cases[i].hit_shield) << i;
        EXPECT_EQ(o.secondary_process,
                  cases[i].shadow_intensity ? ai_secondary_state_of(cases[i].shadow_intensity) : nullptr)
            << i;
        EXPECT_EQ(o.identification, cases[i].shadow_object) << i;
        EXPECT_EQ(o.primary_command, 4) << i;
        EXPECT_EQ(o.group_value, 5) << i;
        EXPECT_EQ(o.package_data, 6) << i;
    }
    EXPECT_EQ(object_table[0].secondary_process, ai_state_run_command_script);
}

}  // namespace

}  // namespace lodgement_spawn_test_cpp
