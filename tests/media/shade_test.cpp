/*
 * Checks the drawers that shadow, tint, darken, blend and remap 15-bit pixels by running them
 * beside a small per-pixel model and comparing whole targets. The fixture fills target and
 * expected with the same noise and points the global draw_target at the first. The library then
 * draws into target while model_scaled applies a pixel rule to expected, so a stray write outside
 * the clip rectangle fails as surely as a wrong colour. Tests that try many placements mostly call
 * SetUp again before each one to start from equal buffers. The remaining tests pin single rules,
 * table entries and empty input with fixed numbers.
 */
#include "media/shade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "media/draw_target.h"
#include "platform/display.h"
#include "platform/memory.h"

namespace shade_test_cpp {

namespace {

// --- A tiny per-pixel model of the drawers, written from their rules --------

i32 R(u32 p) { return (p >> 10) & 31; }
i32 G(u32 p) { return (p >> 5) & 31; }
i32 B(u32 p) { return p & 31; }
// Does not mask its arguments, so each must already be 0..31 or it spills into the next channel.
// Bit 15 of the result is clear.
u16 rgb(i32 r, i32 g, i32 b) { return static_cast<u16>(r << 10 | g << 5 | b); }
i32 limit(i32 v) { return v < 0 ? 0 : v > 31 ? 31 : v; }
// Holds each channel on its own and drops bit 15: rgb(30, 2, 5) with 4, -4, 0 gives rgb(31, 0, 5).
u16 add(u32 p, i32 dr, i32 dg, i32 db) { return rgb(limit(R(p) + dr), limit(G(p) + dg), limit(B(p) + db)); }
// Bit 15 plays no part, since the channel readers mask it off.
bool magenta(u32 p) { return R(p) >= 28 && G(p) <= 4 && B(p) >= 28; }

// Right and bottom are exclusive: {2, 1, 10, 9} holds columns 2..9 and rows 1..8.
struct Rect {
    i32 left, top, right, bottom;
};

// Visits every target pixel of (x, y, w, h) inside the rectangle with the
// source pixel under it: column i of the drawn box takes source column
// (width x 256 / w x i) >> 8, rows likewise.
void model_scaled(std::vector<u16>& target, i32 tw, const Image& image, i32 x, i32 y, i32 w, i32 h, Rect r,
                  const std::function<void(u16& t, i32 source_index, i32 target_index)>& rule) {
    // Also keeps the divisions below from dividing by zero.
    if (w <= 0 || h <= 0) return;
    // Steps are in 256ths and rounded down, so the source index cannot run past the image. Four
    // columns drawn nine wide give a step of 113, and the last column takes 113 * 8 >> 8 = 3.
    const i32 sx = image.width * 256 / w, sy = image.height * 256 / h;
    for (i32 j = 0; j < h; ++j)
        for (i32 i = 0; i < w; ++i) {
            const i32 tx = x + i, ty = y + j;
            // Clipping skips pixels but leaves i and j counting from the box's own corner, so a
            // cut box shows the same source pixels as an uncut one.
            if (tx < r.left || tx >= r.right || ty < r.top || ty >= r.bottom) continue;
            const i32 si = (sy * j >> 8) * image.width + (sx * i >> 8);
            rule(target[ty * tw + tx], si, ty * tw + tx);
        }
}

// A small pseudo-random picture that holds every kind of pixel the drawers
// treat apart: the key, zero, magenta-family colours and bit 15 set.
std::vector<u16> picture(i32 count, u32 seed, u16 key) {
    std::vector<u16> p(count);
    for (i32 i = 0; i < count; ++i) {
        // The sequence depends on the seed alone and wraps in unsigned arithmetic, so the same
        // arguments give the same picture on every call. SetUp relies on this to restore the
        // target.
        seed = seed * 214013u + 2531011u;
        const u32 r = seed >> 16 & 0x7FFF;
        // Four of the nine remainders make the special kinds, and the other five leave a plain
        // 15-bit colour.
        switch (r % 9) {
        case 0: p[i] = key; break;
        case 1: p[i] = 0; break;
        case 2: p[i] = static_cast<u16>(0x7C1F | (r & 0x0060)); break;  // magenta, green 0..3
        case 3: p[i] = static_cast<u16>(r | 0x8000); break;
        default: p[i] = static_cast<u16>(r);
        }
    }
    return p;
}

// An alpha image's block: pixels, then a plane of 4-bit alpha (even pixel in
// the high nibble) with bit 15 of each pixel as the fifth bit.
std::vector<u16> with_alpha(std::vector<u16> pixels, const std::vector<i32>& alpha) {
    const i32 n = static_cast<i32>(pixels.size());
    std::vector<u8> plane((n + 1) / 2);
    for (i32 i = 0; i < n; ++i) {
        // Alpha runs from 0 to 31. A value of 19 is 16 + 3: the nibble holds 3 and the next line
        // sets bit 15 for the 16.
        plane[i / 2] |= static_cast<u8>((alpha[i] & 15) << ((i & 1) ? 0 : 4));
        pixels[i] = static_cast<u16>((pixels[i] & 0x7FFF) | (alpha[i] & 16 ? 0x8000 : 0));
    }
    // The plane is rounded up to whole u16 units. Fifteen pixels need 8 bytes of alpha, so the
    // block is 15 + 4 = 19 long.
    std::vector<u16> block(n + (plane.size() + 1) / 2);
    std::copy(pixels.begin(), pixels.end(), block.begin());
    std::copy(plane.begin(), plane.end(), reinterpret_cast<u8*>(block.data() + n));
    return block;
}

// Reads back what with_alpha packed, where n is the pixel count and so the start of the plane.
i32 alpha_at(const std::vector<u16>& block, i32 n, i32 i) {
    const u8 byte = reinterpret_cast<const u8*>(block.data() + n)[i / 2];
    return ((i & 1) ? byte & 15 : byte >> 4) | (block[i] >> 15) << 4;
}

// One channel of the remap: d is the source, t the target, f the tint, light 0..32, and map the
// alpha channel or -1 for none. Without a map the lit source and the target are averaged, so no
// light halves the target: 31 gives 15.
i32 remap_model_channel(i32 d, i32 t, i32 f, bool tint, i32 light, i32 map) {
    const i32 sp = tint ? (d + 1) * (f + 1) >> 5 : d;
    const i32 tp = tint ? (f + 1) * t >> 5 : t;
    if (map < 0) return (tp + light * sp / 32) >> 1;
    // Light scales the map's alpha. The weights a + 1 and 32 - a add up to 33, so the source keeps
    // one 32nd even when a is 0.
    const i32 a = light * map >> 5;
    const i32 sum = sp * (a + 1) + (32 - a) * tp;
    // With source and tint both 31, sp is 32 and the sum reaches 1024 or more. Shifted, that would
    // be 32, which no longer fits in five bits.
    return sum >= 1024 ? 31 : sum >> 5;
}

// The remap of one pixel; light is the light-layer pixel or -1 for none.
void remap_model(u16& t, u16 d, const u16* map, const u16* colours, u16 key, u32 skip, i32 light) {
    const u16 c = map ? *map : d;
    // With a map, the map's pixel decides what is left out and the source's colour key is not
    // looked at. Without one, c is the source itself, so zero and the key are skipped.
    if (c == 0 || (!map && d == key) || magenta(d) || magenta(c) || magenta(t)) return;
    // A black or magenta-family light pixel leaves the target as it was, which differs from having
    // no light layer at all.
    if (light == 0 || (light > 0 && magenta(static_cast<u32>(light)))) return;
    // One light pixel carries two things: its red gives a strength of 1..32, and its blue picks
    // the tint from the 32 colours. Without a layer the strength is 0 and colour 1 is the tint.
    const i32 g = light < 0 ? 0 : R(static_cast<u32>(light)) + 1;
    const u16 f = light < 0 ? colours[1] : colours[light & 31];
    // Tinting is decided by the whole colour, not channel by channel: a tint with one zero channel
    // still scales that channel down.
    const auto ch = [&](i32 (*of)(u32)) { return remap_model_channel(of(d), of(t), of(f), f != 0, g, map ? of(c) : -1); };
    const u16 out = rgb(ch(R), ch(G), ch(B));
    // The skip colour is compared with the target, so it protects pixels already there. A result
    // of 0 is dropped rather than drawn as black.
    if (t != skip && out != 0) t = out;
}

// --- Fixture: a target with a clip rectangle and a frame to compare with ----

constexpr i32 TW = 13, TH = 11;
// Not of the magenta family, so skipping by key and skipping by magenta are tested as separate
// rules.
constexpr u16 KEY = 0x1234;

class Shade : public ::testing::Test {
protected:
    std::vector<u16> target, expected;

    // Tests also call this by hand inside their loops, so it has to reset everything that a drawer
    // may change. Expected is copied only after bit 15 is cleared, which keeps both buffers equal
    // at the start.
    void SetUp() override {
        target = picture(TW * TH, 99, 0x0001);
        for (u16& p : target) p &= 0x7FFF;
        expected = target;
        // The clip rectangle is smaller than the target on all four sides, so a drawer that
        // ignores it, or stops at the target's edge instead, gives a different picture.
        draw_target = {target.data(), target.data(), TW, TH, 2, 1, 10, 9};
        hardware_3d_on = 0;
    }
    // Frees the tables so that the next test does not find them already built, and lets go of the
    // target before its vector is destroyed.
    void TearDown() override {
        img_free_colour_tables();
        draw_target = {};
    }
    Rect whole() const { return {0, 0, TW, TH}; }
    Rect clip() const { return {2, 1, 10, 9}; }
};

// The drawers that do not stretch take only x and y from it and use the image's own size.
struct Placement {
    i32 x, y, w, h;
};
// Inside, across each edge, scaled up and down, wholly outside.
const Placement placements[] = {
    {3, 2, 4, 3},  {-2, -1, 4, 3}, {9, 7, 4, 3},   {3, 2, 9, 7},  {-3, 4, 2, 2},
    {5, -4, 7, 9}, {1, 1, 3, 1},   {-20, 2, 4, 3}, {2, 30, 4, 3}, {0, 0, 26, 22},
};

// Pairs a library call with the rule that it should follow for one pixel. The clipped flag tells
// the model whether to stop at the clip rectangle or at the whole target.
struct Mode {
    const char* name;
    bool clipped;
    std::function<void(Image*, const Placement&)> draw;
    std::function<void(u16&, const Image&, i32)> rule;
};

TEST_F(Shade, ScaledDrawersMatchTheModel) {
    std::vector<u16> pixels = picture(4 * 3, 7, KEY);
    Image image{pixels.data(), 4, 3, KEY, 0, 0, 0};
    const Mode modes[] = {
        {"shadow", false, [](Image* im, const Placement& p) { img_blit_scaled_shadow(im, p.x, p.y, p.w, p.h, 5); },
         [](u16& t, const Image& im, i32 si) { if (im.pixels[si] != KEY) t = add(t, 5, 5, 5); }},
        {"shadow dark", true,
         [](Image* im, const Placement& p) { img_blit_scaled_shadow_clipped(im, p.x, p.y, p.w, p.h, -7); },
         [](u16& t, const Image& im, i32 si) { if (im.pixels[si] != KEY) t = add(t, -7, -7, -7); }},
        {"tinted", true,
         [](Image* im, const Placement& p) { img_blit_scaled_tinted_clipped(im, p.x, p.y, p.w, p.h, 3, -4, 40); },
         [](u16& t, const Image& im, i32 si) {
             // Two things differ from the shadow rules: the key is compared after bit 15 is
             // cleared, and the result is built from the source pixel instead of the target.
             // Adding 40 brings any blue to 31.
             const u16 s = im.pixels[si] & 0x7FFF;
             if (s != KEY) t = add(s, 3, -4, 40);
         }},
    };
    for (const Mode& m : modes)
        for (const Placement& p : placements) {
            // Each placement starts from the same noise, so a failure points to one draw and not
            // to a pile of earlier ones.
            SetUp();
            m.draw(&image, p);
            model_scaled(expected, TW, image, p.x, p.y, p.w, p.h, m.clipped ? clip() : whole(),
                         [&](u16& t, i32 si, i32) { m.rule(t, image, si); });
            EXPECT_EQ(target, expected) << m.name << " at " << p.x << "," << p.y << " " << p.w << "x" << p.h;
        }
}

// Shadows darken or lighten every channel by one amount: over every colour a
// pixel can hold, bit 15 set or not, at the picture's own size and stretched,
// for amounts up to and past what a channel holds.
TEST(ShadeShadow, EveryColourMovesByTheAmountHeldToTheChannel) {
    constexpr i32 W = 256, H = 256;  // every 15-bit colour, then again with bit 15
    std::vector<u16> colours(W * H);
    for (i32 i = 0; i < W * H; ++i) colours[i] = static_cast<u16>(i);
    std::vector<u16> pixels = picture(W * H, 31, KEY);
    // Amounts lie on both sides of 31, the largest change that a channel can show, and very large
    // ones must be held just the same.
    const i32 amounts[] = {-100000, -32, -31, -7, -4, -1, 0, 1, 5, 30, 31, 32, 100000};
    struct Size {
        i32 w, h;
    };
    // The second size forces scaling both ways: three columns fewer than the picture, and five
    // rows more, which fall off the bottom of the target.
    const Size sizes[] = {{W, H}, {W - 3, H + 5}};
    for (i32 amount : amounts)
        for (const Size& size : sizes)
            for (bool clipped : {false, true}) {
                std::vector<u16> target = colours;
                draw_target = {target.data(), target.data(), W, H, 0, 0, W, H};
                Image image{pixels.data(), W, H, KEY, 0, 0, 0};
                if (clipped)
                    img_blit_scaled_shadow_clipped(&image, 0, 0, size.w, size.h, amount);
                else
                    img_blit_scaled_shadow(&image, 0, 0, size.w, size.h, amount);
                // This test has no fixture to reset the global, and the target vector dies at the
                // end of each pass.
                draw_target = {};
                std::vector<u16> want = colours;
                model_scaled(want, W, image, 0, 0, size.w, size.h, {0, 0, W, H}, [&](u16& t, i32 si, i32) {
                    // An amount of 0 is not a no-op: add returns a colour without bit 15, so
                    // covered pixels from the upper half of the colours lose it.
                    if (pixels[static_cast<size_t>(si)] != KEY) t = add(t, amount, amount, amount);
                });
                EXPECT_EQ(target, want) << "by " << amount << " at " << size.w << "x" << size.h
                                        << (clipped ? " clipped" : "");
            }
}

TEST_F(Shade, TintedComparesTheKeyWithoutBit15) {
    // The first pixel is the key apart from bit 15 and must be skipped. The second is rgb(1, 1, 1)
    // with bit 15 set.
    u16 pixels[2] = {static_cast<u16>(KEY | 0x8000), 0x8000 | 0x0421};
    Image image{pixels, 2, 1, KEY, 0, 0, 0};
    img_blit_scaled_tinted_clipped(&image, 3, 3, 2, 1, 1, 0, -1);
    EXPECT_EQ(target[3 * TW + 3], expected[3 * TW + 3]);
    EXPECT_EQ(target[3 * TW + 4], 0x0820);  // bit 15 dropped, red + 1, blue - 1
}

TEST_F(Shade, WideGlowIsWiderFlatterAndCentred) {
    std::vector<u16> pixels = picture(5 * 4, 3, KEY);
    Image image{pixels.data(), 5, 4, KEY, 0, 0, 0};
    const Placement boxes[] = {{3, 3, 10, 4}, {4, 2, 3, 8}, {-1, 0, 6, 5}, {6, 6, 7, 1}, {2, 2, 0, 4}, {2, 2, 5, 2}};
    for (const Placement& b : boxes) {
        SetUp();
        img_blit_scaled_wide(&image, b.x, b.y, b.w, b.h, 255, 100, 31);
        // A 10 x 4 box at (3, 3) becomes 14 x 3 at (1, 3): half of the 4 extra columns goes to the
        // left, and the one spare row halves to 0. The 7 x 1 box has 3 / 4 = 0 rows and draws
        // nothing.
        const i32 wide = b.w * 145 / 100, flat = b.h * 3 / 4;
        if (wide > 0 && flat > 0)
            model_scaled(expected, TW, image, b.x - (wide - b.w) / 2, b.y + (b.h - flat) / 2, wide, flat, clip(),
                         [&](u16& t, i32 si, i32) {
                             const u16 s = image.pixels[si];
                             // The amounts 255, 100 and 31 are halved to 127, 50 and 15, then
                             // scaled by the source channel. A full red adds 127 * 31 >> 5 = 123,
                             // which is held to 31.
                             if (s != KEY) t = add(t, 127 * R(s) >> 5, 50 * G(s) >> 5, 15 * B(s) >> 5);
                         });
        EXPECT_EQ(target, expected) << b.x << "," << b.y << " " << b.w << "x" << b.h;
    }
}

TEST_F(Shade, WideGlowOfTenColumnsCoversFourteenFromTwoLeft) {
    constexpr i32 W = 20, H = 10;
    std::vector<u16> black(W * H, 0);
    draw_target = {black.data(), black.data(), W, H, 0, 0, W, H};
    u16 white = 0x7FFF;
    // One white pixel stretched over the box lights all of it evenly, so only the box's position
    // and size are under test.
    Image image{&white, 1, 1, 0, 0, 0, 0};
    img_blit_scaled_wide(&image, 4, 0, 10, 8, 64, 64, 64);
    // Columns 2..15 and rows 1..6; each channel gains (64 >> 1) x 31 >> 5 = 31.
    for (i32 y = 0; y < H; ++y)
        for (i32 x = 0; x < W; ++x) {
            const bool lit = x >= 2 && x < 16 && y >= 1 && y < 7;
            EXPECT_EQ(black[y * W + x], lit ? 0x7FFF : 0) << x << "," << y;
        }
}

TEST_F(Shade, ColourTableEdgeCases) {
    img_build_colour_tables();
    // Level 0 takes 2 off each channel, level 15 takes 32 and leaves black.
    EXPECT_EQ(shade_table[0x7FFF], rgb(29, 29, 29));
    // Red and green stop at 0 instead of wrapping, and blue goes from 3 to 1.
    EXPECT_EQ(shade_table[rgb(1, 2, 3)], rgb(0, 0, 1));
    for (u32 c : {0x7FFFu, 0x4210u, 0x1234u}) EXPECT_EQ(shade_table[15 * COLOUR_COUNT + c], 0);
    // The table holds one full set of colours per level, level 0 first. Level 7 takes off 2 * 7 +
    // 2 = 16, so 31, 20 and 15 become 15, 4 and 0.
    EXPECT_EQ(shade_table[7 * COLOUR_COUNT + rgb(31, 20, 15)], rgb(15, 4, 0));
    // Entries are offsets into shade_table, already multiplied by COLOUR_COUNT, and not bare
    // levels. The level is the mean of the halved channels: rgb(31, 0, 0) gives 15 / 3 = 5.
    EXPECT_EQ(grey_level_table[0x7FFF], 15 * COLOUR_COUNT);
    EXPECT_EQ(grey_level_table[0x0000], 0);
    EXPECT_EQ(grey_level_table[0x4210], 8 * COLOUR_COUNT);
    EXPECT_EQ(grey_level_table[rgb(31, 0, 0)], 5 * COLOUR_COUNT);
    EXPECT_EQ(half_grey_table[0x7FFF], 0x3DEF);
    // Each channel is halved before the mean is taken, and both steps round down: 6 gives 3 / 3 =
    // 1, while 5 gives 2 / 3 = 0.
    EXPECT_EQ(half_grey_table[rgb(6, 0, 0)], rgb(1, 1, 1));
    EXPECT_EQ(half_grey_table[rgb(5, 0, 0)], 0);
}

// A screen-mode change builds the tables again only where one is missing:
// what stays is what a fresh build makes.
TEST_F(Shade, ColourTablesKeptAcrossABuildEqualAFreshBuild) {
    img_build_colour_tables();
    const u16* shade = shade_table;
    const std::vector<u16> shades(shade_table, shade_table + SHADE_LEVELS * COLOUR_COUNT);
    const std::vector<i32> greys(grey_level_table, grey_level_table + COLOUR_COUNT);
    const std::vector<u16> halves(half_grey_table, half_grey_table + COLOUR_COUNT);
    img_build_colour_tables();
    // An unchanged address shows that the second build kept the table instead of allocating
    // another. After the free below only the contents are compared, since a new block may lie
    // elsewhere.
    EXPECT_EQ(shade_table, shade);
    EXPECT_TRUE(std::equal(shades.begin(), shades.end(), shade_table));
    img_free_colour_tables();
    img_build_colour_tables();
    EXPECT_TRUE(std::equal(shades.begin(), shades.end(), shade_table));
    EXPECT_TRUE(std::equal(greys.begin(), greys.end(), grey_level_table));
    EXPECT_TRUE(std::equal(halves.begin(), halves.end(), half_grey_table));
    // The grey pair is built again when either is missing.
    plat_free_ptr(half_grey_table);
    img_build_grey_table();
    EXPECT_TRUE(std::equal(halves.begin(), halves.end(), half_grey_table));
    EXPECT_TRUE(std::equal(greys.begin(), greys.end(), grey_level_table));
}

TEST_F(Shade, ColourTablesOutliveTheScreenThatBuiltThem) {
    const i32 tag = plat_get_alloc_tag();
    // The build runs under the shell's tag and that tag is then freed as a whole. The tables must
    // still be found in memory_block_table, so they cannot simply take the tag in force when they
    // are built.
    plat_set_alloc_tag(ALLOC_TAG_SHELL);
    img_build_colour_tables();
    plat_set_alloc_tag(tag);
    plat_free_tagged(ALLOC_TAG_SHELL);
    i32 held = 0;
    for (const MemoryBlock& b : memory_block_table)
        if (b.pointer == shade_table || b.pointer == grey_level_table || b.pointer == half_grey_table) ++held;
    EXPECT_EQ(held, 3);
    img_free_colour_tables();
    EXPECT_EQ(shade_table, nullptr);
    EXPECT_EQ(grey_level_table, nullptr);
    EXPECT_EQ(half_grey_table, nullptr);
    img_free_colour_tables();  // nothing left to free
}

TEST_F(Shade, KeyColourFamily) {
    struct Case {
        u32 colour;
        i32 key;
    };
    // The family is red and blue of at least 28 with green of at most 4. The failing cases miss
    // one limit by a single step, and 0xFC1F shows that bit 15 is ignored.
    const Case cases[] = {{0x7C1F, 1},           {rgb(31, 1, 31), 1},  {rgb(31, 5, 31), 0}, {rgb(27, 0, 31), 0},
                          {rgb(28, 4, 28), 1},   {rgb(28, 4, 27), 0},  {0xFC1F, 1},         {0, 0}};
    for (const Case& c : cases) EXPECT_EQ(img_is_key_colour(c.colour), c.key) << std::hex << c.colour;
}

TEST_F(Shade, DarkenMatchesTheModel) {
    std::vector<u16> pixels = picture(5 * 4, 11, KEY);
    Image image{pixels.data(), 5, 4, KEY, 0, 0, 0};
    target[4 * TW + 4] = 0;  // black stays black
    expected = target;
    // The tables are built on demand when the shell has not built them yet.
    for (const Placement& p : placements) {
        img_blit_darken(&image, p.x, p.y);
        model_scaled(expected, TW, image, p.x, p.y, image.width, image.height, clip(), [&](u16& t, i32 si, i32) {
            const u16 s = image.pixels[si];
            if (s == KEY) return;
            // A white source gives level 15 and takes 32 off, which makes any target black. Even a
            // black source that is not the key is level 0 and takes 2 off.
            i32 level = ((R(s) >> 1) + (G(s) >> 1) + (B(s) >> 1)) / 3;
            const i32 cut = 2 * level + 2;
            t = add(t, -cut, -cut, -cut);
        });
        EXPECT_EQ(target, expected) << p.x << "," << p.y;
    }
    EXPECT_EQ(target[4 * TW + 4], 0);
}

TEST_F(Shade, BlendTable) {
    img_build_blend_table();
    // Indexed by alpha, then by channel value, and rounded down: 10 * 10 / 31 gives 3. Alpha 31
    // returns the value unchanged and alpha 0 gives 0.
    EXPECT_EQ(blend_table[31][17], 17u);
    EXPECT_EQ(blend_table[0][31], 0u);
    EXPECT_EQ(blend_table[16][31], 16u);
    EXPECT_EQ(blend_table[15][31], 15u);
    EXPECT_EQ(blend_table[10][10], 3u);
}

TEST_F(Shade, AlphaDrawersMatchTheModel) {
    const i32 w = 5, h = 3, n = w * h;
    std::vector<i32> alpha(n);
    // The formula alone does not reach 16 within 15 pixels, so the value whose low nibble is 0 and
    // which lives in bit 15 alone is set by hand below.
    for (i32 i = 0; i < n; ++i) alpha[i] = (i * 7) % 32;  // 0, 31, 16 and the rest
    alpha[1] = 31;
    alpha[2] = 16;
    std::vector<u16> block = with_alpha(picture(n, 5, KEY), alpha);
    Image image{block.data(), w, h, KEY, 0, 0, 0};
    const auto rule = [&](u16& t, i32 si, i32) {
        const i32 a = alpha_at(block, n, si);
        // Only alpha decides what is skipped. The picture contains the colour key, and those
        // pixels are blended like the rest.
        if (a == 0) return;
        const u16 s = block[si];
        // Each product is rounded down on its own, as the blend table does, so one division over
        // the sum would not match. With alpha 10, 10 over 10 gives 3 + 6 = 9.
        const auto ch = [&](i32 sc, i32 tc) { return std::min(31, a * sc / 31 + (31 - a) * tc / 31); };
        t = rgb(ch(R(s), R(t)), ch(G(s), G(t)), ch(B(s), B(t)));
    };
    for (const Placement& p : placements) {
        SetUp();
        img_draw_alpha(&image, p.x, p.y);
        model_scaled(expected, TW, image, p.x, p.y, w, h, clip(), rule);
        EXPECT_EQ(target, expected) << "unscaled at " << p.x << "," << p.y;
        // The position is recorded even for placements that lie wholly outside the clip rectangle.
        EXPECT_EQ(image.x, p.x);
        EXPECT_EQ(image.y, p.y);

        SetUp();
        img_draw_alpha_scaled(&image, p.x, p.y, p.w, p.h);
        model_scaled(expected, TW, image, p.x, p.y, p.w, p.h, clip(), rule);
        EXPECT_EQ(target, expected) << "scaled at " << p.x << "," << p.y << " " << p.w << "x" << p.h;
        EXPECT_EQ(image.x, p.x);
        EXPECT_EQ(image.y, p.y);
    }
}

TEST_F(Shade, FullAlphaGivesTheSourceAndHalfAlphaHalvesIt) {
    std::vector<u16> block = with_alpha({0x7FFF, rgb(30, 12, 5)}, {16, 31});
    Image image{block.data(), 2, 1, 0, 0, 0, 0};
    std::vector<u16> black(4, 0);
    draw_target = {black.data(), black.data(), 4, 1, 0, 0, 4, 1};
    img_draw_alpha(&image, 1, 0);
    // Over black only the source part counts: 16 * 31 / 31 = 16.
    EXPECT_EQ(black[1], rgb(16, 16, 16));
    EXPECT_EQ(black[2], rgb(30, 12, 5));
}

TEST_F(Shade, AlphaWithHardware3dGoesToTheBatch) {
    std::vector<u16> block = with_alpha(picture(4, 5, KEY), {31, 31, 31, 31});
    // The last field is the texture, and it has to be set along with hardware_3d_on for the
    // software path to be passed over. The target then stays as it was while the position is still
    // recorded.
    Image image{block.data(), 2, 2, KEY, 0, 0, 7};
    hardware_3d_on = 1;
    img_draw_alpha(&image, 3, 4);
    img_draw_alpha_scaled(&image, 5, 6, 4, 4);
    EXPECT_EQ(target, expected);
    EXPECT_EQ(image.x, 5);
    EXPECT_EQ(image.y, 6);
    // Without a texture the software path draws even with hardware 3D on.
    image.texture_id = 0;
    img_draw_alpha(&image, 3, 4);
    EXPECT_NE(target, expected);
}

TEST_F(Shade, RemapMatchesTheModel) {
    const i32 w = 4, h = 3;
    std::vector<u16> pixels = picture(w * h, 21, KEY);
    std::vector<u16> map = picture(w * h, 22, 0x0C63);
    Image image{pixels.data(), w, h, KEY, 0, 0, 0};
    std::vector<u16> colours = picture(32, 23, 0x2108);
    // Taken from the noise at (5, 5), so at least one pixel holds the skip colour. SetUp restores
    // the same noise, so the value stays right for each placement.
    const u16 skip = target[5 * TW + 5];
    for (u16 tint : {static_cast<u16>(0x5A5A), static_cast<u16>(0)}) {
        // With no light layer the drawer tints by colour 1. The two values cover a tinted and an
        // untinted remap.
        colours[1] = tint;
        for (const u16* m : {static_cast<const u16*>(nullptr), static_cast<const u16*>(map.data())})
            for (const Placement& p : placements) {
                SetUp();
                img_blit_scaled_remap(&image, m, p.x, p.y, p.w, p.h, colours.data(), skip);
                model_scaled(expected, TW, image, p.x, p.y, p.w, p.h, clip(), [&](u16& t, i32 si, i32) {
                    remap_model(t, image.pixels[si], m ? m + si : nullptr, colours.data(), KEY, skip, -1);
                });
                EXPECT_EQ(target, expected) << (m ? "map" : "no map") << " tint " << tint << " at " << p.x << ","
                                            << p.y << " " << p.w << "x" << p.h;
            }
    }
}

TEST_F(Shade, RemapPixelRules) {
    u16 colours[32] = {};
    u16 one = rgb(10, 20, 30);
    Image image{&one, 1, 1, KEY, 0, 0, 0};
    std::vector<u16> px(1);
    draw_target = {px.data(), px.data(), 1, 1, 0, 0, 1, 1};
    // No light and no tint: the target is halved.
    px[0] = rgb(8, 9, 31);
    img_blit_scaled_remap(&image, nullptr, 0, 0, 1, 1, colours, 0);
    // Each channel is halved and rounded down, so 9 gives 4 and 31 gives 15. The source does not
    // show at all without light.
    EXPECT_EQ(px[0], rgb(4, 4, 15));
    // The skip colour is never written over.
    px[0] = rgb(8, 9, 31);
    img_blit_scaled_remap(&image, nullptr, 0, 0, 1, 1, colours, rgb(8, 9, 31));
    EXPECT_EQ(px[0], rgb(8, 9, 31));
    // A result of 0 is not written either.
    px[0] = rgb(1, 1, 1);
    img_blit_scaled_remap(&image, nullptr, 0, 0, 1, 1, colours, 0);
    EXPECT_EQ(px[0], rgb(1, 1, 1));
    // Magenta-family targets are left alone.
    px[0] = 0x7C1F;
    img_blit_scaled_remap(&image, nullptr, 0, 0, 1, 1, colours, 0);
    EXPECT_EQ(px[0], 0x7C1F);
    // Tinted by colour 1 of the table: the target part is ((f + 1) x t) >> 5.
    colours[1] = rgb(31, 15, 0);
    px[0] = rgb(8, 10, 31);
    img_blit_scaled_remap(&image, nullptr, 0, 0, 1, 1, colours, 0);
    EXPECT_EQ(px[0], rgb(4, 2, 0));
    // With a full alpha map and no light the weight is 0: the source adds a 32nd.
    const u16 full = 0x7FFF;
    colours[1] = 0;
    px[0] = rgb(8, 10, 31);
    img_blit_scaled_remap(&image, &full, 0, 0, 1, 1, colours, 0);
    // The outcome is 8, 10 and 31, the same as before the draw: a 32nd of the source is lost in
    // the rounding here.
    EXPECT_EQ(px[0], rgb((10 + 32 * 8) >> 5, (20 + 32 * 10) >> 5, 31));
}

TEST_F(Shade, TilePatternMatchesTheModel) {
    // The picture is no whole number of 32 x 3 tiles either way, so the last column and the last
    // row of tiles are cut.
    const i32 iw = 40, ih = 7, pw = 32, ph = 3;
    std::vector<u16> pixels = picture(iw * ih, 31, 0x0421);
    for (u16& p : pixels) p &= 0x7FFF;
    // The picture's own key serves as the skip colour while tiling, so its transparent pixels stay
    // untouched.
    Image image{pixels.data(), iw, ih, pixels[0], 0, 0, 0};
    std::vector<u16> pattern_pixels = picture(pw * ph, 32, 0x0842);
    Image pattern{pattern_pixels.data(), pw, ph, 0x0842, 0, 0, 0};
    std::vector<u16> light_pixels = picture(iw * ih, 33, 0);
    Image light{light_pixels.data(), iw, ih, 0, 0, 0, 0};
    std::vector<u16> alpha_pixels = picture(pw * ph, 34, 0);
    Image alpha{alpha_pixels.data(), pw, ph, 0, 0, 0, 0};

    for (const Image* a : {static_cast<const Image*>(nullptr), static_cast<const Image*>(&alpha)}) {
        std::vector<u16> got = pixels, want = pixels;
        image.pixels = got.data();
        EXPECT_EQ(img_tile_pattern(&image, &light, &pattern, a), 1);
        // The picture is the pattern's rows after the first, stretched to a
        // whole pattern's height: rows 0, 0, 1.
        const Image model_picture{pattern_pixels.data() + pw, pw, ph - 1, pattern.colour_key, 0, 0, 0};
        // The alpha image is laid out like the pattern, so its first row is passed over too.
        const u16* map = a ? alpha_pixels.data() + pw : nullptr;
        for (i32 y = 0; y <= ih; y += ph)
            for (i32 x = 0; x <= iw; x += pw)
                model_scaled(want, iw, model_picture, x, y, pw, ph, {0, 0, iw, ih}, [&](u16& t, i32 si, i32 ti) {
                    // The pattern's first row is the table of 32 colours. Light is looked up by
                    // target pixel, so the layer spans the whole picture once, while pattern and
                    // alpha repeat with each tile.
                    remap_model(t, model_picture.pixels[si], map ? map + si : nullptr, pattern_pixels.data(),
                                pattern.colour_key, image.colour_key, light_pixels[ti]);
                });
        EXPECT_EQ(got, want) << (a ? "with alpha" : "without alpha");
    }
    // The frame is the target again, with its whole area as the clip rectangle.
    EXPECT_EQ(draw_target.image_pixels, target.data());
    EXPECT_EQ(draw_target.text_pixels, target.data());
    EXPECT_EQ(draw_target.width, TW);
    EXPECT_EQ(draw_target.height, TH);
    EXPECT_EQ(draw_target.clip_left, 0);
    EXPECT_EQ(draw_target.clip_top, 0);
    EXPECT_EQ(draw_target.clip_right, TW);
    EXPECT_EQ(draw_target.clip_bottom, TH);
}

TEST_F(Shade, RemapAfterTilingIsNotLitByTheOldLayer) {
    std::vector<u16> small(2 * 2, 0x1111);
    Image image{small.data(), 2, 2, 0, 0, 0, 0};
    std::vector<u16> pattern_pixels(32 * 2, 0x2222);
    Image pattern{pattern_pixels.data(), 32, 2, 0, 0, 0, 0};
    std::vector<u16> light_pixels(4, 0x7FE0);
    Image light{light_pixels.data(), 2, 2, 0, 0, 0, 0};
    ASSERT_EQ(img_tile_pattern(&image, &light, &pattern, nullptr), 1);
    // Drawn into the (larger) frame afterwards: no light, so the target halves.
    u16 colours[32] = {};
    u16 one = rgb(10, 20, 30);
    Image source{&one, 1, 1, KEY, 0, 0, 0};
    target[TH * TW - 1] = rgb(8, 8, 8);
    // The last pixel of the frame lies outside the clip rectangle that SetUp made and far outside
    // the 2 x 2 light layer. It is drawn only because tiling left the clip at the whole frame.
    img_blit_scaled_remap(&source, nullptr, TW - 1, TH - 1, 1, 1, colours, 0);
    EXPECT_EQ(target[TH * TW - 1], rgb(4, 4, 4));
}

TEST_F(Shade, TilePatternRefusesEmptyAndSurvivesOddSizes) {
    std::vector<u16> pixels(6 * 4, rgb(16, 8, 31));
    Image image{pixels.data(), 6, 4, 0, 0, 0, 0};
    Image empty{nullptr, 6, 4, 0, 0, 0, 0};
    std::vector<u16> pattern_pixels(3 * 2, rgb(3, 3, 3));
    Image tiny{pattern_pixels.data(), 3, 2, 0, 0, 0, 0};
    // A return of 0 means that the picture or the pattern is missing or has no pixels. The light
    // and alpha images may be null.
    EXPECT_EQ(img_tile_pattern(&empty, nullptr, &tiny, nullptr), 0);
    EXPECT_EQ(img_tile_pattern(&image, nullptr, &empty, nullptr), 0);
    EXPECT_EQ(img_tile_pattern(&image, nullptr, nullptr, nullptr), 0);
    // A one-row pattern has no picture to tile.
    Image one_row{pattern_pixels.data(), 6, 1, 0, 0, 0, 0};
    // Having nothing to tile still counts as success, so 1 comes back and the picture is
    // unchanged.
    EXPECT_EQ(img_tile_pattern(&image, nullptr, &one_row, nullptr), 1);
    EXPECT_EQ(pixels, std::vector<u16>(6 * 4, rgb(16, 8, 31)));
    // A pattern smaller than its colour table, a light image and an alpha
    // image too small to cover what would be read of them: drawn without
    // reading past any of them, with light and map left out. Every pixel is
    // then tinted by colour 1 (3, 3, 3) and halved: ((3 + 1) x t >> 5) >> 1.
    std::vector<u16> short_light(3, 0x7FFF), short_alpha(2, 0x7FFF);
    Image light{short_light.data(), 3, 1, 0, 0, 0, 0};
    Image alpha{short_alpha.data(), 1, 2, 0, 0, 0, 0};
    EXPECT_EQ(img_tile_pattern(&image, &light, &tiny, &alpha), 1);
    // From rgb(16, 8, 31) the tint makes 2, 1 and 3, and halving leaves 1, 0 and 1.
    EXPECT_EQ(pixels, std::vector<u16>(6 * 4, rgb(1, 0, 1)));
}

TEST_F(Shade, NothingToDrawDrawsNothing) {
    std::vector<u16> pixels = picture(4, 1, KEY);
    Image image{pixels.data(), 2, 2, KEY, 0, 0, 0};
    Image no_pixels{nullptr, 2, 2, KEY, 0, 0, 0};
    u16 colours[32] = {};
    img_blit_scaled_shadow(nullptr, 0, 0, 4, 4, 3);
    img_blit_scaled_shadow(&no_pixels, 0, 0, 4, 4, 3);
    img_blit_scaled_shadow(&image, 0, 0, 0, 4, 3);
    img_blit_scaled_shadow_clipped(&image, 0, 0, 4, -1, 3);
    img_blit_scaled_wide(&image, 0, 0, 0, 4, 255, 255, 255);
    img_blit_scaled_wide(&image, 0, 0, 4, 1, 255, 255, 255);  // 0.75 rows
    img_blit_scaled_tinted_clipped(nullptr, 0, 0, 4, 4, 1, 1, 1);
    img_blit_darken(nullptr, 0, 0);
    img_draw_alpha(nullptr, 0, 0);
    img_draw_alpha_scaled(&no_pixels, 0, 0, 4, 4);
    // The colour table is required, so a null one draws nothing, while the map beside it may be
    // null.
    img_blit_scaled_remap(&image, nullptr, 0, 0, 4, 4, nullptr, 0);
    img_blit_scaled_remap(nullptr, nullptr, 0, 0, 4, 4, colours, 0);
    EXPECT_EQ(target, expected);
    // With no target set, the drawers must return before they touch any pixel.
    draw_target.image_pixels = nullptr;
    img_blit_scaled_shadow(&image, 0, 0, 4, 4, 3);
    img_blit_darken(&image, 0, 0);
    EXPECT_EQ(target, expected);
}

}  // namespace

}  // namespace shade_test_cpp
