#pragma once
// What the end-to-end tests see of the demo mission in a screenshot: the
// player's tanks and open grass.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/x_session.h"

namespace e2e {

// A tank of the demo seen from above: its tracks and gun are plain greys that
// nothing else on the grass shows in any number.
inline bool track_grey(const unsigned char* p) { return p[0] == p[1] && p[1] == p[2] && p[0] >= 24 && p[0] <= 56; }

struct Spot {
    int x, y;
    int grey = 0;  // track-grey pixels: about 100 a tank
};

// The lower panel of an 800 x 600 window starts this far down; its roster
// and unit panel show the units' pictures too, which stand on no map.
constexpr int VIEW_BOTTOM = 448;

// A headquarters seen from above: a plate of one blue-grey that nothing
// else on the map shows. The middle of its pixels in the view (and how many
// there are), when enough of it shows.
inline bool find_headquarters(const Shot& s, Spot* at) {
    long sx = 0, sy = 0, n = 0;
    for (int y = 30; y < VIEW_BOTTOM && y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            if (near(s.at(x, y), 99, 99, 115, 6)) {
                sx += x;
                sy += y;
                ++n;
            }
    if (n < 2000) return false;
    *at = Spot{static_cast<int>(sx / n), static_cast<int>(sy / n), static_cast<int>(n)};
    return true;
}

// The tanks in a picture of the mission view: clusters of track grey of a
// tank's size, the player's or (enemy) the I.L.A.'s, whose sand-coloured
// hull shows red above green.
inline std::vector<Spot> tanks_of_side(const Shot& s, bool enemy) {
    constexpr int CELL = 16;
    const int cw = s.w / CELL, ch = std::min(s.h, VIEW_BOTTOM) / CELL;
    std::vector<int> count(static_cast<size_t>(cw) * ch, 0), sx(count.size(), 0), sy(count.size(), 0);
    for (int y = 20; y < ch * CELL; ++y)
        for (int x = 0; x < cw * CELL; ++x)
            if (track_grey(s.at(x, y))) {
                const size_t c = static_cast<size_t>(y / CELL) * cw + x / CELL;
                ++count[c];
                sx[c] += x;
                sy[c] += y;
            }
    std::vector<Spot> tanks;
    std::vector<bool> seen(count.size(), false);
    for (size_t start = 0; start < count.size(); ++start) {
        if (seen[start] || count[start] == 0) continue;
        // Neighbouring cells with grey in them are one object.
        long n = 0, tx = 0, ty = 0;
        std::vector<size_t> open{start};
        seen[start] = true;
        while (!open.empty()) {
            const size_t c = open.back();
            open.pop_back();
            n += count[c];
            tx += sx[c];
            ty += sy[c];
            const int cx = static_cast<int>(c % cw), cy = static_cast<int>(c / cw);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = cx + dx, ny = cy + dy;
                    if (nx < 0 || ny < 0 || nx >= cw || ny >= ch) continue;
                    const size_t d = static_cast<size_t>(ny) * cw + nx;
                    if (!seen[d] && count[d] > 0) {
                        seen[d] = true;
                        open.push_back(d);
                    }
                }
        }
        if (n < 50) continue;  // a soldier's rifle, a cursor
        const Spot centre{static_cast<int>(tx / n), static_cast<int>(ty / n), static_cast<int>(n)};
        int sand = 0;
        for (int y = std::max(20, centre.y - 14); y < std::min(s.h, centre.y + 14); ++y)
            for (int x = std::max(0, centre.x - 14); x < std::min(s.w, centre.x + 14); ++x)
                sand += s.at(x, y)[0] > s.at(x, y)[1] + 16;
        if ((sand >= 20) == enemy) tanks.push_back(centre);
    }
    return tanks;
}

inline std::vector<Spot> own_tanks(const Shot& s) { return tanks_of_side(s, false); }
inline std::vector<Spot> enemy_tanks(const Shot& s) { return tanks_of_side(s, true); }

inline bool tank_near(const std::vector<Spot>& tanks, Spot p, int distance) {
    for (const Spot& t : tanks)
        if (std::abs(t.x - p.x) <= distance && std::abs(t.y - p.y) <= distance) return true;
    return false;
}

// Open grass round a point: every pixel green above red and blue.
inline bool open_grass(const Shot& s, Spot p, int half) {
    if (p.x - half < 0 || p.y - half < 40 || p.x + half >= s.w || p.y + half >= s.h) return false;
    for (int y = p.y - half; y <= p.y + half; ++y)
        for (int x = p.x - half; x <= p.x + half; ++x) {
            const unsigned char* q = s.at(x, y);
            if (q[1] <= q[0] || q[1] <= q[2]) return false;
        }
    return true;
}

inline std::string spots(const std::vector<Spot>& list) {
    std::string text;
    for (const Spot& p : list) text += " (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
    return text.empty() ? " none" : text;
}

// The mini-map of the 16 x 16 cell demo map is 128 x 128 and stands beside
// the lower panel of an 800 x 600 window: (788 - 128, 600 - 128 - 24).
constexpr int MAP_X = 660, MAP_Y = 448, MAP_SIDE = 128;

// The middle of the camera outline drawn in the mini-map (red 0x7000), or
// (-1, -1) when none shows.
inline Spot outline_centre(const Shot& s) {
    int x0 = MAP_X + MAP_SIDE, y0 = MAP_Y + MAP_SIDE, x1 = -1, y1 = -1;
    for (int y = MAP_Y; y < std::min(s.h, MAP_Y + MAP_SIDE); ++y)
        for (int x = MAP_X; x < std::min(s.w, MAP_X + MAP_SIDE); ++x)
            if (near(s.at(x, y), 224, 0, 0, 10)) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return {-1, -1};
    return {(x0 + x1) / 2, (y0 + y1) / 2};
}

// The demo's sheet hangs from y 27 once open: each item carries a 3 x 11
// upright mark in its colour at its left, the first item's amber and the exit
// item's red.
inline int mark_pixels(const Shot& s, int y, int r, int g, int b) {
    int n = 0;
    for (int yy = y; yy < y + 9; ++yy)
        for (int x = 10; x < 13; ++x) n += near(s.at(x, yy), r, g, b, 12);
    return n;
}
inline bool sheet_out(const Shot& s) { return mark_pixels(s, 37, 248, 192, 32) >= 20 && mark_pixels(s, 121, 224, 32, 32) >= 20; }

// The menu button drops the sheet (a press can land while the mission is
// busy), and its exit item asks the exit question.
inline bool menu_sheet_then_exit_question(Session& s) {
    Shot shot;
    bool out = false;
    for (int attempt = 0; attempt < 3 && !out; ++attempt) {
        note("the menu button");
        s.click(36, 14);
        out = s.wait_for(4000, &shot, sheet_out);
    }
    EXPECT_TRUE(out) << "the sheet did not drop\n" << s.log();
    if (!out) return false;
    note("the exit item");
    s.click(34, 126);
    const bool asked = s.wait_for(8000, &shot, question_shown);
    EXPECT_TRUE(asked) << "no exit question\n" << s.log();
    return asked;
}

// A right press on the mini-map at `press` moves the view there: true once
// the camera outline stands within `slack` pixels of it (where it stands in
// *outline). A press can land while the mission is busy: three tries.
inline bool view_moved_by_minimap(Session& s, Spot press, int slack, Spot* outline) {
    Shot shot;
    for (int attempt = 0; attempt < 3; ++attempt) {
        note("a right press on the mini-map");
        s.click(press.x, press.y, 3);
        s.point(400, 300);
        if (s.wait_for(4000, &shot, [&](const Shot& now) {
                *outline = outline_centre(now);
                return std::abs(outline->x - press.x) <= slack && std::abs(outline->y - press.y) <= slack;
            }))
            return true;
    }
    return false;
}

// The demo's saved-games background: dark steel, striped every third row.
inline bool save_menu_shown(const Shot& s) {
    return s.w >= 800 && s.h >= 600 && near(s.at(20, 301), 3 << 3, 8 << 3, 10 << 3, 10);
}

// The menu button, then the sheet's save/load item: true once the
// saved-games menu shows.
inline bool open_save_menu_from_sheet(Session& s, Shot* shot) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        note("the menu button, then the save/load item");
        s.click(36, 14);
        pause_ms(1500);
        s.click(34, 66);
        if (s.wait_for(8000, shot, save_menu_shown)) return true;
    }
    return false;
}

// The saved-games menu's name entry: the row's well is tinted down to black
// while the name is typed (the empty entry is the first row when nothing is
// saved, at y 131).
inline bool name_entry_open(const Shot& s) {
    if (s.w < 800 || s.h < 600) return false;
    for (int x : {560, 640, 680}) {
        const unsigned char* p = s.at(x, 127);
        if (p[0] > 8 || p[1] > 8 || p[2] > 8) return false;
    }
    return true;
}

// A click on the first row opens its name entry; a click can land while the
// menu is busy: three tries.
inline bool open_first_name_entry(Session& s, Shot* shot) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        s.click(420, 131);
        if (s.wait_for(5000, shot, name_entry_open)) return true;
    }
    return false;
}

}  // namespace e2e
