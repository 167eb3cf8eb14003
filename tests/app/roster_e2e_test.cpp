// The unit roster and the target panel as a player meets them, with real X
// input: with nothing selected the roster lists the player's land units in
// the lower panel; a click on its first cell selects that unit (its panel
// comes up in the roster's place); A opens the attack pick, the target panel
// lists the enemy in the unit's reach, and a click on it gives the attack,
// which ends the pick.
#include "app/x_session.h"

namespace {

using namespace e2e;

// An 800 x 600 window: the panel's origin lies 156 pixels left of the screen.
constexpr int PANEL_X = -156;
// The grids' first cell, 32 x 24.
constexpr int CELL_X = PANEL_X + 507, CELL_Y = 484, CELL_W = 32, CELL_H = 24;
// The selected-unit panel's plate, the demo's dark blue-grey (4, 5, 7).
constexpr int PLATE_X = PANEL_X + 504, PLATE_Y = 482, PLATE_W = 292, PLATE_H = 118;
// The target panel's band, the demo's red (28, 4, 4), across its top.
constexpr int BAND_X = PANEL_X + 506, BAND_Y = 466, BAND_W = 270, BAND_H = 14;

// Pixels of the first cell that differ from what lies just left of it (the
// panel, or the target panel's plate): an icon fills most of its cell.
int icon_pixels(const Shot& s) {
    const unsigned char* ground = s.at(CELL_X - 2, CELL_Y + CELL_H / 2);
    int n = 0;
    for (int y = CELL_Y; y < CELL_Y + CELL_H; ++y)
        for (int x = CELL_X; x < CELL_X + CELL_W; ++x) n += !near(s.at(x, y), ground[0], ground[1], ground[2], 12);
    return n;
}
bool cell_filled(const Shot& s) { return icon_pixels(s) > CELL_W * CELL_H / 2; }

int plate_pixels(const Shot& s) {
    int n = 0;
    for (int y = PLATE_Y; y < std::min(s.h, PLATE_Y + PLATE_H); ++y)
        for (int x = PLATE_X; x < std::min(s.w, PLATE_X + PLATE_W); ++x) n += near(s.at(x, y), 33, 41, 57, 6);
    return n;
}
bool unit_panel_shown(const Shot& s) { return plate_pixels(s) > PLATE_W * PLATE_H / 3; }

int band_pixels(const Shot& s) {
    int n = 0;
    for (int y = BAND_Y; y < BAND_Y + BAND_H; ++y)
        for (int x = BAND_X; x < BAND_X + BAND_W; ++x) n += near(s.at(x, y), 224, 32, 32, 16);
    return n;
}
bool target_panel_shown(const Shot& s) { return band_pixels(s) > BAND_W * BAND_H / 2; }

TEST(RosterEndToEnd, PickAUnitInTheRosterAndATargetInTheTargetPanel) {
    GameRun game;
    Session& s = game.session;
    Shot menu;
    ASSERT_TRUE(play_demo_mission(game, &menu));

    Shot shot;
    ASSERT_TRUE(s.wait_for(30000, &shot, [](const Shot& p) { return cell_filled(p) && !unit_panel_shown(p); }))
        << "no roster with nothing selected (" << icon_pixels(shot) << " icon pixels in its first cell)\n"
        << s.log();

    bool selected = false;
    for (int attempt = 0; attempt < 4 && !selected; ++attempt) {
        note("clicking the roster's first cell");
        s.click(CELL_X + CELL_W / 2, CELL_Y + CELL_H / 2);
        s.point(60, 300);
        selected = s.wait_for(3000, &shot, unit_panel_shown);
    }
    ASSERT_TRUE(selected) << "the click on the roster selected nothing (" << plate_pixels(shot) << " plate pixels)\n"
                          << s.log();

    note("A: the attack pick");
    s.press("a");
    ASSERT_TRUE(s.wait_for(5000, &shot, target_panel_shown))
        << "no target panel (" << band_pixels(shot) << " band pixels)\n" << s.log();
    ASSERT_TRUE(cell_filled(shot)) << "the target panel lists no enemy in the unit's reach\n" << s.log();

    bool attacked = false;
    for (int attempt = 0; attempt < 4 && !attacked; ++attempt) {
        note("clicking the first target");
        s.click(CELL_X + CELL_W / 2, CELL_Y + CELL_H / 2);
        s.point(60, 300);
        attacked = s.wait_for(3000, &shot, [](const Shot& p) { return !target_panel_shown(p) && unit_panel_shown(p); });
    }
    EXPECT_TRUE(attacked) << "the click on the target did not end the pick (" << band_pixels(shot)
                          << " band pixels)\n" << s.log();
}

}  // namespace
