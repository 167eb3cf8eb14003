#pragma once
// File helpers the demo writers share.
#include <cmath>
#include <string>
#include <vector>

#include "host/types.h"
#include "media/image.h"

// root + "/" + relative, made when missing; "" when it cannot be made.
std::string demo_make_folder(const std::string& root, const char* relative);
// Writes the whole file; false when any of it could not be written.
bool demo_write_file(const std::string& path, const std::vector<u8>& bytes);
// The text as it stands, byte for byte; false as demo_write_file.
bool demo_write_text_file(const std::string& path, const std::string& text);
// Mono 16-bit samples at a rate, through our wave-to-sound-file converter,
// as recorded sounds go.
bool demo_write_sound_file(const std::string& path, u32 rate, const std::vector<i16>& samples);

// Magenta, painted as the first pixel of keyed art so it becomes the key.
constexpr u16 DEMO_KEY = 0x7C1F;
// The ground of the pictures of units and buildings, their key in turn: the
// map leaves it out, while the roster, the targets, the unit panel and the
// deploy list draw a definition's first picture as it stands, where it
// reads as the lower panel's dark steel plate.
constexpr u16 DEMO_UNIT_KEY = img_pixel(3, 4, 6);

// A 5:5:5 picture being drawn, rows top to bottom, every pixel first `fill`;
// points outside it are not drawn.
constexpr double DEMO_PI = 3.14159265358979323846;

// The angle of direction d of 8 in the unit pictures: 0 faces up the
// screen, turning clockwise.
inline double demo_heading(i32 d) {
    return d * DEMO_PI / 4.0 - DEMO_PI / 2.0;
}

struct DemoPicture {
    i32 w, h;
    std::vector<u16> px;
    DemoPicture(i32 width, i32 height, u16 fill)
        : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
    void put(i32 x, i32 y, u16 c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y) * w + x] = c;
    }
    void rect(i32 x0, i32 y0, i32 rw, i32 rh, u16 c) {
        for (i32 y = y0; y < y0 + rh; ++y)
            for (i32 x = x0; x < x0 + rw; ++x) put(x, y, c);
    }
    // Fills the pixels whose centre inside(x, y) accepts, with (x, y) relative
    // to the picture's centre.
    template <typename F> void fill(u16 c, F inside) {
        for (i32 y = 0; y < h; ++y)
            for (i32 x = 0; x < w; ++x)
                if (inside(x + 0.5 - w / 2.0, y + 0.5 - h / 2.0)) put(x, y, c);
    }
    void disc(double cx, double cy, double r, u16 c) {
        fill(c, [&](double x, double y) { return std::hypot(x - cx, y - cy) <= r; });
    }
    // A box of half sizes (hw, hh) about (cx, cy), turned by angle.
    void box(double cx, double cy, double hw, double hh, double angle, u16 c) {
        const double ca = std::cos(angle), sa = std::sin(angle);
        fill(c, [&](double x, double y) {
            const double u = (x - cx) * ca + (y - cy) * sa, v = -(x - cx) * sa + (y - cy) * ca;
            return std::fabs(u) <= hw && std::fabs(v) <= hh;
        });
    }
    // The inclusive rectangle x1, y1 .. x2, y2 filled, with a one-pixel rim around it.
    void framed(i32 x1, i32 y1, i32 x2, i32 y2, u16 fill_colour, u16 rim) {
        rect(x1 - 1, y1 - 1, x2 - x1 + 3, y2 - y1 + 3, rim);
        rect(x1, y1, x2 - x1 + 1, y2 - y1 + 1, fill_colour);
    }
    // As a 16-bit TGA; false when it could not be written whole.
    bool write(const std::string& path) const { return img_write_tga(path.c_str(), px.data(), w, h) != 0; }
};

// Text in the game's own font design, centred on cx with its top at y,
// scale picture pixels to a design pixel, with a one-pixel shadow.
void demo_stamp_centred(DemoPicture& c, const char* text, i32 cx, i32 y, i32 scale, u16 ink, u16 shadow);
// A menu button plate w x h with its word at row top, lit for the
// highlighted twin; false when it could not be written.
bool demo_write_menu_button(const std::string& path, const char* label, i32 w, i32 h, i32 scale, i32 top, bool lit);
// A word centred in the inclusive rectangle x1, y1 .. x2, y2 of the picture,
// written with the game's own text drawing in the current font.
void demo_label(DemoPicture& c, i32 x1, i32 y1, i32 x2, i32 y2, const char* word);

// Draws a unit's picture facing the given angle.
using DemoDirectionDrawer = void (*)(DemoPicture&, double angle);
// The unit's eight direction pictures, data/art/units/<stem><d>.tga under
// root, size x size on the key colour; false when one could not be written.
bool demo_write_directions(const std::string& root, const char* stem, i32 size, DemoDirectionDrawer draw);
// The definition lines that name those eight pictures.
std::string demo_direction_lines(const char* stem);
