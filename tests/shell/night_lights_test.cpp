// The demo's night mission as the player sees it: the barracks' steady light
// glows on the ground around it, and switching the lights off takes the glow
// away while everything else on the screen stays the same.
#include <gtest/gtest.h>

#include <vector>

#include "media/image.h"
#include "render3d/lights.h"
#include "shell/mission_loop.h"
#include "sim/mission_state.h"
#include "support/game_harness.h"

namespace night_lights_test_cpp {

namespace {

constexpr i32 VIEW_W = 240, VIEW_H = 180;
constexpr i32 BARRACKS_X = 600, BARRACKS_Y = 2850;  // "West Barracks"
constexpr i32 LOOK_FRAME = 12;

// The middle of the view over the barracks at frame LOOK_FRAME, with the
// lights switch as given.
std::vector<u16> barracks_at_night(i32 lights_on) {
    GameHarness game;
    if (!game.ok() || !game.load_mission(2)) return {};
    std::vector<u16> seen;
    game.run_mission(
        [&](i32 frame) {
            camera_x = BARRACKS_X;
            camera_y = BARRACKS_Y;
            dynamic_lights_on = lights_on;
            if (frame >= LOOK_FRAME && seen.empty() && mission_frame_drawn) {
                seen = GameHarness::view_centre(VIEW_W, VIEW_H);
                mission_end_state = GameHarness::STOPPED_BY_HARNESS;
            }
        },
        LOOK_FRAME + 60);
    dynamic_lights_on = 1;
    return seen;
}

i64 brightness(const std::vector<u16>& px) {
    i64 sum = 0;
    for (const u16 p : px) sum += img_red(p) + img_green(p) + img_blue(p);
    return sum;
}

}  // namespace

TEST(DemoNightLights, TheBarracksGlowsUntilTheLightsAreSwitchedOff) {
    const std::vector<u16> lit = barracks_at_night(1);
    if (lit.empty()) GTEST_SKIP() << "no demo data set or window";
    const std::vector<u16> dark = barracks_at_night(0);
    ASSERT_EQ(dark.size(), lit.size());
    i32 differ = 0;
    for (size_t i = 0; i < lit.size(); ++i) differ += lit[i] != dark[i];
    // The glow spreads past the building's sides onto the ground.
    EXPECT_GT(differ, 200);
    EXPECT_GT(brightness(lit), brightness(dark));
}

}  // namespace night_lights_test_cpp
