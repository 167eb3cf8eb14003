// The unit roster and the target panel in the demo mission, drawn by the
// mission loop: the roster while nothing is selected, then the targets of a
// tank on the southern front while it picks one. Each panel is kept as a
// golden frame (compared within a tolerance).
//
// After a deliberate change to the drawing, look at the frames and write the
// goldens again: tests/support/make_goldens.sh test_ui 'DemoRoster.*'
// /tmp/roster_frames 280x120
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ai/weapon_reach.h"
#include "host/window.h"
#include "media/font.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/type_codes.h"
#include "support/game_harness.h"
#include "support/golden_frames.h"
#include "support/harness.h"
#include "ui/command_panel.h"
#include "ui/hud_menu_bar.h"
#include "ui/hud_panels.h"
#include "ui/hud_roster.h"
#include "ui/selection.h"

namespace roster_demo_test_cpp {

namespace {

// The part of the lower panel both grids and their arrows stand in.
constexpr i32 CROP_X = 500, CROP_Y = 460, CROP_W = 280, CROP_H = 120;
constexpr i32 ROSTER_FRAME = 12;
constexpr i32 TARGETS_FRAME = 30;

i32 row_named(const char* name) {
    for (i32 r = static_object_count; r < object_count; ++r)
        if (std::strcmp(object_table[r].name_flag, name) == 0) return r;
    return -1;
}

std::vector<u16> panel_crop() {
    const std::vector<u16> all = GameHarness::frame();
    std::vector<u16> out;
    const i32 x0 = panel_x + CROP_X, y0 = panel_y + CROP_Y;
    if (x0 < 0 || y0 < 0 || x0 + CROP_W > view_width || static_cast<size_t>(y0 + CROP_H) * view_width > all.size())
        return out;
    for (i32 y = 0; y < CROP_H; ++y)
        for (i32 x = 0; x < CROP_W; ++x)
            out.push_back(all[static_cast<size_t>(y0 + y) * static_cast<size_t>(view_width) + x0 + x] & 0x7FFF);
    return out;
}

void expect_golden(const char* name, const std::vector<u16>& shot) {
    ASSERT_EQ(shot.size(), static_cast<size_t>(CROP_W) * CROP_H) << name << ": nothing drawn";
    golden_dump_frame(name, shot);
    const std::string path = golden_path(DUNMERE_FIXTURES, name);
    if (golden_regenerating()) ASSERT_TRUE(golden_write(path, CROP_W, CROP_H, shot));
    const std::vector<u16> golden = golden_read(path, CROP_W, CROP_H);
    ASSERT_EQ(golden.size(), shot.size()) << "no golden frame " << name;
    EXPECT_LE(golden_differing_pixels(shot, golden), CROP_W * CROP_H / 100) << name;
}

bool in_reach(i32 shooter, i32 target) {
    const i32 reach = ai_weapon_range_if_in_range(shooter, target);
    return reach > 0 && std::hypot(static_cast<f64>(placement_table[shooter].x) - placement_table[target].x,
                                   static_cast<f64>(placement_table[shooter].y) - placement_table[target].y) <= reach;
}

TEST(DemoRoster, BothPanelsInTheDemoMission) {
    GameHarness game;
    if (!game.ok()) GTEST_SKIP() << "no demo data set or window";
    ASSERT_TRUE(game.load_mission(1));
    struct Fonts {
        Fonts() {
            for (i32 slot : {0, 7, 10}) img_load_font(slot, "data\\fonts\\font10.tga");
        }
        ~Fonts() {
            for (i32 slot : {0, 7, 10}) img_free_font(slot);
        }
    } fonts;
    std::vector<u16> roster, targets;
    i32 listed = 0, tank = -1;
    std::vector<i32> list(PANEL_LIST_MAX);
    i32 spotted_in_reach = 0, listed_targets = 0;
    bool picket_in_reach = false;
    i64 picket_unspotted_listed = -1, picket_spotted_listed = -1;
    game.run_mission(
        [&](i32 frame) {
            game.advance_clock(50);
            if (frame == 1) inject_mouse_move(20, 200);
            // The shot is of the frame before this call: the roster's frame.
            if (frame == ROSTER_FRAME) {
                roster = panel_crop();
                listed = hud_list_roster_rows(list.data());
            }
            if (frame == ROSTER_FRAME + 1) {
                tank = row_named("Bravo 1");
                if (tank < 0) return;
                hud_select_only(tank);
                attack_mode = 1;
                hud_command_mode = PICKING_ATTACK_MODE;
            }
            if (frame == TARGETS_FRAME && tank >= 0) {
                targets = panel_crop();
                listed_targets = hud_count_targets_in_range(list.data());
                for (i32 r = 1; r < object_count; ++r)
                    if (placement_table[r].side == SIDE_OTHER && !obj_row_is_free(r) && in_reach(tank, r) &&
                        (object_table[r].flags & OBJF_SEEN))
                        ++spotted_in_reach;
                // The picket off the coast is in the patrol boat's reach,
                // and offered only while it is spotted.
                const i32 boat = row_named("Osprey"), picket = row_named("Red Picket");
                if (boat >= 0 && picket >= 0) {
                    picket_in_reach = in_reach(boat, picket);
                    hud_selected_unit = boat;
                    object_table[picket].flags &= ~OBJF_SEEN;
                    picket_unspotted_listed = std::count(list.begin(), list.begin() + hud_count_targets_in_range(list.data()), picket);
                    object_table[picket].flags |= OBJF_SEEN;
                    picket_spotted_listed = std::count(list.begin(), list.begin() + hud_count_targets_in_range(list.data()), picket);
                    hud_selected_unit = tank;
                }
                // Keep picking so that the mission loop shows the panel on.
                attack_mode = 1;
            }
        },
        TARGETS_FRAME + 2);
    EXPECT_GT(listed, 0) << "no land unit of the player's in the roster";
    ASSERT_GE(tank, 0) << "no Bravo 1 in the demo mission";
    EXPECT_EQ(listed_targets, spotted_in_reach);
    EXPECT_GT(spotted_in_reach, 0) << "no enemy the tank can pick";
    EXPECT_TRUE(picket_in_reach) << "the picket boat is out of the patrol boat's reach";
    EXPECT_EQ(picket_unspotted_listed, 0);
    EXPECT_EQ(picket_spotted_listed, 1);
    expect_golden("roster_panel", roster);
    expect_golden("target_panel", targets);
}

// Every object of the demo missions that the panels and the hover line can
// name goes by a name meant for the player: its own, or its definition's
// description; never an internal definition name such as "US_Headquarters".
TEST(DemoRoster, PanelsNameEveryObjectForThePlayer) {
    for (i32 mission : {1, 10, 11, 12}) {
        SCOPED_TRACE(mission);
        GameHarness game;
        if (!game.ok()) GTEST_SKIP() << "no demo data set or window";
        ASSERT_TRUE(game.load_mission(mission));
        i32 named = 0;
        game.run_mission(
            [&](i32 frame) {
                game.advance_clock(50);
                if (frame != 1) return;
                for (i32 r = 1; r < obj_used_rows(); ++r) {
                    if (obj_row_is_free(r)) continue;
                    const ResourceDef* d = def_of_row(r);
                    if (!d || d->type == DEF_TYPE_PROJECTILE || d->type == DEF_TYPE_GENERIC) continue;
                    SCOPED_TRACE(d->name);
                    EXPECT_NE(d->desc[0], '\0') << "the demo gives the definition no description";
                    const char* shown = hud_object_name(r);
                    EXPECT_NE(shown[0], '\0');
                    if (std::strcmp(object_table[r].name_flag, d->name) != 0) EXPECT_STRNE(shown, d->name);
                    ++named;
                }
            },
            3);
        EXPECT_GT(named, 0);
    }
}

}  // namespace

}  // namespace roster_demo_test_cpp
