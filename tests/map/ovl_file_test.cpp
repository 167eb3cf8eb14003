// The overlay file: loading, saving back with the block offsets worked out
// again, and damaged files.
#include "sector_file_fixtures.h"

namespace ovl_file_test_cpp {

namespace {

using OverlayFile = SectorFilesTest;

// Builds a record whose values depend on the seed, so a field read from the wrong place is
// noticed. Entry i of bytes14_43 stands for byte 14 + i of the record: with seed 1, byte 24 holds
// 16 + 10 = 26. Pixels run from seed * 1000.
OvlRecord overlay(i32 w, i32 h, u32 offset, u8 seed) {
    OvlRecord r;
    r.offset = offset;
    r.width = w;
    r.height = h;
    r.key = static_cast<u16>(0x7C00 + seed);
    for (size_t i = 0; i < r.bytes14_43.size(); ++i) r.bytes14_43[i] = static_cast<u8>(seed * 16 + i);
    // A zero offset means a record without a pixel block, whatever its width and height say.
    if (offset != 0)
        for (i32 i = 0; i < w * h; ++i) r.pixels.push_back(static_cast<u16>(seed * 1000 + i));
    return r;
}

// Three records; the stored offsets are nonsense except for being nonzero,
// which is all the reader asks of them.
std::vector<OvlRecord> three_overlays() { return {overlay(4, 3, 1, 1), overlay(10, 10, 0, 2), overlay(2, 2, 0xDEADBEEF, 3)}; }

TEST_F(OverlayFile, LoadsEveryFieldAndSavesBackWithOffsetsRecomputed) {
    auto in = three_overlays();
    // Indices are written as the byte's place in the record minus 14, where this range starts.
    in[0].bytes14_43[35 - 14] = static_cast<u8>(-12);  // shadow intensity
    in[0].bytes14_43[42 - 14] = 0xFF;                  // next object -1
    in[0].bytes14_43[43 - 14] = 0xFF;
    const std::string name = put("a.ovl", ovl_file(in));
    // A value other than 0 makes the reset of the editor's choice by the load visible.
    editor_current_overlay = 2;
    map_load_overlay_file(name.c_str());

    ASSERT_EQ(map_overlay_count, 3);
    EXPECT_STREQ(map_overlay_file_name, name.c_str());
    EXPECT_EQ(editor_current_overlay, 0);
    EXPECT_EQ(map_file_saved_flags[MAP_FILE_OVERLAYS], 1);
    // Two bytes a pixel: 24 for the 4 by 3 picture and 8 for the 2 by 2 one. The 10 by 10 overlay
    // has no block and adds nothing.
    EXPECT_EQ(map_overlay_memory_total, 4 * 3 * 2 + 2 * 2 * 2);
    const MapOverlay& o = map_overlay_table[0];
    EXPECT_EQ(o.width, 4);
    EXPECT_EQ(o.height, 3);
    EXPECT_EQ(o.colour_key, 0x7C01);
    ASSERT_NE(o.pixels, nullptr);
    EXPECT_EQ(o.pixels[11], 1011);
    EXPECT_EQ(o.carried_14[0], 16 + 0);
    EXPECT_EQ(o.collision, 16 + 10);
    EXPECT_EQ(o.animate_mode, 16 + 12);
    EXPECT_EQ(o.hit_shield, 16 + 17);
    EXPECT_EQ(o.shadow_intensity, -12);
    EXPECT_EQ(o.shadow_object, 16 + 22);
    EXPECT_EQ(o.left_column, 16 + 25);
    EXPECT_EQ(o.right_column, 16 + 26);
    // The two 0xFF bytes are read as one signed 16-bit number, so they give -1 and not 65535.
    EXPECT_EQ(o.next_overlay, -1);
    EXPECT_EQ(map_overlay_table[1].pixels, nullptr);
    EXPECT_EQ(map_overlay_table[1].width, 10);
    ASSERT_NE(map_overlay_table[2].pixels, nullptr);
    EXPECT_EQ(map_overlay_table[2].pixels[0], 3000);

    map_save_overlay_file("data\\maps\\b.ovl");
    auto out = in;
    // Offsets leave out the four bytes of the count: the first block follows three records of 44
    // bytes, at 132, and the next one comes 24 bytes later, at 156. Record 1 keeps 0, its sign of
    // having no pixels.
    out[0].offset = 3 * 44;
    out[2].offset = 3 * 44 + 4 * 3 * 2;
    EXPECT_EQ(on_disk("b.ovl"), ovl_file(out));
    EXPECT_STREQ(map_overlay_file_name, "data\\maps\\b.ovl");
}

// Reading art leaves the lodgements' saved flag as it was, either way: a
// project reads its lodgements before its art.
TEST_F(OverlayFile, ReadingArtLeavesTheLodgementsSavedFlagAlone) {
    const std::string name = put("a.ovl", ovl_file(three_overlays()));
    for (i32 lodgements_saved : {0, 1}) {
        SCOPED_TRACE(lodgements_saved);
        // Both values are tried because a load that always set or always cleared the flag would
        // pass with one of them.
        map_file_saved_flags[MAP_FILE_LODGEMENTS] = lodgements_saved;
        map_load_overlay_file(name.c_str());
        EXPECT_EQ(map_file_saved_flags[MAP_FILE_LODGEMENTS], lodgements_saved);
        EXPECT_EQ(map_file_saved_flags[MAP_FILE_OVERLAYS], 1);
    }
}

TEST_F(OverlayFile, AMissingFileLeavesNoOverlaysAndIsRemembered) {
    // Overlays are loaded first so that the missing file has something to clear.
    map_load_overlay_file(put("a.ovl", ovl_file(three_overlays())).c_str());
    map_load_overlay_file("data\\maps\\none.ovl");
    EXPECT_EQ(map_overlay_count, 0);
    EXPECT_STREQ(map_overlay_file_name, "data\\maps\\none.ovl");
    EXPECT_EQ(host_dialog_count(), 0);
    // Nothing to write: no file appears.
    map_save_overlay_file("data\\maps\\empty.ovl");
    EXPECT_TRUE(on_disk("empty.ovl").empty());
}

TEST_F(OverlayFile, DamagedFilesAreReportedAndGiveNoOverlays) {
    const std::string good = ovl_file(three_overlays());
    auto negative = three_overlays();
    // Record 1 has offset 0 and so no block to read; its size must be refused all the same.
    negative[1].width = -5;
    auto huge = three_overlays();
    // The product of these sides overflows 32 bits. The offset stays nonzero, so the reader still
    // expects a block, while clearing the pixels keeps the fixture from writing one.
    huge[0].width = 0x7FFFFFFF;
    huge[0].height = 0x7FFFFFFF;
    huge[0].pixels.clear();
    // A count of 4 asks for 176 bytes of records where three records and their pixels give 132 +
    // 32 = 164. The count 0xFFFFFFFE times 44 does not fit 32 bits, so a size worked out in that
    // width would come out too small.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"short count", good.substr(0, 3)},
        {"count past the records", ovl_file(three_overlays(), 4)},
        {"count near 2^32", ovl_file(three_overlays(), 0xFFFFFFFF - 1)},
        {"records cut", good.substr(0, 4 + 2 * 44 + 10)},
        {"last block cut", good.substr(0, good.size() - 1)},
        {"negative width without pixels", ovl_file(negative)},
        {"a block larger than memory", ovl_file(huge)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from three loaded overlays, which shows that a failed load drops the
        // old table instead of keeping it.
        map_load_overlay_file(put("a.ovl", good).c_str());
        ASSERT_EQ(map_overlay_count, 3);
        host_dialog_reset();
        map_load_overlay_file(put("bad.ovl", c.bytes).c_str());
        EXPECT_EQ(map_overlay_count, 0);
        EXPECT_EQ(map_overlay_table, nullptr);
        EXPECT_EQ(host_dialog_count(), 1);
    }
}

TEST_F(OverlayFile, AnEmptyPictureLoadsWithoutPixelsAndSavesWithoutABlock) {
    // The first record has a nonzero offset but an area of 0 * 7, so it takes no bytes from the
    // file and the second record's pixels come first.
    std::vector<OvlRecord> in = {overlay(0, 7, 5, 1), overlay(1, 1, 9, 2)};
    map_load_overlay_file(put("a.ovl", ovl_file(in)).c_str());
    ASSERT_EQ(map_overlay_count, 2);
    EXPECT_EQ(map_overlay_table[0].pixels, nullptr);
    ASSERT_NE(map_overlay_table[1].pixels, nullptr);
    EXPECT_EQ(map_overlay_table[1].pixels[0], 2000);
    map_save_overlay_file("data\\maps\\b.ovl");
    in[0].offset = 0;
    // With no block before it, the second picture starts right behind the two records, at 88.
    in[1].offset = 2 * 44;
    EXPECT_EQ(on_disk("b.ovl"), ovl_file(in));
}

TEST_F(OverlayFile, NothingIsWrittenOutsideTheDataFolder) {
    map_load_overlay_file(put("a.ovl", ovl_file(three_overlays())).c_str());
    map_save_overlay_file("..\\x.ovl");
    EXPECT_EQ(host_dialog_count(), 1);
    EXPECT_TRUE(read_file(folder.path() + "/x.ovl").empty());
    // The refused name does not replace the one from the load.
    EXPECT_STREQ(map_overlay_file_name, "data\\maps\\a.ovl");
}

}  // namespace

}  // namespace ovl_file_test_cpp
