// The tile file and its masks: loading, saving back, mask synthesis, merging
// into a loaded library, the library's limit and damaged files.
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "sector_file_fixtures.h"

namespace til_file_test_cpp {

namespace {

using TileFile = SectorFilesTest;

// Gives 32 rows that differ from row to row and from seed to seed, so a swapped row or a swapped
// tile shows up. The row number is repeated in all four bytes: seed 1 gives 0x9E3779B9 for row 0
// and 0x9F3678B8 for row 1.
std::vector<u32> mask_rows(u32 seed) {
    std::vector<u32> rows(32);
    for (u32 r = 0; r < 32; ++r) rows[r] = seed * 0x9E3779B9u ^ (r * 0x01010101u);
    return rows;
}

// Half the pixels (the left 16 columns) with bit 15 set.
TilRecord split_record(u16 seed, u16 class_word) {
    // The bit is OR-ed in, so the colour bits from til_record stay as they were and both halves of
    // each row still carry a picture.
    TilRecord r = til_record(seed, class_word);
    for (i32 y = 0; y < 32; ++y)
        for (i32 x = 0; x < 16; ++x) r.pixels[static_cast<size_t>(y * 32 + x)] |= 0x8000;
    return r;
}

// The opposite extreme to til_record's plain picture: no pixel is left with bit 15 clear, so the
// low byte of the class word has no pixels to describe.
TilRecord all_set_record(u16 seed, u16 class_word) {
    TilRecord r = til_record(seed, class_word);
    for (u16& p : r.pixels) p |= 0x8000;
    return r;
}

// Takes the record by value and hands it back, so a test can adjust one inside an initialiser
// list. t[0], the class word, is left alone; t[1] is loaded as the special animation, with 0x8000
// marking a record without pixels, and t[4] as the next tile.
TilRecord words(TilRecord r, u16 t1, u16 t2, u16 t3, u16 t4, u16 t5) {
    r.t[1] = t1;
    r.t[2] = t2;
    r.t[3] = t3;
    r.t[4] = t4;
    r.t[5] = t5;
    return r;
}

TEST_F(TileFile, LoadsAndSavesBackWithTileZeroBlankAndClassWordsCleaned) {
    std::vector<TilRecord> in = {
        words(til_record(1, 0x0003), 0, 0, 0, 0, 0),                  // a picture in record 0
        words(til_record(2, 0x7A35), 3, 0x1234, 0x0105, 0x8004, 6),   // no pixel has bit 15
        words(all_set_record(3, 0x1234), 0, 0, 0x0301, 1, 0),         // every pixel has bit 15
        words(split_record(4, 0xF5A5), 0, 0xBEEF, 0, 0, 0),           // both halves: kept
        words(TilRecord{}, 0x8000 | 7, 0, 0, 0, 0),                   // no pixels
    };
    // Set by hand because words() leaves t[0] alone. With no pixels there can be none with bit 15,
    // so the high byte is dropped and 0x0001 is what gets saved.
    in[4].t[0] = 0x0101;
    std::vector<std::vector<u32>> masks = {mask_rows(1), mask_rows(2), mask_rows(3), mask_rows(4), mask_rows(5)};
    const std::string name = put("a.til", til_file(in));
    // The mask file has to be on disk before the load, which looks for it beside the tile file
    // under the name map_mask_file_name builds.
    put("a.MSK", msk_file(masks));
    map_load_tile_file(name.c_str());

    ASSERT_EQ(terrain_tile_count, 5);
    EXPECT_STREQ(map_tile_file_name, name.c_str());
    EXPECT_EQ(map_file_saved_flags[MAP_FILE_TILES], 1);
    // Record 0 held a real picture in the file; the load replaces it, because tile 0 has to be the
    // blank tile.
    for (i32 i = 0; i < TILE_PIXELS; ++i) ASSERT_EQ(terrain_tile_table[0].pixels[i], 0);
    EXPECT_EQ(terrain_tile_table[2].pixels[7], in[2].pixels[7]) << "bit 15 is kept";
    EXPECT_EQ(terrain_tile_table[4].pixels, nullptr);
    EXPECT_EQ(terrain_tile_table[4].special_anim, 7);
    // The load keeps the next tile as the file has it: 0x8004 is far past the five tiles here and
    // still comes through unchanged.
    EXPECT_EQ(terrain_tile_table[1].next_tile, 0x8004);
    EXPECT_EQ(map_tile_mask(3)[5], masks[3][5]);
    // A plain load adds records in file order, so record k becomes tile k and the remap table is
    // the identity.
    for (i32 k = 0; k < 5; ++k) EXPECT_EQ(tile_remap_table[k], k);

    map_save_tile_file("data\\maps\\b.til");
    // The expected file is the input with just the load's own changes applied, so a stray change
    // in any other word or pixel fails the byte comparison below.
    std::vector<TilRecord> out = in;
    out[0].pixels.assign(1024, 0);
    // 0x7A35 loses its high byte, as no pixel has bit 15 set.
    out[1].t[0] = 0x0035;
    // 0x1234 loses its low byte, as every pixel has bit 15 set, and the 0x12 that is left comes
    // back as 0x02.
    out[2].t[0] = 0x0200;
    out[4].t[0] = 0x0001;
    EXPECT_EQ(on_disk("b.til"), til_file(out));
    EXPECT_EQ(on_disk("b.MSK"), msk_file(masks));
    // Saving under a new name makes that name the current tile file.
    EXPECT_STREQ(map_tile_file_name, "data\\maps\\b.til");
}

TEST_F(TileFile, ARecordZeroWithoutPixelsStillGivesTheBlankTile) {
    // The 0x8000 in t[1] says that record 0 has no pixels, yet tile 0 must still get a zeroed
    // picture of its own, as the checks below read through its pointer.
    std::vector<TilRecord> in = {words(TilRecord{}, 0x8000, 0, 0, 0, 0), til_record(5)};
    map_load_tile_file(put("a.til", til_file(in)).c_str());
    ASSERT_EQ(terrain_tile_count, 2);
    ASSERT_NE(terrain_tile_table[0].pixels, nullptr);
    for (i32 i = 0; i < TILE_PIXELS; ++i) ASSERT_EQ(terrain_tile_table[0].pixels[i], 0);
}

TEST_F(TileFile, WithoutAMaskFileMasksComeFromBit4OfTheClassBytes) {
    std::vector<TilRecord> in = {
        TilRecord{},
        split_record(1, 0x0510),  // the pixels with bit 15 clear (right half) are masked
        split_record(2, 0x1302),  // the pixels with bit 15 set (left half) are masked
        split_record(3, 0x2040),  // no bit 4: no mask
        words(TilRecord{}, 0x8000, 0, 0, 0, 0),
    };
    // 0xF3 has bit 4 set, but a tile without pixels has nothing to mask: its rows stay 0 and the
    // word is cut to 0x0003 without gaining bit 15.
    in[4].t[0] = 0x00F3;
    map_load_tile_file(put("a.til", til_file(in)).c_str());
    ASSERT_EQ(terrain_tile_count, 5);
    // Each byte of the class word keeps its low four bits, and bit 15 is set when a mask was made:
    // 0x1302 becomes 0x0302 and then 0x8302, while 0x2040 becomes 0. In a mask row the leftmost
    // pixel is the highest bit, so a masked right half reads 0x0000FFFF.
    struct Expect {
        u32 row;
        u16 class_word;
    } expect[] = {{0, 0}, {0x0000FFFF, 0x8500}, {0xFFFF0000, 0x8302}, {0, 0x0000}, {0, 0x0003}};
    for (i32 t = 0; t < 5; ++t) {
        SCOPED_TRACE(t);
        for (i32 r = 0; r < 32; ++r) ASSERT_EQ(map_tile_mask(t)[r], expect[t].row);
        EXPECT_EQ(terrain_tile_table[t].class_word, expect[t].class_word);
    }
}

// The file name is cut at its first dot, not its last, so x.til and x.y.til share one mask file. A
// name without a dot just gets the ending added.
TEST_F(TileFile, MaskFileNames) {
    struct Case {
        const char* tile;
        const char* mask;
    } cases[] = {
        {"data\\maps\\x.til", "data\\maps\\x.MSK"},
        {"data\\maps\\x.y.til", "data\\maps\\x.MSK"},
        {"data\\maps\\plain", "data\\maps\\plain.MSK"},
    };
    for (const Case& c : cases) {
        char out[MAP_FILE_NAME_SIZE];
        ASSERT_EQ(map_mask_file_name(c.tile, out, sizeof out), 1);
        EXPECT_STREQ(out, c.mask);
    }
    // The result needs 16 bytes with its terminator. When it does not fit, the call returns 0 and
    // leaves an empty string rather than a cut name.
    char tiny[8];
    EXPECT_EQ(map_mask_file_name("data\\maps\\x.til", tiny, sizeof tiny), 0);
    EXPECT_STREQ(tiny, "");
}

class TileMerge : public TileFile {
protected:
    // A loaded library: blank, seed 1 and seed 2, and an empty sector 0.
    void load_base() {
        // The class words 4 and 5 differ from those the merged files carry, which lets a test see
        // whether a tile found again kept its own.
        std::vector<TilRecord> base = {TilRecord{}, til_record(1, 0x0004), til_record(2, 0x0005)};
        map_load_tile_file(put("base.til", til_file(base)).c_str());
        // Leaves the empty sector 0 in place, so sectors gathered by a merge start at number 1.
        map_reset_sectors(1);
        ASSERT_EQ(terrain_tile_count, 3);
        // Set after the base file is loaded; set earlier, the base load would itself be a merge
        // and ask its questions.
        map_merge_mode = 1;
    }
};

// Record 1 matches library tile 2 by its picture although its class word differs, and the 250
// others are new. They follow the three tiles already there, so record k from 2 on becomes tile k
// + 1: record 2 is tile 3 and record 251 is tile 252.
TEST_F(TileMerge, NewTilesAreAddedAndGatheredIntoSectorsOfAHundred) {
    load_base();
    std::vector<TilRecord> in = {TilRecord{}, til_record(2, 0x0009)};
    for (u16 i = 0; i < 250; ++i) in.push_back(split_record(static_cast<u16>(100 + i), 0x0003));
    // Two records have mask rows: record 1, found in the library, whose rows must be ignored, and
    // record 2, which is new and must bring its rows along.
    std::vector<std::vector<u32>> masks(in.size(), std::vector<u32>(32, 0));
    masks[2] = mask_rows(9);
    masks[1] = mask_rows(8);
    // Both answers must be queued before the load, in the order the merge asks: first new tiles,
    // then animations.
    host_dialog_script_answer(HOST_ANSWER_YES);  // generate new tiles
    host_dialog_script_answer(HOST_ANSWER_NO);   // keep the old animations
    const std::string name = put("m.til", til_file(in));
    put("m.MSK", msk_file(masks));
    map_load_tile_file(name.c_str());

    ASSERT_EQ(terrain_tile_count, 3 + 250);
    EXPECT_EQ(tile_remap_table[0], 0);
    EXPECT_EQ(tile_remap_table[1], 2);
    EXPECT_EQ(terrain_tile_table[2].class_word, 5) << "a tile found again keeps its words";
    EXPECT_EQ(tile_remap_table[2], 3);
    EXPECT_EQ(tile_remap_table[251], 252);
    EXPECT_EQ(terrain_tile_table[3].class_word, 3);
    EXPECT_EQ(terrain_tile_table[3].pixels[0], in[2].pixels[0]) << "stored with bit 15";
    EXPECT_EQ(map_tile_mask(3)[4], masks[2][4]);
    EXPECT_EQ(map_tile_mask(2)[4], 0u) << "only new tiles take the merged masks";
    // The flag that the answer controls is back at 0 after the load, so it does not reach into
    // later additions.
    EXPECT_EQ(tile_add_new_forbidden, 0);

    // Three new sectors: 100, 100 and 50 of the new tiles in order.
    ASSERT_EQ(map_sector_count, 4);
    // The new tiles 3 to 252 are split as 3 to 102, 103 to 202 and 203 to 252. The last sector
    // fills slots 0 to 49 and its remaining slots hold the blank tile.
    EXPECT_EQ(map_sector_table[1].tiles[0], 3);
    EXPECT_EQ(map_sector_table[2].tiles[99], 202);
    EXPECT_EQ(map_sector_table[3].tiles[49], 252);
    EXPECT_EQ(map_sector_table[3].tiles[50], 0);
}

TEST_F(TileMerge, ForbiddenNewTilesBecomeTheBlankTileAndAnimationsAreMerged) {
    load_base();
    // The remap comes out as 0, 1, 0, 2. A next tile is a number within the file and has to go
    // through that remap: record 1 names record 3, which is library tile 2. 0xFFFF is past the
    // file and becomes 0.
    std::vector<TilRecord> in = {
        TilRecord{},
        words(til_record(1), 0, 0, 0, 3, 0),        // tile 1, its next the file's tile 3
        words(til_record(77), 0, 0, 0, 1, 0),       // new, so forbidden: the blank tile
        words(til_record(2), 0, 0, 0, 0xFFFF, 0),   // tile 2, its next past any file
    };
    host_dialog_script_answer(HOST_ANSWER_NO);   // no new tiles
    host_dialog_script_answer(HOST_ANSWER_YES);  // merge the animations
    map_load_tile_file(put("m.til", til_file(in)).c_str());

    EXPECT_EQ(terrain_tile_count, 3);
    EXPECT_EQ(tile_remap_table[2], 0);
    EXPECT_EQ(terrain_tile_table[1].next_tile, 2);
    EXPECT_EQ(terrain_tile_table[2].next_tile, 0);
    EXPECT_EQ(terrain_tile_table[0].next_tile, 0) << "the blank tile never animates";
    EXPECT_EQ(tile_add_new_forbidden, 0);
    // No tile was added, so no sector is gathered for new ones.
    EXPECT_EQ(map_sector_count, 1);
}

TEST_F(TileMerge, AFullLibraryTakesWhatFitsAndMapsTheRestToTheBlankTile) {
    map_reset_tiles(0);
    // Room for four tiles, one taken by the blank. Records 0 to 2 fill places 1 to 3, record 0
    // included, since in a merge its picture counts like any other; records 3 to 5 find the
    // library full and map to 0.
    map_alloc_tile_library_sized(4);
    const TilePicture blank{};
    map_add_tile(blank.data());
    map_merge_mode = 1;
    std::vector<TilRecord> in;
    for (u16 i = 0; i < 6; ++i) in.push_back(til_record(static_cast<u16>(i + 1)));
    host_dialog_script_answer(HOST_ANSWER_YES);
    host_dialog_script_answer(HOST_ANSWER_NO);
    map_load_tile_file(put("m.til", til_file(in)).c_str());
    EXPECT_EQ(terrain_tile_count, 4);
    EXPECT_EQ(tile_remap_table[2], 3);
    EXPECT_EQ(tile_remap_table[3], 0);
    EXPECT_EQ(tile_remap_table[5], 0);
}

// A tile file of n records, all zero, made without writing them out.
std::string sparse_tile_file(TempFolder& folder, const std::string& name, u32 records) {
    folder.write("data/maps/" + name, til_file({}));
    // A record is 2060 bytes: six 16-bit words and 1024 pixels of two bytes, after an 8-byte
    // header. Growing a file this way fills it with zeros, so 8001 records, some 16 MB, need no
    // buffer in the test.
    std::filesystem::resize_file(folder.root() + "/data/maps/" + name, 8 + static_cast<u64>(records) * 2060);
    // The size was changed through std::filesystem, so the listings held by the host layer are
    // dropped before the name is used.
    host_files_forget_listings();
    return "data\\maps\\" + name;
}

TEST_F(TileFile, TheSizeGuardCountsWholeRecordsAgainstTheLibrary) {
    struct Case {
        i32 editor;
        u32 records;
        i32 fits;
    } cases[] = {{0, 8000, 1}, {0, 8001, 0}, {1, 16000, 1}, {1, 16001, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        map_editor_active = c.editor;
        EXPECT_EQ(map_tile_file_fits_library(sparse_tile_file(folder, "big.til", c.records).c_str()), c.fits);
    }
    // Back to the game's limits, so that the merge cases below depend on the four-tile library
    // alone.
    map_editor_active = 0;
    // In a merge the loaded library is the limit.
    map_reset_tiles(0);
    map_alloc_tile_library_sized(4);
    map_merge_mode = 1;
    EXPECT_EQ(map_tile_file_fits_library(sparse_tile_file(folder, "m.til", 4).c_str()), 1);
    EXPECT_EQ(map_tile_file_fits_library(sparse_tile_file(folder, "m.til", 5).c_str()), 0);
}

TEST_F(TileFile, RecordsPastTheLibraryAreNotAdded) {
    // The load copes with a file the size guard would refuse: it takes the first 8000 records, and
    // record 8000, the one too many, maps to the blank tile.
    map_load_tile_file(sparse_tile_file(folder, "big.til", 8001).c_str());
    EXPECT_EQ(terrain_tile_count, TERRAIN_TILE_MAX);
    EXPECT_EQ(tile_remap_table[7999], 7999);
    EXPECT_EQ(tile_remap_table[8000], 0);

    // The editor's library is as large as the remap table; a record past both is dropped.
    map_editor_active = 1;
    map_load_tile_file(sparse_tile_file(folder, "big.til", 16001).c_str());
    EXPECT_EQ(terrain_tile_count, TERRAIN_TILE_MAX_EDITOR);
    EXPECT_EQ(tile_remap_table[TILE_REMAP_SIZE - 1], TERRAIN_TILE_MAX_EDITOR - 1);
}

TEST_F(TileFile, DamagedFilesAreReportedAndGiveNoTiles) {
    // 8 + 2 * 2060 = 4128 bytes. The two copies below change the low bytes of the header's two
    // sizes and leave everything else valid.
    const std::string good = til_file({TilRecord{}, til_record(1)});
    std::string wide = good, tall = good;
    wide[0] = 16;
    tall[4] = 33;
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"short header", good.substr(0, 5)},
        {"16-pixel tiles", wide},
        {"33 rows", tall},
        {"cut inside a record", good.substr(0, good.size() - 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty library and no dialogs counted, so the result belongs to
        // that file alone. Even in the file cut two bytes short, whose first record is whole, no
        // tile may remain.
        map_reset_tiles(1);
        host_dialog_reset();
        map_load_tile_file(put("bad.til", c.bytes).c_str());
        EXPECT_EQ(terrain_tile_count, 0);
        EXPECT_EQ(host_dialog_count(), 1);
    }
}

// The first pass loads each version with keeping off and records the result. The second turns
// keeping on and loads each version twice: once when the kept library is stale and once when it
// matches. Both loads must equal the recorded state.
TEST_F(TileFile, AKeptLibraryGoesOnlyToTheSameFilesAndEqualsAFreshLoad) {
    std::vector<TilRecord> records = {til_record(1), words(split_record(2, 0x1234), 0, 0, 0x0105, 2, 0),
                                      words(TilRecord{}, 0x8000, 0, 0, 0, 0), all_set_record(3, 0x0707)};
    // Rows for six tiles: the last two past the library's last tile are read all the same.
    std::vector<std::vector<u32>> masks;
    for (u32 k = 1; k <= 6; ++k) masks.push_back(mask_rows(k));
    std::vector<TilRecord> one_pixel = records;
    // One flipped bit leaves the file's size and name as they were, so just a look at the contents
    // can tell the versions apart. The mask row below is changed in the same way.
    one_pixel[3].pixels[500] ^= 1;
    std::vector<std::vector<u32>> one_row = masks;
    one_row[1][7] ^= 0x100;
    const std::string name = "data\\maps\\a.til";

    struct Version {
        const char* what;
        std::vector<TilRecord> tiles;
        std::vector<std::vector<u32>> masks;  // none: no mask file
    } versions[] = {
        {"the first files", records, masks},
        {"a pixel changed in place", one_pixel, masks},
        {"a mask row changed in place", one_pixel, one_row},
        {"the mask file gone", one_pixel, {}},
        {"the mask file back", one_pixel, one_row},
    };
    const auto write = [&](const Version& v) {
        put("a.til", til_file(v.tiles));
        // The mask file of the version before must go first, or the version without masks would
        // pick it up. Removing a file that is not there is no error here.
        std::filesystem::remove(folder.root() + "/data/maps/a.MSK");
        if (!v.masks.empty()) put("a.MSK", msk_file(v.masks));
    };
    std::vector<TileLibraryState> fresh;
    for (const Version& v : versions) {
        write(v);
        map_load_tile_file(name.c_str());
        fresh.push_back(tile_library_state());
    }
    // If these states were equal, a stale library handed out by mistake would pass unnoticed.
    ASSERT_NE(fresh[0], fresh[1]);
    ASSERT_NE(fresh[2], fresh[3]);

    map_keep_tile_libraries(true);
    i32 uses = 0;
    for (size_t i = 0; i < std::size(versions); ++i) {
        SCOPED_TRACE(versions[i].what);
        write(versions[i]);
        // What the load before kept is not these files: read afresh.
        map_load_tile_file(name.c_str());
        EXPECT_EQ(map_kept_tile_library_uses, uses);
        EXPECT_EQ(tile_library_state(), fresh[i]);
        // A load that changed the library after it was read (as a night
        // tint does) leaves the kept one as it was read.
        for (i32 t = 0; t < terrain_tile_count; ++t)
            if (terrain_tile_table[t].pixels) terrain_tile_table[t].pixels[0] ^= 0x1F;
        map_load_tile_file(name.c_str());
        EXPECT_EQ(map_kept_tile_library_uses, ++uses);
        EXPECT_EQ(tile_library_state(), fresh[i]);
        // A load served from the kept library must still set the file name and the saved flag, as
        // a read from disk does.
        EXPECT_STREQ(map_tile_file_name, name.c_str());
        EXPECT_EQ(map_file_saved_flags[MAP_FILE_TILES], 1);
    }

    // The same bytes under another name, and the editor's loads, read the file.
    put("b.til", til_file(one_pixel));
    put("b.MSK", msk_file(one_row));
    map_load_tile_file("data\\maps\\b.til");
    map_editor_active = 1;
    map_load_tile_file(name.c_str());
    EXPECT_EQ(tile_library_capacity, TERRAIN_TILE_MAX_EDITOR);
    EXPECT_EQ(map_kept_tile_library_uses, uses);
}

// Missions naming other tiles, or tiles that cannot be read, between two
// loads of the usual ones leave the usual ones kept; with many names each
// load still equals a fresh one, whichever libraries are kept by then.
TEST_F(TileFile, KeptLibrariesOutliveLoadsOfOtherNames) {
    const std::vector<TilRecord> a_tiles = {til_record(1), til_record(2), all_set_record(3, 0x0707)};
    const std::vector<TilRecord> b_tiles = {til_record(4), split_record(5, 0x1234)};
    const std::string a = put("a.til", til_file(a_tiles)), b = put("b.til", til_file(b_tiles));
    // Rows for two of the three tiles, so the kept state also covers a mask file shorter than its
    // tile file.
    put("a.MSK", msk_file({mask_rows(1), mask_rows(2)}));
    const std::string missing = "data\\maps\\none.til";
    std::vector<std::string> many;
    for (u16 n = 0; n < 6; ++n)
        many.push_back(put("m" + std::to_string(n) + ".til", til_file({til_record(static_cast<u16>(10 + n))})));

    std::map<std::string, TileLibraryState> fresh;
    for (const std::string& name : {a, b, missing}) {
        map_load_tile_file(name.c_str());
        fresh[name] = tile_library_state();
    }
    for (const std::string& name : many) {
        map_load_tile_file(name.c_str());
        fresh[name] = tile_library_state();
    }
    ASSERT_NE(fresh[a], fresh[b]);
    ASSERT_EQ(fresh[missing].count, 0);

    map_keep_tile_libraries(true);
    // Read once each, then taken whatever was loaded in between.
    i32 uses = 0;
    // The first a and b are read from disk; the later two of each are taken from what was kept, so
    // uses ends at 4. The missing file adds no use and must not push a or b out.
    const std::string in_turn[] = {a, b, missing, a, missing, b, a, b};
    for (size_t i = 0; i < std::size(in_turn); ++i) {
        SCOPED_TRACE(i);
        const std::string& name = in_turn[i];
        map_load_tile_file(name.c_str());
        if (i >= 2 && name != missing) ++uses;
        EXPECT_EQ(map_kept_tile_library_uses, uses);
        EXPECT_EQ(tile_library_state(), fresh[name]);
    }
    // More names than are kept: every load is still the file's library.
    for (size_t round = 0; round < 2; ++round)
        for (const std::string& name : many) {
            SCOPED_TRACE(name);
            map_load_tile_file(name.c_str());
            EXPECT_EQ(tile_library_state(), fresh[name]);
        }
    map_load_tile_file(a.c_str());
    EXPECT_EQ(tile_library_state(), fresh[a]);
}

TEST_F(TileFile, TheHeldTileGoesBackBeforeSavingAndTheMasksBeside) {
    map_load_tile_file(put("a.til", til_file({TilRecord{}, til_record(1)})).c_str());
    // Tile 1 is being edited: its current pixels sit in the held buffer, and saving has to put
    // them back first or the file would get the old picture.
    editor_held_tile = 1;
    for (u16& p : editor_held_tile_pixels) p = 0x1234;
    map_save_tile_file("data\\maps\\b.til");
    EXPECT_EQ(editor_held_tile, -1);
    // The checksum is the plain sum of the pixels, so it must be worked out again when the held
    // ones go back.
    EXPECT_EQ(terrain_tile_checksum_table[1], 0x1234 * TILE_PIXELS);
    const std::string saved = on_disk("b.til");
    ASSERT_EQ(saved.size(), 8u + 2 * 2060u);
    // Skips the header, record 0 and the six words of record 1, landing on the low byte of its
    // first pixel.
    EXPECT_EQ(static_cast<u8>(saved[8 + 2060 + 12]), 0x34);
    // 32 rows of four bytes for each tile, written even though no mask file was loaded.
    EXPECT_EQ(on_disk("b.MSK").size(), 2u * 128u);

    host_dialog_reset();
    // A path that climbs out of the folder is refused with one dialog, and the current file name
    // stays as it was.
    map_save_tile_file("..\\b.til");
    EXPECT_EQ(host_dialog_count(), 1);
    EXPECT_STREQ(map_tile_file_name, "data\\maps\\b.til");
}

}  // namespace

}  // namespace til_file_test_cpp
