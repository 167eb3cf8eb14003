// The order lines of the demo mission's recon package as the player gives
// them: a click on its tank, M and a click on the ground, and Shift-clicks
// that queue more points, all with mouse and keys through the window. The
// leader's queued leg stands on the grass while the tank drives to the point
// the leg starts from; once there, the tank takes the queued point as its
// next order and the leg goes with the queue.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/keys.h"
#include "host/window.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/queued_orders.h"
#include "support/game_harness.h"
#include "support/harness.h"
#include "ui/packages.h"
#include "ui/selection.h"

namespace order_lines_demo_test_cpp {

namespace {

i32 row_named(const char* name) {
    for (i32 r = static_object_count; r < object_count; ++r)
        if (std::strcmp(object_table[r].name_flag, name) == 0) return r;
    return -1;
}

// Rows of the view's column x (or a neighbour) from y0 to y1 that differ
// from the same rows of a frame without lines: the grass there is plain, and
// no unit stands on it.
i32 dash_rows(const std::vector<u16>& frame, const std::vector<u16>& plain, i32 x, i32 y0, i32 y1) {
    i32 n = 0;
    for (i32 y = y0; y <= y1; ++y) {
        bool dash = false;
        for (i32 dx = -1; dx <= 1; ++dx) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(view_width) + static_cast<size_t>(x + dx);
            dash |= frame[i] != plain[i];
        }
        n += dash;
    }
    return n;
}

TEST(DemoOrderLines, ThePackageLeadersQueuedLegShowsUntilItReachesThePoint) {
    GameHarness game;
    if (!game.ok()) GTEST_SKIP() << "no demo data set or window";
    ASSERT_TRUE(game.load_mission(1));
    i32 tank = -1, sx = 0, sy = 0;
    // The tank's screen point at the start; the first point beside it, the
    // queued one below that.
    i32 x = 0, y0 = 0, y1 = 0;
    i32 queued_at = -1, taken_at = -1, shown_frames = 0, gaps = 0;
    std::vector<u16> plain;
    bool leads = false, package_selected = false, shown_after_taking = false;
    i32 first_x = 0, first_y = 0, second_x = 0, second_y = 0;
    f32 start_x = 0.0f, start_y = 0.0f;
    game.run_mission(
        [&](i32 frame) {
            game.advance_clock(50);  // a step a frame
            switch (frame) {
            case 1:
                tank = row_named("Alpha 1");
                if (tank < 0) return;
                sx = object_table[tank].screen_x;
                sy = object_table[tank].screen_y;
                start_x = placement_table[tank].x, start_y = placement_table[tank].y;
                x = sx + 200, y0 = sy - 60 + 20, y1 = sy + 80 - 20;
                inject_mouse_move(sx, sy);
                return;
            case 2: inject_mouse_button(HOST_BUTTON_LEFT, true); return;
            case 3: inject_mouse_button(HOST_BUTTON_LEFT, false); return;
            case 5:
                plain = GameHarness::frame();
                leads = hud_group_leader_of(tank) == tank;
                package_selected = hud_selected_unit == tank;
                for (i32 r = static_object_count; r < object_count; ++r)
                    if (r != tank && hud_group_leader_of(r) == tank) package_selected &= object_table[r].selection > 0;
                game.press('M');
                return;
            case 7: inject_mouse_move(sx + 200, sy - 60); return;
            case 8: inject_mouse_button(HOST_BUTTON_LEFT, true); return;
            case 9: inject_mouse_button(HOST_BUTTON_LEFT, false); return;
            case 10:
                first_x = object_table[tank].dest_x, first_y = object_table[tank].dest_y;
                game.hold(VK_SHIFT, true);
                inject_mouse_move(sx + 200, sy + 80);
                return;
            case 11: inject_mouse_button(HOST_BUTTON_LEFT, true); return;
            case 12: inject_mouse_button(HOST_BUTTON_LEFT, false); return;
            case 13:
                inject_mouse_move(60, 60);
                game.hold(VK_SHIFT, false);
                return;
            default: break;
            }
            if (frame < 14 || tank < 0) return;
            const std::vector<u16> pixels = GameHarness::frame();
            // Dashes of five with gaps of five: about half the rows.
            const i32 n = dash_rows(pixels, plain, x, y0, y1);
            if (obj_has_queued_order(tank)) {
                if (queued_at < 0) queued_at = frame;
                if (n > (y1 - y0) / 3) ++shown_frames;
                if (frame == queued_at + 2) gaps = y1 - y0 + 1 - n;
            } else if (queued_at >= 0) {
                // The frame the queue empties, before the tank turns down the
                // column itself (it stands just above the range).
                if (taken_at < 0) {
                    taken_at = frame;
                    shown_after_taking = dash_rows(pixels, plain, x, y0 + 16, y1) > 0;
                }
                // The queued point is handed on through a command list.
                if (frame == taken_at + 3)
                    second_x = object_table[tank].dest_x, second_y = object_table[tank].dest_y;
            }
        },
        90);
    ASSERT_GE(tank, 0) << "no Alpha 1 in the demo mission";
    ASSERT_TRUE(leads) << "Alpha 1 no longer leads the recon package";
    EXPECT_TRUE(package_selected) << "the click did not select the tank and its package";
    // M and the click sent it 200 world units right of where it stood and 60 up.
    EXPECT_NEAR(first_x, start_x + 200, 2);
    EXPECT_NEAR(first_y, start_y - 60, 2);
    ASSERT_GE(queued_at, 0) << "the Shift-click queued nothing";
    ASSERT_GE(taken_at, 0) << "the tank never took the queued point";
    EXPECT_EQ(shown_frames, taken_at - queued_at) << "the queued leg did not show in every frame it was queued";
    EXPECT_GT(gaps, (y1 - y0) / 4) << "the leg is not dashed";
    EXPECT_FALSE(shown_after_taking) << "the leg stayed after the tank took the point";
    // The queued point became the tank's order: 140 world units below the first.
    EXPECT_EQ(second_x, first_x);
    EXPECT_EQ(second_y, first_y + 140);
}

}  // namespace

}  // namespace order_lines_demo_test_cpp
