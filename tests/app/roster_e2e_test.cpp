// The unit roster and the target panel as a player meets them, with real X
// input: with nothing selected the roster lists the player's land units in
// the lower panel; a click on its first cell selects that unit (its panel
// comes up in the roster's place) and a Ctrl-click on the next adds another;
// A opens the attack pick, the target panel lists the spotted enemies, and a
// click on one of them gives the attack, which ends the pick.
#include "app/demo_screens.h"

namespace roster_e2e_test_cpp {

namespace {

using namespace e2e;

// An 800 x 600 window: the panel's origin lies 156 pixels left of the screen.
constexpr int PANEL_X = -156;
// The grids' first cell, 32 x 24.
constexpr int CELL_X = PANEL_X + 507, CELL_Y = 484, CELL_W = 32, CELL_H = 24;
// The selected-unit panel's plate, the demo's dark blue-grey (4, 5, 7).
constexpr int PLATE_X = PANEL_X + 504, PLATE_Y = 482, PLATE_W = 292, PLATE_H = 118;

// Cell n of a grid, column by column.
int cell_x(int n) { return CELL_X + (n / 3) * 36; }
int cell_y(int n) { return CELL_Y + (n % 3) * 30; }

// Pixels of cell n that differ from what lies just left of the grid (the
// panel, or the target panel's plate): an icon fills most of its cell.
int icon_pixels(const Shot& s, int n = 0) {
    const unsigned char* ground = s.at(CELL_X - 2, CELL_Y + CELL_H / 2);
    int count = 0;
    for (int y = cell_y(n); y < cell_y(n) + CELL_H; ++y)
        for (int x = cell_x(n); x < cell_x(n) + CELL_W; ++x)
            count += !near(s.at(x, y), ground[0], ground[1], ground[2], 12);
    return count;
}
bool cell_filled(const Shot& s, int n = 0) { return icon_pixels(s, n) > CELL_W * CELL_H / 2; }
// The first cell showing an icon; -1 none. (A map object without map art
// is listed with an empty cell.)
int first_filled_cell(const Shot& s) {
    for (int n = 0; n < 21; ++n)
        if (cell_filled(s, n)) return n;
    return -1;
}

int plate_pixels(const Shot& s) {
    int n = 0;
    for (int y = PLATE_Y; y < std::min(s.h, PLATE_Y + PLATE_H); ++y)
        for (int x = PLATE_X; x < std::min(s.w, PLATE_X + PLATE_W); ++x) n += near(s.at(x, y), 33, 41, 57, 6);
    return n;
}
bool unit_panel_shown(const Shot& s) { return plate_pixels(s) > PLATE_W * PLATE_H / 3; }


// The caption under the panel, in the name line's place: the own side's
// names are drawn in a light blue.
constexpr int CAPTION_X = 514, CAPTION_Y = 572, CAPTION_W = 250, CAPTION_H = 28;
int caption_pixels(const Shot& s) {
    int n = 0;
    for (int y = CAPTION_Y; y < std::min(s.h, CAPTION_Y + CAPTION_H); ++y)
        for (int x = CAPTION_X; x < std::min(s.w, CAPTION_X + CAPTION_W); ++x) {
            const unsigned char* p = s.at(x, y);
            n += p[2] > 120 && p[2] > p[0] + 60;
        }
    return n;
}

// The demo mission with nothing selected, its roster in the lower panel.
::testing::AssertionResult roster_up(GameRun& game, Shot* shot) {
    Shot menu;
    if (::testing::AssertionResult up = play_demo_mission(game, &menu); !up) return up;
    Session& s = game.session;
    if (s.wait_for(30000, shot, [](const Shot& p) { return cell_filled(p) && !unit_panel_shown(p); }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no roster with nothing selected (" << icon_pixels(*shot)
                                         << " icon pixels in its first cell)\n" << s.log();
}

TEST(RosterEndToEnd, RestingOnARosterCellNamesItsUnitInTheCaption) {
    GameRun game;
    Session& s = game.session;
    Shot shot;
    ASSERT_TRUE(roster_up(game, &shot));
    note("the pointer on the menu bar");
    s.point(30, 8);
    s.wait_for(1500, &shot, [](const Shot&) { return false; });
    ASSERT_TRUE(s.shoot(&shot, "bare"));
    const int bare = caption_pixels(shot);
    note("the pointer on the roster's first cell");
    s.point(CELL_X + CELL_W / 2, CELL_Y + CELL_H / 2);
    EXPECT_TRUE(s.wait_for(5000, &shot, [&](const Shot& p) { return caption_pixels(p) > bare + 20; }))
        << "no caption under the panel (" << caption_pixels(shot) << " caption pixels, " << bare
        << " with the pointer away)\n" << s.log();
}

TEST(RosterEndToEnd, PickAUnitInTheRosterAndATargetInTheTargetPanel) {
    GameRun game;
    Session& s = game.session;
    Shot shot;
    ASSERT_TRUE(roster_up(game, &shot));

    bool selected = false;
    for (int attempt = 0; attempt < 4 && !selected; ++attempt) {
        note("clicking the roster's first cell");
        s.click(CELL_X + CELL_W / 2, CELL_Y + CELL_H / 2);
        s.point(60, 300);
        selected = s.wait_for(3000, &shot, unit_panel_shown);
    }
    ASSERT_TRUE(selected) << "the click on the roster selected nothing (" << plate_pixels(shot) << " plate pixels)\n"
                          << s.log();

    // Ctrl-click on the next cell adds its unit: with more than one
    // selected the task force's panel, its name and its group order
    // buttons, stands on the plate.
    bool added = false;
    for (int attempt = 0; attempt < 4 && !added; ++attempt) {
        note("Ctrl-click on the roster's second cell");
        s.x("xdotool keydown ctrl");
        s.click(cell_x(1) + CELL_W / 2, cell_y(1) + CELL_H / 2);
        s.x("xdotool keyup ctrl");
        s.point(60, 300);
        added = s.wait_for(3000, &shot, [](const Shot& p) { return unit_panel_shown(p) && task_force_named(p); });
    }
    ASSERT_TRUE(added) << "the Ctrl-click did not make a selection of two\n" << s.log();

    // A opens the attack pick for the selection: the target panel lists
    // every spotted enemy.
    note("A: the attack pick");
    s.press("a");
    ASSERT_TRUE(s.wait_for(5000, &shot, target_panel_shown))
        << "no target panel (" << target_band_pixels(shot) << " band pixels)\n" << s.log();
    const int target = first_filled_cell(shot);
    ASSERT_GE(target, 0) << "the target panel lists no spotted enemy\n" << s.log();

    bool attacked = false;
    for (int attempt = 0; attempt < 4 && !attacked; ++attempt) {
        note("clicking a target");
        s.click(cell_x(target) + CELL_W / 2, cell_y(target) + CELL_H / 2);
        s.point(60, 300);
        attacked = s.wait_for(3000, &shot, [](const Shot& p) { return !target_panel_shown(p) && cell_filled(p); });
    }
    EXPECT_TRUE(attacked) << "the click on the target did not end the pick (" << target_band_pixels(shot)
                          << " band pixels)\n" << s.log();
}

}  // namespace

}  // namespace roster_e2e_test_cpp
