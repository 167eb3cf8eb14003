// The mission view of the demo's first mission as the loop draws it, against
// a golden frame (within a tolerance): the terrain with the units and static
// art on it; fog and the interface join it as they are built.
//
// After a deliberate change to the drawing, look at the frame and write the
// golden again (see support/golden_frames.h).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "media/image.h"
#include "platform/compress.h"
#include "shell/camera.h"
#include "shell/mission_loop.h"
#include "shell/shell_words.h"
#include "support/game_harness.h"
#include "support/golden_frames.h"
#include "sim/objects.h"
#include "ui/world_draw.h"

namespace mission_view_test_cpp {

namespace {

// The middle of the menu area: ground, a tank and the engineers.
constexpr i32 GOLDEN_W = 480, GOLDEN_H = 360;
constexpr i32 CAPTURE_FRAME = 4;

TEST(MissionView, MatchesTheGoldenFrame) {
    GameHarness game;
    if (!game.ok()) GTEST_SKIP() << "no demo data set or window";
    ASSERT_TRUE(game.load_mission(1));
    std::vector<u16> view;
    game.run_mission(
        [&](i32 frame) {
            if (frame == CAPTURE_FRAME && mission_frame_drawn) view = GameHarness::view_centre(GOLDEN_W, GOLDEN_H);
        },
        CAPTURE_FRAME + 2);
    ASSERT_EQ(view.size(), static_cast<size_t>(GOLDEN_W) * GOLDEN_H) << "frame " << CAPTURE_FRAME << " was not drawn";
    golden_dump_frame("mission_view", view);
    // The view shows ground, not an empty frame.
    i32 dark = 0;
    for (u16 p : view) dark += p == 0;
    EXPECT_LT(dark, GOLDEN_W * GOLDEN_H / 10);
    const std::string path = golden_path(DUNMERE_FIXTURES, "mission_view");
    if (golden_regenerating()) {
        ASSERT_TRUE(golden_write(path, GOLDEN_W, GOLDEN_H, view));
    }
    const std::vector<u16> golden = golden_read(path, GOLDEN_W, GOLDEN_H);
    ASSERT_EQ(golden.size(), view.size()) << "no golden frame";
    EXPECT_LE(golden_differing_pixels(view, golden), GOLDEN_W * GOLDEN_H / 1000);
}

// Units are drawn where the ground under them is: the object passes take the
// same screen and world corner of the view as the terrain.
TEST(MissionView, UnitsStandOnTheGroundUnderThem) {
    GameHarness game;
    if (!game.ok()) GTEST_SKIP() << "no demo data set or window";
    ASSERT_TRUE(game.load_mission(1));
    i32 checked = 0;
    game.run_mission(
        [&](i32 frame) {
            if (frame == CAPTURE_FRAME - 1)
                // Where the display smoothing shows units on their first frame.
                for (i32 r = static_object_count; r < object_count; ++r) {
                    object_table[r].drawn_x = static_cast<i32>(placement_table[r].x);
                    object_table[r].drawn_y = static_cast<i32>(placement_table[r].y);
                    object_table[r].drawn_altitude = 0;
                }
            if (frame != CAPTURE_FRAME || !mission_frame_drawn) return;
            for (i32 r = static_object_count; r < object_count; ++r) {
                const ObjectRecord& o = object_table[r];
                if (o.def <= 0 || o.screen_x == SCREEN_OFF || o.drawn_altitude != 0) continue;
                // The screen point of the unit's drawn position, as the terrain maps it.
                const f32 x = static_cast<f32>(hud_offset_x) + static_cast<f32>(o.drawn_x - camera_view_left) * camera_zoom;
                const f32 y = static_cast<f32>(hud_offset_y) + static_cast<f32>(o.drawn_y - camera_view_top) * camera_zoom;
                EXPECT_NEAR(static_cast<f32>(o.screen_x), x, 1.0f) << "row " << r;
                EXPECT_NEAR(static_cast<f32>(o.screen_y), y, 1.0f) << "row " << r;
                ++checked;
            }
        },
        CAPTURE_FRAME + 2);
    EXPECT_GT(checked, 0) << "no unit was drawn in the view";
}

}  // namespace

}  // namespace mission_view_test_cpp
