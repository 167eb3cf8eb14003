// Counting the tiles the map uses, and reloading a tile file keeping only those.
#include "sector_file_fixtures.h"

namespace tile_usage_test_cpp {

namespace {

class TileUsage : public SectorFilesTest {
protected:
    // Ten records; record 3 leads on to 5 and 5 to 9, record 7 animates
    // into 2 and record 2 leads on to 1.
    std::string ten_records() {
        std::vector<TilRecord> in;
        for (u16 k = 0; k < 10; ++k) in.push_back(til_record(static_cast<u16>(k + 1), k));
        in[3].t[4] = 5;
        in[5].t[4] = 9;
        in[7].t[1] = 2;
        in[2].t[4] = 1;
        std::vector<std::vector<u32>> masks;
        for (u32 k = 0; k < 10; ++k) masks.push_back(std::vector<u32>(32, 0x100 + k));
        put("t.MSK", msk_file(masks));
        return put("t.til", til_file(in));
    }

    // A 2 x 2 map: two cells share sector 1 (tile 3 twice), one names sector 2
    // (tile 7 and a number past any library), one the empty sector 0.
    void build_map() {
        map_reset_sectors(1);
        u16 s1[100] = {}, s2[100] = {};
        s1[0] = s1[55] = 3;
        s2[10] = 7;
        s2[11] = 20000;
        ASSERT_EQ(map_add_sector(s1), 1);
        ASSERT_EQ(map_add_sector(s2), 2);
        map_set_size(2, 2);
        const i32 cells[4] = {1, 1, 2, 0};
        for (i32 c = 0; c < 4; ++c) map_cell_grid[c] = cells[c];
    }
};

TEST_F(TileUsage, CountsEveryCellAndEachUsedTilesNextTile) {
    map_load_tile_file(ten_records().c_str());
    build_map();
    // Used: 0, 3 and its next 5, 7.
    EXPECT_EQ(map_count_used_tiles(), 4);
    EXPECT_EQ(tile_usage_table[0], 1);
    EXPECT_EQ(tile_usage_table[3], 4) << "a sector counts once per cell";
    EXPECT_EQ(tile_usage_table[5], 4);
    EXPECT_EQ(tile_usage_table[7], 1);
    EXPECT_EQ(tile_usage_table[2], 0) << "a special animation is not counted here";
    EXPECT_EQ(tile_usage_table[9], 0) << "only one step along the chain";
}

TEST_F(TileUsage, CompactionKeepsRecordZeroTheUsedTilesAndTheTilesTheyName) {
    build_map();
    map_reload_tiles_dropping_unused(ten_records().c_str());

    // Kept, in file order: 0, 2 (named by 7, below it), 3, 5 (3's next),
    // 7, 9 (5's next). Record 1 is named only by a record that was not used.
    ASSERT_EQ(terrain_tile_count, 6);
    EXPECT_EQ(tile_library_capacity, 6);
    EXPECT_STREQ(map_tile_file_name, "data\\maps\\t.til");
    const i32 remap[10] = {0, 0, 1, 2, 0, 3, 0, 4, 0, 5};
    for (i32 k = 0; k < 10; ++k) EXPECT_EQ(tile_remap_table[k], remap[k]) << k;
    for (i32 i = 0; i < TILE_PIXELS; ++i) ASSERT_EQ(terrain_tile_table[0].pixels[i], 0);
    EXPECT_EQ(terrain_tile_table[2].class_word, 3);
    EXPECT_EQ(terrain_tile_table[2].next_tile, 3);
    EXPECT_EQ(terrain_tile_table[3].next_tile, 5);
    EXPECT_EQ(terrain_tile_table[4].special_anim, 1);
    EXPECT_EQ(terrain_tile_table[1].next_tile, 0) << "its next tile was dropped";
    EXPECT_EQ(map_tile_mask(4)[0], 0x107u) << "masks follow their records";
    EXPECT_EQ(map_tile_mask(0)[0], 0u);

    EXPECT_EQ(map_sector_table[1].tiles[0], 2);
    EXPECT_EQ(map_sector_table[1].tiles[55], 2);
    EXPECT_EQ(map_sector_table[2].tiles[10], 4);
    EXPECT_EQ(map_sector_table[2].tiles[11], 0);
}

TEST_F(TileUsage, CompactionWithoutAMaskFileBuildsTheMasks) {
    build_map();
    std::vector<TilRecord> in = {TilRecord{}, TilRecord{}, TilRecord{}, til_record(3, 0x0010)};
    map_reload_tiles_dropping_unused(put("nomask.til", til_file(in)).c_str());
    ASSERT_EQ(terrain_tile_count, 2);
    EXPECT_EQ(map_tile_mask(1)[0], 0xFFFFFFFFu);
    EXPECT_EQ(terrain_tile_table[1].class_word, 0x8000);
}

TEST_F(TileUsage, CompactionOfADamagedFileLeavesOnlyTheBlankRemap) {
    build_map();
    map_reload_tiles_dropping_unused(put("bad.til", "not a tile file").c_str());
    EXPECT_EQ(host_dialog_count(), 1);
    EXPECT_EQ(terrain_tile_count, 0);
    EXPECT_EQ(map_sector_table[1].tiles[0], 0);
}

}  // namespace

}  // namespace tile_usage_test_cpp
