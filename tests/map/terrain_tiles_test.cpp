// The tile library: sizes, adding with de-duplication, capacity, checksums,
// masks and the tile editor's copy-to-marked operations.
#include "terrain_fixture.h"

namespace terrain_tiles_test_cpp {

namespace {

using TerrainTiles = TerrainTest;

// Returns what map_add_tile gives: the index of a new or already known tile, 0 when new tiles are
// forbidden, or -1 when the library is full.
i32 add(const TilePicture& p) { return map_add_tile(p.data()); }

TEST_F(TerrainTiles, ResetMakesTheBlankTileZeroAtTheGameOrEditorSize) {
    map_reset_tiles(1);
    EXPECT_EQ(tile_library_capacity, TERRAIN_TILE_MAX);
    ASSERT_EQ(terrain_tile_count, 1);
    // ASSERT rather than EXPECT, because the loop below reads through this pointer and must not
    // run if it is null.
    ASSERT_NE(terrain_tile_table[0].pixels, nullptr);
    for (i32 i = 0; i < TILE_PIXELS; ++i) ASSERT_EQ(terrain_tile_table[0].pixels[i], 0);
    EXPECT_EQ(terrain_tile_checksum_table[0], 0);

    // The flag has to be set before the reset, since the reset is what picks the capacity from it.
    map_editor_active = 1;
    map_reset_tiles(1);
    EXPECT_EQ(tile_library_capacity, TERRAIN_TILE_MAX_EDITOR);
    EXPECT_EQ(terrain_tile_count, 1);

    // With argument 0 the reset only tears down: no blank tile is made, and the count, capacity
    // and pool all go back to nothing.
    map_reset_tiles(0);
    EXPECT_EQ(terrain_tile_count, 0);
    EXPECT_EQ(tile_library_capacity, 0);
    EXPECT_EQ(terrain_tile_pixel_pool, nullptr);
}

TEST_F(TerrainTiles, AddingAPictureTwiceGivesOneTileAndBit15IsNotPartOfIt) {
    map_reset_tiles(1);
    TilePicture a = tile_picture(7);
    const i32 first = add(a);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(add(a), first);

    // Bit 15 only says which class a pixel has: the picture is the same tile,
    // and the library keeps the colour alone.
    TilePicture marked = a;
    // Marking every third pixel makes the raw words differ in many places, so the match below
    // succeeds only if bit 15 is left out of both the checksum and the comparison.
    for (i32 i = 0; i < TILE_PIXELS; i += 3) marked[i] |= TILE_PIXEL_HALF;
    EXPECT_EQ(add(marked), first);
    EXPECT_EQ(terrain_tile_count, 2);

    TilePicture with_bit = tile_picture(9);
    with_bit[5] |= TILE_PIXEL_HALF;
    const i32 second = add(with_bit);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(terrain_tile_table[second].pixels[5], with_bit[5] & TILE_PIXEL_COLOUR);
    // A tile's pixels sit at its index times TILE_PIXELS in the shared pool, so the address
    // follows from the index alone.
    EXPECT_EQ(terrain_tile_table[second].pixels, terrain_tile_pixel_pool + second * TILE_PIXELS);
}

TEST_F(TerrainTiles, EqualChecksumsAloneDoNotMakeEqualTiles) {
    map_reset_tiles(1);
    // Two pixels swapped: same sum, different picture.
    TilePicture a = tile_picture(3);
    TilePicture b = a;
    std::swap(b[0], b[1]);
    ASSERT_EQ(map_tile_checksum(a.data()), map_tile_checksum(b.data()));
    // The result works like memcmp's: 0 means equal and 1 means different, despite the name.
    EXPECT_EQ(map_tiles_equal(a.data(), b.data()), 1);
    // The two adds may run in either order; the indices differ in both cases.
    EXPECT_NE(add(a), add(b));
    EXPECT_EQ(terrain_tile_count, 3);
}

TEST_F(TerrainTiles, TilesEqualComparesColoursOnly) {
    const TilePicture base = tile_picture(1);
    struct Case {
        const char* name;
        i32 pixel;
        u16 change;  // XORed into the pixel
        i32 expected;
    } cases[] = {
        {"identical", 0, 0, 0},
        {"bit 15 of the first pixel", 0, 0x8000, 0},
        {"bit 15 of the last pixel", TILE_PIXELS - 1, 0x8000, 0},
        {"blue of the first pixel", 0, 0x0001, 1},
        {"red of the last pixel", TILE_PIXELS - 1, 0x4000, 1},
    };
    for (const Case& c : cases) {
        TilePicture other = base;
        // XOR flips the chosen bit whatever the base picture holds there, so the cases do not
        // depend on the values tile_picture produces.
        other[c.pixel] ^= c.change;
        EXPECT_EQ(map_tiles_equal(base.data(), other.data()), c.expected) << c.name;
    }
}

TEST_F(TerrainTiles, ChecksumIsTheSumOfColours) {
    TilePicture p = flat_picture(0xFFFF);
    // Each 0xFFFF pixel counts as 0x7FFF, because bit 15 is masked off before summing.
    EXPECT_EQ(map_tile_checksum(p.data()), 0x7FFF * TILE_PIXELS);
    map_reset_tiles(1);
    const i32 t = add(p);
    EXPECT_EQ(terrain_tile_checksum_table[t], 0x7FFF * TILE_PIXELS);

    // Pictures written straight into the pool (as the file readers do) are
    // counted again by the recompute; tiles without pixels count 0.
    const i32 placeholder = map_add_tile(nullptr);
    EXPECT_EQ(terrain_tile_checksum_table[placeholder], 0);
    // Bit 15 is set on purpose: 0x8005 must add only 5 to the sum, next to TILE_PIXELS - 1
    // untouched placeholder pixels.
    terrain_tile_table[placeholder].pixels[0] = 0x8005;
    const i32 empty = map_add_tile_without_pixels();
    // A stale value, so that the 0 expected later proves the recompute writes this entry instead
    // of skipping a tile without pixels.
    terrain_tile_checksum_table[empty] = 99;
    // The result matches the tile count: blank, flat picture, placeholder and empty slot make 4.
    EXPECT_EQ(map_compute_tile_checksums(), 4);
    EXPECT_EQ(terrain_tile_checksum_table[placeholder], TILE_PLACEHOLDER_PIXEL * (TILE_PIXELS - 1) + 5);
    EXPECT_EQ(terrain_tile_checksum_table[empty], 0);
    EXPECT_EQ(terrain_tile_checksum_table[0], 0);
}

TEST_F(TerrainTiles, ChecksumsAllocateAMissingLibrary) {
    // Allocating on demand makes no blank tile, so there is nothing to count and the result is 0.
    EXPECT_EQ(map_compute_tile_checksums(), 0);
    EXPECT_EQ(tile_library_capacity, TERRAIN_TILE_MAX);
}

TEST_F(TerrainTiles, NullAppendsAPlaceholderAndPicturesFillEmptySlots) {
    map_reset_tiles(1);
    const i32 empty = map_add_tile_without_pixels();
    EXPECT_EQ(empty, 1);
    EXPECT_EQ(terrain_tile_table[empty].pixels, nullptr);

    // A null picture never takes the empty slot.
    const i32 placeholder = map_add_tile(nullptr);
    EXPECT_EQ(placeholder, 2);
    for (i32 i = 0; i < TILE_PIXELS; ++i) ASSERT_EQ(terrain_tile_table[placeholder].pixels[i], TILE_PLACEHOLDER_PIXEL);
    // Nor is a null picture matched against what is there.
    EXPECT_EQ(map_add_tile(nullptr), 3);

    // A picture does, and the slot's words start cleared.
    terrain_tile_table[empty].class_word = 0x0102;
    // Both words are dirtied by hand; otherwise the zero checks below would pass even if filling
    // the slot cleared nothing.
    terrain_tile_table[empty].next_tile = 0x8003;
    EXPECT_EQ(add(tile_picture(4)), empty);
    EXPECT_EQ(terrain_tile_table[empty].pixels, terrain_tile_pixel_pool + empty * TILE_PIXELS);
    EXPECT_EQ(terrain_tile_table[empty].class_word, 0);
    EXPECT_EQ(terrain_tile_table[empty].next_tile, 0);
    // Filling the slot did not raise the count: blank, filled slot and two placeholders are 4.
    EXPECT_EQ(terrain_tile_count, 4);
}

TEST_F(TerrainTiles, AddAllocatesTheLibraryWhenMissing) {
    // The picture lands at index 0 because, unlike map_reset_tiles(1), the implicit allocation
    // puts no blank tile there first.
    EXPECT_EQ(add(tile_picture(2)), 0);
    EXPECT_EQ(tile_library_capacity, TERRAIN_TILE_MAX);
    EXPECT_EQ(terrain_tile_count, 1);
}

TEST_F(TerrainTiles, ForbiddenNewTilesMapToTheBlankTile) {
    map_reset_tiles(1);
    const i32 known = add(tile_picture(5));
    // Set only after the known picture is in, or that add would have been refused as well.
    tile_add_new_forbidden = 1;
    EXPECT_EQ(add(tile_picture(5)), known);
    EXPECT_EQ(add(tile_picture(6)), 0);
    EXPECT_EQ(map_add_tile(nullptr), 0);
    EXPECT_EQ(map_add_tile_without_pixels(), 0);
    EXPECT_EQ(terrain_tile_count, 2);
}

TEST_F(TerrainTiles, AFullLibraryRefusesNewTilesButStillFindsKnownOnes) {
    map_alloc_tile_library_sized(3);
    ASSERT_EQ(tile_library_capacity, 3);
    EXPECT_EQ(add(tile_picture(1)), 0);
    // An empty slot uses up an index and counts towards the capacity like any other tile.
    EXPECT_EQ(map_add_tile_without_pixels(), 1);
    EXPECT_EQ(add(tile_picture(2)), 1);  // fills the empty slot
    EXPECT_EQ(add(tile_picture(3)), 2);
    ASSERT_EQ(terrain_tile_count, 3);

    // All three ways of adding report a full library with -1, and none of them changes the count.
    EXPECT_EQ(add(tile_picture(4)), -1);
    EXPECT_EQ(map_add_tile(nullptr), -1);
    EXPECT_EQ(map_add_tile_without_pixels(), -1);
    EXPECT_EQ(terrain_tile_count, 3);
    // The search for an equal picture still has to succeed when there is no room, so a full
    // library must not be rejected before looking.
    EXPECT_EQ(add(tile_picture(3)), 2);
}

TEST_F(TerrainTiles, TileZeroAlwaysHasPixels) {
    // A tile file whose first record is an empty slot: lookups of tiles
    // without pixels fall back on tile 0, so it must have a picture.
    map_reset_tiles(0);
    // Index 0 is the exception: the call asks for no pixels but gets a zeroed picture.
    EXPECT_EQ(map_add_tile_without_pixels(), 0);
    ASSERT_NE(terrain_tile_table[0].pixels, nullptr);
    for (i32 i = 0; i < TILE_PIXELS; ++i) ASSERT_EQ(terrain_tile_table[0].pixels[i], 0);
    // Later empty slots stay empty.
    EXPECT_EQ(map_add_tile_without_pixels(), 1);
    EXPECT_EQ(terrain_tile_table[1].pixels, nullptr);
}

TEST_F(TerrainTiles, ResizingKeepsTheCountWithinTheNewLibrary) {
    map_reset_tiles(1);
    for (u16 s = 1; s <= 4; ++s) add(tile_picture(s));
    ASSERT_EQ(terrain_tile_count, 5);
    map_alloc_tile_library_sized(10);
    EXPECT_EQ(terrain_tile_count, 5);
    // Shrinking below the number of tiles in use cuts the count from 5 to 2, so no index below the
    // count lies outside the library.
    map_alloc_tile_library_sized(2);
    EXPECT_EQ(terrain_tile_count, 2);
    // A request above the editor maximum is lowered to it rather than refused.
    map_alloc_tile_library_sized(TERRAIN_TILE_MAX_EDITOR + 500);
    EXPECT_EQ(tile_library_capacity, TERRAIN_TILE_MAX_EDITOR);
}

TEST_F(TerrainTiles, MaskRowsAreThirtyTwoWordsPerTileAndStartClear) {
    map_reset_tiles(1);
    add(tile_picture(1));
    add(tile_picture(2));
    ASSERT_EQ(map_tile_mask(1), terrain_tile_mask_table + 32);
    // Covers the three tiles in use, 32 words each, one word per row.
    for (i32 r = 0; r < 32 * 3; ++r) ASSERT_EQ(terrain_tile_mask_table[r], 0u);
    // Row 31 of tile 1 is word 63 of the table, right before tile 2's first word, so a wrong
    // stride would show up in the next check.
    map_tile_mask(1)[31] = 0x80000001u;
    EXPECT_EQ(map_tile_mask(2)[0], 0u);
    EXPECT_EQ(map_tile_mask(1)[31], 0x80000001u);
}

// --- Tile editor ---------------------------------------------------------------------

class TerrainTileEditor : public TerrainTest {
protected:
    // CopyFieldCopiesOneFieldPerSelector also calls this inside its loop, so it must rebuild the
    // whole state and not rely on a fresh fixture.
    void SetUp() override {
        TerrainTest::SetUp();
        map_editor_active = 1;
        map_reset_tiles(1);
        for (u16 s = 1; s <= 4; ++s) add(tile_picture(s));
        // Tile 2 is the current one; 1 and 4 are marked, 3 is not.
        editor_current_tile = 2;
        // The initialisers run pixels, class_word, special_anim, reserved, level, next_tile,
        // link_group. The old pixel pointer is passed back in so the tile keeps its place in the
        // pool.
        terrain_tile_table[2] = TerrainTile{terrain_tile_table[2].pixels, 0x0A05, 7, 0x1234, 0x0250, 0x0003, 9};
        // Bit 15 of next_tile is the mark: 0x8001 here and on tile 4, against 0x0001 on tile 3.
        terrain_tile_table[1] = TerrainTile{terrain_tile_table[1].pixels, 0x0102, 1, 2, 0x0304, 0x8001, 5};
        terrain_tile_table[3] = TerrainTile{terrain_tile_table[3].pixels, 0x0102, 1, 2, 0x0304, 0x0001, 5};
        terrain_tile_table[4] = TerrainTile{terrain_tile_table[4].pixels, 0x0102, 1, 2, 0x0304, 0x8001, 5};
    }
};

TEST_F(TerrainTileEditor, CopyAttributesGivesMarkedTilesTheCurrentTilesWords) {
    map_copy_tile_attributes_to_marked();
    for (i32 i : {1, 4}) {
        const TerrainTile& t = terrain_tile_table[i];
        EXPECT_EQ(t.class_word, 0x0A05) << i;
        EXPECT_EQ(t.special_anim, 7) << i;
        EXPECT_EQ(t.reserved, 0x1234) << i;
        EXPECT_EQ(t.level, 0x0250) << i;
        // The word is copied whole, so the mark goes with it: 0x8001 becomes 0x0003 and the tile
        // is no longer marked.
        EXPECT_EQ(t.next_tile, 0x0003) << i;
        EXPECT_EQ(t.link_group, 5) << i;  // not one of the five words
    }
    EXPECT_EQ(terrain_tile_table[3].class_word, 0x0102);
}

TEST_F(TerrainTileEditor, CopyFieldCopiesOneFieldPerSelector) {
    // Selector 0 copies the low byte of class_word (0x0102 becomes 0x0105), 5 its high byte
    // (0x0A02), and 1 that high byte plus reserved. 2 and 3 take the low and high byte of level
    // (0x0350, 0x0204). 4 copies next_tile but keeps the target's mark (0x8003), 6 copies
    // special_anim, and 7 changes none of the checked words.
    struct Case {
        i32 selector;
        TerrainTile expected;  // tile 1 after the copy (pixels ignored)
    } cases[] = {
        {0, {nullptr, 0x0105, 1, 2, 0x0304, 0x8001, 5}},
        {1, {nullptr, 0x0A02, 1, 0x1234, 0x0304, 0x8001, 5}},
        {2, {nullptr, 0x0102, 1, 2, 0x0350, 0x8001, 5}},
        {3, {nullptr, 0x0102, 1, 2, 0x0204, 0x8001, 5}},
        {4, {nullptr, 0x0102, 1, 2, 0x0304, 0x8003, 5}},
        {5, {nullptr, 0x0A02, 1, 2, 0x0304, 0x8001, 5}},
        {6, {nullptr, 0x0102, 7, 2, 0x0304, 0x8001, 5}},
        {7, {nullptr, 0x0102, 1, 2, 0x0304, 0x8001, 5}},
    };
    for (const Case& c : cases) {
        // Each selector needs the starting values back. Without this, selector 1 would begin from
        // the 0x0105 left by selector 0 and give 0x0A05 instead of 0x0A02.
        SetUp();
        map_copy_tile_field_to_marked(c.selector);
        for (i32 i : {1, 4}) {
            const TerrainTile& t = terrain_tile_table[i];
            EXPECT_EQ(t.class_word, c.expected.class_word) << c.selector;
            EXPECT_EQ(t.special_anim, c.expected.special_anim) << c.selector;
            EXPECT_EQ(t.reserved, c.expected.reserved) << c.selector;
            EXPECT_EQ(t.level, c.expected.level) << c.selector;
            EXPECT_EQ(t.next_tile, c.expected.next_tile) << c.selector;
        }
        // Tile 3 is unmarked and tile 2 is the source, so neither may change for any selector.
        EXPECT_EQ(terrain_tile_table[3].class_word, 0x0102) << c.selector;
        EXPECT_EQ(terrain_tile_table[3].next_tile, 0x0001) << c.selector;
        EXPECT_EQ(terrain_tile_table[2].class_word, 0x0A05) << c.selector;
    }
}

TEST_F(TerrainTileEditor, NoCurrentTileCopiesNothing) {
    // Only five tiles exist, so 99 names none of them. Tile 1 is still marked and would take the
    // copied words if either call went ahead.
    editor_current_tile = 99;
    map_copy_tile_attributes_to_marked();
    map_copy_tile_field_to_marked(0);
    EXPECT_EQ(terrain_tile_table[1].class_word, 0x0102);
}

}  // namespace

}  // namespace terrain_tiles_test_cpp
