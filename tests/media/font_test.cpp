// The character-to-glyph table, the cell scanner, the font slots and our
// own font pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "font_fixture.h"
#include "media/font.h"
#include "media/font_writer.h"
#include "media/image.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/timers.h"
#include "support/harness.h"

namespace font_test_cpp {

using namespace font_fixture;

namespace {

// Codes index the table from 32, the space, so 'A' (65) is read at entry 33. A code past the end
// gives 0xFFFFFFFF instead of a read beyond the table, so a table that is too short shows up as a
// plain mismatch. Callers must pass 32 or more.
u32 glyph_of(i32 code) {
    i32 count = 0;
    const u32* t = img_font_lookup(&count);
    return code - 32 < count ? t[code - 32] : 0xFFFFFFFF;
}

}  // namespace

// The 104 built-in entries cover codes 32 to 135. Several codes may share a glyph: '=' and '|'
// both give 91, and 127 and 135 give 84, the same as the space.
TEST(FontLookup, WithoutTheFileTheBuiltInOrderIsUsed) {
    TempFolder folder;
    plat_reset_archive();
    img_load_font_lookup();
    i32 count = 0;
    img_font_lookup(&count);
    EXPECT_EQ(count, 104);
    struct Case {
        i32 code;
        u32 glyph;
    };
    const Case cases[] = {{'A', 0},  {'Z', 25}, {'a', 26}, {'z', 51}, {'0', 52}, {'9', 61}, {'.', 62}, {',', 63},
                          {'"', 65}, {'\\', 70}, {'(', 74}, {'~', 83}, {' ', 84}, {'=', 91}, {'|', 91}, {'?', 93},
                          {127, 84}, {135, 84}};
    for (const Case& c : cases) EXPECT_EQ(glyph_of(c.code), c.glyph) << c.code;
}

TEST(FontLookup, FileEntriesAreLittleEndianWordsAndAPartWordIsDropped) {
    TempFolder folder;
    plat_reset_archive();
    // The length of 10 must be given, because the text holds zero bytes and would otherwise end
    // after the first one. Ten bytes make two whole words with two bytes left over.
    folder.write("data/fonts/fontlook.bin", std::string("\x05\x00\x00\x00\x01\x02\x03\x04\x09\x09", 10));
    img_load_font_lookup();
    i32 count = 0;
    const u32* t = img_font_lookup(&count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(t[0], 5u);
    EXPECT_EQ(t[1], 0x04030201u);
    // A reload without the file goes back to the built-in table.
    std::remove("data/fonts/fontlook.bin");
    img_load_font_lookup();
    img_font_lookup(&count);
    EXPECT_EQ(count, 104);
}

TEST(FontLookup, EntriesNoEscapeCanReachAreNotKept) {
    std::vector<u8> big(static_cast<size_t>(FONT_LOOKUP_MAX + 10) * 4, 0);
    // The input is ten entries longer than the limit, and the return value is the number kept. The
    // next call passes 3 bytes, less than one entry, so nothing is kept.
    EXPECT_EQ(img_set_font_lookup(big.data(), static_cast<u32>(big.size())), FONT_LOOKUP_MAX);
    EXPECT_EQ(img_set_font_lookup(big.data(), 3), 0);
    // The calls above replaced the table that other tests share, so it is loaded afresh here.
    img_load_font_lookup();
}

TEST(FontScanner, CellsHeaderAndBaselineComeFromThePicture) {
    SmallFonts fonts;
    const FontSlot& f = font_table[0];
    // The count follows the 40 codes of the lookup, not the four cells drawn. Glyph 4 therefore
    // has an entry, but one that is all zeros.
    ASSERT_EQ(f.glyph_count, 40);
    const Glyph header = f.glyphs[0];
    EXPECT_EQ(header.x, 4);      // cell height
    EXPECT_EQ(header.y, 14);     // picture width
    EXPECT_EQ(header.width, 3);  // baseline offset
    // Each row is x, y, width, height inside the frame lines. The X-like glyph starts after the
    // frame column at 3 and covers columns 4 to 6, hence {4, 1, 3, 4}. Entry 0 of the slot is the
    // header, so glyph g is found at g + 1.
    const Glyph expected[] = {{1, 1, 2, 4}, {4, 1, 3, 4}, {8, 1, 1, 4}, {10, 1, 1, 4}, {0, 0, 0, 0}};
    for (i32 g = 0; g < 5; ++g) {
        EXPECT_EQ(f.glyphs[g + 1].x, expected[g].x) << g;
        EXPECT_EQ(f.glyphs[g + 1].y, expected[g].y) << g;
        EXPECT_EQ(f.glyphs[g + 1].width, expected[g].width) << g;
        EXPECT_EQ(f.glyphs[g + 1].height, expected[g].height) << g;
    }
    EXPECT_EQ(f.picture.image.y, 4);  // the line height
    EXPECT_EQ(f.transparent, GROUND);
    EXPECT_EQ(font_table[1].glyphs[0].width, 4);
    // The glyph pixels and the marker are all still there after the scan.
    i32 w = 0, h = 0;
    const std::vector<u16> file = pixels_of(small_font(), &w, &h);
    ASSERT_EQ(f.picture.image.width, w);
    EXPECT_EQ(std::memcmp(f.picture.image.pixels, file.data(), file.size() * 2), 0);
    i32 slot = -1, r = 0, g = 0, b = 0, line = 0;
    img_get_font_state(&slot, &r, &g, &b, &line);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(line, 4);
}

TEST(FontScanner, WithoutAMarkerTheBaselineIsTheCellHeight) {
    SmallFonts fonts;
    write_picture("data\\fonts\\nomark.tga", {"+++++", "+#.++", "+.#++", "+++++"});
    ASSERT_TRUE(img_load_font(2, "data\\fonts\\nomark.tga"));
    EXPECT_EQ(font_table[2].glyphs[0].x, 2);
    EXPECT_EQ(font_table[2].glyphs[0].width, 2);
}

TEST(FontScanner, OnlyAsManyGlyphsAsTheLookupHasCodesAreScanned) {
    SmallFonts fonts;
    // Three codes: the last glyph lands in the table's last entry, behind the header.
    use_lookup({0, 1, 2});
    ASSERT_TRUE(img_load_font(3, "data\\fonts\\small.tga"));
    const FontSlot& f = font_table[3];
    EXPECT_EQ(f.glyph_count, 3);
    EXPECT_EQ(f.glyphs[3].x, 8);
    EXPECT_EQ(f.glyphs[3].width, 1);
    // With an empty lookup the load still succeeds, but no cell is scanned and the line height
    // stays 0.
    img_set_font_lookup(nullptr, 0);
    ASSERT_TRUE(img_load_font(3, "data\\fonts\\small.tga"));
    EXPECT_EQ(font_table[3].glyph_count, 0);
    EXPECT_EQ(font_table[3].picture.image.y, 0);
}

// A picture one pixel wide makes the load return false and leaves the slot empty, whereas a
// missing file ends the program.
TEST(FontSlots, PicturesTooNarrowForAFrameColourAreRefused) {
    SmallFonts fonts;
    write_picture("data\\fonts\\thin.tga", {"+", "."});
    EXPECT_FALSE(img_load_font(2, "data\\fonts\\thin.tga"));
    EXPECT_FALSE(img_font_loaded(2));
}

TEST(FontSlots, SelectingAnUnloadedOrUnknownSlotChangesNothing) {
    SmallFonts fonts;
    img_select_font(1, 10, 20, 30);
    // The fixture fills only slots 0 and 1, so 5 and 15 are empty, and -1 and 41 lie outside the
    // table. Neither the slot nor the colour set just before may change.
    for (i32 slot : {5, 15, 16, -1, 41}) {
        img_select_font(slot, 1, 2, 3);
        EXPECT_EQ(text_state.slot, 1) << slot;
        EXPECT_EQ(text_state.red, 10);
    }
    img_free_font(1);
    EXPECT_FALSE(img_font_loaded(1));
    EXPECT_TRUE(img_font_loaded(0));
    EXPECT_FALSE(img_load_font(16, "data\\fonts\\small.tga"));
    img_free_font(99);
}

// The fixture sets the global flag only around its two loads and clears it before selecting slot
// 0. The 1 in text_state must therefore come from the slot, not from the global. Slot 2 is loaded
// after the clearing and gets 0.
TEST(FontSlots, TheTightFlagIsTakenAtLoadAndOnSelection) {
    SmallFonts fonts(1);
    EXPECT_EQ(font_table[0].tight, 1);
    EXPECT_EQ(text_state.tight, 1);
    ASSERT_TRUE(img_load_font(2, "data\\fonts\\small.tga"));
    EXPECT_EQ(font_table[2].tight, 0);
    img_select_font(2, 256, 256, 256);
    EXPECT_EQ(text_state.tight, 0);
}

TEST(FontSlots, AMissingPictureIsFatal) {
    SmallFonts fonts;
    ExitGuard guard;
    EXPECT_EQ(exit_code_of([] { img_load_font(2, "data\\fonts\\nothere.tga"); }), 1);
}

TEST(FontSlots, FontBlocksSurviveTheShellsBulkFree) {
    SmallFonts fonts;
    // The font is loaded while the shell's tag is current, then everything under that tag is
    // freed. Its glyph table and pixels must still be readable, so neither may be allocated under
    // the caller's tag.
    const i32 tag = plat_set_alloc_tag(ALLOC_TAG_SHELL);
    ASSERT_TRUE(img_load_font(2, "data\\fonts\\small.tga"));
    plat_free_tagged(ALLOC_TAG_SHELL);
    plat_set_alloc_tag(tag);
    ASSERT_TRUE(img_font_loaded(2));
    EXPECT_EQ(font_table[2].glyphs[2].width, 3);
    EXPECT_EQ(font_table[2].picture.image.pixels[1], FRAME);
}

// The limit is inclusive: a rating of 266.0 allows smoothing, while at 265.9 the request is
// ignored. Both values are global, so they are put back at the end.
TEST(TextSmoothing, StaysOffOnSlowMachines) {
    const f32 saved = cpu_rating;
    cpu_rating = 265.9f;
    img_set_text_smoothing(1);
    EXPECT_EQ(text_state.smoothing, 0);
    cpu_rating = 266.0f;
    img_set_text_smoothing(1);
    EXPECT_EQ(text_state.smoothing, 1);
    img_set_text_smoothing(0);
    cpu_rating = saved;
}

TEST(FontDesign, EveryGlyphIsARectangleOfSevenOrNineRows) {
    for (i32 g = 0; g < FONT_STANDARD_GLYPHS; ++g) {
        const std::string art = img_font_design_glyph(g);
        size_t width = art.find('|');
        i32 rows = 1;
        // Rows are separated by '|', so there is one more row than there are bars. The step of at
        // moves past the bar just found; without it the same bar would be found forever.
        for (size_t at = 0; (at = art.find('|', at)) != std::string::npos; ++at) ++rows;
        EXPECT_TRUE(rows == 7 || rows == 9) << g;
        // A glyph 5 wide with 7 rows needs 35 cells and 6 bars, 41 characters in all.
        EXPECT_EQ(art.size(), width * rows + rows - 1) << g;
    }
    EXPECT_EQ(img_font_design_glyph(FONT_STANDARD_GLYPHS), nullptr);
}

TEST(FontDesign, OurPicturesScanBackToEveryGlyph) {
    TempFolder folder;
    plat_reset_archive();
    img_load_font_lookup();
    struct Case {
        i32 scale, slant;
    };
    for (const Case& c : {Case{1, 0}, Case{2, 3}, Case{4, 0}}) {
        FontPictureStyle style = img_builtin_font_style();
        style.scale = c.scale;
        style.slant = c.slant;
        style.ink_bottom = 0x2108;
        const FontPicture pic = img_make_font_picture(style);
        // The installed font keeps its pixels in a plat_alloc block, so the picture is copied out
        // of the vector first. The test does not free the block itself; it only frees the slot at
        // the end.
        u16* px = static_cast<u16*>(plat_alloc(static_cast<i32>(pic.pixels.size() * 2)));
        std::memcpy(px, pic.pixels.data(), pic.pixels.size() * 2);
        ASSERT_TRUE(img_install_font(4, px, pic.width, pic.height));
        const FontSlot& f = font_table[4];
        EXPECT_EQ(f.glyphs[0].x, 10 * c.scale);
        EXPECT_EQ(f.glyphs[0].width, 8 * c.scale);
        // Slanting widens every cell by the shift over the rows above the baseline. At scale 2 and
        // slant 3 that is (16 - 1) / 3 = 5, so a design 5 wide scans as 15. A slant of 0 means
        // upright and must not reach the division.
        const i32 extra = c.slant ? (8 * c.scale - 1) / c.slant : 0;
        for (i32 g = 0; g < FONT_STANDARD_GLYPHS; ++g) {
            const std::string art = img_font_design_glyph(g);
            EXPECT_EQ(f.glyphs[g + 1].width, static_cast<i32>(art.find('|')) * c.scale + extra) << g;
        }
        // The entry after the last drawn glyph stays empty, which shows that the scan found no
        // extra cells.
        EXPECT_EQ(f.glyphs[FONT_STANDARD_GLYPHS + 1].width, 0);
        EXPECT_EQ(f.transparent, style.background);
    }
    img_free_font(4);
}

TEST(FontDesign, TheBuiltInFontLoadsWithoutAFile) {
    TempFolder folder;
    plat_reset_archive();
    img_load_font_lookup();
    // A null path selects the built-in picture. The glyph numbers checked below follow the
    // built-in lookup order, where 'a' is 26 and the space 84, each one entry further on because
    // of the header.
    ASSERT_TRUE(img_load_font(5, nullptr));
    const FontSlot& f = font_table[5];
    EXPECT_EQ(f.picture.image.y, 10);
    EXPECT_EQ(f.glyphs[0].width, 8);
    EXPECT_EQ(f.glyphs[26 + 1].width, 5);  // small a
    EXPECT_EQ(f.glyphs[84 + 1].width, 3);  // the space
    img_free_font(5);
}

}  // namespace font_test_cpp
