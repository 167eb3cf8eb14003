// The sector file: loading, saving back, merge remapping, the table's limit
// and damaged files.
#include <cstring>

#include "sector_file_fixtures.h"

namespace oct_file_test_cpp {

namespace {

using SectorFile = SectorFilesTest;

// Gives a run of 100 numbers, one per tile of a sector: numbered(1) holds 1 at index 0 and 100 at
// index 99, so a shifted or truncated read shows up at either end.
std::vector<u16> numbered(u16 first) {
    std::vector<u16> t(100);
    for (i32 i = 0; i < 100; ++i) t[static_cast<size_t>(i)] = static_cast<u16>(first + i);
    return t;
}

// Record 0 empty, a sector with tiles and all six words, and one without tile
// data whose a1 holds 5.
std::vector<OctSector> three_sectors() {
    std::vector<OctSector> s(3);
    s[1].a[0] = 0x1111;
    s[1].a[1] = 0x0222;
    s[1].a[2] = 0x3333;
    s[1].a[3] = 0x4444;
    s[1].a[4] = 0x5555;
    // The sixth word is nonzero in the file so that its loss can be seen: loading gives 0 in its
    // place.
    s[1].a[5] = 0x6666;
    s[1].tiles = numbered(1);
    // On disk the word is 0x8005. The top bit marks a record without tile data, and the loader
    // strips it to leave 5.
    s[2].a[1] = 5 | 0x8000;
    s[2].a[3] = 9;
    return s;
}

TEST_F(SectorFile, LoadsEveryRecordAndSavesItBackExceptTheSixthWord) {
    const auto sectors = three_sectors();
    const std::string name = put("a.oct", oct_file(sectors));
    map_load_sector_file(name.c_str());

    ASSERT_EQ(map_sector_count, 3);
    EXPECT_STREQ(map_sector_file_name, name.c_str());
    EXPECT_EQ(map_file_saved_flags[MAP_FILE_SECTORS], 1);
    const MapSector& s1 = map_sector_table[1];
    ASSERT_NE(s1.tiles, nullptr);
    EXPECT_EQ(s1.tiles[0], 1);
    EXPECT_EQ(s1.tiles[99], 100);
    const u16 words[6] = {0x1111, 0x0222, 0x3333, 0x4444, 0x5555, 0};
    EXPECT_EQ(std::memcmp(s1.attributes, words, sizeof words), 0);
    // No tile data; the flag is not part of the attribute.
    EXPECT_EQ(map_sector_table[2].tiles, nullptr);
    EXPECT_EQ(map_sector_table[2].attributes[1], 5);
    // Without a merge, record k lands at index k, so the remap table is the identity.
    for (i32 k = 0; k < 3; ++k) EXPECT_EQ(sector_remap_table[k], k);

    map_save_sector_file("data\\maps\\b.oct");
    // The comparison is byte for byte, so the save must also put the 0x8000 mark back on record 2,
    // whose table entry has just a null tile pointer to say so.
    auto expected = sectors;
    expected[1].a[5] = 0;
    EXPECT_EQ(on_disk("b.oct"), oct_file(expected));
    EXPECT_STREQ(map_sector_file_name, "data\\maps\\b.oct");
}

TEST_F(SectorFile, APlainLoadKeepsEqualSectorsApart) {
    std::vector<OctSector> s(3);
    // Records 1 and 2 are identical, which a merge would fold together; a plain load must not,
    // since its indices have to stay those of the file.
    s[1].tiles = s[2].tiles = numbered(4);
    map_load_sector_file(put("a.oct", oct_file(s)).c_str());
    EXPECT_EQ(map_sector_count, 3);
    EXPECT_EQ(sector_remap_table[2], 2);
}

TEST_F(SectorFile, AMissingOrHeaderOnlyFileGivesNoSectors) {
    // After this reset the next sector added gets index 1, as the merge test shows, so a count of
    // 0 afterwards has to come from the load itself.
    map_reset_sectors(1);
    map_load_sector_file("data\\maps\\none.oct");
    EXPECT_EQ(map_sector_count, 0);
    map_reset_sectors(1);
    map_load_sector_file(put("empty.oct", oct_file({})).c_str());
    EXPECT_EQ(map_sector_count, 0);
    // Neither a missing file nor one without records counts as damage, so no message is shown.
    EXPECT_EQ(host_dialog_count(), 0);
}

// Tile numbers are translated through tile_remap_table first and sectors compared afterwards.
// Record 0, all 3s, becomes all 7s and equals sector 1; records 1 and 2 take new indices 2 and 3,
// which makes four sectors with index 0.
TEST_F(SectorFile, AMergeRemapsTileNumbersAndReusesEqualSectors) {
    map_reset_sectors(1);
    std::vector<u16> existing(100, 7);
    ASSERT_EQ(map_add_sector(existing.data()), 1);
    map_sector_table[1].attributes[0] = 42;
    // The tile file just merged: its tile 3 is library tile 7, its tile 4 is 9.
    tile_remap_table[3] = 7;
    tile_remap_table[4] = 9;

    std::vector<OctSector> s(3);
    s[0].tiles = std::vector<u16>(100, 3);  // becomes the existing sector
    s[0].a[0] = 1;
    s[1].tiles = std::vector<u16>(100, 4);
    // Numbers no tile file can hold, and one the last file did not have.
    s[1].tiles[0] = 16000;
    // 16000, 0xFFFF and the unmapped 5 must all come out as tile 0, while the remaining 4s become
    // 9.
    s[1].tiles[1] = 0xFFFF;
    s[1].tiles[2] = 5;
    s[1].a[0] = 2;
    s[2].a[1] = 0x8000;
    map_merge_mode = 1;
    map_load_sector_file(put("m.oct", oct_file(s)).c_str());

    ASSERT_EQ(map_sector_count, 4);
    EXPECT_EQ(sector_remap_table[0], 1);
    EXPECT_EQ(map_sector_table[1].attributes[0], 42) << "a reused sector keeps its words";
    EXPECT_EQ(sector_remap_table[1], 2);
    const u16* t = map_sector_table[2].tiles;
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[1], 0);
    EXPECT_EQ(t[2], 0);
    EXPECT_EQ(t[3], 9);
    EXPECT_EQ(map_sector_table[2].attributes[0], 2);
    EXPECT_EQ(sector_remap_table[2], 3);
    EXPECT_EQ(map_sector_table[3].tiles, nullptr);
}

TEST_F(SectorFile, RecordsPastTheTableAreNotAdded) {
    std::vector<OctSector> s(MAP_SECTOR_MAX + 3);
    // A different first tile in each record makes the last one kept recognisable by its own index.
    for (size_t k = 0; k < s.size(); ++k) s[k].tiles[0] = static_cast<u16>(k);
    map_load_sector_file(put("big.oct", oct_file(s)).c_str());
    EXPECT_EQ(map_sector_count, MAP_SECTOR_MAX);
    EXPECT_EQ(map_sector_table[MAP_SECTOR_MAX - 1].tiles[0], MAP_SECTOR_MAX - 1);

    // In a merge the table fills sooner: the records that find no room remap to -1.
    map_reset_sectors(1);
    // Index 0 is already taken after the reset, so these MAP_SECTOR_MAX - 2 additions leave
    // exactly one free entry for the two records below.
    for (i32 i = 1; i < MAP_SECTOR_MAX - 1; ++i) map_add_sector_code(MAP_SECTOR_ZEROED);
    std::vector<OctSector> two(2);
    two[0].tiles[0] = 1;
    two[1].tiles[0] = 2;
    map_merge_mode = 1;
    // Both numbers map to themselves so that the records stay different from each other and from
    // the zeroed sectors; otherwise they could be matched to an existing sector and need no room.
    tile_remap_table[1] = 1;
    tile_remap_table[2] = 2;
    map_load_sector_file(put("two.oct", oct_file(two)).c_str());
    EXPECT_EQ(map_sector_count, MAP_SECTOR_MAX);
    EXPECT_EQ(sector_remap_table[0], MAP_SECTOR_MAX - 1);
    EXPECT_EQ(sector_remap_table[1], -1);
}

TEST_F(SectorFile, DamagedFilesAreReportedAndGiveNoSectors) {
    const std::string good = oct_file(three_sectors());
    // Two cases have the right product but the wrong sides: 4 * 25 is 100, and 0xFFFFFFF6 is -10
    // as a signed value, so -10 * -10 is 100 too. Width and height therefore need checking one by
    // one. In the last case the earlier records are whole, yet none of them may be kept.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"short header", good.substr(0, 6)},
        {"11 tiles a row", oct_file(three_sectors(), 11, 10)},
        {"more than 100 tiles a record", oct_file(three_sectors(), 20, 20)},
        {"a product of 100 in another shape", oct_file(three_sectors(), 4, 25)},
        {"negative size", oct_file(three_sectors(), 0xFFFFFFF6, 0xFFFFFFF6)},
        {"cut inside a record", good.substr(0, good.size() - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sectors and dialog count start afresh for each case, so the single message belongs to
        // the file at hand.
        map_reset_sectors(1);
        host_dialog_reset();
        map_load_sector_file(put("bad.oct", c.bytes).c_str());
        EXPECT_EQ(map_sector_count, 0);
        EXPECT_EQ(host_dialog_count(), 1);
    }
}

TEST_F(SectorFile, TheEditorsHeldSectorGoesBackBeforeSaving) {
    map_load_sector_file(put("a.oct", oct_file(three_sectors())).c_str());
    editor_held_sector = 1;
    // Tile 50 was loaded as 51, so finding 77 there later proves that the held copy was written
    // back into the table.
    for (u16& t : editor_held_sector_tiles) t = 77;
    map_save_sector_file("data\\maps\\b.oct");
    EXPECT_EQ(editor_held_sector, -1);
    EXPECT_EQ(map_sector_table[1].tiles[50], 77);
    // Reading the file again shows that the tiles went back before the bytes were written, not
    // after.
    map_load_sector_file("data\\maps\\b.oct");
    EXPECT_EQ(map_sector_table[1].tiles[50], 77);
}

TEST_F(SectorFile, NothingIsWrittenOutsideTheDataFolder) {
    map_load_sector_file(put("a.oct", oct_file(three_sectors())).c_str());
    const std::string absolute = folder.path() + "/escape.oct";
    // The names cover a climb out of the root, an absolute path, a sibling folder, a path that
    // starts in data but climbs out of it, and a drive letter.
    for (const std::string& name : {std::string("..\\escape.oct"), absolute, std::string("saves\\x.oct"),
                                   std::string("data\\..\\..\\x.oct"), std::string("C:\\x.oct")}) {
        SCOPED_TRACE(name);
        host_dialog_reset();
        map_save_sector_file(name.c_str());
        EXPECT_EQ(host_dialog_count(), 1);
        // A refused save must leave the remembered name alone, or the next save would go to the
        // refused place.
        EXPECT_STREQ(map_sector_file_name, "data\\maps\\a.oct");
    }
    EXPECT_TRUE(read_file(folder.path() + "/escape.oct").empty());
    EXPECT_TRUE(read_file(folder.root() + "/saves/x.oct").empty());
}

TEST_F(SectorFile, LoadingMarksTheAnimatedSectors) {
    map_reset_tiles(1);
    const TilePicture a = tile_picture(1), b = tile_picture(2);
    const i32 ta = map_add_tile(a.data());
    const i32 tb = map_add_tile(b.data());
    // Linking tile ta to tb is what makes it animated; sector 1 uses ta in a single place, and
    // that is enough for the load to mark it.
    terrain_tile_table[ta].special_anim = static_cast<u16>(tb);
    std::vector<OctSector> s(2);
    s[1].tiles[5] = static_cast<u16>(ta);
    map_load_sector_file(put("a.oct", oct_file(s)).c_str());
    EXPECT_EQ(animated_sector_table[0], 0);
    EXPECT_EQ(animated_sector_table[1], 1);
}

}  // namespace

}  // namespace oct_file_test_cpp
