// Rectangle fills and tints, the grid, the box, the selection brackets and the
// border frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/blit.h"
#include "media/draw_target.h"
#include "media/image.h"
#include "platform/memory.h"
#include "support/harness.h"

namespace rects_test_cpp {

namespace {

// Points the one global draw_target at its own pixels, with the clip rectangle set to the whole
// canvas, and empties it again on destruction. The newest Canvas therefore takes over the drawing,
// and when an inner one ends nothing is set, even if an outer one is still alive.
struct Canvas {
    i32 w, h;
    std::vector<u16> px;
    Canvas(i32 width, i32 height, u16 fill = 0) : w(width), h(height), px(width * height, fill) {
        draw_target = DrawTarget{px.data(), px.data(), w, h, 0, 0, w, h};
    }
    ~Canvas() { draw_target = DrawTarget{}; }
    // Rows follow each other without padding. There is no range check, so x and y must lie on the
    // canvas.
    u16 at(i32 x, i32 y) const { return px[y * w + x]; }
    // One character a pixel, from a legend of colours.
    std::string picture(const std::vector<std::pair<u16, char>>& legend) const {
        std::string out;
        for (i32 y = 0; y < h; ++y) {
            for (i32 x = 0; x < w; ++x) {
                // A colour that the legend lacks shows as '?', so a stray pixel breaks the
                // comparison instead of passing for background.
                char c = '?';
                for (const auto& [colour, ch] : legend)
                    if (at(x, y) == colour) c = ch;
                out += c;
            }
            out += '\n';
        }
        return out;
    }
};

// Ends each row with a newline, as Canvas::picture does, so the two strings compare directly.
std::string lines(std::initializer_list<const char*> rows) {
    std::string out;
    for (const char* r : rows) (out += r) += '\n';
    return out;
}

struct Rect {
    i32 x, y, w, h;
};
// In order: wholly on the 10 x 8 target, over the top left, over the bottom right, wider than the
// target, no width, negative height, and wholly off to the right. For example {7, 5, 10, 10}
// leaves only columns 7..9 and rows 5..7 to draw.
const Rect rects[] = {{2, 1, 4, 3}, {-3, -2, 6, 5}, {7, 5, 10, 10}, {-5, 2, 30, 1}, {3, 3, 0, 2}, {3, 3, 2, -1}, {20, 0, 3, 3}};

// Right and bottom are exclusive, so a width or height of zero or less holds no pixel, and such
// rectangles are expected to change nothing.
bool inside(const Rect& r, i32 x, i32 y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

}  // namespace

TEST(Rects, FillAndClearCoverExactlyTheRectangleOnTheTarget) {
    for (const Rect& r : rects) {
        // The background differs from both the fill colour and the 0 that clearing writes, so a
        // pixel missed or touched by mistake shows in either pass.
        Canvas c(10, 8, 0x1111);
        img_fill_rect(r.x, r.y, r.w, r.h, 0x7C00);
        for (i32 y = 0; y < 8; ++y)
            for (i32 x = 0; x < 10; ++x) EXPECT_EQ(c.at(x, y), inside(r, x, y) ? 0x7C00 : 0x1111) << x << "," << y;
        img_clear_rect(r.x, r.y, r.w, r.h);
        for (i32 y = 0; y < 8; ++y)
            for (i32 x = 0; x < 10; ++x) EXPECT_EQ(c.at(x, y), inside(r, x, y) ? 0 : 0x1111);
    }
}

TEST(Rects, TintAddsToEachChannelAndHoldsItTo0Through31) {
    // The amounts are signed and may be far past the channel range. In the second case 30 + 4 is
    // held to 31, 2 - 40 to 0 and 31 + 1 to 31. The third shows that bit 15 is dropped even when
    // all amounts are 0.
    struct Case {
        u16 before;
        i32 dr, dg, db;
        u16 after;
    } cases[] = {
        {img_pixel(10, 10, 10), 5, -5, 0, img_pixel(15, 5, 10)},
        {img_pixel(30, 2, 31), 4, -40, 1, img_pixel(31, 0, 31)},
        {0x8000 | img_pixel(1, 2, 3), 0, 0, 0, img_pixel(1, 2, 3)},
        {0, -1, 100, -100, img_pixel(0, 31, 0)},
    };
    for (const Case& k : cases) {
        Canvas c(4, 4, k.before);
        img_tint_rect(1, 1, 2, 2, k.dr, k.dg, k.db);
        // The tinted square runs from (1, 1) to (2, 2). Its two end corners must change, and their
        // diagonal neighbours outside it must not.
        EXPECT_EQ(c.at(1, 1), k.after);
        EXPECT_EQ(c.at(2, 2), k.after);
        EXPECT_EQ(c.at(0, 0), k.before);
        EXPECT_EQ(c.at(3, 3), k.before);
    }
}

TEST(Rects, ClippedTintStaysInsideTheClipRectangle) {
    for (const Rect& r : rects) {
        Canvas c(10, 8, img_pixel(4, 4, 4));
        // Has to follow the Canvas, whose constructor sets the clip rectangle back to the whole
        // target. The clip here is columns 3..6 and rows 2..6.
        img_set_clip_rect(3, 2, 4, 5);
        img_tint_rect_clipped(r.x, r.y, r.w, r.h, 1, 2, 3);
        const Rect clip{3, 2, 4, 5};
        for (i32 y = 0; y < 8; ++y)
            for (i32 x = 0; x < 10; ++x)
                EXPECT_EQ(c.at(x, y), inside(r, x, y) && inside(clip, x, y) ? img_pixel(5, 6, 7) : img_pixel(4, 4, 4));
    }
}

TEST(Rects, GridLinesStartAtTheFirstMultipleAndSpareTheBorder) {
    Canvas c(10, 7);
    // Columns 3, 6, 9 and rows 2, 4, 6 get lines, and 255 becomes the full channel value 31.
    // Verticals run over rows 1..5 and horizontals over columns 1..8, so the crossing at (9, 6)
    // stays empty although both lines are drawn.
    img_draw_grid(3, 2, 255, 0, 0);
    EXPECT_EQ(c.picture({{0, '.'}, {0x7C00, 'R'}}), lines({
                                                        "..........",
                                                        "...R..R..R",
                                                        ".RRRRRRRRR",
                                                        "...R..R..R",
                                                        ".RRRRRRRRR",
                                                        "...R..R..R",
                                                        ".RRRRRRRR.",
                                                    }));
    Canvas d(5, 5);
    img_draw_grid(0, -1, 255, 255, 255);  // no step, no lines (and no endless loop)
    EXPECT_EQ(d.picture({{0, '.'}}), lines({".....", ".....", ".....", ".....", "....."}));
}

TEST(Rects, BoxIsCentredWithIntegerHalvesAndCutToTheTarget) {
    Canvas c(8, 6);
    // The size comes first, then the centre: 3 x 2 about (5, 4) covers columns 3..5 and rows 3..4,
    // the odd column falling on the left. Colours are channel values of 0..31 here, not 0..255 as
    // for the grid.
    img_draw_box(3, 2, 5, 4, 31, 0, 0);
    // A 4 x 4 box about the origin starts at (-2, -2), which leaves a 2 x 2 piece on the target.
    img_draw_box(4, 4, 0, 0, 0, 31, 0);
    EXPECT_EQ(c.picture({{0, '.'}, {0x7C00, 'R'}, {0x03E0, 'G'}}), lines({
                                                                      "GG......",
                                                                      "GG......",
                                                                      "........",
                                                                      "...RRR..",
                                                                      "...RRR..",
                                                                      "........",
                                                                  }));
}

TEST(Rects, BracketFrameDrawsTheOuterEighthsWithAShadow) {
    const std::vector<std::pair<u16, char>> legend{{0, '.'}, {img_pixel(31, 31, 0), 'C'}, {0x1084, 'S'}};
    {
        Canvas c(20, 12);
        // The arms are 16 / 8 = 2 pixels long, at columns 2..3 and 16..17. The shadow lies one
        // pixel right of the uprights and one below the arms, and never covers the frame's own
        // colour.
        img_draw_bracket_frame(2, 2, 16, 8, 31, 31, 0);
        EXPECT_EQ(c.picture(legend), lines({
                                         "....................",
                                         "....................",
                                         "..CC............CCS.",
                                         "..CS............SCS.",
                                         "..CS.............CS.",
                                         "..CS.............CS.",
                                         "..CS.............CS.",
                                         "..CS.............CS.",
                                         "..CS.............CS.",
                                         "..CC............CCS.",
                                         "..SS............SS..",
                                         "....................",
                                     }));
    }
    {
        // The frame keeps one pixel back from the clip rectangle's right and
        // bottom edges.
        Canvas c(20, 12);
        // Covers columns 3..17 and rows 0..10. With one pixel kept back, drawing stops at column
        // 16 and row 9, so the right upright at column 17 and the bottom shadow at row 10 are
        // gone.
        img_set_clip_rect(3, 0, 15, 11);
        img_draw_bracket_frame(2, 2, 16, 8, 31, 31, 0);
        EXPECT_EQ(c.picture(legend), lines({
                                         "....................",
                                         "....................",
                                         "...C............C...",
                                         "...S............S...",
                                         "...S................",
                                         "...S................",
                                         "...S................",
                                         "...S................",
                                         "...S................",
                                         "...C............C...",
                                         "....................",
                                         "....................",
                                     }));
    }
}

TEST(Rects, BorderFrameIsBuiltFromTheBorderImage) {
    TempFolder folder;
    ExitGuard guard;
    // A 32 x 32 border whose pixel (c, r) is r * 32 + c + 1, so every drawn
    // pixel tells where in the border it came from; (0, 0) is the key.
    std::vector<u16> border(32 * 32);
    // The values run from 1 to 1024, each used once and none of them 0, so a 0 on the canvas means
    // that nothing was drawn there.
    for (i32 i = 0; i < 32 * 32; ++i) border[i] = static_cast<u16>(i + 1);
    folder.write("data/tgas/.keep", "");
    ASSERT_TRUE(img_write_tga("data\\tgas\\border.tga", border.data(), 32, 32));

    // With 8 pixels of border outside each side, the drawing spans columns 4..49 and rows 2..43
    // and fits on the 60 x 50 canvas uncut.
    const i32 fx = 12, fy = 10, fw = 30, fh = 26;
    Canvas c(60, 50);
    img_draw_border_frame(fx, fy, fw, fh);

    // The painter's model: edges first, corners over them; key pixels skipped.
    std::vector<u16> want(60 * 50, 0);
    const auto put = [&](i32 x, i32 y, i32 sc, i32 sr) {
        const u16 v = border[sr * 32 + sc];
        if (x >= 0 && x < 60 && y >= 0 && y < 50 && v != border[0]) want[y * 60 + x] = v;
    };
    // Rows 18..27, between the corners, all repeat border row 16: its left half at columns 4..19
    // and its right half at 34..49.
    for (i32 row = fy + 8; row <= fy + fh - 9; ++row)
        for (i32 i = 0; i < 16; ++i) {
            put(fx - 8 + i, row, i, 16);
            put(fx + fw - 8 + i, row, 16 + i, 16);
        }
    // Columns 20..41 repeat border column 16. The right-hand corners begin at column 34, so the
    // last eight columns are painted twice and the order of the loops decides what shows.
    for (i32 col = fx + 8; col <= fx + fw - 1; ++col)
        for (i32 r = 0; r < 16; ++r) {
            put(col, fy - 8 + r, 16, r);
            put(col, fy + fh - 8 + r, 16, 16 + r);
        }
    // Each corner is one 16 x 16 quarter of the border, centred on a corner of the frame.
    for (i32 r = 0; r < 16; ++r)
        for (i32 i = 0; i < 16; ++i) {
            put(fx - 8 + i, fy - 8 + r, i, r);
            put(fx + fw - 8 + i, fy - 8 + r, 16 + i, r);
            put(fx - 8 + i, fy + fh - 8 + r, i, 16 + r);
            put(fx + fw - 8 + i, fy + fh - 8 + r, 16 + i, 16 + r);
        }
    EXPECT_EQ(c.px, want);
    EXPECT_EQ(c.at(fx - 8, fy - 8), 0);           // the key pixel
    EXPECT_EQ(c.at(fx - 7, fy - 8), 2);           // border (1, 0)
    EXPECT_EQ(c.at(fx + fw + 7, fy + fh + 7), 32 * 32);  // border (31, 31)

    // The top and bottom edges run on to the frame's right end, under the
    // right-hand corners: where a corner's pixel is keyed the edge shows.
    {
        std::vector<u16> keyed = border;
        // Column 16 keeps its colour because the edges are drawn from it. Only the corner pixels
        // to its right, in the outermost rows, become transparent.
        for (i32 row : {0, 31})
            for (i32 col = 17; col < 32; ++col) keyed[static_cast<size_t>(row * 32 + col)] = border[0];
        ASSERT_TRUE(img_write_tga("data\\tgas\\border.tga", keyed.data(), 32, 32));
        // Drops the border already loaded, so that the next frame is cut from the file just
        // written.
        img_free_border();
        Canvas k(60, 50);
        img_draw_border_frame(fx, fy, fw, fh);
        for (i32 col = fx + fw - 7; col < fx + fw; ++col) {
            EXPECT_EQ(k.at(col, fy - 8), border[16]) << col;                // the top edge's column 16
            EXPECT_EQ(k.at(col, fy + fh + 7), border[31 * 32 + 16]) << col;  // the bottom edge's
        }
        for (i32 col = fx + fw; col < fx + fw + 8; ++col) {
            EXPECT_EQ(k.at(col, fy - 8), 0) << col;  // past the frame's end nothing lies under the key
            EXPECT_EQ(k.at(col, fy + fh + 7), 0) << col;
        }
        ASSERT_TRUE(img_write_tga("data\\tgas\\border.tga", border.data(), 32, 32));
        img_free_border();
    }

    // Cut to the target, however far it reaches.
    Canvas d(20, 20);
    img_draw_border_frame(-100, -50, 1000, 2000);
    // A 4 x 4 frame is smaller than the corners, which overlap, and the loops for the edges have
    // nothing to cover.
    img_draw_border_frame(5, 5, 4, 4);
    img_free_border();

    // Art too small to cut the parts from draws nothing.
    std::vector<u16> small(16 * 16, 7);
    ASSERT_TRUE(img_write_tga("data\\tgas\\border.tga", small.data(), 16, 16));
    Canvas e(40, 40);
    img_draw_border_frame(10, 10, 20, 20);
    EXPECT_EQ(e.px, std::vector<u16>(40 * 40, 0));
    img_free_border();
}

}  // namespace rects_test_cpp
