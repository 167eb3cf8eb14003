// The project file: its lines, the building names, the exact text it is
// saved as, the tint and the spare lodgement of a load, and confined writes.
#include "project_fixture.h"

#include "map/editor_state.h"
#include "map/mission_globals.h"
#include "map/terrain_query.h"
#include "platform/memory.h"

namespace project_test_cpp {

namespace {

using ProjectFile = ProjectTest;

const char* const kSavedNames =
    ";Map Project File: data\\maps\\p.prj\r\n"
    "Building Type Names...\r\n";

std::string expected_project(const char* names_after, const std::string& files) {
    std::string s = kSavedNames;
    for (int n = 0; n < 16; ++n) {
        char line[80];
        std::snprintf(line, sizeof line, "BUILDING_NAME %d \"%s\"\r\n", n, n == 2 ? names_after : ("Building " + std::to_string(n)).c_str());
        s += line;
    }
    return s + files;
}

TEST_F(ProjectFile, ReadsItsLinesAndSavesTheSameProjectBack) {
    folder.write("data/maps/old.map", as_string(map_file(2, 1, {0, 0}, {})));
    folder.write("data/maps/p.prj",
                 ";Map Project File: whatever\r\n"
                 "Building Type Names...\r\n"
                 "BUILDING_NAME 2 \"Depot\"\r\n"
                 "BUILDING_NAME 16 \"Too far\"\r\n"
                 "BUILDING_NAME -1 \"Too low\"\r\n"
                 "BUILDING_NAME 3 no quotes\r\n"
                 "BUILDING_NAME 4 \"A name far longer than thirty-three characters\"\r\n"
                 "/MAPFILE data\\maps\\commented.map\r\n"
                 "MAPFILE data\\maps\\old.map\r\n"
                 "LODGEFILE\r\n");
    map_load_project("data\\maps\\p.prj");
    EXPECT_STREQ(mission_project_path, "data\\maps\\p.prj");
    EXPECT_STREQ(building_name_table[2], "Depot");
    EXPECT_STREQ(building_name_table[3], "Building 3");
    EXPECT_STREQ(building_name_table[4], "A name far longer than thirty-thr");
    EXPECT_STREQ(building_name_table[15], "Building 15");
    EXPECT_EQ(map_width_cells, 2);
    EXPECT_STREQ(map_cell_file_name, "data\\maps\\old.map");

    // Not confirming the question writes only the project, with the names of
    // the files last read; empty names are left out.
    std::strcpy(building_name_table[4], "Building 4");
    std::strcpy(map_overlay_file_name, "data\\maps\\p.ovl");
    EXPECT_EQ(map_save_project("data\\maps\\p.prj"), 0);
    EXPECT_EQ(as_string(read_back(file("data/maps/p.prj"))),
              expected_project("Depot", "MAPFILE data\\maps\\old.map\r\nOVERLAYFILE data\\maps\\p.ovl\r\n"));
    EXPECT_TRUE(read_back(file("data/maps/p.map")).empty());
    // The project file alone is the same text, and asks nothing.
    const std::string saved = as_string(read_back(file("data/maps/p.prj")));
    const i32 boxes = host_dialog_count();
    EXPECT_EQ(map_write_project_file("data\\maps\\p.prj"), 1);
    EXPECT_EQ(host_dialog_count(), boxes);
    EXPECT_EQ(as_string(read_back(file("data/maps/p.prj"))), saved);

    // Read again, the saved project names the same files and names.
    building_name_table[2][0] = '\0';
    map_cell_file_name[0] = '\0';
    map_load_project("data\\maps\\p.prj");
    EXPECT_STREQ(building_name_table[2], "Depot");
    EXPECT_STREQ(map_cell_file_name, "data\\maps\\old.map");
}

// What a project writes it reads back, whatever the file names hold: a
// name with spaces is the whole rest of its line, not its first word.
TEST_F(ProjectFile, FileNamesReadBackAsWritten) {
    const struct {
        const char* name;
    } cases[] = {
        {"data\\maps\\sp map.map"},
        {"data\\maps\\two  spaces here.map"},
        {"data\\maps\\plain.map"},
        {"data\\maps\\caf\xc3\xa9 nuit.map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string on_disk = std::string(c.name).substr(5);
        for (char& ch : on_disk)
            if (ch == '\\') ch = '/';
        folder.write("data/" + on_disk, as_string(map_file(3, 2, std::vector<i32>(6, 0), {})));
        std::snprintf(map_cell_file_name, sizeof map_cell_file_name, "%s", c.name);
        ASSERT_EQ(map_write_project_file("data\\maps\\spaced.prj"), 1);
        map_cell_file_name[0] = '\0';
        map_set_size(0, 0);
        map_load_project("data\\maps\\spaced.prj");
        EXPECT_STREQ(map_cell_file_name, c.name);
        EXPECT_EQ(map_width_cells, 3);
    }
    // The mission header names its project the same way.
    char line[] = "PROJECT data\\maps\\sp map.prj \r\n";
    char name[MAP_FILE_NAME_SIZE];
    ASSERT_TRUE(map_name_after_keyword(line, name, sizeof name));
    EXPECT_STREQ(name, "data\\maps\\sp map.prj");
    EXPECT_FALSE(map_name_after_keyword("LODGEFILE  \r\n", name, sizeof name));
    EXPECT_FALSE(map_name_after_keyword("MAPFILE abcdef", name, 4));
}

TEST_F(ProjectFile, SavingTheEntireProjectNamesFilesAfterTheProject) {
    folder.write("data/maps/readme.txt", "");
    map_set_size(2, 2);
    map_cell_grid[3] = 1;
    lodgement_table[0].graphic = 0;
    static_object_count = 1;
    // Entire project: Yes; tiles, sectors, overlays: No (nothing to write);
    // the grid: Yes, its height map: No; the lodgements: Yes.
    for (i32 a : {HOST_ANSWER_YES, HOST_ANSWER_NO, HOST_ANSWER_NO, HOST_ANSWER_YES, HOST_ANSWER_NO, HOST_ANSWER_NO,
                  HOST_ANSWER_YES})
        host_dialog_script_answer(a);
    EXPECT_EQ(map_save_project("data\\maps\\q.prj"), 0);
    EXPECT_EQ(read_back(file("data/maps/q.map")).size(), 8u + 16u + 16u);
    EXPECT_EQ(read_back(file("data/maps/q.lod")).size(), 44u);
    EXPECT_TRUE(read_back(file("data/maps/q.hmp")).empty());
    const std::string text = as_string(read_back(file("data/maps/q.prj")));
    EXPECT_NE(text.find("MAPFILE data\\maps\\q.map\r\nLODGEFILE data\\maps\\q.lod\r\n"), std::string::npos);
}

TEST_F(ProjectFile, WritesToNamesOutsideTheDataFolderAreRefused) {
    // A project from elsewhere may name any file; saving it back must not
    // write outside the data folder.
    folder.write("data/maps/readme.txt", "");
    map_set_size(1, 1);
    static_object_count = 1;
    std::strcpy(map_cell_file_name, "../../escape.map");
    std::strcpy(map_lodgement_file_name, "/tmp/dunmere_escape.lod");
    for (i32 a : {HOST_ANSWER_YES, HOST_ANSWER_NO, HOST_ANSWER_NO, HOST_ANSWER_YES, HOST_ANSWER_NO, HOST_ANSWER_YES})
        host_dialog_script_answer(a);
    EXPECT_EQ(map_save_project("data\\maps\\r.prj"), 0);
    EXPECT_TRUE(read_back("/tmp/dunmere_escape.lod").empty());
    EXPECT_TRUE(read_back(folder.path() + "/../escape.map").empty());
    EXPECT_EQ(map_save_project("../r.prj"), -1);
    EXPECT_TRUE(read_back(folder.path() + "/r.prj").empty());
}

TEST_F(ProjectFile, LoadsTheProjectTheMissionHeaderNamedInPlace) {
    folder.write("data/maps/old.map", as_string(map_file(2, 1, {0, 0}, {})));
    folder.write("data/maps/p.prj", "MAPFILE data\\maps\\old.map\r\n");
    std::snprintf(mission_project_path, MISSION_TEXT_SIZE, "%s", "data\\maps\\p.prj");
    map_load_project(mission_project_path);
    EXPECT_STREQ(mission_project_path, "data\\maps\\p.prj");
    EXPECT_EQ(map_width_cells, 2);
}

TEST_F(ProjectFile, AMissingProjectReadsAsEmpty) {
    EXPECT_EQ(map_load_project("data\\maps\\none.prj"), 1);
    EXPECT_STREQ(building_name_table[0], "Building 0");
    EXPECT_EQ(map_width_cells, 0);
    EXPECT_EQ(host_dialog_count(), 0);
}

// A one-tile map whose tile is white, and one overlay of a key and a white pixel.
void white_map() {
    map_reset_tiles(1);
    map_reset_sectors(1);
    TilePicture white = flat_picture(0x7FFF);
    const i32 t = map_add_tile(white.data());
    u16 tiles[MAP_SECTOR_TILES] = {};
    tiles[0] = static_cast<u16>(t);
    const i32 s = map_add_sector(tiles);
    map_set_size(1, 1);
    map_cell_grid[0] = s;
    MapOverlay o{};
    o.width = 2;
    o.height = 1;
    o.colour_key = 0;
    o.pixels = static_cast<u16*>(plat_alloc(2 * sizeof(u16)));
    o.pixels[0] = 0;
    o.pixels[1] = 0x7FFF;
    map_add_overlay(&o);
}

u16 tile_pixel() { return terrain_tile_table[map_sector_table[map_cell_grid[0]].tiles[0]].pixels[0]; }

TEST_F(ProjectFile, NightAndDuskTintOncePerLoadOutsideTheEditors) {
    folder.write("data/maps/e.prj", "Building Type Names...\r\n");
    struct Case {
        i32 night, weather, mission_editor;
        u16 expected;  // the white tile pixel after the load
    } cases[] = {
        {1, 0, 0, static_cast<u16>(19 << 10 | 21 << 5 | 27)},
        {0, 1, 0, static_cast<u16>(28 << 10 | 29 << 5 | 29)},
        {1, 1, 0, static_cast<u16>(19 << 10 | 21 << 5 | 27)},
        {1, 0, 1, 0x7FFF},
        {0, 1, 1, 0x7FFF},
        {0, 0, 0, 0x7FFF},
    };
    for (const Case& c : cases) {
        map_reset_terrain_store();
        white_map();
        night_mission = c.night;
        mission_weather = c.weather;
        mission_editor_active = c.mission_editor;
        static_object_count = 1;  // no spare lodgement in the way
        map_load_project("data\\maps\\e.prj");
        EXPECT_EQ(tile_pixel(), c.expected) << c.night << c.weather << c.mission_editor;
        // The overlay's key stays the key.
        EXPECT_EQ(map_overlay_table[0].pixels[0], 0) << c.night << c.weather << c.mission_editor;
    }
}

TEST_F(ProjectFile, AMapWithOverlaysButNoLodgementsGetsASpareOne) {
    folder.write("data/maps/e.prj", "Building Type Names...\r\n");
    white_map();
    map_load_project("data\\maps\\e.prj");
    ASSERT_EQ(static_object_count, 1);
    EXPECT_EQ(lodgement_table[0].graphic, 0u);
    EXPECT_FLOAT_EQ(lodgement_table[0].x, 1.0f);
    EXPECT_FLOAT_EQ(lodgement_table[0].y, 1.0f);
    EXPECT_EQ(lodgement_table[0].object_id, 1);
    EXPECT_EQ(placement_table[0].object_id, 1);
    EXPECT_FLOAT_EQ(placement_table[0].y, 1.0f);

    // Not in an editor, and not when the map has lodgements already.
    static_object_count = 0;
    mission_editor_active = 1;
    map_load_project("data\\maps\\e.prj");
    EXPECT_EQ(static_object_count, 0);
}

// A map without static objects is saved with an empty lodgement file: the
// project still names it after a load, and is saved back naming it again.
TEST_F(ProjectFile, AnEmptyLodgementFileIsStillTheProjectsOwn) {
    folder.write("data/maps/readme.txt", "");
    map_set_size(2, 2);
    static_object_count = 0;
    ASSERT_EQ(map_write_cell_grid("data\\maps\\e.map"), 1);
    map_save_lodgement_file("data\\maps\\e.lod");
    ASSERT_TRUE(std::ifstream(file("data/maps/e.lod")).good());
    ASSERT_EQ(map_write_project_file("data\\maps\\e.prj"), 1);
    const std::string saved = as_string(read_back(file("data/maps/e.prj")));
    ASSERT_NE(saved.find("LODGEFILE data\\maps\\e.lod\r\n"), std::string::npos);

    map_lodgement_file_name[0] = '\0';
    static_object_count = 5;
    map_load_project("data\\maps\\e.prj");
    EXPECT_EQ(static_object_count, 0);
    EXPECT_STREQ(map_lodgement_file_name, "data\\maps\\e.lod");
    ASSERT_EQ(map_write_project_file("data\\maps\\e.prj"), 1);
    EXPECT_EQ(as_string(read_back(file("data/maps/e.prj"))), saved);

    // A lodgement file that is not there leaves the name as it was.
    map_load_lodgement_file("data\\maps\\none.lod");
    EXPECT_STREQ(map_lodgement_file_name, "data\\maps\\e.lod");
}

// Where a mission's static objects will stand and how many tiles its library
// will hold, read from the project's files without loading them, are what a
// load gives: the map's size as it stands when the lodgements are read, the
// old layout's records after the grid, the spare lodgement, the last tile
// file named, a damaged one.
TEST_F(ProjectFile, StaticRowsAndTilesReadWithoutLoadingAreTheOnesALoadGives) {
    const auto lod = [](std::initializer_list<std::pair<f32, f32>> at) {
        Bytes b;
        for (const auto& [x, y] : at) {
            LodRecord r;
            r.graphic = 1;
            r.x = x;
            r.y = y;
            put_lod(b, r);
        }
        return b;
    };
    // 2 x 2 cells: 640 world units a side, and far outside is past the margin.
    const Bytes grid = map_file(2, 2, {0, 0, 0, 0}, crop(0, 0, 640, 640));
    const Bytes three = lod({{100.0f, 200.0f}, {50000.0f, 10.0f}, {600.0f, 30.0f}});
    Bytes old_layout = map_file(2, 2, {0, 0, 0, 0}, {});
    const Bytes tail = lod({{5.0f, 6.0f}, {7.0f, 8.0f}});
    old_layout.insert(old_layout.end(), tail.begin(), tail.end());
    Bytes overlay;
    put32(overlay, 1);
    overlay.resize(4 + 44, 0);
    const auto tiles = [](size_t records, size_t extra = 0) {
        Bytes b;
        put32(b, MAP_TILE_SIZE);
        put32(b, MAP_TILE_SIZE);
        b.resize(b.size() + records * TILE_RECORD_SIZE + extra, 0);
        return b;
    };

    struct Case {
        const char* what;
        std::string lines;
    } cases[] = {
        {"the lodgements after the map: one far outside it is left out", "MAPFILE data\\maps\\g.map\r\nLODGEFILE data\\maps\\t.lod\r\n"},
        {"the lodgements before the map: no map to be outside of", "LODGEFILE data\\maps\\t.lod\r\nMAPFILE data\\maps\\g.map\r\n"},
        {"the old layout's records after the grid", "LODGEFILE data\\maps\\t.lod\r\nMAPFILE data\\maps\\old.map\r\n"},
        {"a later lodgement file replaces them", "MAPFILE data\\maps\\old.map\r\nLODGEFILE data\\maps\\t.lod\r\n"},
        {"a missing lodgement file leaves none", "LODGEFILE data\\maps\\t.lod\r\nLODGEFILE data\\maps\\none.lod\r\n"},
        {"overlays without lodgements: the spare one", "OVERLAYFILE data\\maps\\o.ovl\r\n"},
        {"nothing at all", ""},
        {"a tile file", "TILEFILE data\\maps\\three.til\r\nMAPFILE data\\maps\\g.map\r\n"},
        {"a later tile file replaces the library", "TILEFILE data\\maps\\three.til\r\nTILEFILE data\\maps\\five.til\r\n"},
        {"a tile file that ends inside a record leaves none", "TILEFILE data\\maps\\cut.til\r\n"},
        {"a missing tile file leaves none", "TILEFILE data\\maps\\three.til\r\nTILEFILE data\\maps\\none.til\r\n"},
    };
    folder.write("data/maps/g.map", as_string(grid));
    folder.write("data/maps/old.map", as_string(old_layout));
    folder.write("data/maps/t.lod", as_string(three));
    folder.write("data/maps/o.ovl", as_string(overlay));
    folder.write("data/maps/three.til", as_string(tiles(3)));
    folder.write("data/maps/five.til", as_string(tiles(5)));
    folder.write("data/maps/cut.til", as_string(tiles(2, 7)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("data/maps/p.prj", "Building Type Names...\r\n" + c.lines);
        const ProjectFacts read = map_read_project_facts("data\\maps\\p.prj");
        // As a mission's load: the map emptied, then the project.
        map_set_size(0, 0);
        map_free_overlays();
        map_reset_tiles(0);
        static_object_count = 0;
        map_load_project("data\\maps\\p.prj");
        ASSERT_EQ(static_cast<i32>(read.statics.size()), static_object_count);
        for (i32 r = 0; r < static_object_count; ++r) {
            EXPECT_EQ(read.statics[static_cast<size_t>(r)].x, lodgement_table[r].x) << r;
            EXPECT_EQ(read.statics[static_cast<size_t>(r)].y, lodgement_table[r].y) << r;
        }
        EXPECT_EQ(read.tiles, terrain_tile_count);
    }
}

}  // namespace

}  // namespace project_test_cpp
