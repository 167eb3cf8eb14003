#pragma once
// Hand-drawn font pictures and lookup tables for the font and text tests.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "media/draw_target.h"
#include "media/font.h"
#include "media/font_writer.h"
#include "media/image.h"
#include "platform/files.h"
#include "support/harness.h"

namespace font_fixture {

constexpr u16 FRAME = 0x7C1F;
constexpr u16 GROUND = 0x0000;
constexpr u16 INK = 0x7FFF;
constexpr u16 GREY = 0x4210;  // 16 in every channel
constexpr u16 MARK = 0x03E0;

// '+' frame, '.' ground, '#' white ink, 'g' grey ink, 'm' a baseline marker.
inline std::vector<u16> pixels_of(const std::vector<std::string>& rows, i32* width, i32* height) {
    const std::map<char, u16> colours = {{'+', FRAME}, {'.', GROUND}, {'#', INK}, {'g', GREY}, {'m', MARK}};
    std::vector<u16> px;
    *width = static_cast<i32>(rows.front().size());
    *height = static_cast<i32>(rows.size());
    for (const std::string& r : rows)
        for (char c : r) px.push_back(colours.at(c));
    return px;
}

// Four cells a row of 4 tall: glyph 0 is blank (the space), 1 an X-like
// shape, 2 a bar (the question mark) and 3 a grey bar. The marker in column 0
// puts the baseline at 3, or with the low marker at 4.
inline std::vector<std::string> small_font(bool low_marker = false) {
    std::vector<std::string> rows = {
        "++++++++++++++",
        "+..+#.#+.+.+++",
        "+..+.#.+#+g+++",
        "+..+#.#+#+g+++",
        "+..+.#.+.+.+++",
        "++++++++++++++",
    };
    rows[low_marker ? 4 : 3][0] = 'm';
    return rows;
}

inline void write_picture(const char* path, const std::vector<std::string>& rows) {
    i32 w = 0, h = 0;
    const std::vector<u16> px = pixels_of(rows, &w, &h);
    ASSERT_TRUE(img_write_tga(path, px.data(), w, h));
}

// Codes 32..71: the space is glyph 0, 'A' glyph 1, '?' glyph 2, 'G' glyph 3;
// 'B' names a glyph far past the table and 'C' one the picture never filled.
// Every other code draws the bar.
inline std::vector<u32> small_lookup() {
    std::vector<u32> t(40, 2);
    t[' ' - 32] = 0;
    t['A' - 32] = 1;
    t['G' - 32] = 3;
    t['B' - 32] = 9999;
    t['C' - 32] = 10;
    return t;
}

inline void use_lookup(const std::vector<u32>& table) {
    ASSERT_TRUE(img_write_font_lookup("data\\fonts\\fontlook.bin", table.data(), static_cast<i32>(table.size())));
    img_load_font_lookup();
}

// A data folder with the small font in slot 0 and the low one in slot 1.
struct SmallFonts {
    TempFolder folder;
    explicit SmallFonts(i32 tight = 0) {
        folder.write("data/fonts/.keep", "");
        plat_reset_archive();
        use_lookup(small_lookup());
        write_picture("data\\fonts\\small.tga", small_font());
        write_picture("data\\fonts\\low.tga", small_font(true));
        img_free_all_fonts();
        img_font_tight_spacing = tight;
        EXPECT_TRUE(img_load_font(0, "data\\fonts\\small.tga"));
        EXPECT_TRUE(img_load_font(1, "data\\fonts\\low.tga"));
        img_font_tight_spacing = 0;
        text_state = TextState{0, 256, 256, 256, 0, 0, 0, 0, 0};
        img_select_font(0, 256, 256, 256);
    }
    ~SmallFonts() {
        img_free_all_fonts();
        text_state = TextState{0, 256, 256, 256, 0, 0, 0, 0, 0};
        // Back to the built-in table for whoever runs next.
        img_load_font_lookup();
    }
};

// A draw target of its own, shown one character a pixel.
struct Paper {
    i32 w, h;
    std::vector<u16> px;
    Paper(i32 width, i32 height, u16 fill) : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {
        draw_target = DrawTarget{px.data(), px.data(), w, h, 0, 0, w, h};
    }
    ~Paper() { draw_target = DrawTarget{}; }
    u16 at(i32 x, i32 y) const { return px[static_cast<size_t>(y) * w + x]; }
    std::string show(const std::map<u16, char>& legend) const {
        std::string out;
        for (i32 y = 0; y < h; ++y) {
            for (i32 x = 0; x < w; ++x) {
                const auto it = legend.find(at(x, y));
                out += it == legend.end() ? '?' : it->second;
            }
            out += '\n';
        }
        return out;
    }
};

inline std::string rows(std::initializer_list<const char*> lines) {
    std::string out;
    for (const char* l : lines) (out += l) += '\n';
    return out;
}

}  // namespace font_fixture
