#pragma once
// Makes font pictures from our own pixel design, and fontlook.bin files: the
// built-in font, the demo set and the tests use them.
#include <vector>

#include "host/types.h"

// The design: 94 glyphs in the standard order, each 7 rows above the
// baseline and up to 2 below, on cells with one blank row on top.
constexpr i32 FONT_DESIGN_ROWS = 10;
constexpr i32 FONT_DESIGN_BASELINE = 8;  // rows of a cell above the baseline
// A glyph's rows, '#' for ink, separated by '|'; 7 rows, or 9 with descenders.
const char* img_font_design_glyph(i32 glyph);

struct FontPictureStyle {
    i32 scale;           // picture pixels per design pixel, 1 and up
    i32 slant;           // 0 upright; n: one pixel right per n rows above the baseline
    u16 ink_top;         // the ink shades from this at the cell's top ...
    u16 ink_bottom;      // ... to this at its bottom
    u16 background;      // the cells' ground: drawn as transparent
    u16 frame;           // between the cells
    i32 glyphs_per_row;
};

struct FontPicture {
    std::vector<u16> pixels;  // rows top to bottom
    i32 width = 0;
    i32 height = 0;
};

// The style of the font built into the program.
FontPictureStyle img_builtin_font_style();
FontPicture img_make_font_picture(const FontPictureStyle& style);
// A 16-bit top-down TGA image of a picture.
std::vector<u8> img_font_picture_tga(const FontPicture& picture);
std::vector<u8> img_builtin_font_tga();

// fontlook.bin: u32 little-endian glyph numbers, entry n for code n + 32.
std::vector<u8> img_encode_font_lookup(const u32* entries, i32 count);
i32 img_write_font_lookup(const char* path, const u32* entries, i32 count);
