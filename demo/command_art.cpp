// The art of the order buttons and order lines: one icon per command in
// data\cmdicons (a simple sign on a dark plate), the frame whose brightness
// gives them their soft edge, the plate behind the selected-unit and
// task-force panels, and the reconnaissance package's icon.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "demo.h"
#include "demo_files.h"
#include "media/image.h"

namespace {

// The size shared by the command icons and their frame. The strokes in icon() are written as fixed
// coordinates for it, so changing it means redrawing the signs.
constexpr i32 W = 32, H = 24;

// A dark plate and one ink colour. The stroke methods draw straight into p, and icon() returns a
// copy of it.
struct Sign {
    DemoPicture p = DemoPicture(W, H, img_pixel(3, 5, 9));
    u16 ink;
    explicit Sign(u16 colour) : ink(colour) {}
    void line(i32 x0, i32 y0, i32 x1, i32 y1) {
        // Steps once per pixel along the longer axis, so the stroke has no gaps. From (11, 7) to
        // (15, 4) n is 4 and the rows are 7, 7, 6, 5, 4, as the division truncates towards zero.
        // Equal end points give n = 0, which the tests below turn into a single step without
        // dividing.
        const i32 n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (i32 i = 0; i <= n; ++i) {
            const i32 x = n ? x0 + (x1 - x0) * i / n : x0, y = n ? y0 + (y1 - y0) * i / n : y0;
            p.put(x, y, ink);
            // The second pixel makes upright and slanting strokes two wide; a level stroke stays
            // one pixel high and ends one pixel further right.
            p.put(x + 1, y, ink);
        }
    }
    void ring(i32 cx, i32 cy, i32 r) {
        for (i32 y = -r; y <= r; ++y)
            for (i32 x = -r; x <= r; ++x) {
                // Comparing squared distances avoids a root. For r = 8 the pixels with d from 36
                // to 64 are inked, a band about two pixels wide.
                const i32 d = x * x + y * y;
                if (d <= r * r && d >= (r - 2) * (r - 2)) p.put(cx + x, cy + y, ink);
            }
    }
    void arrow(i32 x0, i32 y0, i32 x1, i32 y1) {
        line(x0, y0, x1, y1);
        // Only the sign of each direction counts, so the head has one of eight orientations
        // whatever the shaft's slope.
        const i32 dx = x1 > x0 ? 1 : x1 < x0 ? -1 : 0, dy = y1 > y0 ? 1 : y1 < y0 ? -1 : 0;
        // The barbs run back from the tip and out to either side. For the move arrow, with its tip
        // at (26, 12), they end at (22, 16) and (22, 8). On a diagonal they come out level and
        // upright, eight pixels long.
        line(x1, y1, x1 - 4 * dx - 4 * dy, y1 - 4 * dy + 4 * dx);
        line(x1, y1, x1 - 4 * dx + 4 * dy, y1 - 4 * dy - 4 * dx);
    }
    void question() {
        line(11, 7, 15, 4);
        line(15, 4, 20, 7);
        line(20, 7, 16, 12);
        line(16, 12, 16, 15);
        // The dot starts at row 18, clear of the stem that ends at row 15.
        p.rect(15, 18, 3, 3, ink);
    }
};

const u16 AMBER = img_pixel(31, 24, 4), RED = img_pixel(30, 6, 4), GREEN = img_pixel(6, 28, 8),
          BLUE = img_pixel(10, 20, 31), WHITE = img_pixel(31, 31, 31);

DemoPicture icon(const std::string& stem) {
    // The stem picks the ink here and the sign below. Comparison is case-sensitive, and stems not
    // named here get amber.
    Sign s(stem == "ATTACK" || stem == "suicide" ? RED : stem == "move" || stem == "follow" ? GREEN
                                                     : stem == "protect" || stem == "return"  ? BLUE
                                                                                              : AMBER);
    if (stem == "ATTACK") {
        s.ring(16, 12, 8);
        s.line(16, 1, 16, 22);
        s.line(4, 12, 28, 12);
    } else if (stem == "patrol") {
        s.ring(16, 12, 8);
        s.arrow(22, 4, 26, 8);
    } else if (stem == "move") {
        s.arrow(5, 12, 26, 12);
    } else if (stem == "recon") {
        s.ring(12, 12, 6);
        s.ring(21, 12, 6);
    } else if (stem == "return") {
        s.line(8, 12, 16, 4);
        s.line(16, 4, 24, 12);
        s.p.rect(10, 12, 12, 8, s.ink);
    } else if (stem == "protect") {
        s.line(8, 4, 24, 4);
        s.line(8, 4, 8, 12);
        s.line(24, 4, 24, 12);
        s.line(8, 12, 16, 20);
        s.line(24, 12, 16, 20);
    } else if (stem == "search") {
        s.ring(13, 10, 7);
        s.line(18, 15, 25, 21);
    } else if (stem == "build") {
        s.line(8, 20, 20, 8);
        s.p.rect(17, 4, 9, 5, s.ink);
    } else if (stem == "deploy1" || stem == "depicn") {
        s.arrow(16, 3, 16, 16);
        s.line(7, 20, 25, 20);
    } else if (stem == "suicide") {
        s.line(8, 5, 24, 19);
        s.line(24, 5, 8, 19);
    } else if (stem == "supply" || stem == "supplyu" || stem == "quitsply") {
        // The three supply orders share this box. The arrow of supplyu ends at row 7, just above
        // the box's top at row 8.
        s.p.rect(9, 8, 14, 11, s.ink);
        if (stem == "supplyu") s.arrow(16, 2, 16, 7);
        if (stem == "quitsply") s.line(6, 4, 26, 21);
    } else if (stem == "follow") {
        s.p.rect(6, 10, 5, 5, s.ink);
        s.arrow(14, 12, 26, 12);
    } else if (stem == "locate") {
        s.ring(16, 12, 9);
        s.p.rect(15, 11, 3, 3, s.ink);
    } else {
        // Reached by "question" and "bigquest", and by any stem without a branch above.
        s.question();
    }
    return s.p;
}

// Bright inside, falling off over the outer two pixels.
DemoPicture icon_frame() {
    DemoPicture p(W, H, WHITE);
    for (i32 y = 0; y < H; ++y)
        for (i32 x = 0; x < W; ++x) {
            // Distance to the nearest side: pixel (1, 10) gives min(min(1, 30), min(10, 13)) = 1
            // and gets level 20. From 2 inwards the white fill stays.
            const i32 edge = std::min(std::min(x, W - 1 - x), std::min(y, H - 1 - y));
            if (edge == 0) p.put(x, y, img_pixel(8, 8, 8));
            if (edge == 1) p.put(x, y, img_pixel(20, 20, 20));
        }
    return p;
}

// The plate behind the unit icon, its name and the button rows.
DemoPicture panel_plate() {
    DemoPicture p(292, 118, img_pixel(4, 5, 7));
    const u16 rim = img_pixel(12, 12, 14);
    p.rect(0, 0, p.w, 1, rim);
    p.rect(0, p.h - 1, p.w, 1, rim);
    p.rect(0, 0, 1, p.h, rim);
    p.rect(p.w - 1, 0, 1, p.h, rim);
    // The icon's well.
    p.rect(2, 1, 34, 26, img_pixel(2, 3, 4));
    return p;
}

}  // namespace

int demo_write_command_art(const std::string& root) {
    const std::string cmdicons = demo_make_folder(root, "data/cmdicons");
    const std::string tgas = demo_make_folder(root, "data/tgas");
    const std::string bigicons = demo_make_folder(root, "data/models/bigicons");
    if (cmdicons.empty() || tgas.empty() || bigicons.empty()) return 0;
    // Each stem is both the file name and the key icon() looks up, so a new one needs an entry
    // here and a branch there, or it gets the question mark.
    const char* const stems[] = {"question", "ATTACK", "patrol",  "move",   "recon",    "return",  "protect",
                                 "search",   "build",  "deploy1", "suicide", "bigquest", "supply", "quitsply",
                                 "supplyu",  "follow", "locate",  "depicn"};
    for (const char* stem : stems)
        if (!icon(stem).write(cmdicons + "/" + stem + ".tga")) return 0;
    if (!icon_frame().write(cmdicons + "/iborder.tga")) return 0;
    if (!panel_plate().write(tgas + "/resinfo.tga")) return 0;
    // The reconnaissance package: a tank with two riflemen.
    DemoPicture recon(32, 24, img_pixel(3, 6, 3));
    recon.rect(6, 8, 14, 8, img_pixel(10, 18, 8));
    // The turret overlaps the hull by one row, row 8, so the two join without a gap.
    recon.rect(10, 5, 6, 4, img_pixel(10, 18, 8));
    recon.rect(23, 7, 3, 9, img_pixel(24, 22, 14));
    recon.rect(27, 9, 3, 9, img_pixel(24, 22, 14));
    return recon.write(bigicons + "/recon.tga") ? 1 : 0;
}
