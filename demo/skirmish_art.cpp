// The skirmish set-up screen's art: its background with panels under the
// map list, the rules, the army buttons, the swatches and the difficulty bar;
// the Start and Back buttons (hovered and pressed), the army buttons
// (hovered and chosen), the difficulty bar, and the camouflage patterns the
// swatches show with their masks. The knob, the map list's arrows and the
// camouflage list's arrows are the interface's (rules panel and HUD art).
#include <cmath>
#include <string>

#include "demo.h"
#include "button_art.h"
#include "demo_files.h"
#include "media/image.h"

using enum DemoLook;

namespace {

u16 shade(u16 c, i32 d) {
    auto ch = [d](i32 v) { return v + d < 0 ? 0 : v + d > 31 ? 31 : v + d; };
    return img_pixel(ch(img_red(c)), ch(img_green(c)), ch(img_blue(c)));
}

// A keyed button: a plate with cut corners, a rim, and an emblem drawn by
// the caller; lit looks brighter.
DemoPicture plate(i32 w, i32 h, u16 fill, u16 rim) {
    DemoPicture p(w, h, DEMO_KEY);
    const i32 cut = 4;
    for (i32 y = 0; y < h; ++y)
        for (i32 x = 0; x < w; ++x) {
            const i32 dx = x < cut ? cut - x : x >= w - cut ? x - (w - cut - 1) : 0;
            const i32 dy = y < cut ? cut - y : y >= h - cut ? y - (h - cut - 1) : 0;
            if (dx + dy > cut) continue;
            const bool edge = x < 2 || y < 2 || x >= w - 2 || y >= h - 2 || dx + dy >= cut - 1;
            p.put(x, y, edge ? rim : shade(fill, -(y * 5) / h));
        }
    return p;
}

// A triangle pointing right (dir 1) or left (-1) about (cx, cy).
void triangle(DemoPicture& p, i32 cx, i32 cy, i32 size, i32 dir, u16 c) {
    for (i32 i = 0; i <= size; ++i)
        for (i32 y = -(size - i) / 2; y <= (size - i) / 2; ++y) p.put(cx + dir * (i - size / 2), cy + y, c);
}

// A five-pointed star of outer radius r about (cx, cy).
void star(DemoPicture& p, double cx, double cy, double r, u16 c) {
    p.fill(c, [&](double x, double y) {
        const double dx = x - cx, dy = y - cy, d = std::hypot(dx, dy);
        if (d > r) return false;
        const double a = std::atan2(dy, dx) + DEMO_PI / 2;
        const double k = std::fmod(std::fabs(a) * 5 / (2 * DEMO_PI), 1.0);
        const double edge = r * (0.45 + 0.55 * std::fabs(1 - 2 * k));
        return d <= edge;
    });
}

}  // namespace

// Start (dir 1) and Back (dir -1): a plate with a triangle.
DemoPicture demo_game_button(u16 fill, i32 dir, DemoLook look) {
    const u16 light = img_pixel(31, 31, 28), dark = img_pixel(4, 4, 6);
    const i32 d = look == OVER ? 5 : look == DOWN ? -3 : 0;
    DemoPicture p = plate(128, 22, shade(fill, d), look == DOWN ? dark : light);
    triangle(p, 64 + (look == DOWN), 11 + (look == DOWN), 12, dir, look == IDLE ? img_pixel(22, 22, 20) : light);
    return p;
}

// The armies: a blue plate with a white star, a sand plate with a dark disc
// and bar.
DemoPicture demo_army_button(bool us, DemoLook look) {
    const u16 fill = us ? img_pixel(5, 8, 20) : img_pixel(20, 16, 8);
    const u16 light = img_pixel(31, 31, 28), dark = img_pixel(4, 4, 6);
    const i32 d = look == DOWN ? 4 : look == OVER ? -2 : -6;
    DemoPicture p = plate(150, 20, shade(fill, d), look == DOWN ? light : img_pixel(16, 16, 16));
    if (us) {
        star(p, 0, 0, 8, look == IDLE ? img_pixel(20, 20, 20) : light);
    } else {
        p.disc(0, 0, 7, dark);
        p.rect(45, 9, 60, 2, dark);
    }
    return p;
}

// Copies the picture's non-key pixels into another at (x, y).
void demo_paste(DemoPicture& into, const DemoPicture& p, i32 x, i32 y) {
    for (i32 j = 0; j < p.h; ++j)
        for (i32 i = 0; i < p.w; ++i) {
            const u16 c = p.px[static_cast<size_t>(j) * p.w + i];
            if (c != DEMO_KEY) into.put(x + i, y + j, c);
        }
}

namespace {

const u16 START_FILL = DEMO_START_FILL, BACK_FILL = DEMO_BACK_FILL;
constexpr auto game_button = demo_game_button;
constexpr auto army_button = demo_army_button;
constexpr auto paste = demo_paste;

bool write_buttons(const std::string& buttons) {
    const auto put = [&buttons](const char* name, const DemoPicture& p) { return p.write(buttons + "/" + name); };
    return put("gameover.tga", game_button(START_FILL, 1, OVER)) && put("gamedown.tga", game_button(START_FILL, 1, DOWN)) &&
           put("backover.tga", game_button(BACK_FILL, -1, OVER)) && put("backdown.tga", game_button(BACK_FILL, -1, DOWN)) &&
           put("usover.tga", army_button(true, OVER)) && put("usdown.tga", army_button(true, DOWN)) &&
           put("ilaover.tga", army_button(false, OVER)) && put("iladown.tga", army_button(false, DOWN));
}

// The difficulty bar: a groove with three notches where the knob rests.
bool write_difficulty_bar(const std::string& tgas) {
    DemoPicture bar(118, 34, DEMO_KEY);
    bar.rect(6, 14, 106, 8, img_pixel(6, 6, 8));
    bar.rect(6, 14, 106, 1, img_pixel(18, 18, 20));
    for (i32 k = 0; k < 3; ++k) bar.rect(7 + 51 * k, 10, 2, 16, img_pixel(26, 22, 8));
    return bar.write(tgas + "/diffslid.tga");
}

// The background: dark olive with lighter panels where the controls go.
bool write_background(const std::string& tgas) {
    DemoPicture bg(800, 600, img_pixel(4, 5, 3));
    for (i32 y = 0; y < 600; y += 2) bg.rect(0, y, 800, 1, img_pixel(5, 6, 4));
    const u16 panel = img_pixel(8, 10, 7), rim = img_pixel(14, 16, 10);
    struct Box {
        i32 x, y, w, h;
    };
    const Box boxes[] = {{240, 68, 550, 112},   // map list and its picture
                         {240, 176, 530, 180},  // rules
                         {354, 356, 166, 52},   // army buttons
                         {536, 402, 240, 62},   // swatches
                         {650, 302, 134, 66}};  // difficulty
    for (const Box& b : boxes) {
        bg.rect(b.x, b.y, b.w, b.h, rim);
        bg.rect(b.x + 1, b.y + 1, b.w - 2, b.h - 2, panel);
    }
    // A title bar across the top.
    bg.rect(0, 20, 800, 30, img_pixel(6, 8, 5));
    bg.rect(0, 50, 800, 2, rim);
    // The buttons at rest; the screen draws their hovered and pressed looks
    // over them.
    paste(bg, game_button(START_FILL, 1, IDLE), 400, 578);
    paste(bg, game_button(BACK_FILL, -1, IDLE), 0, 578);
    paste(bg, army_button(true, IDLE), 362, 362);
    paste(bg, army_button(false, IDLE), 362, 382);
    return bg.write(tgas + "/skirmbck.tga");
}

// A pattern of blotches in four colours, different for each seed.
DemoPicture camouflage(u32 seed, const u16 (&colours)[4]) {
    DemoPicture p(64, 64, colours[0]);
    u32 s = seed;
    auto next = [&s]() {
        s = s * 214013u + 2531011u;
        return static_cast<i32>((s >> 16) & 0x7FFF);
    };
    for (i32 k = 0; k < 18; ++k) {
        const double cx = next() % 64 - 32, cy = next() % 64 - 32, r = 5 + next() % 9;
        p.disc(cx, cy, r, colours[1 + k % 3]);
    }
    return p;
}

bool write_patterns(const std::string& root) {
    const std::string models = demo_make_folder(root, "data/models");
    const std::string gamesave = demo_make_folder(root, "data/gamesave");
    if (models.empty() || gamesave.empty()) return false;
    const u16 palettes[][4] = {
        {img_pixel(6, 10, 4), img_pixel(9, 14, 6), img_pixel(4, 6, 3), img_pixel(12, 13, 8)},
        {img_pixel(22, 18, 10), img_pixel(18, 14, 8), img_pixel(26, 22, 14), img_pixel(14, 10, 6)},
        {img_pixel(14, 14, 15), img_pixel(20, 20, 21), img_pixel(8, 8, 9), img_pixel(26, 26, 27)},
        {img_pixel(4, 8, 14), img_pixel(8, 12, 20), img_pixel(2, 4, 8), img_pixel(12, 16, 22)},
        {img_pixel(16, 8, 4), img_pixel(20, 12, 6), img_pixel(10, 5, 3), img_pixel(24, 18, 10)},
        {img_pixel(10, 10, 4), img_pixel(16, 15, 6), img_pixel(6, 6, 2), img_pixel(20, 20, 12)},
        {img_pixel(28, 28, 28), img_pixel(22, 22, 24), img_pixel(30, 30, 31), img_pixel(18, 18, 20)},
        {img_pixel(20, 4, 4), img_pixel(12, 2, 2), img_pixel(26, 10, 8), img_pixel(6, 2, 2)},
        {img_pixel(4, 14, 12), img_pixel(2, 8, 8), img_pixel(8, 20, 16), img_pixel(2, 4, 4)},
    };
    // The six every data set has, then three of the extra ones.
    const char* const names[] = {"cammo7", "cammo2", "cammo8", "cammo4", "cammo9", "cammo6", "cammo10", "cammo11", "cammo12"};
    for (i32 i = 0; i < 9; ++i) {
        const std::string folder = i < 6 ? models : gamesave;
        const DemoPicture pattern = camouflage(static_cast<u32>(101 + 7 * i), palettes[i]);
        // The mask: where the pattern is laid, light; a dark border keeps edges plain.
        DemoPicture mask(64, 64, img_pixel(31, 31, 31));
        mask.rect(0, 0, 64, 2, 0);
        mask.rect(0, 62, 64, 2, 0);
        if (!pattern.write(folder + "/" + names[i] + ".tga") || !mask.write(folder + "/" + names[i] + "a.tga")) return false;
    }
    return true;
}

}  // namespace

int demo_write_skirmish_art(const std::string& root) {
    const std::string tgas = demo_make_folder(root, "data/tgas");
    const std::string buttons = demo_make_folder(root, "data/buttons");
    if (tgas.empty() || buttons.empty()) return 0;
    return write_background(tgas) && write_buttons(buttons) && write_difficulty_bar(tgas) && write_patterns(root) ? 1 : 0;
}
