// The cell grid file, its height map and the lodgement file: round trips
// against hand-written fixtures, the older format with lodgements inside,
// a merge's sector remapping, and damaged files refused.
#include <cstring>
#include <limits>

#include "project_fixture.h"

#include "map/path_requests.h"
#include "map/path_search.h"
#include "map/path_store.h"
#include "map/sector_files.h"
#include "map/terrain_classes.h"

namespace map_file_test_cpp {

namespace {

using CellGridFile = ProjectTest;
using LodgementFile = ProjectTest;

const std::vector<i32> kCells = {0, 1, 2, 3, 4, 5};  // 3 x 2

TEST_F(CellGridFile, RoundTripsAndReplacesTheCropWithTheWholeMap) {
    // Written with the crop of the whole map, the saved file is the same bytes.
    const Bytes whole = map_file(3, 2, kCells, crop(0, 0, 960, 640));
    folder.write("data/maps/a.map", as_string(whole));
    map_load_cell_grid("data\\maps\\a.map");
    ASSERT_EQ(map_width_cells, 3);
    ASSERT_EQ(map_height_cells, 2);
    EXPECT_EQ(std::vector<i32>(map_cell_grid, map_cell_grid + 6), kCells);
    EXPECT_STREQ(map_cell_file_name, "data\\maps\\a.map");
    EXPECT_EQ(static_object_count, 0);

    ASSERT_EQ(map_write_cell_grid("data\\maps\\b.map"), 1);
    EXPECT_EQ(read_back(file("data/maps/b.map")), whole);
    EXPECT_STREQ(map_cell_file_name, "data\\maps\\b.map");

    // Any other crop in the file is not read back.
    folder.write("data/maps/c.map", as_string(map_file(3, 2, kCells, crop(5, 6, 7, 8))));
    map_load_cell_grid("data\\maps\\c.map");
    EXPECT_EQ(std::vector<i32>(map_crop_rect, map_crop_rect + 4), (std::vector<i32>{0, 0, 960, 640}));
    EXPECT_EQ(host_dialog_count(), 0);
}

TEST_F(CellGridFile, HeightMapIsReadUpToTheMapAndWrittenOnRequest) {
    folder.write("data/maps/h.map", as_string(map_file(1, 1, {0}, crop(0, 0, 320, 320))));
    struct Case {
        size_t bytes;  // in the ".hmp" file; 0 = no file
        size_t expected_read;
    } cases[] = {{0, 0}, {40, 40}, {100, 100}, {150, 100}};
    for (const Case& c : cases) {
        std::string hmp;
        for (size_t i = 0; i < c.bytes; ++i) hmp += static_cast<char>(i - 50);
        std::remove(file("data/maps/h.hmp").c_str());
        if (c.bytes) folder.write("data/maps/h.hmp", hmp);
        map_load_cell_grid("data\\maps\\h.map");
        ASSERT_NE(height_map, nullptr);
        for (size_t i = 0; i < 100; ++i)
            ASSERT_EQ(height_map[i], i < c.expected_read ? static_cast<i8>(i - 50) : 0) << c.bytes << " at " << i;
    }
    // "Save New Height Map?" answered Yes writes W*H*100 heights beside the grid.
    host_dialog_script_answer(HOST_ANSWER_YES);
    map_save_cell_grid("data\\maps\\k.map");
    const Bytes heights = read_back(file("data/maps/k.hmp"));
    ASSERT_EQ(heights.size(), 100u);
    EXPECT_EQ(static_cast<i8>(heights[7]), -43);
    // Left at No, only the grid is written.
    map_save_cell_grid("data\\maps\\m.map");
    EXPECT_FALSE(read_back(file("data/maps/m.map")).empty());
    EXPECT_TRUE(read_back(file("data/maps/m.hmp")).empty());
}

// A map whose heights are all 0 answers the height question without reading
// them: the word that says so equals a fresh reading after every writer of
// the heights (sizing, resizing, the same size again, the height file in
// full, in part or level, the store's reset), and a write that goes round
// them is what the check catches.
TEST_F(CellGridFile, FlatGroundWordFollowsEveryWriterOfTheHeights) {
    folder.write("data/maps/f.map", as_string(map_file(1, 1, {0}, crop(0, 0, 320, 320))));
    const i32 corner_5 = 5 * MAP_TILE_SIZE;  // tile (5, 0): height_map[5]
    struct Step {
        const char* writer;
        void (*write)();
        i8 height_5;
    };
    const Step steps[] = {
        {"a new map", [] { map_set_size(3, 2); }, 0},
        {"a height written and announced",
         [] {
             height_map[5] = -3;
             map_heights_written();
         },
         -3},
        {"the same size again", [] { map_set_size(3, 2); }, -3},
        {"a resize", [] { map_set_size(4, 3); }, 0},
        {"the store's reset", [] { map_reset_terrain_store(); }, 0},
    };
    for (const Step& k : steps) {
        k.write();
        EXPECT_TRUE(map_heights_flat_current()) << k.writer;
        EXPECT_EQ(map_height_at(corner_5, 0), k.height_5) << k.writer;
    }
    struct File {
        const char* what;
        size_t bytes;
        char level;
        i8 height_5;
    } files[] = {{"a raised height file", 100, 4, 4}, {"a level one", 100, 0, 0}, {"a short one", 3, 9, 0}};
    for (const File& f : files) {
        folder.write("data/maps/f.hmp", std::string(f.bytes, f.level));
        map_load_cell_grid("data\\maps\\f.map");
        ASSERT_NE(height_map, nullptr);
        EXPECT_TRUE(map_heights_flat_current()) << f.what;
        EXPECT_EQ(map_height_at(corner_5, 0), f.height_5) << f.what;
    }
    EXPECT_EQ(map_height_at(0, 0), 9) << "the short file's first heights";
    height_map[0] = 0;
    height_map[1] = 0;
    height_map[2] = 0;
    EXPECT_FALSE(map_heights_flat_current()) << "a write round the writers";
    map_heights_written();
    EXPECT_TRUE(map_heights_flat_current());
    EXPECT_EQ(map_height_at(0, 0), 0);
}

TEST_F(CellGridFile, OlderFilesCarryTheLodgements) {
    Bytes tail;
    for (i32 i = 0; i < 5; ++i) {
        LodRecord r;
        r.graphic = static_cast<u32>(i);
        r.x = 10.5f * static_cast<float>(i);
        r.y = 3.0f;
        r.heading = static_cast<i16>(100 * i);
        r.side = 2;
        r.carrier = 0x01020304;
        r.key = 40 + i;
        r.secondary = -7;
        put_lod(tail, r);
    }
    folder.write("data/maps/old.map", as_string(map_file(3, 2, kCells, tail)));
    map_load_cell_grid("data\\maps\\old.map");
    ASSERT_EQ(static_object_count, 5);
    EXPECT_STREQ(map_lodgement_file_name, "data\\maps\\old.LOD");
    const PlacementRecord& r = lodgement_table[3];
    EXPECT_EQ(r.graphic, 3u);
    EXPECT_FLOAT_EQ(r.x, 31.5f);
    EXPECT_EQ(r.heading, 300);
    EXPECT_EQ(r.side, 2);
    EXPECT_EQ(r.lodge_time, 0x01020304);
    EXPECT_EQ(r.object_id, 43);
    EXPECT_EQ(r.target_heading, -7);
    EXPECT_EQ(std::vector<i32>(map_cell_grid, map_cell_grid + 6), kCells);

    // The format counts the header bytes in: a tail of 37 bytes or more marks
    // an older file, but only whole records present are read.
    struct Tail {
        size_t extra;
        i32 expected;
    } tails[] = {{16, 9}, {36, 9}, {40, 0}, {43, 0}, {44, 1}, {87, 1}};
    for (const Tail& t : tails) {
        static_object_count = 9;
        folder.write("data/maps/odd.map", as_string(map_file(3, 2, kCells, Bytes(t.extra, 0xAB))));
        map_load_cell_grid("data\\maps\\odd.map");
        EXPECT_EQ(static_object_count, t.expected) << t.extra;
        EXPECT_EQ(map_width_cells, 3) << t.extra;
    }
}

TEST_F(CellGridFile, DamagedFilesLeaveNoMap) {
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"shorter than the header", Bytes{1, 0, 0, 0}},
        {"zero width", map_file(0, 2, {}, crop(0, 0, 0, 0))},
        {"negative height", map_file(2, -1, {0, 0}, {})},
        {"cells overflow 32 bits", map_file(0x10000, 0x10000, {0}, {})},
        {"4*W*H negative in 32 bits", map_file(0x20000000, 1, {0}, {})},
        {"heights do not fit", map_file(50000, 50000, {0}, {})},
        {"grid cut short", map_file(3, 2, {0, 1, 2}, {})},
    };
    for (const Case& c : cases) {
        map_set_size(2, 2);
        host_dialog_reset();
        folder.write("data/maps/bad.map", as_string(c.bytes));
        map_load_cell_grid("data\\maps\\bad.map");
        EXPECT_EQ(map_width_cells, 0) << c.what;
        EXPECT_EQ(map_height_cells, 0) << c.what;
        EXPECT_EQ(map_cell_grid, nullptr) << c.what;
        EXPECT_EQ(host_dialog_count(), 1) << c.what;
    }
    // A missing file says nothing and leaves no map either.
    map_set_size(2, 2);
    host_dialog_reset();
    map_load_cell_grid("data\\maps\\none.map");
    EXPECT_EQ(map_width_cells, 0);
    EXPECT_EQ(host_dialog_count(), 0);
}

TEST_F(CellGridFile, MergeSendsCellsThroughTheSectorRemap) {
    for (i32& s : sector_remap_table) s = -1;
    sector_remap_table[0] = 0;
    sector_remap_table[1] = 7;
    sector_remap_table[2047] = 9;
    // Cells the remap cannot take (outside it, or records that found no room)
    // show no terrain.
    folder.write("data/maps/m.map",
                 as_string(map_file(3, 2, {1, 2047, -1, 2048, 0x7FFFFFFF, 5}, crop(0, 0, 960, 640))));
    map_merge_mode = 1;
    map_load_cell_grid("data\\maps\\m.map");
    map_merge_mode = 0;
    EXPECT_EQ(std::vector<i32>(map_cell_grid, map_cell_grid + 6), (std::vector<i32>{7, 9, 0, 0, 0, 0}));
}

// Stored paths run over the cells of the map they were found on: a new grid
// (a map editor load, or the next mission's project) lets every one go, and
// the units forget the paths they followed.
TEST_F(CellGridFile, ReadingAGridFreesEveryStoredPath) {
    folder.write("data/maps/p.map", as_string(map_file(3, 2, kCells, crop(0, 0, 960, 640))));
    for (const char* name : {"data\\maps\\p.map", "data\\maps\\missing.map"}) {
        map_load_cell_grid("data\\maps\\p.map");
        const PathPoint points[] = {{1, 1}, {2, 1}, {3, 2}};
        working_path_count = 3;
        for (i32 i = 0; i < 3; ++i) working_path[i] = points[i];
        const i32 slot = path_store();
        ASSERT_GE(slot, 0);
        object_count = 1;
        object_table[0].def = 1;
        object_table[0].process = path_follow_handler;
        object_table[0].path_id = slot + 1;
        map_load_cell_grid(name);
        EXPECT_EQ(stored_path_table[slot], nullptr) << name;
        EXPECT_EQ(object_table[0].path_id, 0) << name;
        object_count = 0;
        object_table[0] = ObjectRecord{};
    }
}

TEST_F(CellGridFile, WritesStayInsideTheDataFolder) {
    map_set_size(1, 1);
    for (const char* name : {"../outside.map", "/tmp/dunmere_outside.map", "maps\\x.map", "data\\..\\..\\x.map"}) {
        host_dialog_reset();
        EXPECT_EQ(map_write_cell_grid(name), 0) << name;
        EXPECT_EQ(host_dialog_count(), 1) << name;
        EXPECT_STRNE(map_cell_file_name, name);
    }
    EXPECT_TRUE(read_back(folder.path() + "/outside.map").empty());
    EXPECT_TRUE(read_back("/tmp/dunmere_outside.map").empty());
}

TEST_F(LodgementFile, RoundTripsRecordByRecord) {
    Bytes lod;
    for (i32 i = 0; i < 3; ++i) {
        LodRecord r;
        r.graphic = static_cast<u32>(i + 1);
        r.x = 100.25f;
        r.y = -4.0f;
        r.roll = -1;
        r.pitch = 2;
        r.altitude = 3;
        r.side = 1;
        r.byte1 = 3;
        r.byte2 = 9;
        r.kind = 12;
        r.units = 4;
        r.state = 2;
        r.carrier = static_cast<i32>(0x80020105u);
        r.key = i == 1 ? 0 : 70 + i;
        r.secondary = 1;
        put_lod(lod, r);
    }
    folder.write("data/maps/a.lod", as_string(lod));
    map_load_lodgement_file("data\\maps\\a.lod");
    ASSERT_EQ(static_object_count, 3);
    EXPECT_EQ(lodgement_table[2].lodge_byte_2, 9);
    EXPECT_EQ(lodgement_table[2].kind, PLACE_KIND_LODGE_12);
    EXPECT_EQ(map_save_lodgement_file("data\\maps\\b.lod"), 3 * 44);
    EXPECT_EQ(read_back(file("data/maps/b.lod")), lod);
    EXPECT_STREQ(map_lodgement_file_name, "data\\maps\\b.lod");
}

TEST_F(LodgementFile, CountComesFromWholeRecordsAndTheTable) {
    struct Case {
        size_t bytes;
        i32 expected;
    } cases[] = {{0, 0}, {43, 0}, {44, 1}, {100, 2}, {44 * 3096, 3096}, {44 * 3100 + 5, 3096}};
    for (const Case& c : cases) {
        static_object_count = 17;
        std::remove(file("data/maps/n.lod").c_str());
        if (c.bytes) folder.write("data/maps/n.lod", std::string(c.bytes, '\0'));
        map_load_lodgement_file("data\\maps\\n.lod");
        EXPECT_EQ(static_object_count, c.expected) << c.bytes;
    }
}

// A record whose position is not a number, or lies far off the map, is left
// out with one message naming the file and the first such record; the rest
// load as they stand.
TEST_F(LodgementFile, RecordsFarOffTheMapAreLeftOutWithAMessage) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, y;
        bool kept;
    } cases[] = {
        {100.0f, 200.0f, true},        {-3200.0f, 9600.0f + 3200.0f, true},  // at the margin
        {nan, 10.0f, false},           {10.0f, nan, false},
        {inf, 10.0f, false},           {10.0f, -inf, false},
        {3.0e9f, 10.0f, false},        {10.0f, -2147483648.0f, false},
        {-3201.0f, 10.0f, false},      {10.0f, 9600.0f + 3201.0f, false},
        {1.0e30f, -1.0e30f, false},
    };
    map_set_size(20, 30);  // 6400 x 9600 units
    for (const Case& c : cases) {
        Bytes lod;
        LodRecord good;
        good.x = 50.0f;
        good.key = 7;
        put_lod(lod, good);
        LodRecord r;
        r.x = c.x;
        r.y = c.y;
        r.key = 8;
        put_lod(lod, r);
        folder.write("data/maps/far.lod", as_string(lod));
        host_dialog_reset();
        map_load_lodgement_file("data\\maps\\far.lod");
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(static_object_count, c.kept ? 2 : 1);
        EXPECT_EQ(lodgement_table[0].object_id, 7);
        EXPECT_EQ(host_dialog_count(), c.kept ? 0 : 1);
        if (!c.kept) {
            EXPECT_NE(std::strstr(host_dialog_last_text(), "far.lod"), nullptr) << host_dialog_last_text();
            EXPECT_NE(std::strstr(host_dialog_last_text(), "Record 2 "), nullptr) << host_dialog_last_text();
        }
    }
    // No map yet: only what no map could hold is refused.
    map_set_size(0, 0);
    Bytes lod;
    for (float x : {-1.0e6f, 1.0e9f, 2.0e9f}) {
        LodRecord r;
        r.x = x;
        put_lod(lod, r);
    }
    folder.write("data/maps/nomap.lod", as_string(lod));
    host_dialog_reset();
    map_load_lodgement_file("data\\maps\\nomap.lod");
    EXPECT_EQ(static_object_count, 2);
    EXPECT_NE(std::strstr(host_dialog_last_text(), "Record 3 "), nullptr) << host_dialog_last_text();
}

// Older map files carry the lodgements after the grid; the same rule holds.
TEST_F(LodgementFile, OldMapFileRecordsFarOffTheMapAreLeftOut) {
    Bytes tail;
    LodRecord near, far;
    near.x = 10.0f;
    far.x = std::numeric_limits<float>::infinity();
    put_lod(tail, near);
    put_lod(tail, far);
    put_lod(tail, near);
    folder.write("data/maps/old.map", as_string(map_file(1, 1, {0}, tail)));
    host_dialog_reset();
    map_load_cell_grid("data\\maps\\old.map");
    EXPECT_EQ(static_object_count, 2);
    EXPECT_EQ(host_dialog_count(), 1);
    EXPECT_NE(std::strstr(host_dialog_last_text(), "Record 2 "), nullptr) << host_dialog_last_text();
}

}  // namespace

}  // namespace map_file_test_cpp
