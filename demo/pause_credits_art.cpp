// The pause screen's two boxes, the hints it shows and the credits roll's
// script. The roll's background, font, music and flash sound are written
// with the loading screens, the fonts and the sounds.
#include <string>

#include "demo.h"
#include "demo_files.h"
#include "media/image.h"

namespace {

u16 shade(u16 c, i32 d) {
    const auto clamp = [](i32 v) { return v < 0 ? 0 : v > 31 ? 31 : v; };
    return img_pixel(clamp(img_red(c) + d), clamp(img_green(c) + d), clamp(img_blue(c) + d));
}

// A box with cut corners (left as key), a light rim, a band under the title
// and, for the box with objectives, a second band above them.
DemoPicture pause_box(i32 w, i32 h, i32 objectives_band) {
    DemoPicture c(w, h, DEMO_KEY);
    const u16 face = img_pixel(4, 7, 9), rim = img_pixel(17, 20, 14), band = img_pixel(9, 12, 8);
    constexpr i32 CUT = 10;
    for (i32 y = 0; y < h; ++y)
        for (i32 x = 0; x < w; ++x) {
            const i32 dx = x < CUT ? CUT - x : x >= w - CUT ? x - (w - CUT - 1) : 0;
            const i32 dy = y < CUT ? CUT - y : y >= h - CUT ? y - (h - CUT - 1) : 0;
            if (dx + dy > CUT) continue;
            const bool edge = x < 2 || y < 2 || x >= w - 2 || y >= h - 2 || dx + dy >= CUT - 1;
            c.put(x, y, edge ? rim : shade(face, -(y * 3) / h));
        }
    c.rect(12, 32, w - 24, 2, band);
    if (objectives_band > 0) {
        c.rect(12, objectives_band, w - 24, 2, band);
        c.rect(12, objectives_band + 3, 60, 1, rim);
    }
    return c;
}

constexpr const char HINTS[] =
    "; Hints the pause screen shows, one a line; Space draws another.\r\n"
    "\r\n"
    "Press F1 to pause the battle, read your objectives and think again.\r\n"
    "Drag a box around several units to give them orders together; Ctrl-click adds or removes one.\r\n"
    "Hold Shift while giving an order to queue it behind the orders a unit already has.\r\n"
    "Units in a formation keep their places on the march: pick one from the formation bar.\r\n"
    "Hold S while ordering an attack and a mixed group goes in together, the fast waiting for the slow.\r\n"
    "Bridges are the only way across deep water for your tanks: hold them and the enemy must come to you.\r\n"
    "Alt with the right mouse button held drags the view; the arrow keys move it too.\r\n";

// Font 14 is the roll's picture font; its colour scale is out of 256.
constexpr const char CREDITS[] =
    "FONTSET 14 256 220 120\r\n"
    "DUNMERE\r\n"
    "BLANKLINE\r\n"
    "FONTSET 14 200 200 200\r\n"
    "A game by the Dunmere team\r\n"
    "BLANKLINE\r\n"
    "FONTSET 14 256 200 90\r\n"
    "Design\r\n"
    "FONTSET 14 220 220 220\r\n"
    "The Dunmere team\r\n"
    "BLANKLINE\r\n"
    "FONTSET 14 256 200 90\r\n"
    "Programming\r\n"
    "FONTSET 14 220 220 220\r\n"
    "The Dunmere team\r\n"
    "BLANKLINE\r\n"
    "FONTSET 14 256 200 90\r\n"
    "Art, maps and missions\r\n"
    "FONTSET 14 220 220 220\r\n"
    "The Dunmere team\r\n"
    "BLANKLINE\r\n"
    "FONTSET 14 256 200 90\r\n"
    "Music and sound\r\n"
    "FONTSET 14 220 220 220\r\n"
    "SOUNDLINE 1000\r\n"
    "The Dunmere team\r\n"
    "BLANKLINE\r\n"
    "BLANKLINE\r\n"
    "FONTSET 14 256 256 256\r\n"
    "Thank you for playing\r\n";

}  // namespace

int demo_write_pause_credits_art(const std::string& root) {
    const std::string tgas = demo_make_folder(root, "data/tgas");
    if (tgas.empty()) return 0;
    // The objectives start 180 pixels into the box when the glyph table is
    // there (as it is in the demo), 148 without it.
    if (!pause_box(600, 210, 0).write(tgas + "/pause1.tga")) return 0;
    if (!pause_box(600, 300, 164).write(tgas + "/pause2.tga")) return 0;
    return demo_write_text_file(root + "/data/hints.txt", HINTS) &&
           demo_write_text_file(root + "/data/credits.txt", CREDITS);
}
