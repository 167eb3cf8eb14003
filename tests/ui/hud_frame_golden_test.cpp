// The whole mission screen as the player sees it, at the two larger screen
// sizes, against golden frames (within a tolerance): the top border with the
// menu button and both gauges, the lower panel with the selected unit's
// panel, its buttons and the information box, the zoom slider and the
// mini-map beside the panel, over the world.
//
// After a deliberate change to the drawing, look at the frames and write the
// goldens again: tests/support/make_goldens.sh test_ui 'HudFrame.*1024*'
// /tmp/hud_frames 1024x768 (and 'HudFrame.*1280*' at 1280x960).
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
#include "support/game_harness.h"
#include "support/golden_frames.h"
#include "demo_screen.h"
#include "sim/objects.h"
#include "ui/selection.h"

namespace hud_frame_golden_test_cpp {

namespace {

// The gauges have eased to the supply and the power by then.
constexpr i32 CAPTURE_FRAME = 24;

struct Screen {
    const char* name;
    i32 resolution_bits;
    i32 w, h;
};

void expect_hud_frame(const Screen& screen) {
    GameHarness game;
    if (!game.ok()) GTEST_SKIP() << "no demo data set or window";
    const FullScreenAt full_screen(screen.resolution_bits);
    ASSERT_TRUE(game.load_mission(1));
    const StartUpFonts fonts;
    std::vector<u16> shot;
    i32 selected = -1, shown_w = 0, shown_h = 0;
    game.run_mission(
        [&](i32 frame) {
            game.advance_clock(50);  // the world runs a step a frame
            // The package leader, selected as a click would, in the middle
            // of the view.
            if (frame == 1)
                for (i32 r = static_object_count; r < object_count; ++r)
                    if (std::strcmp(object_table[r].name_flag, "Alpha 1") == 0) {
                        hud_select_only(r);
                        camera_x = static_cast<i32>(placement_table[r].x);
                        camera_y = static_cast<i32>(placement_table[r].y);
                    }
            // The last presented picture is the whole of the previous frame,
            // the gauges and notices drawn after this call included.
            if (frame != CAPTURE_FRAME + 1) return;
            shown_w = view_width;
            shown_h = view_height;
            shot.assign(static_cast<size_t>(screen.w) * screen.h, 0);
            if (!host_display_read_back(shot.data(), screen.w, screen.h)) shot.clear();
            selected = hud_selected_unit;
        },
        CAPTURE_FRAME + 3);
    ASSERT_EQ(shot.size(), static_cast<size_t>(screen.w) * screen.h) << "nothing presented at that size";
    ASSERT_EQ(shown_w, screen.w);
    ASSERT_EQ(shown_h, screen.h);
    EXPECT_GE(selected, 0) << "no selected unit for the panel to show";
    for (u16& p : shot) p &= 0x7FFF;
    golden_dump_frame(screen.name, shot);
    const std::string path = golden_path(DUNMERE_FIXTURES, screen.name);
    if (golden_regenerating()) {
        ASSERT_TRUE(golden_write(path, screen.w, screen.h, shot));
    }
    const std::vector<u16> golden = golden_read(path, screen.w, screen.h);
    ASSERT_EQ(golden.size(), shot.size()) << "no golden frame " << screen.name;
    EXPECT_LE(golden_differing_pixels(shot, golden), screen.w * screen.h / 1000) << screen.name;
}

TEST(HudFrame, MatchesTheGoldenAt1024x768) { expect_hud_frame({"hud_frame_1024", CFG_RESOLUTION_1024, 1024, 768}); }

TEST(HudFrame, MatchesTheGoldenAt1280x960) { expect_hud_frame({"hud_frame_1280", CFG_RESOLUTION_1280, 1280, 960}); }

}  // namespace

}  // namespace hud_frame_golden_test_cpp
