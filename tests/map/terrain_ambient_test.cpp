// Ambient sounds: a chance every 30th frame, drawn from the presentation
// generator only, so the simulation's generator does not depend on what a
// machine drew or heard.
#include <gtest/gtest.h>

#include "map/res_reader.h"
#include "map/terrain_query.h"
#include "platform/present_random.h"
#include "sim/mission_state.h"
#include "sim/random.h"

namespace terrain_ambient_test_cpp {

namespace {

// The same recurrence as both generators.
struct Lcg {
    u32 state;
    i32 next() {
        state = state * 214013u + 2531011u;
        return static_cast<i32>((state >> 16) & 0x7FFF);
    }
};

class Ambient : public testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        map_reset_terrain_queries();
        shell_reset_mission_state();
        mission_tileset = 0;
    }
};

TEST_F(Ambient, DrawsComeFromThePresentationGeneratorEveryThirtiethFrame) {
    struct Case {
        const char* what;
        TerrainPoint river, ocean;
        i32 tileset;
    } cases[] = {
        {"nothing drawn, no wildlife", {0, 0}, {0, 0}, 0},
        {"river only", {100, 200}, {0, 0}, 0},
        {"ocean only", {0, 0}, {300, 40}, 7},
        {"both waters and desert wildlife", {100, 200}, {300, 40}, 1},
        {"snow wildlife", {0, 0}, {0, 0}, 2},
        {"jungle wildlife", {0, 0}, {0, 0}, 3},
    };
    for (const Case& c : cases) {
        reset();
        mission_tileset = c.tileset;
        sim_seed_random(77);
        plat_seed_present_random(1234);
        Lcg expected{1234};
        for (i32 frame = 1; frame <= 300; ++frame) {
            drawn_river_point = c.river;
            drawn_ocean_point = c.ocean;
            map_play_ambient_sounds();
            if (frame % 30 != 0) continue;
            // What the frame must have drawn: a chance per water drawn, a
            // variant when it sounds, then the wildlife's chance and variant.
            for (const TerrainPoint& p : {c.river, c.ocean})
                if ((p.x || p.y) && expected.next() % 100 > 80) expected.next();
            if (c.tileset >= 1 && c.tileset <= 3 && expected.next() % 100 > 90) expected.next();
        }
        EXPECT_EQ(ambient_sound_counter, 0) << c.what;
        EXPECT_EQ(plat_present_random(), expected.next()) << c.what;
        Lcg sim{77};
        EXPECT_EQ(sim_random(), sim.next()) << c.what << ": the simulation generator moved";
    }
}

TEST_F(Ambient, NothingIsDrawnBetweenTheThirtiethFrames) {
    drawn_river_point = {10, 10};
    mission_tileset = 1;
    plat_seed_present_random(99);
    for (i32 frame = 1; frame < 30; ++frame) map_play_ambient_sounds();
    EXPECT_EQ(ambient_sound_counter, 29);
    Lcg expected{99};
    EXPECT_EQ(plat_present_random(), expected.next());
}

}  // namespace

}  // namespace terrain_ambient_test_cpp
