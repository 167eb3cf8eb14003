// Our font pictures: a 5 by 7 pixel design laid out in framed cells the font
// scanner reads back, scaled, slanted and shaded per font.
#include "media/font_writer.h"

#include <cstring>

#include "media/font.h"
#include "media/image.h"
#include "platform/files.h"

namespace {

// In glyph order: capitals, small letters, digits, then the punctuation of
// IMG_FONT_PUNCTUATION.
const char* const DESIGN[FONT_STANDARD_GLYPHS] = {
    // A..Z
    ".###.|#...#|#...#|#####|#...#|#...#|#...#",
    "####.|#...#|#...#|####.|#...#|#...#|####.",
    ".###.|#...#|#....|#....|#....|#...#|.###.",
    "####.|#...#|#...#|#...#|#...#|#...#|####.",
    "#####|#....|#....|####.|#....|#....|#####",
    "#####|#....|#....|####.|#....|#....|#....",
    ".###.|#...#|#....|#.###|#...#|#...#|.####",
    "#...#|#...#|#...#|#####|#...#|#...#|#...#",
    "###|.#.|.#.|.#.|.#.|.#.|###",
    "..###|...#.|...#.|...#.|#..#.|#..#.|.##..",
    "#...#|#..#.|#.#..|##...|#.#..|#..#.|#...#",
    "#....|#....|#....|#....|#....|#....|#####",
    "#...#|##.##|#.#.#|#.#.#|#...#|#...#|#...#",
    "#...#|##..#|#.#.#|#..##|#...#|#...#|#...#",
    ".###.|#...#|#...#|#...#|#...#|#...#|.###.",
    "####.|#...#|#...#|####.|#....|#....|#....",
    ".###.|#...#|#...#|#...#|#.#.#|#..#.|.##.#",
    "####.|#...#|#...#|####.|#.#..|#..#.|#...#",
    ".####|#....|#....|.###.|....#|....#|####.",
    "#####|..#..|..#..|..#..|..#..|..#..|..#..",
    "#...#|#...#|#...#|#...#|#...#|#...#|.###.",
    "#...#|#...#|#...#|#...#|#...#|.#.#.|..#..",
    "#...#|#...#|#...#|#.#.#|#.#.#|#.#.#|.#.#.",
    "#...#|#...#|.#.#.|..#..|.#.#.|#...#|#...#",
    "#...#|#...#|.#.#.|..#..|..#..|..#..|..#..",
    "#####|....#|...#.|..#..|.#...|#....|#####",
    // a..z
    ".....|.....|.###.|....#|.####|#...#|.####",
    "#....|#....|####.|#...#|#...#|#...#|####.",
    "....|....|.###|#...|#...|#...|.###",
    "....#|....#|.####|#...#|#...#|#...#|.####",
    ".....|.....|.###.|#...#|#####|#....|.###.",
    "..##|.#..|###.|.#..|.#..|.#..|.#..",
    ".....|.....|.####|#...#|#...#|#...#|.####|....#|.###.",
    "#....|#....|####.|#...#|#...#|#...#|#...#",
    "#|.|#|#|#|#|#",
    "..#|...|.##|..#|..#|..#|..#|..#|##.",
    "#...|#...|#..#|#.#.|##..|#.#.|#..#",
    "##.|.#.|.#.|.#.|.#.|.#.|###",
    ".....|.....|##.#.|#.#.#|#.#.#|#.#.#|#.#.#",
    "....|....|###.|#..#|#..#|#..#|#..#",
    ".....|.....|.###.|#...#|#...#|#...#|.###.",
    ".....|.....|####.|#...#|#...#|#...#|####.|#....|#....",
    ".....|.....|.####|#...#|#...#|#...#|.####|....#|....#",
    "....|....|#.##|##..|#...|#...|#...",
    "....|....|.###|#...|.##.|...#|###.",
    ".#..|.#..|###.|.#..|.#..|.#..|..##",
    "....|....|#..#|#..#|#..#|#..#|.###",
    ".....|.....|#...#|#...#|#...#|.#.#.|..#..",
    ".....|.....|#...#|#...#|#.#.#|#.#.#|.#.#.",
    ".....|.....|#...#|.#.#.|..#..|.#.#.|#...#",
    "....|....|#..#|#..#|#..#|#..#|.###|...#|###.",
    ".....|.....|#####|...#.|..#..|.#...|#####",
    // 0..9
    ".###.|#...#|#..##|#.#.#|##..#|#...#|.###.",
    "..#..|.##..|..#..|..#..|..#..|..#..|.###.",
    ".###.|#...#|....#|...#.|..#..|.#...|#####",
    "####.|....#|....#|.###.|....#|....#|####.",
    "...#.|..##.|.#.#.|#..#.|#####|...#.|...#.",
    "#####|#....|####.|....#|....#|#...#|.###.",
    ".###.|#....|#....|####.|#...#|#...#|.###.",
    "#####|....#|...#.|..#..|.#...|.#...|.#...",
    ".###.|#...#|#...#|.###.|#...#|#...#|.###.",
    ".###.|#...#|#...#|.####|....#|....#|.###.",
    // . , ' " ; :
    ".|.|.|.|.|.|#",
    "..|..|..|..|..|.#|.#|#.|..",
    "#|#|.|.|.|.|.",
    "#.#|#.#|...|...|...|...|...",
    "..|..|.#|..|..|.#|.#|#.|..",
    ".|.|#|.|.|#|.",
    // [ ] \ /
    "###|#..|#..|#..|#..|#..|###",
    "###|..#|..#|..#|..#|..#|###",
    "#....|#....|.#...|..#..|...#.|....#|....#",
    "....#|....#|...#.|..#..|.#...|#....|#....",
    // - _ ( )
    "....|....|....|####|....|....|....",
    ".....|.....|.....|.....|.....|.....|.....|#####|.....",
    "..#|.#.|#..|#..|#..|.#.|..#",
    "#..|.#.|..#|..#|..#|.#.|#..",
    // ! @ $ % & *
    "#|#|#|#|#|.|#",
    ".###.|#...#|#.###|#.#.#|#.###|#....|.###.",
    "..#..|.####|#.#..|.###.|..#.#|####.|..#..",
    "##..#|##..#|...#.|..#..|.#...|#..##|#..##",
    ".##..|#..#.|#.#..|.#...|#.#.#|#..#.|.##.#",
    ".....|..#..|#.#.#|.###.|#.#.#|..#..|.....",
    // ` ~ space #
    "#.|.#|..|..|..|..|..",
    ".....|.....|.#...|#.#.#|...#.|.....|.....",
    "...|...|...|...|...|...|...",
    ".#.#.|.#.#.|#####|.#.#.|#####|.#.#.|.#.#.",
    // < > ^ { }
    "...#|..#.|.#..|#...|.#..|..#.|...#",
    "#...|.#..|..#.|...#|..#.|.#..|#...",
    "..#..|.#.#.|#...#|.....|.....|.....|.....",
    "..#|.#.|.#.|#..|.#.|.#.|..#",
    "#..|.#.|.#.|..#|.#.|.#.|#..",
    // = + ?
    "....|....|####|....|####|....|....",
    ".....|..#..|..#..|#####|..#..|..#..|.....",
    ".###.|#...#|....#|...#.|..#..|.....|..#..",
};

// The first row alone gives the width, so every row of a glyph must be equally long: design_ink
// finds rows by this stride. Art without a bar counts as one row.
i32 design_width(const char* art) {
    const char* bar = std::strchr(art, '|');
    return bar ? static_cast<i32>(bar - art) : static_cast<i32>(std::strlen(art));
}

// Ink at design row r, column c (rows of the design start one below the
// cell's top).
bool design_ink(const char* art, i32 width, i32 r, i32 c) {
    // Design row 0 is the blank row on top of the cell, so the art's first row shows at r = 1.
    const i32 row = r - 1;
    if (row < 0) return false;
    // Each row takes width + 1 characters because of its bar. For 'A', width 5, r = 4 and c = 0
    // give 3 * 6 + 0 = 18, the start of the crossbar.
    const size_t at = static_cast<size_t>(row) * (width + 1) + c;
    // The length test leaves the two descender rows blank for glyphs with only 7 rows: at width 5
    // the string has 41 characters and r = 8 starts at 42.
    return at < std::strlen(art) && art[at] == '#';
}

// How far picture row y of a cell moves right. The shift shrinks to 0 at the last row above the
// baseline and stays 0 below it, so descenders stand upright. With scale 1 and slant 2, row 0
// moves 7 / 2 = 3 pixels and row 7 none.
i32 slant_shift(const FontPictureStyle& s, i32 y) {
    const i32 above = FONT_DESIGN_BASELINE * s.scale - 1 - y;
    return s.slant > 0 && above > 0 ? above / s.slant : 0;
}

u16 shade(u16 top, u16 bottom, i32 y, i32 height) {
    // Row 0 gives exactly the top colour and row height - 1 exactly the bottom one, each channel
    // on its own. A channel going from 0 to 31 over 10 rows is 31 * 3 / 9 = 10 at row 3. A height
    // of 1 would divide by zero, so it keeps the top colour.
    auto mix = [&](i32 a, i32 b) { return height > 1 ? a + (b - a) * y / (height - 1) : a; };
    return img_pixel(mix(img_red(top), img_red(bottom)), mix(img_green(top), img_green(bottom)),
                     mix(img_blue(top), img_blue(bottom)));
}

}  // namespace

const char* img_font_design_glyph(i32 glyph) {
    return glyph >= 0 && glyph < FONT_STANDARD_GLYPHS ? DESIGN[glyph] : nullptr;
}

// Both ink colours are equal, so shade yields one flat colour. The frame colour must differ from
// ink and background, since scan_cells ends a cell at the first frame pixel.
FontPictureStyle img_builtin_font_style() { return {1, 0, 0x7FFF, 0x7FFF, 0x0000, 0x7C1F, 16}; }

FontPicture img_make_font_picture(const FontPictureStyle& style) {
    FontPictureStyle s = style;
    // Scale and glyphs per row are both divisors below, so neither may reach them as 0. Without a
    // usable row length all glyphs go into one row.
    if (s.scale < 1) s.scale = 1;
    if (s.glyphs_per_row < 1) s.glyphs_per_row = FONT_STANDARD_GLYPHS;
    const i32 cell_h = FONT_DESIGN_ROWS * s.scale;
    // Row 0 has the largest shift, so widening each cell by it keeps the slanted ink off the
    // frame.
    const i32 extra = slant_shift(s, 0);
    // Rounded up for a partly filled last row: 94 glyphs at 16 per row need 6 rows.
    const i32 rows = (FONT_STANDARD_GLYPHS + s.glyphs_per_row - 1) / s.glyphs_per_row;

    FontPicture pic;
    for (i32 row = 0; row < rows; ++row) {
        // Starts at 1 for the left frame column; each cell then adds its own width and the frame
        // column to its right. The built-in style's first row, A to P, comes to 1 + 78 + 16 = 95.
        i32 w = 1;
        for (i32 g = row * s.glyphs_per_row; g < (row + 1) * s.glyphs_per_row && g < FONT_STANDARD_GLYPHS; ++g)
            w += design_width(DESIGN[g]) * s.scale + extra + 1;
        if (w > pic.width) pic.width = w;
    }
    pic.height = 1 + rows * (cell_h + 1);
    // Everything starts as frame, so only the cells need painting. The unused end of a shorter row
    // stays frame, and the scanner finds no cells there.
    pic.pixels.assign(static_cast<size_t>(pic.width) * pic.height, s.frame);
    auto put = [&](i32 x, i32 y, u16 p) { pic.pixels[static_cast<size_t>(y) * pic.width + x] = p; };

    // The marker left of the first cell tells the scanner where the baseline is.
    put(0, FONT_DESIGN_BASELINE * s.scale, s.ink_top);
    for (i32 g = 0; g < FONT_STANDARD_GLYPHS; ++g) {
        // One frame row lies above each row of cells. At scale 1 and 16 per row, glyph 18 has its
        // top at 1 + 1 * 11 = 12.
        const i32 top = 1 + (g / s.glyphs_per_row) * (cell_h + 1);
        i32 left = 1;
        // The cell step must match the one in the width loop above, or cells would run into each
        // other or past the picture's edge.
        for (i32 k = g - g % s.glyphs_per_row; k < g; ++k) left += design_width(DESIGN[k]) * s.scale + extra + 1;
        const i32 dw = design_width(DESIGN[g]);
        const i32 cell_w = dw * s.scale + extra;
        // The ground covers the whole cell before any ink. The space's cell keeps nothing else,
        // and img_install_font takes the font's transparent colour from that cell's top-left
        // pixel.
        for (i32 y = 0; y < cell_h; ++y)
            for (i32 x = 0; x < cell_w; ++x) put(left + x, top + y, s.background);
        for (i32 y = 0; y < cell_h; ++y) {
            const i32 shift = slant_shift(s, y);
            const u16 ink = shade(s.ink_top, s.ink_bottom, y, cell_h);
            // Dividing by the scale turns each design pixel into a block of scale by scale, while
            // shift and shade change with every picture row, which keeps slants and shades smooth
            // at larger scales.
            for (i32 x = 0; x < dw * s.scale; ++x)
                if (design_ink(DESIGN[g], dw, y / s.scale, x / s.scale)) put(left + x + shift, top + y, ink);
        }
    }
    return pic;
}

std::vector<u8> img_font_picture_tga(const FontPicture& picture) {
    std::vector<u8> out(TGA_HEADER_SIZE + picture.pixels.size() * 2);
    img_tga_header(out.data(), picture.width, picture.height);
    // Pixels follow the header low byte first, as TGA stores 16-bit colours, whatever the host's
    // byte order.
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        out[TGA_HEADER_SIZE + i * 2] = static_cast<u8>(picture.pixels[i]);
        out[TGA_HEADER_SIZE + i * 2 + 1] = static_cast<u8>(picture.pixels[i] >> 8);
    }
    return out;
}

// With a null path img_load_font decodes these bytes and scans the result, so the built-in font
// goes through the same cell scan as one from disk.
std::vector<u8> img_builtin_font_tga() { return img_font_picture_tga(img_make_font_picture(img_builtin_font_style())); }

// Writes each entry low byte first, the order img_set_font_lookup puts together again: 62 becomes
// 3E 00 00 00. A count of 0 gives no bytes.
std::vector<u8> img_encode_font_lookup(const u32* entries, i32 count) {
    std::vector<u8> out;
    for (i32 i = 0; i < count; ++i)
        for (i32 b = 0; b < 4; ++b) out.push_back(static_cast<u8>(entries[i] >> (8 * b)));
    return out;
}

i32 img_write_font_lookup(const char* path, const u32* entries, i32 count) {
    const std::vector<u8> bytes = img_encode_font_lookup(entries, count);
    // A short write counts as failure. A file without entries has size 0, which
    // img_load_font_lookup treats like a missing one, leaving the built-in table in use.
    return plat_write_file(path, bytes.data(), static_cast<u32>(bytes.size())) == bytes.size() ? 1 : 0;
}
