// The deploy list of the demo mission's barracks as the player sees it at
// 1024 x 768, against a golden picture of the list's area (within a
// tolerance): five slots with their icons, prices and the helicopters'
// count left, over the information box's backing.
//
// After a deliberate change to the drawing, look at the frame and write the
// golden again: tests/support/make_goldens.sh test_ui 'DeployFrame.*'
// /tmp/deploy_frames 300x118.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/display.h"
#include "media/font.h"
#include "platform/startup.h"
#include "shell/camera.h"
#include "shell/config.h"
#include "shell/mission_loop.h"
#include "sim/objects.h"
#include "support/game_harness.h"
#include "support/golden_frames.h"
#include "demo_screen.h"
#include "ui/hud_menu_bar.h"
#include "ui/selection.h"

namespace deploy_frame_golden_test_cpp {

namespace {

constexpr i32 CAPTURE_FRAME = 24;
constexpr i32 W = 1024, H = 768;
// The list's area from the lower panel's origin: the backing, the slots and
// the scroll arrows beside them.
constexpr i32 AREA_X = 160, AREA_Y = 482, AREA_W = 300, AREA_H = 118;

TEST(DeployFrame, TheBarracksListMatchesTheGoldenAt1024x768) {
    GameHarness game;
    if (!game.ok()) GTEST_SKIP() << "no demo data set or window";
    const FullScreenAt screen(CFG_RESOLUTION_1024);
    ASSERT_TRUE(game.load_mission(1));
    const StartUpFonts fonts;
    std::vector<u16> shot;
    i32 origin_x = 0, origin_y = 0, selected = -1;
    game.run_mission(
        [&](i32 frame) {
            game.advance_clock(50);
            if (frame == 1)
                for (i32 r = static_object_count; r < object_count; ++r)
                    if (std::strcmp(object_table[r].name_flag, "West Barracks") == 0) {
                        hud_select_only(r);
                        camera_x = static_cast<i32>(placement_table[r].x);
                        camera_y = static_cast<i32>(placement_table[r].y);
                    }
            if (frame != CAPTURE_FRAME + 1) return;
            origin_x = panel_x;
            origin_y = panel_y;
            selected = hud_selected_unit;
            shot.assign(static_cast<size_t>(W) * H, 0);
            if (!host_display_read_back(shot.data(), W, H)) shot.clear();
        },
        CAPTURE_FRAME + 3);
    ASSERT_EQ(shot.size(), static_cast<size_t>(W) * H) << "nothing presented at that size";
    ASSERT_GE(selected, 0) << "the barracks is not selected";
    std::vector<u16> area(static_cast<size_t>(AREA_W) * AREA_H, 0);
    for (i32 y = 0; y < AREA_H; ++y)
        for (i32 x = 0; x < AREA_W; ++x) {
            const i32 sx = origin_x + AREA_X + x, sy = origin_y + AREA_Y + y;
            if (sx >= 0 && sx < W && sy >= 0 && sy < H) area[static_cast<size_t>(y) * AREA_W + x] = shot[static_cast<size_t>(sy) * W + sx] & 0x7FFF;
        }
    golden_dump_frame("deploy_list_1024", area);
    const std::string path = golden_path(DUNMERE_FIXTURES, "deploy_list_1024");
    if (golden_regenerating()) {
        ASSERT_TRUE(golden_write(path, AREA_W, AREA_H, area));
    }
    const std::vector<u16> golden = golden_read(path, AREA_W, AREA_H);
    ASSERT_EQ(golden.size(), area.size()) << "no golden picture deploy_list_1024";
    EXPECT_LE(golden_differing_pixels(area, golden), AREA_W * AREA_H / 200);
}

}  // namespace

}  // namespace deploy_frame_golden_test_cpp
