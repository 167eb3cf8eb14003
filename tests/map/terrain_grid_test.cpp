// Cell grid and height map sizing, the class palette, sectors and the sector
// backup the editor takes around animation.
#include <cstring>
#include <vector>

#include "terrain_fixture.h"

namespace terrain_grid_test_cpp {

namespace {

using TerrainGrid = TerrainTest;
using TerrainSectors = TerrainTest;

// Checks the bookkeeping of the terrain store: sizing the cell grid together with its height map,
// adding and reusing sectors, and saving and restoring their tile indices. The calls work on
// shared globals, which the fixture clears around each test and the tests read directly. The grid
// tests use this helper to give a cell the value 100 * y + x, so that a cell names its coordinates
// after a resize. The map must already be w x h, because w serves as the row stride.
void fill_cells(i32 w, i32 h) {
    for (i32 y = 0; y < h; ++y)
        for (i32 x = 0; x < w; ++x) map_cell_grid[x + y * w] = 100 * y + x;
}

// One zero side is raised to 1, while two zero sides, a negative side or a size too large to hold
// leave no map at all.
TEST_F(TerrainGrid, SizesAndZeroSides) {
    struct Case {
        i32 w, h;
        i32 expected_w, expected_h;
    } cases[] = {
        {3, 2, 3, 2},
        {5, 0, 5, 1},
        {0, 4, 1, 4},
        {0, 0, 0, 0},
        {-1, 3, 0, 0},
        {50000, 50000, 0, 0},  // 100 heights a cell would not fit
    };
    for (const Case& c : cases) {
        // Drops the map of the previous case first, since a resize would carry its cells over.
        map_set_size(0, 0);
        map_set_size(c.w, c.h);
        EXPECT_EQ(map_width_cells, c.expected_w) << c.w << "x" << c.h;
        EXPECT_EQ(map_height_cells, c.expected_h) << c.w << "x" << c.h;
        const bool has_map = c.expected_w > 0;
        EXPECT_EQ(map_cell_grid_allocated, has_map ? 1 : 0);
        EXPECT_EQ(map_cell_grid != nullptr, has_map);
        EXPECT_EQ(height_map != nullptr, has_map);
        if (!has_map) continue;
        const i32 cells = c.expected_w * c.expected_h;
        for (i32 i = 0; i < cells; ++i) ASSERT_EQ(map_cell_grid[i], 0);
        for (i32 i = 0; i < cells * 100; ++i) ASSERT_EQ(height_map[i], 0);
    }
}

TEST_F(TerrainGrid, ResizingKeepsCellsAtTheirCoordinatesAndClearsHeights) {
    map_set_size(3, 2);
    fill_cells(3, 2);
    // Non-zero heights make the clearing visible after the resize.
    std::memset(height_map, 7, 3 * 2 * 100);

    map_set_size(4, 3);
    ASSERT_EQ(map_width_cells, 4);
    // Copied by row and column, not as one block: the grid is now 4 wide, so 100 moves from index
    // 3 to index 4 and the new fourth column reads 0.
    const std::vector<i32> grown(map_cell_grid, map_cell_grid + 12);
    EXPECT_EQ(grown, (std::vector<i32>{0, 1, 2, 0, 100, 101, 102, 0, 0, 0, 0, 0}));
    for (i32 i = 0; i < 4 * 3 * 100; ++i) ASSERT_EQ(height_map[i], 0);

    map_set_size(2, 1);
    const std::vector<i32> shrunk(map_cell_grid, map_cell_grid + 2);
    EXPECT_EQ(shrunk, (std::vector<i32>{0, 1}));
}

TEST_F(TerrainGrid, TheSameSizeKeepsHeightsAndAFreshGridStartsOver) {
    map_set_size(2, 2);
    fill_cells(2, 2);
    height_map[5] = -3;
    // Asking for the current size leaves cells and heights alone, unlike a real resize, which
    // clears the heights.
    map_set_size(2, 2);
    EXPECT_EQ(height_map[5], -3);
    EXPECT_EQ(map_cell_grid[3], 101);

    // The cell-grid reader marks the grid as not allocated to start afresh.
    map_cell_grid_allocated = 0;
    // The size is unchanged, so the cleared flag alone makes the call discard the old contents.
    map_set_size(2, 2);
    EXPECT_EQ(height_map[5], 0);
    EXPECT_EQ(map_cell_grid[3], 0);
}

// The limit is the map's size in world units, 5 * 320 = 1600 by 2 * 320 = 640, and the two axes
// are judged separately: x goes back to 0 while y stays.
TEST_F(TerrainGrid, ViewBeyondTheNewMapGoesBackToTheOrigin) {
    map_set_size(10, 10);
    editor_view_x = 3000;
    editor_view_y = 640;
    map_set_size(5, 2);
    EXPECT_EQ(editor_view_x, 0);
    EXPECT_EQ(editor_view_y, 640);  // exactly at the edge stays
    editor_view_y = 641;
    // The size does not change here, yet the view is checked again and 641 is one past the edge.
    map_set_size(5, 2);
    EXPECT_EQ(editor_view_y, 0);
}

TEST_F(TerrainGrid, SizingMarksCellsAndLodgementsUnsavedAndTheViewChanged) {
    // Setting the flags first shows which ones sizing clears; the sector flag has to survive.
    for (i32& f : map_file_saved_flags) f = 1;
    map_view_changed = 0;
    map_set_size(2, 2);
    EXPECT_EQ(map_view_changed, 1);
    EXPECT_EQ(map_file_saved_flags[MAP_FILE_CELLS], 0);
    EXPECT_EQ(map_file_saved_flags[MAP_FILE_LODGEMENTS], 0);
    EXPECT_EQ(map_file_saved_flags[MAP_FILE_SECTORS], 1);
}

// Sizing a map is what fills the palette. A channel loses its low three bits, 33 >> 3 = 4 and 255
// >> 3 = 31, and red goes to bits 10 to 14, green to 5 to 9, blue to 0 to 4.
TEST_F(TerrainGrid, ClassPaletteTakesTheTopFiveBitsOfEachChannel) {
    map_set_size(1, 1);
    EXPECT_EQ(terrain_class_palette[0], (4 << 10) | (31 << 5) | 4);     // (33, 255, 33)
    EXPECT_EQ(terrain_class_palette[13], 0x7FFF);                        // white
    EXPECT_EQ(terrain_class_palette[16], (0 << 10) | (16 << 5) | 0);     // (0, 132, 0)
    EXPECT_EQ(terrain_class_palette[31], (20 << 10) | (9 << 5) | 3);     // (165, 74, 24)
}

// --- Sectors ---------------------------------------------------------------------

std::vector<u16> indices(u16 first) {
    // Consecutive values differ from place to place, so a shifted or partly copied sector would
    // not compare equal.
    std::vector<u16> v(MAP_SECTOR_TILES);
    for (i32 i = 0; i < MAP_SECTOR_TILES; ++i) v[i] = static_cast<u16>(first + i);
    return v;
}

TEST_F(TerrainSectors, ResetAddsTheEmptySectorZero) {
    map_reset_sectors(1);
    ASSERT_EQ(map_sector_count, 1);
    EXPECT_EQ(map_sector_table[0].tiles, sector_tile_pool[0]);
    for (i32 i = 0; i < MAP_SECTOR_TILES; ++i) ASSERT_EQ(map_sector_table[0].tiles[i], 0);
    // With 0 the table itself is gone, not merely empty.
    map_reset_sectors(0);
    EXPECT_EQ(map_sector_count, 0);
    EXPECT_EQ(map_sector_table, nullptr);
}

TEST_F(TerrainSectors, EqualIndicesShareASectorButCodeZeroAlwaysAppends) {
    map_reset_sectors(1);
    const std::vector<u16> zeros(MAP_SECTOR_TILES, 0);
    // Sector 0 is all zeros already, so the search finds it; the code on the next line skips the
    // search and appends an equal one.
    EXPECT_EQ(map_add_sector(zeros.data()), 0);
    EXPECT_EQ(map_add_sector_code(MAP_SECTOR_ZEROED), 1);
    const auto a = indices(5);
    const i32 s = map_add_sector(a.data());
    EXPECT_EQ(s, 2);
    EXPECT_EQ(map_add_sector(a.data()), s);
    EXPECT_EQ(std::memcmp(map_sector_table[s].tiles, a.data(), 200), 0);
    EXPECT_EQ(map_sector_count, 3);
}

TEST_F(TerrainSectors, SectorsWithoutTilesAndReusedSlots) {
    map_reset_sectors(1);
    const i32 empty = map_add_sector_code(MAP_SECTOR_NO_TILES);
    EXPECT_EQ(empty, 1);
    EXPECT_EQ(map_sector_table[empty].tiles, nullptr);
    // Any other negative code also makes a sector without tiles.
    EXPECT_EQ(map_add_sector_code(-7), 2);
    EXPECT_EQ(map_sector_table[2].tiles, nullptr);

    // Keep-block takes the first slot without tiles and leaves its pool block as it is.
    sector_tile_pool[1][0] = 42;
    map_sector_table[1].attributes[3] = 9;
    EXPECT_EQ(map_add_sector_code(MAP_SECTOR_KEEP_BLOCK), 1);
    EXPECT_EQ(map_sector_table[1].tiles, sector_tile_pool[1]);
    EXPECT_EQ(map_sector_table[1].tiles[0], 42);
    EXPECT_EQ(map_sector_table[1].attributes[3], 0);

    // A new picture of indices takes the next slot without tiles.
    const auto a = indices(1);
    EXPECT_EQ(map_add_sector(a.data()), 2);
    EXPECT_EQ(map_sector_table[2].tiles, sector_tile_pool[2]);
    // With none left, keep-block appends.
    EXPECT_EQ(map_add_sector_code(MAP_SECTOR_KEEP_BLOCK), 3);
    EXPECT_EQ(map_sector_count, 4);
}

TEST_F(TerrainSectors, AddingMarksTheSectorsUnsaved) {
    map_file_saved_flags[MAP_FILE_SECTORS] = 1;
    map_add_sector_code(MAP_SECTOR_ZEROED);
    EXPECT_EQ(map_file_saved_flags[MAP_FILE_SECTORS], 0);
}

TEST_F(TerrainSectors, AFullTableRefusesEveryKindOfAdd) {
    map_reset_sectors(1);
    // Starts at 1 because the reset has already made sector 0.
    for (i32 i = 1; i < MAP_SECTOR_MAX; ++i) ASSERT_EQ(map_add_sector_code(MAP_SECTOR_ZEROED), i);
    const auto a = indices(3);
    EXPECT_EQ(map_add_sector(a.data()), -1);
    EXPECT_EQ(map_add_sector_code(MAP_SECTOR_ZEROED), -1);
    EXPECT_EQ(map_add_sector_code(MAP_SECTOR_NO_TILES), -1);
    // No sector in the table lacks tiles, so there is no slot to reuse and this add fails like the
    // others.
    EXPECT_EQ(map_add_sector_code(MAP_SECTOR_KEEP_BLOCK), -1);
    EXPECT_EQ(map_sector_count, MAP_SECTOR_MAX);
    // Known contents are still found.
    const std::vector<u16> zeros(MAP_SECTOR_TILES, 0);
    // Finding an equal sector needs no free slot, so a full table does not stop it.
    EXPECT_EQ(map_add_sector(zeros.data()), 0);
}

TEST_F(TerrainSectors, BackupAndRestoreBringBackTheIndices) {
    map_reset_sectors(1);
    const auto a = indices(10);
    const auto b = indices(20);
    // A sector without tiles between two with tiles: the backup skips it.
    ASSERT_EQ(map_add_sector(a.data()), 1);
    ASSERT_EQ(map_add_sector_code(MAP_SECTOR_NO_TILES), 2);
    // Adding b directly would reuse slot 2, which has no tiles, and close the gap this test needs.
    // A zeroed sector is appended instead and filled by hand.
    ASSERT_EQ(map_add_sector_code(MAP_SECTOR_ZEROED), 3);
    std::memcpy(map_sector_table[3].tiles, b.data(), 200);
    map_view_changed = 0;
    editor_redraw_mask = 0;
    map_backup_sectors();
    EXPECT_EQ(map_view_changed, 1);
    EXPECT_EQ(editor_redraw_mask, EDITOR_REDRAW_ALL);
    ASSERT_NE(sector_backup_buffer, nullptr);

    // One change on either side of the gap, in the first and the last index, shows that the
    // restore keeps the blocks matched to their sectors.
    map_sector_table[1].tiles[0] = 999;
    map_sector_table[3].tiles[99] = 999;
    map_restore_sectors();
    // A restore uses the backup up, which is why the second one below finds nothing to copy.
    EXPECT_EQ(sector_backup_buffer, nullptr);
    EXPECT_EQ(std::memcmp(map_sector_table[1].tiles, a.data(), 200), 0);
    EXPECT_EQ(std::memcmp(map_sector_table[3].tiles, b.data(), 200), 0);

    // Without a backup a restore changes nothing.
    map_sector_table[1].tiles[0] = 5;
    map_restore_sectors();
    EXPECT_EQ(map_sector_table[1].tiles[0], 5);
}

TEST_F(TerrainSectors, RestoreAfterASectorWasAddedCopiesOnlyWhatWasTaken) {
    map_reset_sectors(1);
    const auto a = indices(10);
    map_add_sector(a.data());
    map_backup_sectors();
    const auto b = indices(30);
    // The backup holds no block for this sector, so the restore has to leave its contents as they
    // are while sector 1 gets its 10 back.
    const i32 added = map_add_sector(b.data());
    map_sector_table[1].tiles[0] = 7;
    map_restore_sectors();
    EXPECT_EQ(map_sector_table[1].tiles[0], 10);
    EXPECT_EQ(std::memcmp(map_sector_table[added].tiles, b.data(), 200), 0);
}

}  // namespace

}  // namespace terrain_grid_test_cpp
