// Drawing and measuring texts in the hand-drawn small font: glyph placement,
// every control code, clipping, the four drawers, and texts that end inside
// a code's operands.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "font_fixture.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "media/timing_overlay.h"
#include "platform/display.h"
#include "platform/timers.h"

namespace text_test_cpp {

using namespace font_fixture;

namespace {

constexpr u16 PAPER = 0x2108;  // 8 in every channel
// The words are 5:5:5, red in the high bits: 's' is 2 in every channel, a quarter of the paper's
// 8, 'h' is 15 and 'S' is 20 in every channel, and 'l' is 30, 15 and 7, one level for each of
// three different scales.
const std::map<u16, char> legend = {
    {PAPER, '.'}, {INK, '#'}, {GREY, 'g'}, {0x0842, 's'}, {0x3DEF, 'h'}, {0x5294, 'S'}, {0x79E7, 'l'},
};

// A heap copy of exactly the text and its terminator, so reading past the
// end is caught.
std::unique_ptr<char[]> exact(const std::string& text) {
    auto p = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(p.get(), text.c_str(), text.size() + 1);
    return p;
}

}  // namespace

TEST(TextDrawing, GlyphsAndTheCodesThatPlaceThem) {
    struct Case {
        const char* what;
        std::string text;
        // The pen's advance, with the blank column after a glyph counted in: "AA" is 4 + 4 = 8,
        // and a carriage return adds 3, so "A\rA" is 4 + 3 + 4 = 11.
        i32 width;
        // The whole paper is compared, so a stray pixel beside the text fails too. In the shadow
        // case the copy moved by (1, 1) lies under the ink, and just its pixels in column 3 stay
        // visible.
        std::string picture;
    };
    // An escape is '~' and four digits, a digit being worth its character minus '0': "~00>9" gives
    // 14 and 9, code 0xE9, past the table. In "~004q" the 4 gives 0x40 and the 'q' gives 0x71 -
    // 0x30 = 0x41; joined bit by bit they remain 0x41, 'A', where a sum would give 0x81. Literals
    // are split before an 'A' because a hex escape takes all the hex digits after it: "\x01A"
    // would be the single byte 0x1A.
    const Case cases[] = {
        {"glyphs one blank column apart", "AA", 8,
         rows({"#.#.#.#.....", ".#...#......", "#.#.#.#.....", ".#...#......"})},
        {"a carriage return is a space", "A\rA", 11,
         rows({"#.#....#.#..", ".#......#...", "#.#....#.#..", ".#......#..."})},
        {"escape of a code", "~0041A", 8, rows({"#.#.#.#.....", ".#...#......", "#.#.#.#.....", ".#...#......"})},
        {"escape past the table: question mark", "~00>9A", 6,
         rows({"..#.#.......", "#..#........", "#.#.#.......", "...#........"})},
        {"escape of a control code: question mark", "~0001", 2,
         rows({"............", "#...........", "#...........", "............"})},
        {"escape with a stray digit: question mark", "~0@41", 2,
         rows({"............", "#...........", "#...........", "............"})},
        {"escape digit past '?' reaches into the group above: small q then 0x40 names A", "~004q", 4,
         rows({"#.#.........", ".#..........", "#.#.........", ".#.........."})},
        {"escape digit below '0' names no code: question mark", "~00/1", 2,
         rows({"............", "#...........", "#...........", "............"})},
        {"glyph number past the glyph table: question mark", "BA", 6,
         rows({"..#.#.......", "#..#........", "#.#.#.......", "...#........"})},
        {"glyph the picture never filled: nothing, one column", "CA", 5,
         rows({".#.#........", "..#.........", ".#.#........", "..#........."})},
        {"control bytes below 32 end the text", std::string("A\x01" "A", 3), 4,
         rows({"#.#.........", ".#..........", "#.#.........", ".#.........."})},
        {"smoothing code, then grey ink", "\xb5G", 2,
         rows({"............", "S...........", "S...........", "............"})},
        {"smoothing code read unsigned", "\xffG", 2,
         rows({"............", "S...........", "S...........", "............"})},
        {"grey ink unsmoothed", "G", 2, rows({"............", "g...........", "g...........", "............"})},
        {"shadow code", "\xab\x01\x01" "A", 4,
         rows({"#.#.........", ".#.s........", "#.#.........", ".#.s........"})},
        {"font code with colour scale", "\x80\xff\x80\x40" "A", 4,
         rows({"l.l.........", ".l..........", "l.l.........", ".l.........."})},
    };
    for (const Case& c : cases) {
        SmallFonts fonts;
        Paper paper(12, 4, PAPER);
        // The y given is the baseline, the glyph's lowest row here: 3 puts the four-row 'A' on
        // rows 0 to 3.
        EXPECT_EQ(img_draw_text(c.text.c_str(), 0, 3), c.width) << c.what;
        EXPECT_EQ(paper.show(legend), c.picture) << c.what;
    }
}

TEST(TextDrawing, CodesLeaveTheirStateBehind) {
    SmallFonts fonts;
    Paper paper(12, 4, PAPER);
    // Nothing but codes: slot 0 with its three scale bytes, a shadow of (2, 3), then smoothing 2.
    // What they set outlives the call, so a later text would start from it.
    img_draw_text("\x80\xff\x80\x40\xab\x02\x03\xb6", 0, 3);
    EXPECT_EQ(text_state.slot, 0);
    EXPECT_EQ(text_state.red, 255);
    EXPECT_EQ(text_state.green, 128);
    EXPECT_EQ(text_state.blue, 64);
    EXPECT_EQ(text_state.shadow_on, 1);
    EXPECT_EQ(text_state.shadow_dx, 2);
    EXPECT_EQ(text_state.shadow_dy, 3);
    EXPECT_EQ(text_state.smoothing, 2);
}

TEST(TextDrawing, LineBreaksReturnThePenAndTheLastLinesWidth) {
    for (const char* text : {"AA\nA", "AA\x7f" "A"}) {
        SmallFonts fonts;
        Paper paper(12, 8, PAPER);
        // A break takes the pen back to the x it was given, 1, not to 0, and four rows down. The
        // result is the last line's 4, while img_text_width below reports the widest line's 8.
        EXPECT_EQ(img_draw_text(text, 1, 3), 4);
        EXPECT_EQ(paper.show(legend), rows({".#.#.#.#....", "..#...#.....", ".#.#.#.#....", "..#...#.....",
                                            ".#.#........", "..#.........", ".#.#........", "..#........."}));
        EXPECT_EQ(img_text_width(text), 8);
    }
}

TEST(TextDrawing, AFontSwitchMovesTheLineByTheBaselineDifference) {
    SmallFonts fonts;
    Paper paper(12, 6, PAPER);
    // The low font's baseline is one row further down its cell.
    EXPECT_EQ(img_draw_text("A\x81\x80\x80\x80" "A", 0, 5), 8);
    // The first 'A' covers rows 2 to 5 and the second rows 0 to 3. The scale bytes 0x80 halve the
    // ink, 31 x 128 / 256 = 15, which is 'h' in the legend.
    EXPECT_EQ(paper.show(legend),
              rows({"....h.h.....", ".....h......", "#.#.h.h.....", ".#...h......", "#.#.........", ".#.........."}));
    EXPECT_EQ(text_state.slot, 1);
}

TEST(TextDrawing, BlackOnWhiteOnlyWithTheNeutralScale) {
    SmallFonts fonts;
    Paper paper(4, 4, INK);
    img_draw_text("A", 0, 3);
    EXPECT_EQ(paper.show({{INK, '#'}, {0, 'k'}}), rows({"k#k#", "#k##", "k#k#", "#k##"}));
    // The neutral scale is 256, one more than a byte can hold, so 255 already counts as a scale
    // and turns the black ink off.
    img_select_font(0, 255, 255, 255);
    img_draw_text("A", 0, 3);
    // The first text left this pixel black. Reading 30 shows that the second drew scaled white
    // over it: 31 x 255 / 256, rounded down.
    EXPECT_EQ(paper.at(0, 0), img_pixel(30, 30, 30));
}

TEST(TextDrawing, ClippedDrawersKeepToTheClipRectangle) {
    SmallFonts fonts;
    for (i32 drawer = 0; drawer < 3; ++drawer) {
        Paper paper(12, 4, PAPER);
        // Left and top belong to the rectangle, right and bottom do not: columns 2 to 5 of rows 1
        // and 2 stay. Of the second glyph that cuts the pixel in column 6 and the one in row 3.
        draw_target.clip_left = 2;
        draw_target.clip_right = 6;
        draw_target.clip_top = 1;
        draw_target.clip_bottom = 3;
        // The ordinary drawer heeds the paper's edges but not this rectangle, so its picture comes
        // out whole.
        if (drawer == 0) {
            img_draw_text("AA", 0, 3);
            EXPECT_EQ(paper.show(legend), rows({"#.#.#.#.....", ".#...#......", "#.#.#.#.....", ".#...#......"}));
        } else {
            drawer == 1 ? img_draw_text_clipped("AA", 0, 3) : img_draw_text_plain("AA", 0, 3);
            EXPECT_EQ(paper.show(legend), rows({"............", ".....#......", "..#.#.......", "............"}))
                << drawer;
        }
    }
}

TEST(TextDrawing, TextsHangingOffEveryEdgeAreCut) {
    SmallFonts fonts;
    Paper paper(4, 3, PAPER);
    img_set_text_shadow(1, 1, 1);
    // Glyphs start at columns -2, 2, 6 and 10, and the top row falls on row -1, so parts of the
    // first two are all that show.
    img_draw_text("AAAA", -2, 2);
    // The baselines are -5 and -1: both lines end just above the paper, and the lower one's shadow
    // reaches row 0 only at column 4, past the right edge.
    img_draw_text("A\nA", 2, -5);
    // A single pixel of this one lands on the paper, at column 3 of row 1.
    img_draw_text("A", 3, 4);
    EXPECT_EQ(paper.show(legend), rows({".s.#", "#.##", ".s.#"}));
}

// A page can place a text anywhere: at the ends of the i32 range its glyphs,
// shadows and further lines run off the paper instead of wrapping back onto
// it, and the width drawn is still the text's own.
TEST(TextDrawing, TextsAtTheEndsOfTheRangeStayOffThePaper) {
    SmallFonts fonts;
    Paper paper(4, 3, PAPER);
    img_set_text_shadow(1, 1, 1);
    // One glyph's advance or one line's height added to these leaves the i32 range, and signed
    // overflow is undefined in C++, so positions have to be checked or widened before they are
    // added up.
    const i32 lo = INT32_MIN, hi = INT32_MAX;
    const struct {
        i32 x, y;
    } places[] = {{hi, 2}, {hi - 1, hi}, {lo, lo}, {2, hi}, {2, lo}, {lo, 2}};
    for (const auto& at : places) {
        // The last line is as long as the first and longer than the middle one, so the drawn width
        // must be 8 even where no pixel was put down.
        EXPECT_EQ(img_draw_text("AA\nA\nAA", at.x, at.y), img_text_width("AA")) << at.x << ", " << at.y;
        img_draw_text_plain("AA\nAA", at.x, at.y);
        img_draw_text_blended("AA\nAA", at.x, at.y);
    }
    EXPECT_EQ(paper.show(legend), rows({"....", "....", "...."}));
    TextBox box{};
    img_measure_text_box("A\nA", -1, lo, lo, "x", 0, &box);
    EXPECT_EQ(box.x, lo);
    // A box's top lies three rows above the baseline, 20 giving 17 in the box test below. There is
    // no i32 three below the lowest, so y has to stay there.
    EXPECT_EQ(box.y, lo);
    EXPECT_GT(box.height, 0);
}

TEST(TextDrawing, PlainTextHasNoShadowNorSmoothingCodes) {
    SmallFonts fonts;
    Paper paper(12, 4, PAPER);
    img_set_text_shadow(1, 1, 1);
    // 0xAB selects a slot that does not exist and takes three bytes with it.
    EXPECT_EQ(img_draw_text_plain("\xab\x01\x01" "AA", 0, 3), 4);
    EXPECT_EQ(paper.show(legend), rows({"#.#.........", ".#..........", "#.#.........", ".#.........."}));
    // 0xB5 sets no smoothing in this drawer, and the 'A' behind it is not drawn either.
    EXPECT_EQ(img_draw_text_plain("\xb5" "A", 0, 3), 0);
    // A carriage return ends a plain text, where the ordinary drawer would leave a gap and reach
    // 11.
    EXPECT_EQ(img_draw_text_plain("A\rA", 0, 3), 4);
    EXPECT_EQ(text_state.smoothing, 0);
}

TEST(TextDrawing, BlendedTextMixesHalfAndHalfWithoutTheScale) {
    SmallFonts fonts;
    Paper paper(12, 4, PAPER);
    // A scale this dark would show at once if the blended drawer applied it.
    img_select_font(0, 10, 10, 10);
    EXPECT_EQ(img_draw_text_blended("AG\rA", 0, 3), 6);
    // Half paper and half ink, rounded down: (8 + 31) / 2 = 19 for white. The carriage return ends
    // this text too, so the width is 4 + 2 = 6.
    const u16 white_mix = img_pixel(19, 19, 19), grey_mix = img_pixel(12, 12, 12);
    EXPECT_EQ(paper.show({{PAPER, '.'}, {white_mix, 'w'}, {grey_mix, 'g'}}),
              rows({"w.w.........", ".w..g.......", "w.w.g.......", ".w.........."}));
}

TEST(TextDrawing, NothingIsDrawnWithoutAFont) {
    SmallFonts fonts;
    img_free_all_fonts();
    Paper paper(4, 4, PAPER);
    EXPECT_EQ(img_draw_text("AA\nA", 0, 3), 0);
    EXPECT_EQ(img_text_width("AA"), 0);
    // Zero, not one line: with a font loaded even an empty text is 4 high.
    EXPECT_EQ(img_text_height("AA"), 0);
    EXPECT_EQ(img_draw_text(nullptr, 0, 3), 0);
    EXPECT_EQ(paper.show(legend), rows({"....", "....", "....", "...."}));
}

TEST(TextEnds, CodesCutShortByTheEndOfTheTextEndIt) {
    // Each text stops at a different operand: an escape wants four digits, a font code three
    // bytes, 0xAB two and 0xA0 one. The 'A' in front must still count, and the unfinished code
    // must add nothing to its 4.
    const char* texts[] = {"A~", "A~0", "A~00", "A~004", "A\x80", "A\x80\xff", "A\x80\xff\x80",
                           "A\xab", "A\xab\x01", "A\xa0"};
    for (const char* t : texts) {
        SmallFonts fonts;
        Paper paper(12, 4, PAPER);
        const auto text = exact(t);
        EXPECT_EQ(img_draw_text(text.get(), 0, 3), 4) << t;
        EXPECT_EQ(img_draw_text_plain(text.get(), 0, 3), 4) << t;
        EXPECT_EQ(img_draw_text_blended(text.get(), 0, 3), 4) << t;
        EXPECT_EQ(img_text_width(text.get()), 4) << t;
        EXPECT_EQ(text_state.slot, 0);
    }
}

TEST(TextMeasuring, WidthsHeightsAndWhatIsLeftForThePageEngine) {
    struct Case {
        const char* what;
        std::string text;
        i32 width, height, last, breaks;
    };
    // Height is the break heights plus one line: "\n\nA" has two breaks, 8, and so 12 in all.
    // Unlike drawing, measuring stops at a carriage return, which makes "A\rAAA" 4 wide.
    const Case cases[] = {
        {"empty", "", 0, 4, 0, 0},
        {"one glyph", "A", 4, 4, 4, 0},
        {"widest line wins", "AA\nA", 8, 8, 4, 4},
        {"second break code", "A\x7f" "AAA", 12, 8, 12, 4},
        {"two breaks", "\n\nA", 4, 12, 4, 8},
        {"a carriage return ends the measurement", "A\rAAA", 4, 4, 4, 0},
        {"escape", "~0041A", 8, 4, 8, 0},
        {"escaped control code", "~0001", 2, 4, 2, 0},
        {"escape digit past '?' reaching into the group above", "~004q", 4, 4, 4, 0},
        {"question mark for a code past the table", "~00>9", 2, 4, 2, 0},
        {"question mark for a glyph past the glyph table", "B", 2, 4, 2, 0},
        {"unfilled glyph", "C", 1, 4, 1, 0},
        {"font code and three bytes", "\x80\xff\x80\x40" "A", 4, 4, 4, 0},
        {"codes 160..169 take one byte", "\xa0\x41" "A", 4, 4, 4, 0},
        {"shadow code and two bytes", "\xab\x41\x41" "A", 4, 4, 4, 0},
        {"smoothing code alone", "\xb5\xff" "A", 4, 4, 4, 0},
    };
    for (const Case& c : cases) {
        SmallFonts fonts;
        EXPECT_EQ(img_text_width(c.text.c_str()), c.width) << c.what;
        // The width call leaves this and the break height behind in globals, so they are read
        // before another text function runs.
        EXPECT_EQ(text_last_line_width, c.last) << c.what;
        EXPECT_EQ(text_break_height_total, c.breaks) << c.what;
        EXPECT_EQ(img_text_height(c.text.c_str()), c.height) << c.what;
        // The font's picture and glyphs are handed over directly here, and the width must match
        // the one found through the current slot.
        EXPECT_EQ(img_layout_text(c.text.c_str(), &font_table[0].picture, font_table[0].glyphs), c.width) << c.what;
    }
}

TEST(TextMeasuring, MeasuringAgreesWithDrawing) {
    SmallFonts fonts;
    Paper paper(40, 12, PAPER);
    for (const char* t : {"AGBA", "A\rA", "~0041~00>9", "\x80\xff\xff\xff" "AA", "C\nAAA\nA"}) {
        const i32 drawn = img_draw_text(t, 0, 3);
        img_text_width(t);
        // The drawer returns the last line's width, hence the comparison with that and not with
        // the widest line. The carriage return text is the exception: it draws 11 wide but
        // measures 4.
        EXPECT_EQ(text_last_line_width, t[1] == '\r' ? 4 : drawn) << t;
    }
}

TEST(TextMeasuring, FontCodesSwitchTheMeasuringFontOnly) {
    SmallFonts fonts(1);
    ASSERT_TRUE(img_load_font(1, "data\\fonts\\low.tga"));
    // Slot 0 is tight, slot 1 is not.
    EXPECT_EQ(img_text_width("AA\x81\x80\x80\x80" "AA"), 14);
    // The code in the text chose slot 1 for the measuring alone: 6 in tight slot 0 and 8 in slot 1
    // made the 14, and the drawing state keeps its slot and its neutral 256.
    EXPECT_EQ(text_state.slot, 0);
    EXPECT_EQ(text_state.red, 256);
    // 0x85 names slot 5, which holds no font, so the text goes on in the tight font: 6 + 6. The
    // three bytes are still skipped.
    EXPECT_EQ(img_text_width("AA\x85\x80\x80\x80" "AA"), 12);
}

TEST(TextMeasuring, TextBoxesTakeTheCutTheTopAndTheLabel) {
    SmallFonts fonts;
    TextBox box{};
    // The second argument cuts the text to its first two characters, 2 x 4 = 8 wide; a cut of 0,
    // further down, measures the whole text.
    img_measure_text_box("AAAA", 2, 10, 20, "link", 7, &box);
    EXPECT_EQ(box.width, 8);
    EXPECT_EQ(box.height, 4);
    EXPECT_EQ(box.x, 10);
    EXPECT_EQ(box.y, 17);
    EXPECT_STREQ(box.label, "link");
    EXPECT_EQ(box.flag, 7);
    img_measure_text_box("AAAA\nA", 0, 0, 0, nullptr, 0, &box);
    EXPECT_EQ(box.width, 16);
    EXPECT_EQ(box.height, 8);
    EXPECT_STREQ(box.label, "");
    // A cut inside an escape ends the text there.
    img_measure_text_box("A~0041", 3, 0, 0, std::string(300, 'x').c_str(), 0, &box);
    EXPECT_EQ(box.width, 4);
    // The string passed as label was a temporary and is gone by now, so the box must hold its own
    // copy, shortened to leave room for the terminator.
    EXPECT_EQ(std::strlen(box.label), static_cast<size_t>(TEXT_BOX_LABEL_SIZE - 1));
}

TEST(TextDrawing, TheBuiltInFontDrawsItsDesignThroughTheBuiltInTable) {
    TempFolder folder;
    plat_reset_archive();
    img_load_font_lookup();
    img_free_all_fonts();
    ASSERT_TRUE(img_load_font(0, nullptr));
    img_select_font(0, 256, 256, 256);
    struct Case {
        char c;
        i32 glyph;
    };
    // '|' and '=' share glyph 91, so the table may send several characters to one glyph.
    for (const Case& k : {Case{'H', 7}, Case{'g', 32}, Case{'7', 59}, Case{'|', 91}, Case{'=', 91}, Case{'@', 77}}) {
        Paper paper(8, 10, PAPER);
        const char text[] = {k.c, 0};
        const std::string art = img_font_design_glyph(k.glyph);
        // The design is one string with its rows parted by '|', so the first '|' gives the glyph's
        // width.
        const i32 w = static_cast<i32>(art.find('|'));
        EXPECT_EQ(img_draw_text(text, 0, 8), w + 1) << k.c;
        // The design's rows start one below the cell's top, and the cell's
        // top sits 8 rows above the baseline.
        for (i32 y = 0; y < 10; ++y)
            for (i32 x = 0; x < 8; ++x) {
                // A row takes w + 1 characters, separator included: with w = 5, pixel (3, 2) is at
                // 1 x 6 + 3 = 9. For y = 0 the product wraps to a huge unsigned number, which the
                // y >= 1 test below keeps from being used.
                const size_t at = static_cast<size_t>(y - 1) * (w + 1) + x;
                // x < w keeps the separator and the next row out, and the size check makes rows
                // the design does not have plain paper.
                const bool ink = y >= 1 && x < w && at < art.size() && art[at] == '#';
                EXPECT_EQ(paper.at(x, y), ink ? INK : PAPER) << k.c << " at " << x << "," << y;
            }
    }
    img_free_all_fonts();
}

TEST(TextDrawing, AStateNamingNoFontDrawsNothing) {
    SmallFonts fonts;
    Paper paper(4, 4, PAPER);
    text_state.slot = 77;
    // The two glyphs before the code have no font and add nothing. The code then selects slot 0,
    // and the 'A' after it alone makes the 4.
    EXPECT_EQ(img_draw_text("A\nA\x80\x80\x80\x80" "A", 0, 3), 4);
    EXPECT_EQ(text_state.slot, 0);
    // Slots below zero need their own check: a test against the upper end alone would let -3 index
    // in front of the table.
    text_state.slot = -3;
    EXPECT_EQ(img_draw_text("A\nA", 0, 3), 0);
    EXPECT_EQ(img_text_height("A\nA"), 0);
}

TEST(TimingOverlay, DrawsInFontZeroAndLeavesTheTextStateAsItWas) {
    SmallFonts fonts;
    Paper paper(400, 24, PAPER);
    // Scale, slot, shadow and smoothing are all set to values the overlay does not want, so a
    // setting that leaks into its lines or is not put back shows up.
    img_select_font(1, 10, 20, 30);
    img_set_text_shadow(1, 2, 3);
    text_state.smoothing = 4;
    const TextState before = text_state;
    plat_set_timer_label(33, "A");
    plat_set_timer_value(33, 7);
    plat_draw_timing_overlay();
    // Timer values are global, so this one is cleared again for the tests that follow.
    plat_set_timer_value(33, 0);
    EXPECT_EQ(std::memcmp(&text_state, &before, sizeof before), 0);
    // Plain white lines: no shadow, no smoothing.
    i32 white = 0, shadowed = 0;
    for (u16 p : paper.px) {
        // White comes out as 30, not 31, as it does under a scale of 255. Adding the comparison
        // counts 1 for a match.
        white += p == img_pixel(30, 30, 30);
        shadowed += p == 0x0842;
    }
    EXPECT_GT(white, 0);
    EXPECT_EQ(shadowed, 0);
}

// The demo's font 0 is taller than 8 pixels: its overlay lines stand a line
// of the font apart, each a band of its own, none drawn into another.
TEST(TimingOverlay, LinesOfATallFontDoNotRunIntoEachOther) {
    TempFolder folder;
    ASSERT_TRUE(copy_demo_data(folder.root()));
    img_free_all_fonts();
    ASSERT_TRUE(img_load_font(0, "data\\fonts\\font10.tga"));
    i32 line_height = 0;
    img_select_font(0, 256, 256, 256);
    img_get_font_state(nullptr, nullptr, nullptr, nullptr, &line_height);
    // With a line of 8 pixels or less the test would prove nothing, so it stops here.
    ASSERT_GT(line_height, 8);
    Paper paper(400, 80, PAPER);
    plat_set_timer_label(33, "Resolution Per Frame");
    plat_set_timer_value(33, 16);
    plat_set_timer_label(32, "Map Blocked");
    plat_set_timer_value(32, 2);
    plat_draw_timing_overlay();
    plat_set_timer_value(33, 0);
    plat_set_timer_value(32, 0);
    // A band is a run of rows with ink in them. Lines that overlap or touch merge into one band,
    // so the count falls short unless a blank row parts them.
    i32 bands = 0;
    bool in_band = false;
    for (i32 y = 0; y < paper.h; ++y) {
        bool ink = false;
        for (i32 x = 0; x < paper.w && !ink; ++x) ink = paper.at(x, y) != PAPER;
        if (ink && !in_band) ++bands;
        in_band = ink;
    }
    // Two timers are set above, and the overlay is expected to draw one line more than those.
    EXPECT_EQ(bands, 3) << "three lines, each apart from the next" << paper.show({{PAPER, '.'}});
    img_free_all_fonts();
}

}  // namespace text_test_cpp
