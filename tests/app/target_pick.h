#pragma once
// What the end-to-end tests see and do of the attack pick in an 800 x 600
// window: every land unit selected (Ctrl+A) and A pressed alone opens it,
// its cells list the spotted targets, and a left click on one sends the
// whole selection at it.
#include "app/demo_screens.h"
#include "app/deploy_view.h"
#include "app/x_session.h"

namespace e2e {

// The pick's cells, three to a column from the panel's (507, 484): an empty
// one shows the pick's plain dark red, a listed target its picture.
constexpr int CELL_X = ORIGIN_X + 507, CELL_Y = 484, CELL_STEP_X = 36, CELL_STEP_Y = 30, CELL_W = 32,
              CELL_H = 24;
constexpr int PICK_CELLS = 21;
inline int cell_x(int n) { return CELL_X + (n / 3) * CELL_STEP_X; }
inline int cell_y(int n) { return CELL_Y + (n % 3) * CELL_STEP_Y; }
inline int targets_listed(const Shot& s) {
    if (!target_panel_shown(s)) return 0;
    int listed = 0;
    for (int n = 0; n < PICK_CELLS; ++n) {
        int art = 0;
        for (int y = cell_y(n); y < cell_y(n) + CELL_H; ++y)
            for (int x = cell_x(n); x < cell_x(n) + CELL_W; ++x) art += !near(s.at(x, y), 49, 24, 24, 12);
        if (art < CELL_W * CELL_H / 4) break;
        ++listed;
    }
    return listed;
}
// A right click on the pick's panel, clear of its cells, closes the pick and
// keeps the selection.
constexpr int TARGET_PANEL_X = ORIGIN_X + 740, TARGET_PANEL_Y = 560;

// A right click in the view drops whatever is selected (a building, a single
// tank) and closes the pick; Ctrl+A then takes every land unit, and A held
// alone opens the pick for them all. Answers the picture taken then.
inline bool open_the_pick_for_every_land_unit(Session& s, Shot* pick) {
    s.click(400, 120, 3);
    s.point(400, 120);
    s.type({"ctrl+a"});
    s.press("a");
    pause_ms(300);
    return s.shoot(pick, "pick");
}

// The selection sent at the first target the pick lists.
inline void attack_the_first_target_listed(Session& s) { s.click(cell_x(0) + CELL_W / 2, cell_y(0) + CELL_H / 2); }

// The pick closed with nothing chosen, the selection kept.
inline void close_the_pick(Session& s) {
    s.click(TARGET_PANEL_X, TARGET_PANEL_Y, 3);
    pause_ms(300);
}

}  // namespace e2e
