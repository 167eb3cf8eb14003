// The demo's night mission: the day mission after dark on the night map,
// whose lit buildings hold their lights from the start; the day mission's
// buildings hold none. Also the demo's sea: the desert tileset's ocean
// picture with its swell.
#include <cstring>

#include "map/map_project.h"
#include "map/sector_files.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "media/draw_target.h"
#include "media/image.h"
#include "mission_fixture.h"
#include "platform/memory.h"
#include "render3d/lights.h"
#include "render3d/ocean.h"
#include "shell/mission_loop.h"
#include "sim/mission_state.h"

namespace night_mission_test_cpp {

namespace {

class DemoNight : public MissionFixture {
protected:
    void SetUp() override {
        MissionFixture::SetUp();
        resource_def_count = 0;
        std::memset(light_table, 0, sizeof light_table);
        dynamic_lights_on = 1;
    }
    void TearDown() override {
        std::memset(light_table, 0, sizeof light_table);
        map_reset_terrain_store();
        clear_map_tables();
        map_cell_file_name[0] = map_lodgement_file_name[0] = '\0';
        map_sector_file_name[0] = map_tile_file_name[0] = map_overlay_file_name[0] = '\0';
        mission_lodged_object_count = 0;
        night_mission = 0;
        MissionFixture::TearDown();
    }
    void start(i32 mission) {
        ASSERT_TRUE(copy_demo_data(folder.root()));
        load_mission_world(mission);
        testing::internal::CaptureStderr();
        shell_build_mission_world();
        messages = testing::internal::GetCapturedStderr();
    }
    // The light slots held by the objects of a definition.
    std::vector<i32> lights_of(const char* name) const {
        const i32 def = def_find_by_name(name);
        std::vector<i32> slots;
        for (i32 r = static_object_count; r < object_count; ++r)
            if (!obj_row_is_free(r) && def > 0 && object_table[r].def == def) slots.push_back(object_table[r].light_slot);
        return slots;
    }
    std::string messages;
};

}  // namespace

// The night tint takes more red and green than blue out of the map; the
// road must still read as a road by night, a dark grey, not the blue of the
// river beside it.
TEST_F(DemoNight, TheRoadByNightIsGreyNotTheBlueOfTheRiver) {
    start(2);
    EXPECT_EQ(messages, "");
    struct Mean {
        f64 r = 0, g = 0, b = 0;
        i64 n = 0;
    } road, river;
    for (i32 i = 0; i < terrain_tile_count; ++i) {
        const TerrainTile& t = terrain_tile_table[i];
        const i32 cls = t.class_word & TILE_CLASS_LOW;
        if (!t.pixels || t.link_group != 0 || (cls != TERRAIN_ROAD && cls != TERRAIN_RIVER)) continue;
        Mean& m = cls == TERRAIN_ROAD ? road : river;
        for (i32 k = 0; k < TILE_PIXELS; ++k) {
            const u16 c = t.pixels[k];
            // The road's own pixels, not the grass of its shoulders.
            if (cls == TERRAIN_ROAD && img_green(c) > img_red(c) + 3) continue;
            m.r += img_red(c);
            m.g += img_green(c);
            m.b += img_blue(c);
            ++m.n;
        }
    }
    ASSERT_GT(road.n, 0);
    ASSERT_GT(river.n, 0);
    const f64 n = static_cast<f64>(road.n);
    EXPECT_LE(road.b / n - road.r / n, 1.5) << "road " << road.r / n << " " << road.g / n << " " << road.b / n;
    EXPECT_GE(road.r / n, 3.0);
    EXPECT_GT(river.b / static_cast<f64>(river.n) - river.r / static_cast<f64>(river.n), 4.0);
}

TEST_F(DemoNight, TheNightMissionsBuildingsHoldTheirLights) {
    start(2);
    EXPECT_EQ(messages, "");
    EXPECT_EQ(night_mission, 1);
    EXPECT_STREQ(mission_project_path, "data\\maps\\demonite.prj");
    struct Case {
        const char* name;
        i32 kind, red, level;
    };
    const Case cases[] = {{"Barracks", LIGHT_STEADY, 18, 70}, {"SupplyDump", LIGHT_FLICKER, 20, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<i32> slots = lights_of(c.name);
        ASSERT_FALSE(slots.empty());
        for (const i32 s : slots) {
            ASSERT_GT(s, 0);
            EXPECT_EQ(light_table[s][LIGHT_WORD_KIND], c.kind);
            EXPECT_EQ(light_table[s][LIGHT_WORD_RED], c.red);
            EXPECT_EQ(light_table[s][LIGHT_WORD_LEVEL], c.level);
            EXPECT_EQ(light_table[s][LIGHT_WORD_DRAWN], 1);  // drawn with its building
        }
    }
}

TEST_F(DemoNight, TheDayMissionsBuildingsHoldNone) {
    start(1);
    EXPECT_EQ(night_mission, 0);
    for (const i32 s : lights_of("Barracks")) EXPECT_EQ(s, 0);
    for (const i32 s : lights_of("SupplyDump")) EXPECT_EQ(s, 0);
}

TEST_F(DemoNight, TheDesertSeaSwells) {
    ASSERT_TRUE(copy_demo_data(folder.root()));
    std::vector<u16> frame(64 * 48, 0);
    const DrawTarget saved = draw_target;
    draw_target = {frame.data(), frame.data(), 64, 48, 0, 0, 64, 48};
    mission_tileset = 1;
    r3d_animate_ocean_image();
    ASSERT_NE(ocean_state.display.pixels, nullptr);
    ASSERT_NE(ocean_state.animation.pixels, nullptr);
    EXPECT_EQ(ocean_state.display.width, 64);
    const std::vector<u16> first(ocean_state.display.pixels, ocean_state.display.pixels + 64 * 64);
    r3d_animate_ocean_image();
    const std::vector<u16> second(ocean_state.display.pixels, ocean_state.display.pixels + 64 * 64);
    EXPECT_NE(first, second);
    camera_x = 10;
    camera_y = 0;
    camera_zoom = 1.0f;
    EXPECT_EQ(r3d_draw_ocean_background(), 1);
    EXPECT_EQ(frame[0], second[10]);
    r3d_free_ocean_images();
    plat_free_ptr(ocean_state.animation.pixels);
    ocean_state = {};
    mission_tileset = 0;
    draw_target = saved;
    shell_reset_mission_state();
}

}  // namespace night_mission_test_cpp
