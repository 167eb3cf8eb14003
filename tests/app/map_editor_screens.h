#pragma once
// The map editor's screens as the end-to-end tests see them in their
// screenshots, and leaving it as an author does.
#include "app/x_session.h"

namespace e2e {

// The editor's screen picture: its ground between the map and sector views.
inline bool map_editor_shown(const Shot& s) {
    return s.w >= 800 && s.h >= 600 && near(s.at(452, 300), 4 << 3, 5 << 3, 8 << 3, 10) &&
           near(s.at(452, 150), 4 << 3, 5 << 3, 8 << 3, 10);
}
// Pixels of the map view that are not black: the terrain drawn.
inline int terrain_in_view(const Shot& s) {
    int n = 0;
    for (int y = 40; y < 470; y += 4)
        for (int x = 30; x < 430; x += 4) n += s.at(x, y)[0] + s.at(x, y)[1] + s.at(x, y)[2] > 40;
    return n;
}
// The collision-mask editor: black where the map editor has its ground, and
// its right window full of the sector's pixels.
inline bool mask_editor_shown(const Shot& s) {
    if (s.w < 800 || s.h < 600 || !near(s.at(452, 150), 0, 0, 0, 8)) return false;
    int lit = 0;
    for (int y = 270; y < 580; y += 4)
        for (int x = 360; x < 670; x += 4) lit += s.at(x, y)[0] + s.at(x, y)[1] + s.at(x, y)[2] > 40;
    return lit > 78 * 78 / 2;
}
// The map editor's own Escape asks before the program ends: whether to
// leave, then about anything not saved. Every question is answered yes; the
// number of questions answered is returned.
inline int leave_map_editor(Session& s) {
    Shot shot;
    int answered = 0;
    for (int round = 0; round < 12 && !s.game().wait_end(1500); ++round) {
        if (!s.shoot(&shot, "poll")) continue;
        if (question_shown(shot)) {
            s.press("y");
            ++answered;
        } else if (map_editor_shown(shot)) {
            s.press("Escape");
        }
    }
    return answered;
}
// Water pixels: far more blue than red.
inline int water_in(const Shot& s, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += s.at(x, y)[2] >= 80 && s.at(x, y)[2] > s.at(x, y)[0] + 40;
    return n;
}

}  // namespace e2e
