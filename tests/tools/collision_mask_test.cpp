// The collision mask of a sector: read from its tiles, stored back with the
// classes each tile can hold, drawn, and filled, on tables built here.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <deque>
#include <random>
#include <vector>

#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "media/draw_target.h"
#include "media/image.h"
#include "tools/collision_editor.h"

namespace collision_mask_test_cpp {

namespace {

constexpr i32 SIDE = ED_MASK_SIDE;

// A picture of its own for every tile, so the library keeps them apart.
std::array<u16, TILE_PIXELS> tile_picture(i32 k) {
    std::array<u16, TILE_PIXELS> p{};
    for (i32 i = 0; i < TILE_PIXELS; ++i) p[i] = img_pixel(k % 32, (k / 32 + i / 32) % 32, (i % 32 + k) % 32);
    return p;
}

// Overlay offset of pixel (c, r) of the k-th tile of a sector.
i32 at(i32 k, i32 c, i32 r) { return ((k / 10) * 32 + r) * SIDE + (k % 10) * 32 + c; }

struct CollisionMask : ::testing::Test {
    std::vector<u8> overlay = std::vector<u8>(ED_MASK_BYTES, 0);
    i32 sector = 0;

    void SetUp() override {
        map_reset_terrain_store();
        map_reset_tiles(1);
        map_reset_sectors(1);
        u16 tiles[MAP_SECTOR_TILES];
        for (i32 k = 0; k < MAP_SECTOR_TILES; ++k) tiles[k] = static_cast<u16>(map_add_tile(tile_picture(k + 1).data()));
        sector = map_add_sector(tiles);
        ASSERT_EQ(sector, 1);
    }
    void TearDown() override { map_reset_terrain_store(); }

    TerrainTile& tile_of(i32 k) { return terrain_tile_table[map_sector_table[sector].tiles[k]]; }
    u32* mask_of(i32 k) { return map_tile_mask(map_sector_table[sector].tiles[k]); }
    std::vector<u8> built(i32 s, u8 fill = 0) {
        std::vector<u8> out(ED_MASK_BYTES, fill);
        ed_build_sector_mask(s, out.data());
        return out;
    }
};

// Every pixel of tile k with one value, then the first `n` pixels of each
// listed class in turn.
struct Paint {
    i32 cls, n;
    bool clip;
};
void paint_tile(std::vector<u8>& ov, i32 k, std::initializer_list<Paint> parts) {
    i32 i = 0;
    for (const Paint& p : parts)
        for (i32 j = 0; j < p.n; ++j, ++i)
            ov[at(k, i % 32, i / 32)] = static_cast<u8>(p.cls | (p.clip ? ED_MASK_CLIP_BIT : 0));
}

// Three or more classes in a tile: the two most frequent stay, the rest fold
// into the first, or into the second when it and they are water.
TEST_F(CollisionMask, StoreKeepsTheTwoMostFrequentClassesAndFoldsTheRest) {
    const struct {
        const char* what;
        Paint a, b, c;
        i32 first, second;
        i32 other_reads;  // what the class outside the two reads after the store
    } cases[] = {
        {"three land classes", {TERRAIN_ROAD, 600, false}, {TERRAIN_SOFT_DIRT, 300, false}, {TERRAIN_ROCKS, 124, false},
         TERRAIN_ROAD, TERRAIN_SOFT_DIRT, TERRAIN_ROAD},
        {"three water classes", {TERRAIN_OCEAN, 600, false}, {TERRAIN_RIVER, 300, false}, {TERRAIN_STREAM, 124, false},
         TERRAIN_OCEAN, TERRAIN_RIVER, TERRAIN_RIVER},
        {"water third, land second", {TERRAIN_OCEAN, 600, false}, {TERRAIN_ROAD, 300, false},
         {TERRAIN_STREAM, 124, false}, TERRAIN_OCEAN, TERRAIN_ROAD, TERRAIN_OCEAN},
        {"land first, water second and third", {TERRAIN_ROAD, 600, false}, {TERRAIN_RIVER, 300, false},
         {TERRAIN_OCEAN, 124, false}, TERRAIN_ROAD, TERRAIN_RIVER, TERRAIN_RIVER},
        {"the least frequent painted first", {TERRAIN_CLIFF, 124, false}, {TERRAIN_ROCKS, 300, false},
         {TERRAIN_SOFT_SAND, 600, false}, TERRAIN_SOFT_SAND, TERRAIN_ROCKS, TERRAIN_SOFT_SAND},
    };
    for (const auto& c : cases) {
        std::fill(overlay.begin(), overlay.end(), 0);
        paint_tile(overlay, 12, {c.a, c.b, c.c});
        ed_store_sector_mask(sector, overlay.data());
        const TerrainTile& t = tile_of(12);
        EXPECT_EQ(t.class_word, (c.second << 8) | c.first) << c.what;
        const std::vector<u8> back = built(sector);
        // The two kept classes come back as painted, the other folded.
        for (i32 i = 0; i < TILE_PIXELS; ++i) {
            const i32 painted = overlay[at(12, i % 32, i / 32)];
            const i32 want = painted == c.first || painted == c.second ? painted : c.other_reads;
            ASSERT_EQ(back[at(12, i % 32, i / 32)], want) << c.what << " pixel " << i;
        }
        // Only bit 15 changed in the pixels.
        const auto picture = tile_picture(13);
        for (i32 i = 0; i < TILE_PIXELS; ++i) ASSERT_EQ(t.pixels[i] & TILE_PIXEL_COLOUR, picture[i]) << c.what;
    }
}

TEST_F(CollisionMask, ClipBitsBecomeMaskRowsAndTheMaskedFlag) {
    paint_tile(overlay, 0, {{TERRAIN_ROAD, 33, true}, {TERRAIN_ROAD, 991, false}});
    // A tile that held mask rows and is now painted without the clip bit.
    std::fill(mask_of(1), mask_of(1) + 32, 0xFFFFFFFFu);
    tile_of(1).class_word = TILE_CLASS_MASKED;
    ed_store_sector_mask(sector, overlay.data());
    EXPECT_EQ(tile_of(0).class_word & TILE_CLASS_MASKED, TILE_CLASS_MASKED);
    EXPECT_EQ(mask_of(0)[0], 0xFFFFFFFFu);  // bit 31 the leftmost pixel
    EXPECT_EQ(mask_of(0)[1], 0x80000000u);
    EXPECT_EQ(mask_of(0)[2], 0u);
    EXPECT_EQ(tile_of(1).class_word & TILE_CLASS_MASKED, 0);
    EXPECT_EQ(mask_of(1)[5], 0u);
    const std::vector<u8> back = built(sector);
    EXPECT_EQ(back[at(0, 31, 0)], TERRAIN_ROAD | ED_MASK_CLIP_BIT);
    EXPECT_EQ(back[at(0, 0, 1)], TERRAIN_ROAD | ED_MASK_CLIP_BIT);
    EXPECT_EQ(back[at(0, 1, 1)], TERRAIN_ROAD);
}

// What a tile can hold comes back unchanged, however often it is stored.
TEST_F(CollisionMask, TwoClassesPerTileSurviveStoreAndBuild) {
    std::mt19937 rng(46);
    for (i32 k = 0; k < MAP_SECTOR_TILES; ++k) {
        const u8 a = static_cast<u8>(rng() % 16);
        u8 b = static_cast<u8>(rng() % 16);
        if (b == a) b = static_cast<u8>((a + 1) % 16);
        for (i32 i = 0; i < TILE_PIXELS; ++i)
            overlay[at(k, i % 32, i / 32)] = static_cast<u8>(((rng() & 1) ? a : b) | ((rng() % 4) ? 0 : ED_MASK_CLIP_BIT));
    }
    ed_store_sector_mask(sector, overlay.data());
    EXPECT_EQ(built(sector), overlay);
    ed_store_sector_mask(sector, built(sector).data());
    EXPECT_EQ(built(sector), overlay);
}

TEST_F(CollisionMask, StoreMarksTheTilesUnsavedOnlyWhenSomethingChanged) {
    // A first store settles the second class of single-class tiles.
    ed_store_sector_mask(sector, built(sector).data());
    map_file_saved_flags[MAP_FILE_TILES] = 1;
    ed_store_sector_mask(sector, built(sector).data());
    EXPECT_EQ(map_file_saved_flags[MAP_FILE_TILES], 1);
    paint_tile(overlay, 40, {{TERRAIN_CLIFF, 10, true}});
    ed_store_sector_mask(sector, overlay.data());
    EXPECT_EQ(map_file_saved_flags[MAP_FILE_TILES], 0);
}

TEST_F(CollisionMask, OutOfRangeSectorsAndEntriesAreLeftAlone) {
    const std::vector<u8> untouched(ED_MASK_BYTES, 0xAA);
    const i32 bare = map_add_sector_code(MAP_SECTOR_NO_TILES);
    for (i32 s : {-1, bare, map_sector_count, MAP_SECTOR_MAX + 5}) {
        EXPECT_EQ(built(s, 0xAA), untouched) << s;
        ed_store_sector_mask(s, untouched.data());  // nothing to write into
    }
    // An entry past the tile count: its block is skipped both ways.
    map_sector_table[sector].tiles[7] = static_cast<u16>(terrain_tile_count + 3);
    const std::vector<u8> back = built(sector, 0xAA);
    EXPECT_EQ(back[at(7, 0, 0)], 0xAA);
    EXPECT_EQ(back[at(7, 31, 31)], 0xAA);
    EXPECT_EQ(back[at(8, 0, 0)], 0);
    ed_store_sector_mask(sector, untouched.data());
}

// A tile without pixels stands for tile 0, the blank one, both ways.
TEST_F(CollisionMask, ATileWithoutPixelsIsReadAndWrittenAsTileZero) {
    const i32 empty = map_add_tile_without_pixels();
    ASSERT_GT(empty, 0);
    map_sector_table[sector].tiles[3] = static_cast<u16>(empty);
    terrain_tile_table[0].class_word = TERRAIN_HARD_SNOW;
    EXPECT_EQ(built(sector)[at(3, 5, 5)], TERRAIN_HARD_SNOW);
    // Tile 3's block is the last to name tile 0, so its classes win there.
    paint_tile(overlay, 3, {{TERRAIN_CLIFF, 1024, false}});
    ed_store_sector_mask(sector, overlay.data());
    EXPECT_EQ(terrain_tile_table[0].class_word & TILE_CLASS_LOW, TERRAIN_CLIFF);
    EXPECT_EQ(terrain_tile_table[empty].class_word, 0);
}

// --- Drawing -----------------------------------------------------------------------

struct Canvas {
    std::vector<u16> pixels;
    DrawTarget saved = draw_target;
    explicit Canvas(u16 ground) : pixels(ED_MASK_BYTES, ground) {
        draw_target = {pixels.data(), pixels.data(), SIDE, SIDE, 0, 0, SIDE, SIDE};
    }
    ~Canvas() { draw_target = saved; }
    u16 at(i32 x, i32 y) const { return pixels[y * SIDE + x]; }
};

TEST_F(CollisionMask, OverlayIsDrawnInTheClassColoursClippedOnesDarker) {
    map_build_class_palette();
    overlay[0] = TERRAIN_OCEAN;
    overlay[1] = TERRAIN_OCEAN | ED_MASK_CLIP_BIT;
    Canvas c(0x1234);
    ed_draw_mask_overlay(overlay.data(), 0, 0);
    EXPECT_EQ(c.at(0, 0), img_pixel_from_rgb8(74, 107, 198));
    EXPECT_EQ(c.at(1, 0), img_pixel_from_rgb8(33, 57, 123));
    EXPECT_EQ(c.at(2, 0), img_pixel_from_rgb8(33, 255, 33));
    // Placed off the canvas it is clipped, not written past it.
    ed_draw_mask_overlay(overlay.data(), 300, 310);
    EXPECT_EQ(c.at(300, 310), img_pixel_from_rgb8(74, 107, 198));
}

TEST_F(CollisionMask, SectorViewsMixThePixelWithWhatIsBelow) {
    TerrainTile& t = tile_of(0);
    t.class_word = (TERRAIN_ROAD << 8) | TERRAIN_OCEAN;
    t.pixels[0] = img_pixel(30, 12, 3);
    t.pixels[1] = img_pixel(30, 12, 3) | TILE_PIXEL_HALF;
    const u16 below = img_pixel(31, 8, 0);
    const struct {
        i32 flags;
        u16 first, second;
    } cases[] = {
        {0, img_pixel(30, 12, 3), img_pixel(30, 12, 3)},
        {ED_SECTOR_GREY_HALF, img_pixel((15 + 31) / 2, (15 + 8) / 2, 15 / 2), img_pixel(23, 11, 7)},
        {ED_SECTOR_HALF_OVER, img_pixel(15 + 14, 6 + 4, 1 + 0), img_pixel(29, 10, 1)},
        {ED_SECTOR_CLASS_COLOURS, img_pixel_from_rgb8(74, 107, 198), img_pixel_from_rgb8(90, 107, 123)},
    };
    for (const auto& k : cases) {
        Canvas c(below);
        ed_draw_sector_for_mask_editor(sector, 0, 0, k.flags);
        EXPECT_EQ(c.at(0, 0), k.first) << k.flags;
        EXPECT_EQ(c.at(1, 0), k.second) << k.flags;
    }
    Canvas c(below);
    ed_draw_sector_for_mask_editor(map_add_sector_code(MAP_SECTOR_NO_TILES), 0, 0, 0);
    EXPECT_EQ(c.at(0, 0), 0x0C0C);
    EXPECT_EQ(c.at(SIDE - 1, SIDE - 1), 0x0C0C);
}

// --- Fill --------------------------------------------------------------------------

// A breadth-first fill with a queue: nobody's idea of a quick fill.
void reference_fill(std::vector<u8>& ov, i32 x, i32 y, u8 value) {
    if (x < 0 || y < 0 || x >= SIDE || y >= SIDE) return;
    const u8 seed = ov[y * SIDE + x];
    if (seed == value) return;
    std::vector<bool> seen(ED_MASK_BYTES);
    std::deque<std::pair<i32, i32>> queue{{x, y}};
    seen[y * SIDE + x] = true;
    while (!queue.empty()) {
        const auto [px, py] = queue.front();
        queue.pop_front();
        ov[py * SIDE + px] = value;
        const i32 d[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (const auto& s : d) {
            const i32 nx = px + s[0], ny = py + s[1];
            if (nx < 0 || ny < 0 || nx >= SIDE || ny >= SIDE || seen[ny * SIDE + nx] || ov[ny * SIDE + nx] != seed)
                continue;
            seen[ny * SIDE + nx] = true;
            queue.push_back({nx, ny});
        }
    }
}

// A one-pixel corridor of 0 winding inwards between walls of 1, drawn as a
// turtle walks it: about 51,000 pixels, each reached only through the one
// before it.
std::vector<u8> spiral() {
    std::vector<u8> ov(ED_MASK_BYTES, 1);
    const i32 dx[4] = {1, 0, -1, 0}, dy[4] = {0, 1, 0, -1};
    i32 x = 0, y = 0, d = 0;
    ov[0] = 0;
    auto walk = [&](i32 length) {
        for (i32 i = 0; i < length; ++i) {
            x += dx[d];
            y += dy[d];
            ov[y * SIDE + x] = 0;
        }
        d = (d + 1) % 4;
    };
    walk(SIDE - 1);
    walk(SIDE - 1);
    walk(SIDE - 1);
    for (i32 n = SIDE - 3; n > 0; n -= 2) {
        walk(n);
        walk(n);
    }
    return ov;
}

TEST_F(CollisionMask, FillMatchesAPlainFillOnWholeSpiralAndRandomMasks) {
    std::vector<u8> whole(ED_MASK_BYTES, 7);
    ed_start_flood_fill(whole.data(), 160, 200, 0x13);
    EXPECT_EQ(whole, std::vector<u8>(ED_MASK_BYTES, 0x13)) << "the whole overlay in one region";

    std::vector<u8> a = spiral(), b = a;
    i32 corridor = 0;
    for (u8 v : a) corridor += v == 0;
    ASSERT_GT(corridor, 16383 * 2);
    ed_start_flood_fill(a.data(), 0, 0, 5);
    reference_fill(b, 0, 0, 5);
    EXPECT_EQ(a, b) << "the spiral";
    i32 filled = 0;
    for (u8 v : a) filled += v == 5;
    EXPECT_EQ(filled, corridor) << "the spiral is one corridor";

    std::mt19937 rng(1024);
    for (i32 round = 0; round < 12; ++round) {
        // Few values and a bias make large winding regions.
        const u32 kinds = 2 + round % 3;
        std::vector<u8> c(ED_MASK_BYTES);
        for (u8& v : c) v = static_cast<u8>(rng() % 10 < 6 ? 0 : rng() % kinds);
        std::vector<u8> d = c;
        const i32 x = static_cast<i32>(rng() % SIDE), y = static_cast<i32>(rng() % SIDE);
        const u8 value = static_cast<u8>(rng() % 32);
        ed_start_flood_fill(c.data(), x, y, value);
        reference_fill(d, x, y, value);
        ASSERT_EQ(c, d) << "round " << round;
    }
}

TEST_F(CollisionMask, FillOutsideOrWithTheSameValueChangesNothing) {
    const std::vector<u8> before = spiral();
    for (const auto& p : std::vector<std::array<i32, 3>>{{-1, 0, 3}, {0, -1, 3}, {SIDE, 0, 3}, {0, SIDE, 3}, {0, 0, 0}}) {
        std::vector<u8> c = before;
        ed_start_flood_fill(c.data(), p[0], p[1], static_cast<u8>(p[2]));
        EXPECT_EQ(c, before) << p[0] << "," << p[1];
    }
}

// A fill goes on from any other point that still holds the value it
// replaces, with the value it writes; other points take nothing.
TEST_F(CollisionMask, TheFillGoesOnFromAnotherPointOfItsSeed) {
    // Two regions of 0 apart, split by a wall of 1 down column 100.
    std::vector<u8> ov(ED_MASK_BYTES, 0);
    for (i32 y = 0; y < SIDE; ++y) ov[y * SIDE + 100] = 1;
    ed_start_flood_fill(ov.data(), 10, 10, 6);
    std::vector<u8> expected(ED_MASK_BYTES, 0);
    for (i32 y = 0; y < SIDE; ++y)
        for (i32 x = 0; x < SIDE; ++x) expected[y * SIDE + x] = x < 100 ? 6 : x == 100 ? 1 : 0;
    ASSERT_EQ(ov, expected) << "the first region only";
    const std::vector<u8> before = ov;
    for (const auto& p : std::vector<std::array<i32, 2>>{{100, 5}, {50, 50}, {-1, 0}, {SIDE, 0}}) {
        ed_flood_fill_mask(p[0], p[1]);
        EXPECT_EQ(ov, before) << p[0] << "," << p[1] << " holds no seed";
    }
    ed_flood_fill_mask(200, 300);
    for (i32 y = 0; y < SIDE; ++y)
        for (i32 x = 101; x < SIDE; ++x) expected[y * SIDE + x] = 6;
    EXPECT_EQ(ov, expected) << "the second region with the same value";
}

TEST_F(CollisionMask, ClassNamesForTheBrushList) {
    EXPECT_STREQ(ed_mask_class_name(0, 0), "Passable");
    EXPECT_STREQ(ed_mask_class_name(4, 1), "Clip Ice");
    EXPECT_STREQ(ed_mask_class_name(15, 0), "Cliff");
    EXPECT_STREQ(ed_mask_class_name(9, 1), "Clip Ocean Beach");
}

}  // namespace

}  // namespace collision_mask_test_cpp
