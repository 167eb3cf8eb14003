#pragma once
// Bitmap fonts and text. A font is a 16-bit picture whose glyphs sit in cells
// framed by one colour; loading it scans the cells into a glyph table.
// Characters become glyph numbers through one shared lookup table. Texts are
// 8-bit strings whose control codes switch fonts and colours, set a drop
// shadow or edge smoothing, break lines and name characters by number.
#include "host/types.h"
#include "media/image.h"

constexpr i32 FONT_SLOTS = 16;
constexpr i32 FONT_FIRST_CODE = 32;  // lookup entry n is the glyph of code n + 32
constexpr i32 FONT_QUESTION_MARK = 63;  // drawn for codes the lookup does not hold
// The escape names codes with four hex digits, so no entry past 0xFFFF is reachable.
constexpr i32 FONT_LOOKUP_MAX = 0x10000 - FONT_FIRST_CODE;
constexpr i32 FONT_BUILTIN_LOOKUP_SIZE = 104;  // codes 32..135

// Text control bytes.
constexpr u8 TEXT_LINE_BREAK = 10;
constexpr u8 TEXT_RETURN = 13;
constexpr u8 TEXT_ESCAPE = 126;       // then four digits '0' + each 4-bit group of a code
constexpr u8 TEXT_LINE_BREAK_2 = 127;
constexpr u8 TEXT_FONT = 128;         // 128 + slot, then red, green, blue scale bytes
constexpr u8 TEXT_SKIP_ONE = 160;     // measuring skips these with one byte
constexpr u8 TEXT_TYPING = 161;       // then a count; written TEXT_SKIP_ONE when the count is 0
constexpr u8 TEXT_SHADOW = 170;       // 170 + on value, then dx, dy
constexpr u8 TEXT_SMOOTHING = 180;    // 180 + on value

// One glyph-table entry. Entry 0 is the header (cell height, picture width,
// baseline offset); entry n + 1 is glyph n's cell.
struct Glyph {
    u16 x;
    u16 y;
    u16 width;
    u16 height;
};
static_assert(sizeof(Glyph) == 8, "glyph table entries are 8 bytes");

struct FontSlot {
    ImageRecord picture;  // picture.image.y holds the cell height, the line height
    Glyph* glyphs;        // glyph_count + 1 entries, header first
    i32 glyph_count;      // the lookup's entry count when the font was loaded
    i32 tight;            // no blank column between glyphs
    u16 transparent;      // the top-left pixel of the space's cell
};

// What the drawers and measurers work with; the overlay and screens that
// must leave it as they found it copy the whole record.
struct TextState {
    i32 slot;
    i32 red, green, blue;  // colour scale, 256 = the picture's own colours
    i32 tight;
    i32 shadow_on;         // 0 off
    i32 shadow_dx, shadow_dy;
    i32 smoothing;         // 0 off
};

extern FontSlot font_table[FONT_SLOTS];
// How far below its top a line of the font stands on its baseline.
inline i32 font_baseline(const FontSlot& f) { return f.glyphs ? f.glyphs[0].width : 0; }
extern TextState text_state;
// Copied into a slot's tight flag when a font is loaded into it.
extern i32 img_font_tight_spacing;
// Left by every measurement for the page engine: the last line's width and
// the heights added by line breaks.
extern i32 text_last_line_width;
extern i32 text_break_height_total;

// --- The character-to-glyph table -------------------------------------------

// Loads "data\fonts\fontlook.bin", or the built-in table when it is missing.
void img_load_font_lookup();
// Takes a fontlook.bin image (u32 little-endian entries); 0 bytes gives an
// empty table. Returns the entry count.
i32 img_set_font_lookup(const u8* file, u32 size);
// The table in use and its entry count.
const u32* img_font_lookup(i32* count);
// Back to the built-in table; the loaded one's block is freed.
void img_free_font_lookup();
// The table used without fontlook.bin, in the glyph order of the standard
// font pictures: capitals, small letters, digits, then IMG_FONT_PUNCTUATION.
const u32* img_builtin_font_lookup();
constexpr i32 FONT_GLYPH_SMALL_A = 26;
constexpr i32 FONT_GLYPH_DIGITS = 52;
constexpr i32 FONT_GLYPH_PUNCTUATION = 62;
constexpr const char IMG_FONT_PUNCTUATION[] = ".,'\";:[]\\/-_()!@$%&*`~ #<>^{}=+?";
constexpr i32 FONT_STANDARD_GLYPHS = FONT_GLYPH_PUNCTUATION + sizeof IMG_FONT_PUNCTUATION - 1;  // 94

// --- Font slots ------------------------------------------------------------------

// Loads a font picture into a slot and scans its cells; a null path loads the
// built-in font. A missing picture is fatal (the image loader's error).
// Returns 1 when the slot is loaded.
i32 img_load_font(i32 slot, const char* path);
// Takes a picture already in memory (a tracked block, owned from now on).
i32 img_install_font(i32 slot, u16* pixels, i32 width, i32 height);
void img_free_font(i32 slot);
void img_free_all_fonts();
i32 img_font_loaded(i32 slot);

// --- Text state ------------------------------------------------------------------

// Makes a loaded slot current with a colour scale (256 = unchanged, 128 =
// half); an unloaded or unknown slot changes nothing.
void img_select_font(i32 slot, i32 r, i32 g, i32 b);
// Any pointer may be null.
void img_get_font_state(i32* slot, i32* r, i32* g, i32* b, i32* line_height);
// Stays off while the machine is too slow for it.
void img_set_text_smoothing(i32 on);
void img_set_text_shadow(i32 on, i32 dx, i32 dy);

// --- Drawing (y is the baseline; each returns the width of the last line) --

i32 img_draw_text(const char* text, i32 x, i32 y);          // clipped to the target
i32 img_draw_text_clipped(const char* text, i32 x, i32 y);  // clipped to the clip rectangle
// Clip rectangle; no shadow or smoothing: every byte from 128 up selects a
// font, and a carriage return ends the text.
i32 img_draw_text_plain(const char* text, i32 x, i32 y);
// Whole target; glyph pixels mixed half and half with the target, no colour
// scale; bytes from 128 up select fonts, a carriage return ends the text.
i32 img_draw_text_blended(const char* text, i32 x, i32 y);

// --- Measuring (current font) --------------------------------------------------

i32 img_text_width(const char* text);   // the widest line
// How far below the top of its line the current font stands on its baseline
// (0 without a font): a text whose top must be at row y is drawn at y + this.
i32 img_text_baseline();
i32 img_text_height(const char* text);  // line height x lines
// The measuring both use, starting in the given font (a slot's picture and
// glyph table); returns the widest line.
i32 img_layout_text(const char* text, const ImageRecord* font, const Glyph* glyphs);

// The text-box part of a page element.
constexpr i32 TEXT_BOX_LABEL_SIZE = 128;
struct TextBox {
    i32 width;
    i32 height;
    i32 x;
    i32 y;  // the top: the baseline less the font's baseline offset
    char label[TEXT_BOX_LABEL_SIZE];
    i32 flag;
};
// Measures the text (its first cut bytes when cut is above 0) into the box.
void img_measure_text_box(const char* text, i32 cut, i32 x, i32 y, const char* label, i32 flag, TextBox* box);

// "data\fonts\fontlook.bin" was found at start-up; the popups then take the
// large box.
extern i32 font_lookup_found;
