// The packed video format: each frame code checked on hand-made bytes, frames
// from our writer decoding to the pictures it was given, records read from
// files (skipping and the every-frame bit), and every size and count a
// damaged file can get wrong.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "media/qvd.h"
#include "media/qvd_writer.h"
#include "platform/archive_writer.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "support/harness.h"

namespace qvd_test_cpp {

namespace {

using Bytes = std::vector<u8>;
using Pixels = std::vector<u16>;

// Colour i of the test palette; none is 0, so an untouched pixel shows.
u16 colour(i32 i) { return static_cast<u16>(0x4000 | (i * 97 + 1)); }

struct TestPalette {
    u16 c[VIDEO_PALETTE_COLOURS];
    TestPalette() {
        for (i32 i = 0; i < VIDEO_PALETTE_COLOURS; ++i) c[i] = colour(i);
    }
};
const TestPalette palette;

// Pixels written as letters: 'a' + i is colour i, '.' is the picture's old 0.
Pixels picture_of(const std::string& s) {
    Pixels p;
    for (char ch : s) p.push_back(ch == '.' ? 0 : colour(ch - 'a'));
    return p;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes text(const char* s) { return Bytes(s, s + std::strlen(s)); }

u32 put_u16_at(Bytes* b, size_t at, u32 v) {
    (*b)[at] = static_cast<u8>(v);
    (*b)[at + 1] = static_cast<u8>(v >> 8);
    return v;
}
void put_u32_at(Bytes* b, size_t at, u32 v) {
    put_u16_at(b, at, v & 0xFFFF);
    put_u16_at(b, at + 2, v >> 16);
}

// Decodes a palette-codec frame into a copy of before, held in a block of
// exactly its size so that the sanitizer sees any write past the picture.
struct PaletteResult {
    i32 ok;
    Pixels pixels;
};
PaletteResult decode_palette(const Bytes& frame, const Pixels& before) {
    Pixels out = before;
    const i32 ok = vid_unpack_palette_frame(frame.data(), static_cast<u32>(frame.size()), out.data(),
                                            static_cast<i32>(out.size()), palette.c);
    return {ok, out};
}

// The tile slots start empty in every test.
struct TileSlots {
    TileSlots() { vid_free_tile_plane(0), vid_free_tile_plane(1); }
    ~TileSlots() { vid_free_tile_plane(0), vid_free_tile_plane(1); }
};

// --- Palette and CO2 codes -----------------------------------------------------

TEST(QvdPaletteCodes, EachCodeSetsThePixelsItNames) {
    const std::string old = "zzzzzzzz";
    const struct {
        const char* what;
        Bytes frame;
        std::string expected;
    } cases[] = {
        {"end alone keeps the last frame", {255, 0}, "zzzzzzzz"},
        {"run", {5, 7, 255, 0}, "hhhhhzzz"},
        {"run of none", {0, 7, 2, 1, 255, 0}, "bbzzzzzz"},
        {"literal", {131, 1, 2, 3, 255, 0}, "bcdzzzzz"},
        {"code 128 is a literal of no pixels", {128, 3, 9, 255, 0}, "jjjzzzzz"},
        {"skip keeps what it passes", {255, 2, 2, 4, 255, 0}, "zzeezzzz"},
        {"back-copy from two back", {130, 0, 1, 254, 4, 2, 0, 255, 0}, "ababab" "zz"},
        {"back-copy of nothing from anywhere", {254, 0, 200, 0, 1, 2, 255, 0}, "czzzzzzz"},
        {"data ending between codes ends the frame", {3, 4}, "eeezzzzz"},
        {"the whole picture", {8, 0, 255, 0}, "aaaaaaaa"},
        {"skip to the end, then end", {255, 8, 255, 0}, "zzzzzzzz"},
    };
    for (const auto& c : cases) {
        const PaletteResult r = decode_palette(c.frame, picture_of(old));
        EXPECT_EQ(r.ok, 1) << c.what;
        EXPECT_EQ(r.pixels, picture_of(c.expected)) << c.what;
    }
}

// A back-copy moves two pixels a step, reading both before writing: from one
// pixel back, every second pixel keeps the old pixel beside it.
TEST(QvdPaletteCodes, OnePixelBackCopyTakesTheOldPixelEveryOtherStep) {
    const Pixels before = picture_of("abcdefgh");
    // literal 'x' at 0, then 5 pixels from one back: x x b b d d, then g h stay.
    const Bytes frame = {129, 23, 254, 5, 1, 0, 255, 0};
    const PaletteResult r = decode_palette(frame, before);
    EXPECT_EQ(r.ok, 1);
    EXPECT_EQ(r.pixels, picture_of("xxbbddgh"));
    // The same in the CO2 code set.
    const Bytes co2 = text("CO2") + Bytes{128, 1, 0, 23, 254, 5, 1, 0, 255, 0, 0};
    EXPECT_EQ(decode_palette(co2, before).pixels, picture_of("xxbbddgh"));
    // From two back it is a plain forward copy: the pattern repeats.
    EXPECT_EQ(decode_palette({130, 23, 24, 254, 5, 2, 0, 255, 0}, before).pixels, picture_of("xyxyxyxh"));
}

TEST(QvdCo2Codes, WideCodesAndTheirEnd) {
    const std::string old = "zzzzzzzzzz";
    const struct {
        const char* what;
        Bytes codes;  // after "CO2"
        std::string expected;
    } cases[] = {
        {"end", {255, 0, 0, 1, 3, 0, 1}, "zzzzzzzzzz"},
        {"run", {1, 3, 0, 7, 255, 0, 0}, "hhhzzzzzzz"},
        {"literal", {128, 2, 0, 4, 5, 255, 0, 0}, "efzzzzzzzz"},
        {"skip", {255, 4, 0, 1, 1, 0, 2}, "zzzzczzzzz"},
        {"back-copy", {128, 2, 0, 0, 1, 254, 3, 2, 0}, "ababazzzzz"},
        {"an unknown code ends the frame", {1, 2, 0, 3, 5, 1, 2, 0, 4}, "ddzzzzzzzz"},
        {"nothing after the tag", {}, "zzzzzzzzzz"},
    };
    for (const auto& c : cases) {
        const PaletteResult r = decode_palette(text("CO2") + c.codes, picture_of(old));
        EXPECT_EQ(r.ok, 1) << c.what;
        EXPECT_EQ(r.pixels, picture_of(c.expected)) << c.what;
    }
    // Only the CO2 codes read it: as palette codes "C" would be a run of 67.
    std::vector<u8> run_as_co2 = text("CO2") + Bytes{5, 1, 2};
    EXPECT_EQ(decode_palette(run_as_co2, picture_of(old)).pixels, picture_of(old));
}

// Codes that would write past the picture, copy from before it or are cut
// short: the frame is refused without touching memory outside the picture,
// and what came before the bad code stays.
TEST(QvdPaletteCodes, MalformedFramesAreRefusedInBounds) {
    const std::string old = "zzzzzzzz";
    const struct {
        const char* what;
        Bytes frame;
        std::string kept;
    } cases[] = {
        {"run past the end", {2, 1, 7, 2, 255, 0}, "bbzzzzzz"},
        {"literal past the end", {137, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "zzzzzzzz"},
        {"skip past the end, then a run", {255, 9, 1, 2, 255, 0}, "zzzzzzzz"},
        {"back-copy past the end", {130, 1, 2, 254, 7, 2, 0}, "bczzzzzz"},
        {"back-copy from before the first pixel", {130, 1, 2, 254, 2, 3, 0}, "bczzzzzz"},
        {"back-copy cut short", {1, 1, 254, 2, 1}, "bzzzzzzz"},
        {"literal cut short", {1, 4, 133, 1, 2}, "ezzzzzzz"},
        {"run cut short", {1, 4, 3}, "ezzzzzzz"},
        {"skip cut short", {255}, "zzzzzzzz"},
        {"CO2 run past the end", text("CO2") + Bytes{1, 9, 0, 1}, "zzzzzzzz"},
        {"CO2 literal past the end", text("CO2") + Bytes{128, 255, 255, 1}, "zzzzzzzz"},
        {"CO2 literal longer than its data", text("CO2") + Bytes{128, 4, 0, 1, 2}, "zzzzzzzz"},
        {"CO2 skip beyond, then a run", text("CO2") + Bytes{255, 255, 255, 1, 1, 0, 2}, "zzzzzzzz"},
        {"CO2 back-copy from before", text("CO2") + Bytes{1, 1, 0, 5, 254, 1, 2, 0}, "fzzzzzzz"},
        {"CO2 code cut short", text("CO2") + Bytes{1, 1, 0}, "zzzzzzzz"},
    };
    for (const auto& c : cases) {
        const PaletteResult r = decode_palette(c.frame, picture_of(old));
        EXPECT_EQ(r.ok, 0) << c.what;
        EXPECT_EQ(r.pixels, picture_of(c.kept)) << c.what;
    }
}

// --- LZ unpacker -----------------------------------------------------------------

TEST(QvdLz, CodesAndTheLimit) {
    const struct {
        const char* what;
        Bytes codes;
        u32 limit;
        Bytes before, expected;
        u32 consumed;
    } cases[] = {
        {"fill within the limit", {127, 9, 4, 0, 128, 0}, 4, {0, 0, 0, 0}, {9, 9, 9, 9}, 6},
        {"fill past the limit is passed over", {127, 9, 4, 0, 128, 0}, 3, {0, 0, 0}, {0, 0, 0}, 6},
        {"fill of none", {127, 9, 0, 0, 129, 5, 128, 0}, 2, {0, 0}, {5, 0}, 8},
        {"back-copy from one back repeats", {129, 7, 0, 1, 5, 0, 128, 0}, 6, {0, 0, 0, 0, 0, 0}, {7, 7, 7, 7, 7, 7}, 8},
        {"back-copy from further back", {131, 1, 2, 3, 0, 3, 4, 0, 128, 0}, 7, Bytes(7, 0), {1, 2, 3, 1, 2, 3, 1}, 10},
        {"back-copy from before the start is passed over", {0, 3, 2, 0, 129, 1, 128, 0}, 2, {8, 8}, {1, 8}, 8},
        {"skip keeps the bytes", {126, 2, 0, 129, 9, 128, 0}, 4, {4, 4, 4, 4}, {4, 4, 9, 4}, 7},
        {"skip past the limit is passed over", {126, 9, 0, 129, 9}, 2, {4, 4}, {9, 4}, 5},
        {"128 then not 0 is a literal of nothing", {128, 129, 4, 128, 0}, 1, {0}, {4}, 5},
        // Passed over, the literal's data are read as codes: 126 0 0 is a
        // skip of nothing, then a fill of two.
        {"a literal past the limit gives its bytes to the codes", {131, 126, 0, 0, 127, 5, 2, 0}, 2, {0, 0}, {5, 5}, 8},
        {"data ending without an end", {130, 1, 2}, 4, {0, 0, 0, 0}, {1, 2, 0, 0}, 3},
        {"a code cut short stops", {129, 1, 127, 3}, 4, {0, 0, 0, 0}, {1, 0, 0, 0}, 2},
        {"a literal cut short stops", {129, 1, 133, 3}, 8, Bytes(8, 0), {1, 0, 0, 0, 0, 0, 0, 0}, 2},
    };
    for (const auto& c : cases) {
        Bytes out = c.before;
        const u32 used = vid_lz_unpack(c.codes.data(), static_cast<u32>(c.codes.size()), out.data(), c.limit, c.limit);
        EXPECT_EQ(out, c.expected) << c.what;
        EXPECT_EQ(used, c.consumed) << c.what;
    }
}

// The limit decides which operations happen; the capacity only which bytes
// land, so a destination sized to what will be read is never overrun.
TEST(QvdLz, CapacityBelowTheLimitDropsTheBytesBeyond) {
    const Bytes codes = {127, 6, 6, 0, 0, 3, 2, 0, 131, 1, 2, 3, 128, 0};
    Bytes out(4, 0);
    vid_lz_unpack(codes.data(), static_cast<u32>(codes.size()), out.data(), 11, 4);
    EXPECT_EQ(out, (Bytes{6, 6, 6, 6}));
    Bytes whole(11, 0);
    vid_lz_unpack(codes.data(), static_cast<u32>(codes.size()), whole.data(), 11, 11);
    EXPECT_EQ(whole, (Bytes{6, 6, 6, 6, 6, 6, 6, 6, 1, 2, 3}));
}

// --- Tile frames -----------------------------------------------------------------

// A tile frame header followed by the packed palette block and plane.
Bytes tile_frame(u32 w, u32 h, u32 t, u32 c, u32 p, u32 n, const Bytes& packed_palette, const Bytes& packed_plane) {
    Bytes b(VIDEO_TILE_HEADER_SIZE, 0);
    put_u16_at(&b, 0, w);
    put_u16_at(&b, 2, h);
    put_u16_at(&b, 4, t);
    put_u16_at(&b, 6, c);
    put_u32_at(&b, 8, p);
    put_u32_at(&b, 12, n);
    put_u32_at(&b, 16, static_cast<u32>(packed_palette.size()));
    return b + packed_palette + packed_plane;
}

// LZ literal of the little-endian words.
Bytes lz_words(std::initializer_list<u16> words) {
    Bytes raw;
    for (u16 w : words) raw.push_back(static_cast<u8>(w)), raw.push_back(static_cast<u8>(w >> 8));
    Bytes out;
    vid_put_lz_literal(&out, raw.data(), static_cast<u32>(raw.size()));
    vid_put_lz_end(&out);
    return out;
}
Bytes lz_bytes(const Bytes& raw) {
    Bytes out;
    vid_put_lz_literal(&out, raw.data(), static_cast<u32>(raw.size()));
    vid_put_lz_end(&out);
    return out;
}

i32 decode_tile(const Bytes& frame, Pixels* pixels, i32 w, i32 h, i32 slot = 0) {
    return vid_unpack_tile_frame(frame.data(), static_cast<u32>(frame.size()), pixels->data(), w, h, slot);
}

// 4 x 2 picture of two 2 x 2 tiles, two colours each.
TEST(QvdTileFrames, TilesTakeTheirOwnColoursAndSkippedIndexesStay) {
    TileSlots slots;
    Pixels px(8, 0);
    // Tile 0 colours (1, 2), tile 1 colours (3, 4); indexes 0 1 | 1 0 / 1 1 | 0 0.
    const Bytes first = tile_frame(4, 2, 2, 2, 8, 4, lz_words({1, 2, 3, 4}), lz_bytes({0x01, 0x10, 0x11, 0x00}));
    ASSERT_EQ(decode_tile(first, &px, 4, 2), 1);
    EXPECT_EQ(px, (Pixels{1, 2, 4, 3, 2, 2, 3, 3}));
    // Only a skip in the index codes: the plane stays and the new palette
    // block recolours it.
    const Bytes recolour = tile_frame(4, 2, 2, 2, 8, 4, lz_words({5, 6, 7, 8}), {126, 4, 0, 128, 0});
    ASSERT_EQ(decode_tile(recolour, &px, 4, 2), 1);
    EXPECT_EQ(px, (Pixels{5, 6, 8, 7, 6, 6, 7, 7}));
    // The palette block is new every frame: what its codes skip or never
    // reach is 0, not the last frame's colours.
    Bytes partial;
    vid_put_lz_skip(&partial, 2);
    const Bytes six = lz_words({6});
    partial.insert(partial.end(), six.begin(), six.end());
    ASSERT_EQ(decode_tile(tile_frame(4, 2, 2, 2, 8, 4, partial, {128, 0}), &px, 4, 2), 1);
    EXPECT_EQ(px, (Pixels{0, 6, 0, 0, 6, 6, 0, 0}));
    ASSERT_EQ(decode_tile(recolour, &px, 4, 2), 1);
    // Each slot keeps its own plane.
    Pixels other(8, 0);
    ASSERT_EQ(decode_tile(recolour, &other, 4, 2, 1), 1);
    EXPECT_EQ(other, (Pixels{5, 5, 7, 7, 5, 5, 7, 7}));
    // Freeing the slot's plane forgets the indexes.
    vid_free_tile_plane(0);
    ASSERT_EQ(decode_tile(recolour, &px, 4, 2), 1);
    EXPECT_EQ(px, (Pixels{5, 5, 7, 7, 5, 5, 7, 7}));
}

// Tiles at the right and bottom edges are cut to the picture.
TEST(QvdTileFrames, PartTilesAtTheEdges) {
    TileSlots slots;
    Pixels px(6 * 3, 0);
    // 6 x 3 with 4 x 4 tiles: two tiles, the second two pixels wide.
    const Bytes plane = {0x01, 0x23, 0x01, 0x12, 0x30, 0x12, 0x23, 0x01, 0x23};
    const Bytes frame = tile_frame(6, 3, 4, 4, 16, 9, lz_words({10, 11, 12, 13, 20, 21, 22, 23}), lz_bytes(plane));
    ASSERT_EQ(decode_tile(frame, &px, 6, 3), 1);
    EXPECT_EQ(px, (Pixels{10, 11, 12, 13, 20, 21, 11, 12, 13, 10, 21, 22, 12, 13, 10, 11, 22, 23}));
}

// Every header word a damaged file can get wrong: the frame is refused (the
// video ends) and nothing outside the picture, the plane or the palette block
// is touched.
TEST(QvdTileFrames, BadHeadersAreRefused) {
    TileSlots slots;
    const Bytes colours = lz_words({1, 2, 3, 4});
    const Bytes indexes = lz_bytes({0x01, 0x10, 0x11, 0x00});
    const struct {
        const char* what;
        Bytes frame;
    } cases[] = {
        {"tile size 0", tile_frame(4, 2, 0, 2, 8, 4, colours, indexes)},
        {"wider than the picture", tile_frame(6, 2, 2, 2, 12, 6, colours, indexes)},
        {"taller than the picture", tile_frame(4, 3, 2, 2, 8, 6, colours, indexes)},
        {"plane offset past the data", [&] {
             Bytes b = tile_frame(4, 2, 2, 2, 8, 4, colours, indexes);
             put_u32_at(&b, 16, 1000);
             return b;
         }()},
        // Tile 1 starts at colour 3 of a four-colour block, so its index 1 is the fifth.
        {"a tile's colour past the palette block", tile_frame(4, 2, 2, 3, 8, 4, colours, indexes)},
        {"an empty palette block", tile_frame(4, 2, 2, 2, 0, 4, {128, 0}, indexes)},
        {"index plane larger than we take", tile_frame(4, 2, 2, 2, 8, 0xFFFFFFFF, colours, indexes)},
        {"shorter than its header", Bytes(VIDEO_TILE_HEADER_SIZE - 1, 0)},
    };
    for (const auto& c : cases) {
        Pixels px(8, 0);
        EXPECT_EQ(decode_tile(c.frame, &px, 4, 2), 0) << c.what;
    }
    // Every pixel of 32 x 32 its own tile of 65535 colours: the block they
    // reach is far beyond what we take.
    Pixels big(32 * 32, 0);
    EXPECT_EQ(decode_tile(tile_frame(32, 32, 1, 65535, 0xFFFFFFFF, 512, colours, indexes), &big, 32, 32), 0);
    Pixels px(8, 0);
    const Bytes good = tile_frame(4, 2, 2, 2, 8, 4, colours, indexes);
    EXPECT_EQ(decode_tile(good, &px, 4, 2, 2), 0) << "no third slot";
    EXPECT_EQ(decode_tile(good, &px, 4, 2, -1), 0) << "no slot -1";
}

// A palette block far larger than the colours any pixel can reach is only
// kept as far as they reach; what the stream writes beyond is dropped.
TEST(QvdTileFrames, OversizedPaletteBlockIsKeptToWhatPixelsReach) {
    TileSlots slots;
    Pixels px(8, 0);
    Bytes colours;
    vid_put_lz_fill(&colours, 0, 0);  // a fill of nothing
    const Bytes words = lz_words({1, 2, 3, 4});
    colours.insert(colours.end(), words.begin(), words.end() - 2);
    vid_put_lz_skip(&colours, 60000);
    vid_put_lz_fill(&colours, 0x77, 60000);
    vid_put_lz_end(&colours);
    const Bytes frame = tile_frame(4, 2, 2, 2, 0xFFFFFFF0, 4, colours, lz_bytes({0x01, 0x10, 0x11, 0x00}));
    ASSERT_EQ(decode_tile(frame, &px, 4, 2), 1);
    EXPECT_EQ(px, (Pixels{1, 2, 4, 3, 2, 2, 3, 3}));
}

// The plane is kept from frame to frame; a later frame whose N is larger
// than the first one's must not unpack past the plane's end.
TEST(QvdTileFrames, LaterFrameWithALargerPlaneGrowsIt) {
    TileSlots slots;
    Pixels px(8 * 4, 0);
    const Bytes colours = lz_words({100, 101, 102, 103});
    // First frame: the top 4 x 2 corner only, a plane of 4 bytes.
    ASSERT_EQ(decode_tile(tile_frame(4, 2, 8, 4, 8, 4, colours, lz_bytes({0x12, 0x30, 0x01, 0x23})), &px, 8, 4), 1);
    EXPECT_EQ(video_tile_plane_sizes[0], 4u);
    // Second: the whole 8 x 4, a 16-byte plane filled with 0x33 past the old 4.
    Bytes fill;
    vid_put_lz_skip(&fill, 4);
    vid_put_lz_fill(&fill, 0x33, 12);
    vid_put_lz_end(&fill);
    ASSERT_EQ(decode_tile(tile_frame(8, 4, 8, 4, 8, 16, colours, fill), &px, 8, 4), 1);
    EXPECT_EQ(video_tile_plane_sizes[0], 16u);
    // The kept bytes, now read with rows of 4 bytes.
    const Pixels expected = {101, 102, 103, 100, 100, 101, 102, 103, 103, 103, 103, 103, 103, 103, 103, 103,
                             103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103};
    EXPECT_EQ(px, expected);
}

// A plane shorter than the picture reads as zeros past its end (the first
// colour of each tile), never past the block.
TEST(QvdTileFrames, ShortPlaneReadsOnlyItsOwnBytes) {
    TileSlots slots;
    Pixels px(8, 9);
    ASSERT_EQ(decode_tile(tile_frame(4, 2, 4, 2, 4, 1, lz_words({1, 2}), lz_bytes({0x11})), &px, 4, 2), 1);
    EXPECT_EQ(px, (Pixels{2, 2, 1, 1, 1, 1, 1, 1}));
}

// --- Writer round trips ------------------------------------------------------------

// Pictures with something of everything a coder meets: a still background
// (skips), flat areas (runs), repeated rows (back-copies), a noisy patch
// (literals) and a shape that moves; colours_used colours in all.
std::vector<Pixels> test_pictures(i32 w, i32 h, i32 frames, i32 colours_used) {
    std::vector<Pixels> out;
    u32 seed = 12345;
    for (i32 f = 0; f < frames; ++f) {
        Pixels p(static_cast<size_t>(w * h));
        for (i32 y = 0; y < h; ++y)
            for (i32 x = 0; x < w; ++x) {
                i32 c = (x / 8 + y / 8) % 3;                                          // background
                if (y >= h / 2 && y < h / 2 + 4) c = 3 + (x % 4 == 0);                 // striped rows
                if (y < 3) c = 3 + (x & 1);                                            // fine stripes
                if (x >= f * 3 && x < f * 3 + 10 && y >= 4 && y < 12) c = 5;          // moving block
                if (x >= w - 12 && y >= h - 8) {                                       // noise
                    seed = seed * 214013 + 2531011;
                    c = 6 + static_cast<i32>(seed >> 16) % (colours_used - 6);
                }
                p[static_cast<size_t>(y * w + x)] = colour(c);
            }
        out.push_back(p);
    }
    return out;
}

struct Video {
    std::vector<u8> bytes;
    PackedCodeCounts counts;
};

Video write_video(const std::vector<Pixels>& pictures, i32 w, i32 h, u32 flags, i32 tile, i32 co2) {
    PackedVideoWriter writer;
    vid_writer_begin(&writer, w, h, flags, tile, co2);
    for (const Pixels& p : pictures) EXPECT_EQ(vid_writer_add_frame(&writer, p.data()), 1);
    return {writer.bytes, writer.counts};
}

// Opens the bytes as a stream the decoder reads like a file.
struct MemoryFile {
    FILE* file;
    explicit MemoryFile(std::vector<u8>& bytes) : file(fmemopen(bytes.data(), bytes.size(), "rb")) {}
    ~MemoryFile() {
        if (file) std::fclose(file);
    }
};

// Plays the video, every frame shown, and checks each against its picture.
void expect_plays_back(std::vector<u8> bytes, const std::vector<Pixels>& pictures, i32 w, i32 h, u32 flags,
                       const char* what) {
    MemoryFile f(bytes);
    ASSERT_TRUE(f.file);
    PackedVideoHeader header{};
    ASSERT_EQ(vid_read_packed_header(f.file, &header), 1) << what;
    EXPECT_EQ(header.width, w);
    EXPECT_EQ(header.height, h);
    EXPECT_EQ(header.flags, flags);
    Pixels image(static_cast<size_t>(w * h), 0);
    Image im{image.data(), w, h, 0, 0, 0, 0};
    for (size_t i = 0; i < pictures.size(); ++i) {
        ASSERT_EQ(vid_next_packed_frame(f.file, header.flags, 1, &im, 0), 1) << what << " frame " << i;
        ASSERT_EQ(image, pictures[i]) << what << " frame " << i;
    }
    EXPECT_EQ(vid_next_packed_frame(f.file, header.flags, 1, &im, 0), 0) << what << ": the file has ended";
}

TEST(QvdWriter, FramesDecodeToThePicturesGivenWithEveryCodeType) {
    TileSlots slots;
    const i32 w = 48, h = 32;
    const struct {
        const char* what;
        u32 flags;
        i32 tile, co2, colours;
    } cases[] = {
        {"palette codes", 0, 0, 0, 200},
        {"CO2 codes", 0, 0, 1, 200},
        {"palette codes, every frame", VIDEO_EVERY_FRAME, 0, 0, 40},
        {"tiles of 4", VIDEO_TILE_CODEC, 4, 0, 12},
        {"tiles of 8, every frame", VIDEO_TILE_CODEC | VIDEO_EVERY_FRAME, 8, 0, 14},
        {"tiles of 5 (part tiles at the edges)", VIDEO_TILE_CODEC, 5, 0, 10},
    };
    for (const auto& c : cases) {
        vid_free_tile_plane(0);
        const std::vector<Pixels> pictures = test_pictures(w, h, 6, c.colours);
        const Video v = write_video(pictures, w, h, c.flags, c.tile, c.co2);
        EXPECT_GT(v.counts.skips, 0) << c.what;
        EXPECT_GT(v.counts.copies, 0) << c.what;
        EXPECT_GT(v.counts.runs, 0) << c.what;
        EXPECT_GT(v.counts.literals, 0) << c.what;
        expect_plays_back(v.bytes, pictures, w, h, c.flags, c.what);
    }
}

// The coder's model of the one-pixel back-copy: after a skip of "ab" the
// rest is one copy from one pixel back, which only the decoder's two-pixel
// steps turn into "bccee.." (a plain copy would repeat "b").
TEST(QvdWriter, OnePixelBackCopiesFollowTheDecoder) {
    const i32 w = 16, h = 1;
    const Pixels first = picture_of("abcdefghijklmnop");
    const Pixels second = picture_of("abbcceeggiikkmmo");
    for (i32 co2 = 0; co2 < 2; ++co2) {
        const Video v = write_video({first, second}, w, h, 0, 0, co2);
        EXPECT_GT(v.counts.copies, 0);
        expect_plays_back(v.bytes, {first, second}, w, h, 0, co2 ? "CO2" : "palette");
    }
}

TEST(QvdWriter, SkipOnlyFramesKeepThePicture) {
    TileSlots slots;
    const i32 w = 16, h = 8;
    const std::vector<Pixels> pictures = test_pictures(w, h, 1, 12);
    for (u32 flags : {0u, VIDEO_TILE_CODEC}) {
        vid_free_tile_plane(0);
        // The same picture three times: after the first, nothing is coded.
        PackedVideoWriter writer;
        vid_writer_begin(&writer, w, h, flags, 4, 0);
        for (i32 i = 0; i < 3; ++i) ASSERT_EQ(vid_writer_add_frame(&writer, pictures[0].data()), 1);
        expect_plays_back(writer.bytes, {pictures[0], pictures[0], pictures[0]}, w, h, flags,
                          flags ? "tiles" : "palette");
    }
    // A palette frame of skips only, and a tile frame whose index codes only skip.
    std::vector<u8> frame;
    vid_put_palette_skip(&frame, 100);
    vid_put_palette_skip(&frame, 28);
    vid_put_palette_end(&frame);
    EXPECT_EQ(frame, (Bytes{255, 100, 255, 28, 255, 0}));
    const Pixels still = picture_of("abcdefgh");
    EXPECT_EQ(decode_palette(frame, still).pixels, still);
}

TEST(QvdWriter, RefusesWhatItCannotCode) {
    TileSlots slots;
    // 257 colours for the palette codec; 17 in one tile; an odd width.
    Pixels many(257);
    for (i32 i = 0; i < 257; ++i) many[static_cast<size_t>(i)] = static_cast<u16>(i);
    PackedVideoWriter writer;
    vid_writer_begin(&writer, 257, 1, 0, 0, 0);
    EXPECT_EQ(vid_writer_add_frame(&writer, many.data()), 0);
    vid_writer_begin(&writer, 18, 1, VIDEO_TILE_CODEC, 32, 0);
    EXPECT_EQ(vid_writer_add_frame(&writer, many.data()), 0);
    vid_writer_begin(&writer, 18, 1, VIDEO_TILE_CODEC, 9, 0);
    EXPECT_EQ(vid_writer_add_frame(&writer, many.data()), 1);
    vid_writer_begin(&writer, 5, 1, VIDEO_TILE_CODEC, 8, 0);
    EXPECT_EQ(vid_writer_add_frame(&writer, many.data()), 0);
}

// The LZ packer against the unpacker on blocks made to need each code.
TEST(QvdWriter, LzPackRoundTrips) {
    u32 seed = 7;
    Bytes previous(3000), block(3000);
    for (size_t i = 0; i < block.size(); ++i) {
        seed = seed * 214013 + 2531011;
        previous[i] = static_cast<u8>(seed >> 16);
        block[i] = i < 500 ? previous[i] : i < 900 ? 0x55 : i < 1400 ? static_cast<u8>(i % 7) : static_cast<u8>(seed >> 20);
    }
    PackedCodeCounts counts{};
    Bytes packed;
    vid_lz_pack(previous.data(), block.data(), static_cast<u32>(block.size()), &packed, &counts);
    EXPECT_GT(counts.skips, 0);
    EXPECT_GT(counts.copies, 0);
    EXPECT_GT(counts.runs, 0);
    EXPECT_GT(counts.literals, 0);
    Bytes out = previous;
    const u32 used = vid_lz_unpack(packed.data(), static_cast<u32>(packed.size()), out.data(), 3000, 3000);
    EXPECT_EQ(used, packed.size());
    EXPECT_EQ(out, block);
}

// --- Records ---------------------------------------------------------------------

TEST(QvdHeader, FlagBitsAndSizes) {
    const struct {
        const char* what;
        u32 word0, height;
        i32 ok;
        PackedVideoHeader expected;
    } cases[] = {
        {"palette codec", 320, 240, 1, {0, 320, 240}},
        {"tile codec", 320 | VIDEO_TILE_CODEC, 240, 1, {VIDEO_TILE_CODEC, 320, 240}},
        {"every frame", 64 | VIDEO_EVERY_FRAME, 48, 1, {VIDEO_EVERY_FRAME, 64, 48}},
        {"both, unused bits ignored", 64 | 0xF8000000u, 48, 1, {VIDEO_HEADER_FLAGS, 64, 48}},
        {"largest", 4096, 4096, 1, {0, 4096, 4096}},
        {"no width", VIDEO_TILE_CODEC, 48, 0, {VIDEO_TILE_CODEC, 0, 48}},
        {"no height", 64, 0, 0, {0, 64, 0}},
        {"too wide", 4097, 48, 0, {0, 0, 48}},
        {"too tall", 64, 0x80000000u, 0, {0, 64, 0}},
    };
    for (const auto& c : cases) {
        Bytes b(8, 0);
        put_u32_at(&b, 0, c.word0);
        put_u32_at(&b, 4, c.height);
        PackedVideoHeader h{};
        EXPECT_EQ(vid_decode_packed_header(b.data(), &h), c.ok) << c.what;
        EXPECT_EQ(h.flags, c.expected.flags) << c.what;
        EXPECT_EQ(h.width, c.expected.width) << c.what;
        EXPECT_EQ(h.height, c.expected.height) << c.what;
        if (c.ok) {
            u8 again[VIDEO_HEADER_SIZE];
            vid_encode_packed_header(&h, again);
            PackedVideoHeader back{};
            vid_decode_packed_header(again, &back);
            EXPECT_EQ(back.flags, h.flags);
            EXPECT_EQ(back.width, h.width);
        }
    }
}

// Frames behind time are skipped by seeking past their data, unless the file
// asks for every frame: then a frame that is not shown is still decoded, so
// the codes that build on it come out right.
TEST(QvdRecords, SkippingAndTheEveryFrameBit) {
    TileSlots slots;
    const i32 w = 32, h = 16;
    const std::vector<Pixels> pictures = test_pictures(w, h, 4, 30);
    for (u32 flags : {0u, VIDEO_EVERY_FRAME, VIDEO_TILE_CODEC, VIDEO_TILE_CODEC | VIDEO_EVERY_FRAME}) {
        vid_free_tile_plane(0);
        Video v = write_video(pictures, w, h, flags, 4, 0);
        MemoryFile f(v.bytes);
        PackedVideoHeader header{};
        ASSERT_EQ(vid_read_packed_header(f.file, &header), 1);
        Pixels image(static_cast<size_t>(w * h), 0);
        Image im{image.data(), w, h, 0, 0, 0, 0};
        ASSERT_EQ(vid_next_packed_frame(f.file, header.flags, 1, &im, 0), 1);
        // Frames 1 and 2 are behind time.
        ASSERT_EQ(vid_next_packed_frame(f.file, header.flags, 0, &im, 0), 1);
        ASSERT_EQ(vid_next_packed_frame(f.file, header.flags, 0, &im, 0), 1);
        if (flags & VIDEO_EVERY_FRAME)
            EXPECT_EQ(image, pictures[2]) << "decoded although not shown, flags " << flags;
        else
            EXPECT_EQ(image, pictures[0]) << "skipped, flags " << flags;
        ASSERT_EQ(vid_next_packed_frame(f.file, header.flags, 1, &im, 0), 1);
        if (flags & VIDEO_EVERY_FRAME) EXPECT_EQ(image, pictures[3]) << "flags " << flags;
        else EXPECT_NE(image, pictures[3]) << "built on frames that were skipped, flags " << flags;
        EXPECT_EQ(vid_next_packed_frame(f.file, header.flags, 0, &im, 0), 0) << "end of file";
    }
}

// The frame size comes from the file: one the rest of the file cannot hold
// ends the video before anything is allocated or read.
TEST(QvdRecords, RecordsThatDoNotFitEndTheVideo) {
    const i32 w = 8, h = 2;
    const Pixels start = picture_of("abcdefghabcdefgh");
    Video v = write_video({start}, w, h, 0, 0, 0);
    const size_t size_at = VIDEO_HEADER_SIZE + VIDEO_PALETTE_BYTES;
    const u16 palette_before = video_palette[5] = 0x1234;
    const struct {
        const char* what;
        size_t cut;   // bytes kept (0: all)
        u32 size;     // written over the frame size (0: as written)
        i32 head_ok;  // the head reads
    } cases[] = {
        {"as written", 0, 0, 1},
        {"size one past the end", 0, static_cast<u32>(v.bytes.size() - size_at - 4 + 1), 0},
        {"size of 4 GiB", 0, 0xFFFFFFFF, 0},
        {"data cut short", v.bytes.size() - 1, 0, 0},
        {"palette cut short", VIDEO_HEADER_SIZE + 100, 0, 0},
        {"size cut short", size_at + 2, 0, 0},
        {"nothing after the header", VIDEO_HEADER_SIZE, 0, 0},
    };
    for (const auto& c : cases) {
        Bytes bytes = v.bytes;
        if (c.size) put_u32_at(&bytes, size_at, c.size);
        if (c.cut) bytes.resize(c.cut);
        video_palette[5] = palette_before;
        MemoryFile f(bytes);
        PackedVideoHeader header{};
        ASSERT_EQ(vid_read_packed_header(f.file, &header), 1) << c.what;
        u32 size = 0;
        EXPECT_EQ(vid_read_packed_record_head(f.file, header.flags, &size), c.head_ok) << c.what;
        if (!c.head_ok && c.cut && c.cut < size_at) {
            EXPECT_EQ(video_palette[5], palette_before) << c.what;
        }
    }
    // A header cut short.
    Bytes header_only(v.bytes.begin(), v.bytes.begin() + 7);
    MemoryFile f(header_only);
    PackedVideoHeader header{};
    EXPECT_EQ(vid_read_packed_header(f.file, &header), 0);
}

// A record whose frame is malformed ends the video with the frame refused.
TEST(QvdRecords, BadFrameEndsTheVideo) {
    TileSlots slots;
    for (u32 flags : {0u, VIDEO_TILE_CODEC}) {
        Bytes bytes;
        vid_put_packed_header(&bytes, 4, 2, flags);
        const Bytes frame = flags ? tile_frame(4, 2, 0, 2, 8, 4, {128, 0}, {128, 0}) : Bytes{9, 1};
        if (flags) vid_put_tile_record(&bytes, frame);
        else vid_put_palette_record(&bytes, palette.c, frame);
        MemoryFile f(bytes);
        PackedVideoHeader header{};
        ASSERT_EQ(vid_read_packed_header(f.file, &header), 1);
        Pixels image(8, 0);
        Image im{image.data(), 4, 2, 0, 0, 0, 0};
        EXPECT_EQ(vid_next_packed_frame(f.file, header.flags, 1, &im, 0), 0) << flags;
    }
}

// Inside the data archive the video's start and end are its member's own.
TEST(QvdRecords, VideoInsideTheArchive) {
    TempFolder folder;
    ExitGuard guard;
    TileSlots slots;
    const i32 w = 16, h = 8;
    const std::vector<Pixels> pictures = test_pictures(w, h, 3, 12);
    const Video v = write_video(pictures, w, h, VIDEO_TILE_CODEC, 4, 0);
    const std::string after = "trailing member";
    const ArchiveMemberSource members[] = {
        {"data\\first.txt", "leading member", 14},
        {"vids\\clip.qvd", v.bytes.data(), static_cast<u32>(v.bytes.size())},
        {"data\\last.txt", after.data(), static_cast<u32>(after.size())},
    };
    ASSERT_TRUE(plat_write_archive("data/bigfile.dat", members, 3));
    plat_load_archive("data\\bigfile.dat");
    FILE* file = plat_open_data_file_direct("vids\\clip.qvd", "rb");
    ASSERT_TRUE(file);
    PackedVideoHeader header{};
    ASSERT_EQ(vid_read_packed_header(file, &header), 1);
    Pixels image(static_cast<size_t>(w * h), 0);
    Image im{image.data(), w, h, 0, 0, 0, 0};
    for (const Pixels& p : pictures) {
        ASSERT_EQ(vid_next_packed_frame(file, header.flags, 1, &im, 0), 1);
        EXPECT_EQ(image, p);
    }
    EXPECT_EQ(vid_next_packed_frame(file, header.flags, 1, &im, 0), 0) << "the next member is not a frame";
    // Restarting reads the member's header again, not the archive's.
    ASSERT_EQ(vid_read_packed_header(file, &header), 1);
    EXPECT_EQ(header.width, w);
    plat_close_data_file(file);
    plat_reset_archive();
}

} // namespace

}  // namespace qvd_test_cpp
