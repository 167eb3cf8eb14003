// The frame of the mission screen and the small art drawn over it: the menu
// corner, the supply and air gauges, the countdown bars, its drop-down sheet and highlights, the top border, the lower
// panel and the bar above it, the mini-map's handle and buttons, the
// progress clocks, the rank markers with their alpha twins, and the light
// filters of glows and ground blobs. Plain shapes in the interface's colours.
#include <algorithm>
#include <cmath>
#include <string>

#include "demo.h"
#include "demo_files.h"
#include "media/image.h"

namespace {

using Picture = DemoPicture;

constexpr u16 KEY = DEMO_KEY;
constexpr u16 STEEL = img_pixel(7, 8, 10);
constexpr u16 STEEL_DARK = img_pixel(3, 4, 6);
constexpr u16 STEEL_LIGHT = img_pixel(14, 15, 18);
constexpr u16 AMBER = img_pixel(31, 24, 4);
constexpr u16 GREEN = img_pixel(4, 28, 6);
constexpr u16 WHITE = img_pixel(31, 31, 31);
constexpr u16 BLUE = img_pixel(6, 14, 30);
constexpr u16 RED = img_pixel(28, 4, 4);

constexpr double PI = 3.14159265358979323846;

Picture framed(i32 w, i32 h, u16 fill, u16 light, u16 dark) {
    Picture p(w, h, fill);
    p.rect(0, 0, w, 1, light);
    p.rect(0, 0, 1, h, light);
    p.rect(0, h - 1, w, 1, dark);
    p.rect(w - 1, 0, 1, h, dark);
    return p;
}

// Grey levels as a mask: brightness is the alpha the loaders read.
u16 grey(i32 level) { return img_pixel(level, level, level); }

// A disc of radius r: every pixel inside `inside`, outside `outside`.
Picture disc(i32 size, u16 inside, u16 outside) {
    Picture p(size, size, outside);
    const double c = (size - 1) / 2.0, r = size / 2.0;
    for (i32 y = 0; y < size; ++y)
        for (i32 x = 0; x < size; ++x)
            if (std::hypot(x - c, y - c) <= r) p.put(x, y, inside);
    return p;
}

// Clock k of 17: the pie from twelve o'clock clockwise to k seventeenths.
Picture clock_face(i32 size, i32 k) {
    Picture p(size, size, KEY);
    p.put(0, 0, KEY);
    const double c = (size - 1) / 2.0, r = size / 2.0;
    for (i32 y = 0; y < size; ++y)
        for (i32 x = 0; x < size; ++x) {
            const double d = std::hypot(x - c, y - c);
            if (d > r) continue;
            double a = std::atan2(x - c, c - y);
            if (a < 0) a += 2 * PI;
            const bool done = a <= 2 * PI * k / 17.0;
            p.put(x, y, d > r - 1.5 ? WHITE : done ? GREEN : STEEL_DARK);
        }
    return p;
}

// A rank chevron: `stripes` bars (0 for the target mark, a ring).
Picture marker(i32 stripes, u16 colour, u16 key) {
    Picture p(16, 12, key);
    if (stripes == 0) {
        for (i32 t = 0; t < 64; ++t) {
            const double a = 2 * PI * t / 64;
            p.put(8 + static_cast<i32>(std::lround(6 * std::cos(a))), 6 + static_cast<i32>(std::lround(5 * std::sin(a))),
                  colour);
        }
        return p;
    }
    for (i32 s = 0; s < stripes; ++s)
        for (i32 t = 0; t < 8; ++t) {
            p.put(8 - t, 2 + 3 * s + t / 2, colour);
            p.put(7 + t, 2 + 3 * s + t / 2, colour);
        }
    return p;
}

// The mask of a picture: full where it is not the key.
Picture mask_of(const Picture& p, u16 key) {
    Picture m(p.w, p.h, grey(0));
    for (size_t i = 0; i < p.px.size(); ++i)
        if (p.px[i] != key) m.px[i] = grey(31);
    return m;
}

// A soft round light: brightness falls from the middle to the rim.
Picture glow(i32 size, i32 r, i32 g, i32 b) {
    Picture p(size, size, 0);
    const double c = (size - 1) / 2.0, rim = size / 2.0;
    for (i32 y = 0; y < size; ++y)
        for (i32 x = 0; x < size; ++x) {
            const double f = std::max(0.0, 1.0 - std::hypot(x - c, y - c) / rim);
            p.put(x, y, img_pixel(static_cast<i32>(r * f), static_cast<i32>(g * f), static_cast<i32>(b * f)));
        }
    return p;
}

bool write(const std::string& folder, const char* name, const Picture& p) { return p.write(folder + "/" + name); }

bool write_menu_art(const std::string& tgas) {
    // The corner holds the menu button (8, 2)-(64, 26) on the top border.
    Picture corner = framed(72, 28, STEEL, STEEL_LIGHT, STEEL_DARK);
    corner.put(0, 0, KEY);
    corner.rect(9, 3, 54, 22, STEEL_DARK);
    for (i32 row = 0; row < 3; ++row) corner.rect(20, 8 + 5 * row, 32, 2, STEEL_LIGHT);
    Picture hover = framed(48, 16, STEEL_LIGHT, WHITE, STEEL);
    Picture open = framed(48, 16, BLUE, WHITE, STEEL_DARK);
    for (Picture* b : {&hover, &open})
        for (i32 row = 0; row < 3; ++row) b->rect(12, 3 + 4 * row, 24, 2, WHITE);
    // The sheet, 68 x 120, with its five items at the rows the menu tests,
    // each with its word and a mark in its colour.
    Picture sheet = framed(68, 120, STEEL, STEEL_LIGHT, STEEL_DARK);
    sheet.put(0, 0, KEY);
    struct Item {
        const char* file;
        i32 y, h;
        u16 colour;
        const char* words[2];
    };
    const Item items[] = {{"popdwn1.tga", 7, 15, AMBER, {"ABORT", nullptr}},
                          {"popdwn2.tga", 25, 27, GREEN, {"SAVE", "LOAD"}},
                          {"popdwn3.tga", 55, 15, BLUE, {"SETUP", nullptr}},
                          {"popdwn4.tga", 73, 15, WHITE, {"HELP", nullptr}},
                          {"popdwn5.tga", 91, 15, RED, {"EXIT", nullptr}}};
    const auto label = [](Picture& p, const Item& item, i32 x, i32 top, u16 ink) {
        p.rect(x + 2, top + 2, 3, item.h - 4, item.colour);
        const i32 lines = item.words[1] ? 2 : 1;
        for (i32 l = 0; l < lines; ++l)
            demo_stamp_centred(p, item.words[l], x + 30, top + (item.h - 11 * lines) / 2 + 11 * l + 1, 1, ink,
                               STEEL_DARK);
    };
    for (const Item& item : items) {
        sheet.rect(8, item.y, 53, item.h, STEEL_DARK);
        label(sheet, item, 8, item.y, STEEL_LIGHT);
        Picture light = framed(53, item.h, STEEL_LIGHT, WHITE, STEEL);
        light.put(0, 0, KEY);
        label(light, item, 0, 0, WHITE);
        if (!write(tgas, item.file, light)) return false;
    }
    Picture border(32, 5, STEEL);
    border.rect(0, 0, 32, 1, STEEL_LIGHT);
    border.rect(0, 4, 32, 1, STEEL_DARK);
    border.rect(15, 1, 2, 3, STEEL_DARK);
    // The lower panel: 800 x 143, its top left corner cut away to the key.
    Picture frame = framed(800, 143, STEEL_DARK, STEEL_LIGHT, STEEL_DARK);
    frame.put(0, 0, KEY);
    frame.rect(0, 0, 4, 4, KEY);
    frame.rect(188, 2, 68, 16, STEEL);  // the zoom slider's groove
    frame.rect(188, 8, 68, 2, STEEL_LIGHT);
    Picture bar = framed(800, 10, STEEL, STEEL_LIGHT, STEEL_DARK);
    return write(tgas, "jmenu1c.tga", corner) && write(tgas, "jmenuH2.tga", hover) && write(tgas, "jmenuH1.tga", open) &&
           write(tgas, "jpopdwn.tga", sheet) && write(tgas, "bordert.tga", border) && write(tgas, "jmenu2d.tga", frame) &&
           write(tgas, "jmenu1.tga", bar);
}

bool write_minimap_art(const std::string& tgas) {
    Picture handle = framed(10, 10, AMBER, WHITE, STEEL_DARK);
    handle.put(0, 0, KEY);
    Picture off = framed(16, 16, STEEL, STEEL_LIGHT, STEEL_DARK);
    Picture over = framed(16, 16, STEEL_LIGHT, WHITE, STEEL);
    Picture on = framed(16, 16, GREEN, WHITE, STEEL_DARK);
    // The blend image: the buttons' weights, full but for the rim.
    Picture weights = framed(16, 16, grey(24), grey(31), grey(16));
    return write(tgas, "handle.tga", handle) && write(tgas, "but1.tga", off) && write(tgas, "buts3.tga", over) &&
           write(tgas, "buts1.tga", on) && write(tgas, "buts2.tga", weights);
}

// The gauges of the top bar: a supply crate (full and spent), the air
// gauge's face from red through amber to green, and its spark.
bool write_gauges(const std::string& tgas) {
    Picture full = framed(16, 16, AMBER, WHITE, img_pixel(18, 12, 2));
    Picture spent = framed(16, 16, STEEL_DARK, STEEL, STEEL_DARK);
    for (Picture* p : {&full, &spent}) {
        p->put(0, 0, KEY);
        p->rect(3, 7, 10, 2, p == &full ? img_pixel(18, 12, 2) : STEEL);
    }
    Picture face(128, 14, KEY);
    for (i32 x = 0; x < 128; ++x) {
        const i32 t = x * 31 / 127;
        face.rect(x, 1, 1, 12, img_pixel(31 - t, t, 2));
    }
    face.rect(62, 0, 4, 14, WHITE);
    Picture spark = disc(16, WHITE, 0);
    // The countdown bars: health (filled, empty) and the eighths (filled, empty).
    Picture health(24, 4, GREEN), hurt(24, 4, RED), eighths(24, 3, BLUE), spent_eighths(24, 3, STEEL_DARK);
    return write(tgas, "supgage.tga", full) && write(tgas, "supgager.tga", spent) && write(tgas, "airgage.tga", face) &&
           write(tgas, "airgager.tga", spark) && write(tgas, "statim1.tga", health) && write(tgas, "statim2.tga", hurt) &&
           write(tgas, "statim5.tga", eighths) && write(tgas, "statim6.tga", spent_eighths);
}

bool write_clocks(const std::string& clocks) {
    constexpr i32 SIZE = 24;
    bool ok = write(clocks, "clocka.tga", disc(SIZE, grey(28), grey(0))) &&
              write(clocks, "clocka1.tga", disc(SIZE, grey(20), grey(0))) &&
              write(clocks, "clocka2.tga", clock_face(SIZE, 17));
    for (i32 k = 1; ok && k <= 17; ++k) ok = write(clocks, ("clock" + std::to_string(k) + ".tga").c_str(), clock_face(SIZE, k));
    return ok;
}

bool write_markers(const std::string& tgas) {
    const Picture marks[] = {marker(1, GREEN, 0), marker(2, GREEN, 0), marker(3, AMBER, 0), marker(0, RED, 0)};
    const char* const names[][2] = {{"usmark.tga", "usmarka.tga"},
                                    {"usmark1.tga", "usmark1a.tga"},
                                    {"usmark2.tga", "usmark2a.tga"},
                                    {"ilamark.tga", "ilamarka.tga"}};
    Picture strip(16, 48, 0), strip_alpha(16, 48, grey(0));
    for (i32 i = 0; i < 4; ++i) {
        if (!write(tgas, names[i][0], marks[i]) || !write(tgas, names[i][1], mask_of(marks[i], 0))) return false;
        const Picture mask = mask_of(marks[i], 0);
        for (i32 y = 0; y < 12; ++y)
            for (i32 x = 0; x < 16; ++x) {
                strip.put(x, 12 * i + y, marks[i].px[static_cast<size_t>(y) * 16 + x]);
                strip_alpha.put(x, 12 * i + y, mask.px[static_cast<size_t>(y) * 16 + x]);
            }
    }
    return write(tgas, "marks.tga", strip) && write(tgas, "marksa.tga", strip_alpha);
}

bool write_light_filters(const std::string& tgas) {
    // The night filter is also the glow of lights at night: bright enough to
    // light the dark ground around them.
    return write(tgas, "lgtfilt.tga", glow(32, 28, 28, 31)) && write(tgas, "lgtfilta.tga", glow(32, 31, 28, 18)) &&
           write(tgas, "lgtfilth.tga", glow(32, 31, 26, 12)) && write(tgas, "lgtfiltb.tga", glow(32, 31, 31, 31));
}

}  // namespace

int demo_write_hud_frame_art(const std::string& root) {
    const std::string tgas = demo_make_folder(root, "data/tgas");
    const std::string clocks = demo_make_folder(root, "data/clock");
    if (tgas.empty() || clocks.empty()) return 0;
    const bool ok = write_menu_art(tgas) && write_minimap_art(tgas) && write_gauges(tgas) && write_clocks(clocks) &&
                    write_markers(tgas) && write_light_filters(tgas);
    return ok ? 1 : 0;
}
