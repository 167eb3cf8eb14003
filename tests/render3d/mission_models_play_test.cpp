// The demo mission played with its tanks and the helicopter drawn as 3D
// models in software, as a player sees it: the view starts over the US
// armour on the southern front, the player holds the right arrow key to
// scroll across to the I.L.A. armour, then the view zooms out. Golden frames
// (within a tolerance) at both zooms show each side's tanks in its colours.
//
// After a deliberate change to the drawing, look at the frames
// (DUNMERE_FRAME_DUMP) and write them again (DUNMERE_REGENERATE_GOLDENS=1).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/keys.h"
#include "map/res_graphics.h"
#include "render3d/model_draw.h"
#include "shell/camera.h"
#include "shell/mission_loop.h"
#include "shell/shell_words.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "support/game_harness.h"
#include "support/harness.h"
#include "frame_checks.h"

namespace mission_models_play_test_cpp {

namespace {

constexpr i32 GOLDEN_W = 480, GOLDEN_H = 360;
constexpr Rgb OWN_HULL{96, 128, 64}, OTHER_HULL{184, 152, 96};
constexpr i32 SCROLL_FROM = 2, SCROLL_TO = 38;  // frames the key is held (600 ms at 60 frames a second)
constexpr i32 NEAR_CAPTURE = 60, ZOOM_FROM = 61, FAR_CAPTURE = 100;

// Every tank and the helicopter drawn from a model of its side.
struct ModelArt {
    // Each army's tank (the U.S. "Tank" and the I.L.A.'s own) and the helicopter.
    i32 defs[3] = {0, 0, 0};
    i32 saved[3] = {0, 0, 0};
    void put_on() {
        const i32 own = make_box(14, 9, 8, OWN_HULL, {60, 84, 40});
        const i32 other = make_box(14, 9, 8, OTHER_HULL, {140, 112, 64});
        const i32 heli = make_model({{-18, -2, 0}, {18, -2, 0}, {18, 2, 0}, {-18, 2, 0}, {-3, -20, 0}, {3, -20, 0},
                                     {3, 20, 0}, {-3, 20, 0}},
                                    {{0, 2, 1}, {0, 3, 2}, {4, 6, 5}, {4, 7, 6}}, {{220, 220, 230}});
        give_test_shadow(1);
        for (i32 m : {own, other, heli}) model_table[m].shadow_image = 1;
        defs[0] = def_find_by_name("Tank");
        defs[1] = def_find_by_name("Helicopter");
        defs[2] = def_find_by_name("ILA_Tank");
        for (i32 k = 0; k < 3; ++k) {
            saved[k] = def_graphics_table[defs[k]].directions[0].count;
            def_graphics_table[defs[k]].directions[0].count = 0;
        }
        for (i32 r = 0; r < object_count; ++r) {
            const i32 d = object_table[r].def & 0x7FFF;
            if (d == defs[0] || d == defs[2])
                placement_table[r].graphic = GFX_MODEL | static_cast<u32>(placement_table[r].side == SIDE_OTHER ? other : own);
            else if (d == defs[1])
                placement_table[r].graphic = GFX_MODEL | static_cast<u32>(heli);
        }
    }
    void take_off() {
        for (i32 k = 0; k < 3; ++k)
            if (defs[k] > 0) def_graphics_table[defs[k]].directions[0].count = saved[k];
    }
};

TEST(MissionModelsPlay, ScrollingAcrossTheFrontAndZoomingOut) {
    GameHarness game;
    if (!game.ok()) GTEST_SKIP() << "no demo data set or window";
    ASSERT_TRUE(game.load_mission(1));
    ModelArt art;
    std::vector<u16> near, far;
    i32 start_x = 0, near_x = 0;
    game.run_mission(
        [&](i32 frame) {
            if (frame == 0) {
                art.put_on();
                // The pointer rests mid-view, where it scrolls nothing.
                inject_mouse_move(view_width / 2, view_height / 2);
                camera_tracked_id = 0;
                camera_x = 2700;
                camera_y = 4650;
            }
            if (frame == SCROLL_FROM) {
                start_x = camera_x;
                game.hold(VK_RIGHT, true);
            }
            if (frame == SCROLL_TO) game.hold(VK_RIGHT, false);
            if (frame == NEAR_CAPTURE && mission_frame_drawn) {
                near = GameHarness::view_centre(GOLDEN_W, GOLDEN_H);
                near_x = camera_x;
            }
            if (frame == ZOOM_FROM) camera_zoom_target = 0.5f;
            if (frame == FAR_CAPTURE && mission_frame_drawn) far = GameHarness::view_centre(GOLDEN_W, GOLDEN_H);
        },
        FAR_CAPTURE + 2);
    art.take_off();
    ASSERT_EQ(near.size(), static_cast<size_t>(GOLDEN_W) * GOLDEN_H) << "the near frame was not drawn";
    ASSERT_EQ(far.size(), static_cast<size_t>(GOLDEN_W) * GOLDEN_H) << "the far frame was not drawn";
    EXPECT_GT(near_x, start_x + 100) << "the arrow key scrolled the view east";
    EXPECT_GT(count_near(near, OTHER_HULL), 20);
    EXPECT_GT(count_near(far, OWN_HULL), 20);
    EXPECT_GT(count_near(far, OTHER_HULL), 20);
    expect_golden("play_front_near", near, GOLDEN_W, GOLDEN_H);
    expect_golden("play_front_far", far, GOLDEN_W, GOLDEN_H);
}

}  // namespace

}  // namespace mission_models_play_test_cpp
