// The debrief's art: its background with the credits emblem, the three
// buttons in their plain, lit and pressed looks, the page's scroll arrows,
// slider and window, and the missile, smoke and explosion animations.
#include <cmath>
#include <string>
#include <vector>

#include "demo.h"
#include "demo_files.h"
#include "media/image.h"
#include "media/sprite_writer.h"

namespace {

constexpr i32 SCREEN_W = 800, SCREEN_H = 600;
constexpr i32 BUTTON_W = 150, BUTTON_H = 22;
constexpr i32 ARROW_SIDE = 15;

// A dusk sky over a dark ridge; the emblem at (93, 210) opens the credits,
// and the statistics window's place (400, 150, 350 x 300) is left plain so
// the page reads over it.
bool write_background(const std::string& folder) {
    DemoPicture c(SCREEN_W, SCREEN_H, 0);
    for (i32 y = 0; y < SCREEN_H; ++y) {
        const i32 t = y * 12 / SCREEN_H;
        for (i32 x = 0; x < SCREEN_W; ++x) c.put(x, y, img_pixel(3 + t, 4 + t / 2, 9 - t / 2));
    }
    for (i32 x = 0; x < SCREEN_W; ++x) {
        const i32 top = 500 + static_cast<i32>(30 * std::sin(x / 70.0) + 12 * std::sin(x / 23.0));
        c.rect(x, top, 1, SCREEN_H - top, img_pixel(2, 4, 2));
    }
    // The emblem: a star on a shield.
    c.rect(93, 210, 83, 64, img_pixel(6, 9, 16));
    c.rect(95, 212, 79, 60, img_pixel(10, 14, 22));
    for (i32 i = 0; i < 5; ++i) {
        const double a = -DEMO_PI / 2 + i * 4 * DEMO_PI / 5;
        for (i32 r = 0; r < 24; ++r)
            c.rect(134 + static_cast<i32>(r * std::cos(a)), 242 + static_cast<i32>(r * std::sin(a)), 3, 3,
                   img_pixel(30, 26, 10));
    }
    c.rect(398, 148, 354, 2, img_pixel(14, 18, 24));
    c.rect(398, 450, 354, 2, img_pixel(14, 18, 24));
    c.rect(398, 148, 2, 304, img_pixel(14, 18, 24));
    c.rect(750, 148, 2, 304, img_pixel(14, 18, 24));
    return c.write(folder + "/blnkback.tga");
}

// The buttons carry a sign instead of a word: Continue an arrow onwards,
// Replay an arrow back round, Main menu a little grid of pages.
enum Sign { SIGN_ONWARDS, SIGN_AGAIN, SIGN_MENU };

void draw_sign(DemoPicture& c, Sign sign, u16 ink) {
    const i32 cx = BUTTON_W / 2, cy = BUTTON_H / 2;
    switch (sign) {
    case SIGN_ONWARDS:
        c.rect(cx - 20, cy - 2, 24, 4, ink);
        for (i32 i = 0; i < 8; ++i) c.rect(cx + 4 + i, cy - 8 + i, 2, 16 - 2 * i, ink);
        break;
    case SIGN_AGAIN:
        for (i32 a = 30; a < 330; a += 6) {
            const double r = a * DEMO_PI / 180.0;
            c.rect(cx + static_cast<i32>(7 * std::cos(r)), cy + static_cast<i32>(7 * std::sin(r)), 2, 2, ink);
        }
        for (i32 i = 0; i < 5; ++i) c.rect(cx + 5 + i, cy - 8 + i, 1, 8 - i, ink);
        break;
    case SIGN_MENU:
        for (i32 row = 0; row < 2; ++row)
            for (i32 col = 0; col < 3; ++col) c.rect(cx - 14 + col * 10, cy - 7 + row * 8, 8, 6, ink);
        break;
    }
}

bool write_button(const std::string& folder, const char* stem, Sign sign) {
    struct LookArt {
        const char* suffix;
        u16 plate, rim, ink;
        i32 shift;
    };
    const LookArt looks[] = {
        {"", img_pixel(6, 10, 16), img_pixel(14, 19, 26), img_pixel(24, 26, 30), 0},
        {"2", img_pixel(10, 15, 22), img_pixel(30, 25, 10), img_pixel(31, 30, 20), 0},
        {"h", img_pixel(3, 5, 9), img_pixel(30, 25, 10), img_pixel(31, 28, 12), 1},
    };
    for (const LookArt& l : looks) {
        DemoPicture c(BUTTON_W, BUTTON_H, l.plate);
        c.rect(0, 0, BUTTON_W, 1, l.rim);
        c.rect(0, BUTTON_H - 1, BUTTON_W, 1, l.rim);
        c.rect(0, 0, 1, BUTTON_H, l.rim);
        c.rect(BUTTON_W - 1, 0, 1, BUTTON_H, l.rim);
        DemoPicture sign_layer(BUTTON_W, BUTTON_H, l.plate);
        draw_sign(sign_layer, sign, l.ink);
        for (i32 y = 1; y < BUTTON_H - 1; ++y)
            for (i32 x = 1; x < BUTTON_W - 1; ++x) {
                const u16 p = sign_layer.px[static_cast<size_t>(y) * BUTTON_W + x];
                if (p == l.ink) c.put(x + l.shift, y + l.shift, p);
            }
        c.put(0, 0, DEMO_KEY);  // keyed: the rounded-off corner
        if (!c.write(folder + "/" + stem + l.suffix + ".tga")) return false;
    }
    return true;
}

// Arrows: a triangle on the key, lit yellow when hovered; the corner piece,
// the slider and the window frame the page's parts are made of.
bool write_page_parts(const std::string& folder) {
    const struct {
        const char* name;
        bool up;
        u16 ink;
    } arrows[] = {{"arrowup", true, img_pixel(20, 24, 30)},
                  {"arrowdn", false, img_pixel(20, 24, 30)},
                  {"arrowups", true, img_pixel(31, 28, 10)},
                  {"arrowdns", false, img_pixel(31, 28, 10)}};
    for (const auto& a : arrows) {
        DemoPicture c(ARROW_SIDE, ARROW_SIDE, DEMO_KEY);
        for (i32 row = 0; row < 7; ++row) {
            const i32 y = a.up ? 4 + row : 10 - row;
            c.rect(7 - row, y, 2 * row + 1, 1, a.ink);
        }
        if (!c.write(folder + "/" + a.name + ".tga")) return false;
    }
    DemoPicture corner(ARROW_SIDE, ARROW_SIDE, DEMO_KEY);
    for (i32 i = 0; i < 10; ++i) corner.rect(3, 3 + i, 10 - i, 1, img_pixel(20, 24, 30));
    if (!corner.write(folder + "/arrownw.tga")) return false;
    DemoPicture slider(ARROW_SIDE, 40, img_pixel(10, 14, 20));
    slider.rect(3, 2, 9, 36, img_pixel(18, 22, 28));
    if (!slider.write(folder + "/slidr2al.tga")) return false;
    DemoPicture window(350, 300, DEMO_KEY);
    window.rect(0, 0, 350, 2, img_pixel(14, 18, 24));
    window.rect(0, 298, 350, 2, img_pixel(14, 18, 24));
    window.rect(0, 0, 2, 300, img_pixel(14, 18, 24));
    window.rect(348, 0, 2, 300, img_pixel(14, 18, 24));
    return window.write(folder + "/ewind2.tga");
}

bool write_sprite(const std::string& path, const std::vector<DemoPicture>& frames) {
    std::vector<SpriteFrameSource> sources;
    for (const DemoPicture& f : frames) sources.push_back({f.w, f.h, f.px.data(), nullptr, 0, nullptr, nullptr});
    return img_write_sprite_file(path.c_str(), SPRITE_FILE_PLAIN, sources.data(), static_cast<i32>(sources.size())) == 1;
}

// The missile flies left 8 pixels a frame (the debrief moves it); its
// exhaust flickers.
bool write_missile(const std::string& folder) {
    std::vector<DemoPicture> frames;
    for (i32 f = 0; f < 40; ++f) {
        DemoPicture c(48, 16, DEMO_KEY);
        c.rect(6, 6, 30, 4, img_pixel(22, 22, 24));
        for (i32 i = 0; i < 6; ++i) c.rect(i, 8 - i / 2, 1, i + 1, img_pixel(26, 26, 28));
        c.rect(28, 3, 6, 2, img_pixel(14, 14, 16));
        c.rect(28, 11, 6, 2, img_pixel(14, 14, 16));
        const i32 flame = 6 + (f * 7 % 5);
        c.rect(36, 6, flame, 4, img_pixel(31, 22 + f % 3 * 3, 4));
        c.rect(36, 7, flame / 2, 2, img_pixel(31, 31, 20));
        frames.push_back(c);
    }
    return write_sprite(folder + "/animis.spt", frames);
}

// The launch smoke: grey puffs that swell and thin out.
bool write_smoke(const std::string& folder) {
    std::vector<DemoPicture> frames;
    for (i32 f = 0; f < 24; ++f) {
        DemoPicture c(64, 64, DEMO_KEY);
        const double grow = 6 + f;
        const i32 grey = 24 - f / 2;
        for (i32 p = 0; p < 4; ++p) {
            const double a = p * DEMO_PI / 2 + f * 0.1;
            c.disc(grow * 0.6 * std::cos(a), grow * 0.4 * std::sin(a), grow * 0.55, img_pixel(grey, grey, grey + 1));
        }
        c.put(0, 0, DEMO_KEY);
        frames.push_back(c);
    }
    return write_sprite(folder + "/anismk2.spt", frames);
}

// The strike: a white flash that opens into a fireball and burns down.
bool write_explosion(const std::string& folder) {
    std::vector<DemoPicture> frames;
    for (i32 f = 0; f < 16; ++f) {
        DemoPicture c(64, 64, DEMO_KEY);
        const double r = f < 6 ? 5 + f * 4.5 : 30 - (f - 6) * 1.5;
        const i32 heat = f < 3 ? 31 : 31 - (f - 3);
        c.disc(0, 0, r, img_pixel(heat, heat * 2 / 3, 2));
        c.disc(0, 0, r * 0.6, img_pixel(31, heat, heat / 3));
        if (f < 4) c.disc(0, 0, r * 0.3, img_pixel(31, 31, 28));
        c.put(0, 0, DEMO_KEY);
        frames.push_back(c);
    }
    return write_sprite(folder + "/bigbomb.spt", frames);
}

}  // namespace

int demo_write_debrief_art(const std::string& root) {
    const std::string tgas = demo_make_folder(root, "data/tgas");
    const std::string buttons = demo_make_folder(root, "data/mnc/buttons");
    const std::string sprites = demo_make_folder(root, "data/mnc/mnd/spts");
    const std::string explodes = demo_make_folder(root, "data/explodes");
    if (tgas.empty() || buttons.empty() || sprites.empty() || explodes.empty()) return 0;
    return write_background(tgas) && write_button(buttons, "cntbutt", SIGN_ONWARDS) &&
                   write_button(buttons, "repbutt", SIGN_AGAIN) && write_button(buttons, "bmbutt", SIGN_MENU) &&
                   write_page_parts(tgas) && write_missile(sprites) && write_smoke(sprites) && write_explosion(explodes)
               ? 1
               : 0;
}
