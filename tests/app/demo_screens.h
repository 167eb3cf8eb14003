#pragma once
// What the end-to-end tests see of the demo's message box over a mission and
// of its debrief.
#include "app/x_session.h"

namespace e2e {

// The modal popup stands at its default place, centred 160 pixels down; the
// demo's fonts put its button row 220 pixels into the box. Its page button
// is taken at the row's left end.
constexpr int BOX_X = 240, BOX_Y = 160, BUTTON_ROW = BOX_Y + 220;
constexpr int PAGE_BUTTON_X = BOX_X + 39, PAGE_BUTTON_Y = BUTTON_ROW + 12;

// A row of the box's light rim.
inline bool rim_at(const Shot& s, int y) {
    int rim = 0;
    for (int x = 250; x < 590; ++x) rim += near(s.at(x, y), 14 << 3, 18 << 3, 24 << 3, 10);
    return rim >= 320;
}
inline bool box_shown(const Shot& s) {
    if (s.w < 800 || s.h < 600) return false;
    for (int y = BOX_Y - 10; y < BOX_Y + 60; ++y)
        if (rim_at(s, y)) return true;
    return false;
}

// The demo's debrief art: the emblem's plate at (93, 210), the buttons'
// plates (6, 10, 16) and the scroll arrows' ink (20, 24, 30).
inline bool plate(const unsigned char* p) { return near(p, 6 << 3, 10 << 3, 16 << 3, 10); }
inline bool debrief_shown(const Shot& s) {
    return s.w >= 800 && s.h >= 600 && near(s.at(97, 214), 10 << 3, 14 << 3, 22 << 3, 10) && plate(s.at(4, 596));
}
inline bool statistics_shown(const Shot& s) {
    return debrief_shown(s) && near(s.at(737, 168), 20 << 3, 24 << 3, 30 << 3, 12) &&
           near(s.at(737, 428), 20 << 3, 24 << 3, 30 << 3, 12);
}

}  // namespace e2e
