#pragma once
// What the end-to-end tests see of the deploy list in an 800 x 600 window:
// its slots beside the lower panel, the delivery queue, and the engineers
// who call it up.
#include <cstdlib>

#include "app/demo_view.h"
#include "app/x_session.h"

namespace e2e {

// In an 800 x 600 window the lower panel's origin lies 156 pixels left of
// the screen; the deploy list's slots and the queue beside it.
constexpr int ORIGIN_X = -156;
constexpr int SLOT_X = ORIGIN_X + 169, SLOT_Y = 491, SLOT_STEP_X = 52, SLOT_STEP_Y = 53, SLOT_SIZE = 48;
constexpr int QUEUE_X = ORIGIN_X + 507, QUEUE_Y = 544, QUEUE_W = 32, QUEUE_H = 24;

inline int slot_x(int n) { return SLOT_X + (n % 5) * SLOT_STEP_X; }
inline int slot_y(int n) { return SLOT_Y + (n / 5) * SLOT_STEP_Y; }

// Pixels of the rectangle that differ between two pictures by more than a
// shade in some channel.
inline int changed(const Shot& a, const Shot& b, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h && y < a.h && y < b.h; ++y)
        for (int x = x0; x < x0 + w && x < a.w && x < b.w; ++x) {
            const unsigned char *p = a.at(x, y), *q = b.at(x, y);
            n += std::abs(p[0] - q[0]) > 24 || std::abs(p[1] - q[1]) > 24 || std::abs(p[2] - q[2]) > 24;
        }
    return n;
}

// The middle of the engineers' amber pixels in the view (above the panel).
inline bool find_engineers(const Shot& s, Spot* at) {
    long sx = 0, sy = 0, n = 0;
    for (int y = 30; y < VIEW_BOTTOM && y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            if (near(s.at(x, y), 198, 165, 33, 16)) {
                sx += x;
                sy += y;
                ++n;
            }
    if (n < 6) return false;
    *at = Spot{static_cast<int>(sx / n), static_cast<int>(sy / n)};
    return true;
}

// The middle of the West Barracks' roof (its picture's plain brown) in the
// view; false when too little of it shows.
inline bool find_barracks_roof(const Shot& s, Spot* at) {
    long sx = 0, sy = 0, n = 0;
    for (int y = 30; y < VIEW_BOTTOM && y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            if (near(s.at(x, y), 112, 96, 80, 10)) {
                sx += x;
                sy += y;
                ++n;
            }
    if (n < 400) return false;
    *at = Spot{static_cast<int>(sx / n), static_cast<int>(sy / n)};
    return true;
}

// Slot n shows a picture rather than the bare backing of the information box.
inline bool slot_filled(const Shot& s, int n) {
    int art = 0;
    for (int y = slot_y(n) + 4; y < slot_y(n) + SLOT_SIZE - 4; ++y)
        for (int x = slot_x(n) + 4; x < slot_x(n) + SLOT_SIZE - 4; ++x) art += !near(s.at(x, y), 33, 41, 57, 6);
    return art > SLOT_SIZE * SLOT_SIZE / 3;
}

}  // namespace e2e
