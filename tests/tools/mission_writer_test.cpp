// The mission file writer: its text byte for byte, the tileset's blocks
// copied in their two passes, the lodgement lines, what it does when a file
// is missing or cannot be written, and a mission read back by the game's own
// reader.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "ai/state_codes.h"
#include "editor_resources_fixture.h"
#include "map/mission_load.h"
#include "map/res_reader.h"
#include "sim/spawn.h"
#include "tools/mission_writer.h"

namespace mission_writer_test_cpp {

namespace {

using edres_test::EditorResources;

// Block kinds are mixed in file order so both copying passes have work: None, Smoke, Dust, Tank,
// Big Nuke, Jeep. GENERIC_PART must follow any edit here, since it spells out the same lines as
// the writer regroups them. The opening remark stands outside every block and is not copied, while
// the remark inside Smoke's block is.
const char* const TILESET =
    "; The test tileset\r\n"
    "SOUNDEFX data\\sounds\\boom.vag 5\r\n"
    "COMMANDSOUNDEFX_ILA data\\sounds\\yes.vag ARMOR MOVE\r\n"
    "ENEMY_PACKAGES\r\n"
    "UNIQUE_RESOURCE None\r\n2DFILE data\\art\\c.tga\r\nEND_RESOURCE\r\n"
    "GENERIC_RESOURCE Smoke\r\n2DFILE data\\art\\b.tga\r\n; kept with its block\r\nEND_RESOURCE\r\n"
    "TRAIL_RESOURCE Dust\r\n2DFILE data\\art\\b.tga\r\nEND_RESOURCE\r\n"
    "UNIQUE_RESOURCE Tank\r\n2DFILE data\\art\\a.tga\r\nTYPE LAND\r\nEND_RESOURCE\r\n"
    "NUKE_RESOURCE Big Nuke\r\n2DFILE data\\art\\c.tga\r\nEND_RESOURCE\r\n"
    "UNIQUE_RESOURCE Jeep\r\n2DFILE data\\art\\b.tga\r\nEND_RESOURCE\r\n"
    "BASE_PACKAGES\r\n";

// Binary mode keeps each "\r\n" as two bytes, which the byte for byte comparisons depend on. A
// file that cannot be opened reads as an empty string.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Takes the rules section from roe_write_rules itself, so the expected texts here do not repeat it
// and only its place in the mission file is checked.
std::string rules_text() {
    FILE* f = std::tmpfile();
    roe_write_rules(f);
    // The position after the last write is the number of bytes written, so it sizes the buffer.
    std::string text(static_cast<size_t>(std::ftell(f)), '\0');
    // A stream open for update needs a reposition between writing and reading; this also goes back
    // to the first byte.
    std::rewind(f);
    const size_t n = std::fread(text.data(), 1, text.size(), f);
    text.resize(n);
    std::fclose(f);
    return text;
}

// Stands in each mission written, even one with no lodgement. Its column names describe the LODGE
// line only; the COGS, EXTRA and PARENT lines that can follow have no heading of their own.
const char* const LODGEMENT_HEADER = "\r\n\r\n\r\n;Lodgements\r\n"
                                     ";command, Resource name, units, x, y, altitude, heading, ai, time, "
                                     "secondary ident, \"Primary Group name\", "
                                     "\"Secondary Group name\",\r\n"
                                     ";Ai of 0 is inactive.\r\n"
                                     ";Group names should be unique..\r\n";

// Gives each test a loaded tileset and known values for the globals that the writer turns into
// header lines. A test adds resources with add(), puts objects of them on the map with place(),
// changes the table rows directly, then compares what write() returns. Tests that write must call
// SetUpMissionFolder() first.
class MissionWriter : public EditorResources {
  protected:
    // The base fixture comes first, then the tileset file, because ed_load_global_resources reads
    // what tileset_file has put there. The menu page and project path set here are the ones
    // header() spells out, so the two must be changed together.
    void SetUp() override {
        EditorResources::SetUp();
        tileset_file(TILESET);
        ASSERT_EQ(ed_load_global_resources(), 0);
        mission_description_present = 0;
        mission_description[0] = '\0';
        std::snprintf(mission_menu_page, sizeof mission_menu_page, "data\\mnc\\x.pgs");
        std::snprintf(mission_project_path, sizeof mission_project_path, "maps\\demo.prj");
        night_mission = 0;
        camera_fix_f = camera_fix_e = camera_fix_g = 0;
    }
    // These globals outlive the test object, so they are blanked for whatever test runs next. The
    // base class is torn down last, in reverse of SetUp.
    void TearDown() override {
        mission_description_present = 0;
        mission_menu_page[0] = mission_project_path[0] = '\0';
        EditorResources::TearDown();
    }

    // Adds the global resource of that name to the mission; its index.
    static i32 add(const char* name) {
        ed_current_global_resource = global_index(name);
        ed_add_mission_resource();
        return ed_current_mission_resource;
    }
    // Returns the row shared by object_table and placement_table. The unit count is set to 1
    // because a resource whose units add up to 0 gets no LODGE line. EXPECT is used since a fatal
    // ASSERT cannot stand in a function that returns a value.
    static i32 place(i32 def, i32 x, i32 y) {
        const i32 row = obj_spawn(def, x, y, 0, nullptr, 0, 0);
        EXPECT_GT(row, 0);
        object_table[row].unit_count = 1;
        return row;
    }
    // Writes over the same file on every call, so a test can change one field and write again. The
    // game's backslash path and the host path read back name the same file.
    std::string write() {
        EXPECT_EQ(ed_write_mission_file("data\\missions\\test.mis"), 1);
        return read_file(folder().root() + "/data/missions/test.mis");
    }
    // Writing a dummy file makes data/missions exist. Without the folder ed_write_mission_file
    // reports a bad filename and returns 0, as BadFilenameIsReported shows.
    void SetUpMissionFolder() { folder().write("data/missions/keep.txt", ""); }
};

// The header of a mission as SetUp leaves it: no description, no camouflage line, night flag and
// camera fixes 0. Only the tileset lines vary, and the caller gives them with their line ends.
std::string header(const char* tileset_lines) {
    return std::string(";Menu Startup File.\r\nMENUPAGE data\\mnc\\x.pgs\r\n"
                       ";Map Project File.\r\nPROJECT maps\\demo.prj\r\n"
                       ";Night Mission Flag.\r\nNIGHTMISSION 0\r\n"
                       ";Tileset Type\r\n") +
           tileset_lines + ";Camera Fixes Type\r\nFCAMERA 0\r\nECAMERA 0\r\nGCAMERA 0\r\n";
}

// What the two passes make of TILESET. The first copies sound lines, package markers and the
// GENERIC and TRAIL blocks; the second copies the UNIQUE and NUKE blocks. Each pass keeps file
// order, so BASE_PACKAGES, last in the tileset, comes before None. The caption over Big Nuke says
// only Nuke, while its copied line keeps the whole name.
const char* const GENERIC_PART =
    "\r\n\r\n\r\n;Generic Resources...\r\n"
    ";;Sound Efx\r\nSOUNDEFX data\\sounds\\boom.vag 5\r\n"
    ";;Sound Efx\r\nCOMMANDSOUNDEFX_ILA data\\sounds\\yes.vag ARMOR MOVE\r\n"
    "ENEMY_PACKAGES\r\n"
    "\r\n\r\n;Smoke..\r\nGENERIC_RESOURCE Smoke\r\n2DFILE data\\art\\b.tga\r\n; kept with its "
    "block\r\nEND_RESOURCE\r\n"
    "\r\n\r\n;Dust..\r\nTRAIL_RESOURCE Dust\r\n2DFILE data\\art\\b.tga\r\nEND_RESOURCE\r\n"
    "BASE_PACKAGES\r\n"
    "\r\n\r\n\r\n;Other Resources...\r\n"
    "\r\n\r\n;None..\r\nUNIQUE_RESOURCE None\r\n2DFILE data\\art\\c.tga\r\nEND_RESOURCE\r\n"
    "\r\n\r\n;Tank..\r\nUNIQUE_RESOURCE Tank\r\n2DFILE data\\art\\a.tga\r\nTYPE LAND\r\nEND_RESOURCE\r\n"
    "\r\n\r\n;Nuke..\r\nNUKE_RESOURCE Big Nuke\r\n2DFILE data\\art\\c.tga\r\nEND_RESOURCE\r\n"
    "\r\n\r\n;Jeep..\r\nUNIQUE_RESOURCE Jeep\r\n2DFILE data\\art\\b.tga\r\nEND_RESOURCE\r\n";

// Gives nearly every field a value of its own, so two columns swapped in the output would show.
TEST_F(MissionWriter, SmallMissionMatchesItsGoldenText) {
    SetUpMissionFolder();
    mission_description_present = 1;
    std::snprintf(mission_description, sizeof mission_description, "MISSION_DESC \"Small\" 2");
    tex_set_cammo_names("data\\art\\a.tga", "data\\art\\b.tga", 1);
    night_mission = 1;
    camera_fix_f = 5;
    camera_fix_e = 6;
    camera_fix_g = 7;
    add("None");
    // Jeep is added before Tank, yet Tank's lodgement is expected first: the order of adding does
    // not decide the order of the LODGE lines.
    const i32 jeep = add("Jeep");
    const i32 tank = add("Tank");
    const i32 t = place(tank, 100, 200);
    // Fractions are cut off, not rounded: 100.9 is expected as 100 and 200.2 as 200.
    placement_table[t].x = 100.9f;
    placement_table[t].y = 200.2f;
    ObjectRecord& o = object_table[t];
    PlacementRecord& p = placement_table[t];
    o.unit_count = 3;
    p.altitude = 12;
    p.heading = 1024;
    p.initial_state = 5;
    p.lodge_time = 77;
    p.target_heading = 2;
    // Double quotes enclose the name in the LODGE line, so those inside it must come out as single
    // ones: 'Alpha '1''.
    std::snprintf(o.name_flag, sizeof o.name_flag, "Alpha \"1\"");
    o.carry_state = 1;
    o.hit_shield = 20;
    o.primary_command = 4;
    o.group_value = 9;
    o.package_data = 5;
    // The record holds a secondary state as what ai_secondary_state_of gives for a number; the
    // file holds the number, here the 1 before the last COGS value.
    o.secondary_process = ai_secondary_state_of(1);
    o.identification = 2;
    o.lodge_extra[0] = 1;
    p.side = 2;
    p.object_id = 4321;
    o.script_mode = 3;
    o.script_number = 12;
    o.lodge_extra[1] = 8;
    const i32 j = place(jeep, 300, 400);
    // A carrier is stored as its row plus one, which leaves 0 to mean not carried. This is what
    // adds the PARENT line after the jeep's EXTRA line.
    object_table[j].carrier = t + 1;
    object_table[j].dest_x = 16;
    object_table[j].dest_y = -4;
    object_table[j].parent_value = 1;
    placement_table[j].object_id = 99;
    // The tank's two id fields now agree on 4321, the number its EXTRA line shows and the jeep's
    // PARENT line names.
    object_table[t].id = 4321;

    // The jeep's command and package are read from the table because the test leaves them as
    // obj_spawn set them. The last COGS value of the tank is 64, written for identification 2.
    const std::string expected = ";Mission description\r\n\r\n\r\nMISSION_DESC \"Small\" 2\r\n"
                                 ";Menu Startup File.\r\nMENUPAGE data\\mnc\\x.pgs\r\n"
                                 ";CAMMO Texture Page\r\nCAMMOTEXTURE data\\art\\a.tga data\\art\\b.tga 1\r\n"
                                 ";Map Project File.\r\nPROJECT maps\\demo.prj\r\n"
                                 ";Night Mission Flag.\r\nNIGHTMISSION 1\r\n"
                                 ";Tileset Type\r\nTILESET 1\r\n"
                                 ";Camera Fixes Type\r\nFCAMERA 5\r\nECAMERA 6\r\nGCAMERA 7\r\n" +
                                 std::string(GENERIC_PART) + rules_text() + LODGEMENT_HEADER +
                                 "LODGE Tank 3 100 200 12 1024 5 77 2 \"Alpha '1'\"\r\n"
                                 "COGS 0 1 20 4 9 5 1 64\r\n"
                                 "EXTRA 1 2 4321 3 12 8 \r\n"
                                 "LODGE Jeep 1 300 400 0 0 0 0 0 \"\"\r\n"
                                 "COGS 0 0 0 " +
                                 std::to_string(object_table[j].primary_command) + " 0 " +
                                 std::to_string(object_table[j].package_data) +
                                 " 0 0\r\n"
                                 "EXTRA 0 0 99 0 0 0 \r\n"
                                 "PARENT 4321 16 -4 1\r\n";
    EXPECT_EQ(write(), expected);
}

// Works through one mission that is changed and written again, so each step relies on the state
// the step before left behind.
TEST_F(MissionWriter, EdgeCases) {
    SetUpMissionFolder();
    // Nothing of the tileset used: every block still, and no lodgement.
    EXPECT_EQ(write(), header("TILESET 1\r\n") + GENERIC_PART + rules_text() + LODGEMENT_HEADER);

    // A resource whose name stands only in a TRAIL block gets no LODGE line.
    const i32 tank = add("Tank");
    // Only the name in the table changes; the object still refers to the same index. This shows
    // that lodgements are matched to tileset blocks by name.
    std::snprintf(resource_def_table[tank].name, DEF_NAME_SIZE, "Dust");
    place(tank, 10, 10);
    // The search is case sensitive, so the ";Lodgements" heading does not count as a match.
    EXPECT_EQ(write().find("LODGE"), std::string::npos);

    // Objects of a resource whose placed units add up to 0 get none either.
    std::snprintf(resource_def_table[tank].name, DEF_NAME_SIZE, "Tank");
    object_table[object_count - 1].unit_count = 0;
    EXPECT_EQ(write().find("LODGE"), std::string::npos);
    object_table[object_count - 1].unit_count = 1;

    // Pairs an identification with the end of its COGS line. Stored 2 becomes 64, and both 3 and 7
    // become 65. A negative number is written as 0, although -1 has its low bits set.
    struct Identification {
        i32 stored;
        const char* written;
    } identifications[] = {{0, " 0\r\n"},  {1, " 1\r\n"},  {2, " 64\r\n"},
                           {3, " 65\r\n"}, {7, " 65\r\n"}, {-1, " 0\r\n"}};
    for (const Identification& c : identifications) {
        SCOPED_TRACE(c.stored);
        object_table[object_count - 1].identification = c.stored;
        const std::string text = write();
        const size_t cogs = text.find("COGS 0 ");
        ASSERT_NE(cogs, std::string::npos);
        // The two added bytes keep the line end in the cut, so the text from the last blank on,
        // such as " 64\r\n", proves that nothing follows the value.
        const size_t end = text.find("\r\n", cogs) + 2;
        const std::string line = text.substr(cogs, end - cogs);
        EXPECT_EQ(line.substr(line.rfind(' ')), c.written);
    }

    // From 4 up, USER_TILESET carries the real number and TILESET falls back to 1, 2 or 3 in turn:
    // 4 and 7 give 1, 5 gives 2, 6 and 9 give 3. The zoom line is expected for 7 and 9 but not for
    // 4 to 6.
    struct Tileset {
        i32 value;
        std::string lines;
        bool zoom;
    } tilesets[] = {{0, "TILESET 0\r\n", false},
                    {3, "TILESET 3\r\n", false},
                    {4, "TILESET 1\r\nUSER_TILESET 4\r\n", false},
                    {5, "TILESET 2\r\nUSER_TILESET 5\r\n", false},
                    {6, "TILESET 3\r\nUSER_TILESET 6\r\n", false},
                    {7, "TILESET 1\r\nUSER_TILESET 7\r\n", true},
                    {9, "TILESET 3\r\nUSER_TILESET 9\r\n", true}};
    for (const Tileset& c : tilesets) {
        SCOPED_TRACE(c.value);
        ed_tileset = c.value;
        const std::string text = write();
        // The heading before and ";Camera" after pin both ends, so a USER_TILESET line written for
        // 0 or 3 would fail.
        EXPECT_NE(text.find(";Tileset Type\r\n" + c.lines + ";Camera"), std::string::npos);
        // rfind with position 0 only tests the start of the text. MISSIONZOOM must be the very
        // first line when expected, and rows with zoom false fail if it is there.
        EXPECT_EQ(text.rfind("MISSIONZOOM 4.0\r\n;Menu Startup File.\r\n", 0) == 0, c.zoom);
    }
}

TEST_F(MissionWriter, MissingTilesetFileLeavesHeaderAndRules) {
    SetUpMissionFolder();
    ed_tileset = 3; // no jungle.res in this folder
    // write() also expects the result 1, so a missing tileset is no failure: both section headings
    // stay, with no blocks under them.
    EXPECT_EQ(write(), header("TILESET 3\r\n") + "\r\n\r\n\r\n;Generic Resources...\r\n" +
                           "\r\n\r\n\r\n;Other Resources...\r\n" + rules_text() + LODGEMENT_HEADER);
}

TEST_F(MissionWriter, DescriptionKeepsItsOwnLine) {
    SetUpMissionFolder();
    mission_description_present = 1;
    // The stored text may end in nothing, in "\r\n" or in "\n"; the file must show one "\r\n" in
    // each case, with the menu heading right after it.
    for (const char* stored : {"MISSION_DESC \"A\"", "MISSION_DESC \"A\"\r\n", "MISSION_DESC \"A\"\n"}) {
        SCOPED_TRACE(stored);
        std::snprintf(mission_description, sizeof mission_description, "%s", stored);
        EXPECT_EQ(
            write().rfind(";Mission description\r\n\r\n\r\nMISSION_DESC \"A\"\r\n;Menu Startup File.\r\n", 0),
            0u);
    }
}

TEST_F(MissionWriter, BadFilenameIsReported) {
    // A folder that is not there, and a device that takes no bytes.
    for (const char* path : {"data\\nowhere\\x.mis", "/dev/full"}) {
        SCOPED_TRACE(path);
        // Done for each path, so the message checked below cannot be left over from the round
        // before.
        host_dialog_reset();
        host_dialog_force_headless(true);
        EXPECT_EQ(ed_write_mission_file(path), 0);
        EXPECT_EQ(last_message(), std::string("Bad Filename ") + path);
    }
}

// What the editor writes, the game's reader reads back: every placed
// object's fields.
TEST_F(MissionWriter, GameReaderGivesBackEveryPlacedObject) {
    SetUpMissionFolder();
    add("None");
    const i32 tank = add("Tank");
    const i32 jeep = add("Jeep");
    // One row for each object, in plain integers that are narrowed where a record's field is
    // smaller. Some names differ from the record's: transport goes to lodge_time, secondary to
    // target_heading, role and link to the two lodge_extra entries.
    struct Placed {
        i32 def, x, y, units, altitude, heading, state, transport, secondary, carry, shield, command, group,
            package, process, identification, role, side, id, mode, script, link;
        const char* name;
    } placed[] = {
        {tank, 100, 200, 3, 0, 1024, 0, 0, 1, 1, 20, 4, 9, 5, 1, 1, 1, 1, 501, 3, 12, 8, "Alpha"},
        {jeep, 340, 260, 1, 0, 2048, 5, 501, 0, 0, 0, 1, 0, 2, 0, 0, 0, 2, 502, 0, 0, 0, "Bravo's"},
        {tank, 900, 40, 2, 30, 96, 3, 0, 4, 3, 1, 19, 0, 7, 0, 0, 2, 3, 503, 5, 99, 501, ""},
    };
    i32 rows[3];
    for (i32 k = 0; k < 3; ++k) {
        const Placed& c = placed[k];
        const i32 row = place(c.def, c.x, c.y);
        rows[k] = row;
        ObjectRecord& o = object_table[row];
        PlacementRecord& p = placement_table[row];
        o.unit_count = c.units;
        p.altitude = static_cast<i16>(c.altitude);
        p.heading = static_cast<i16>(c.heading);
        p.initial_state = c.state;
        p.lodge_time = c.transport;
        p.target_heading = c.secondary;
        std::snprintf(o.name_flag, sizeof o.name_flag, "%s", c.name);
        o.carry_state = static_cast<u8>(c.carry);
        o.hit_shield = c.shield;
        o.primary_command = c.command;
        o.group_value = c.group;
        o.package_data = c.package;
        // Process 0 stands for no secondary state and is kept as a null pointer, which must also
        // come back as null.
        o.secondary_process = c.process ? ai_secondary_state_of(c.process) : nullptr;
        o.identification = c.identification;
        o.lodge_extra[0] = c.role;
        p.side = static_cast<u8>(c.side);
        // Both ids are set alike because the object is looked up by this number after reading, and
        // the jeep's carrier is written as an id.
        o.id = p.object_id = c.id;
        o.script_mode = c.mode;
        o.script_number = c.script;
        o.lodge_extra[1] = c.link;
    }
    // The jeep rides on the first tank.
    object_table[rows[1]].carrier = rows[0] + 1;
    object_table[rows[1]].dest_x = 24;
    object_table[rows[1]].dest_y = -8;
    object_table[rows[1]].parent_value = 1;
    ASSERT_EQ(ed_write_mission_file("data\\missions\\test.mis"), 1);

    // Empties the resources, definitions and object tables, so that what is checked below can only
    // come from the file.
    ed_free_global_resources();
    def_unload_all();
    resource_def_count = 0;
    obj_reset_tables();
    object_count = static_object_count = 0;
    // Definitions are parsed before lodgements, since a LODGE line names its resource and needs it
    // to be known.
    def_parse_file("data\\missions\\test.mis", 0);
    def_load_lodgements_from("data\\missions\\test.mis");

    for (i32 k = 0; k < 3; ++k) {
        const Placed& c = placed[k];
        SCOPED_TRACE(c.id);
        // The lookup gives a row plus one, or 0 when nothing has the id; taking one off makes a
        // miss -1, which the next line stops on. Objects are found by id because their rows may
        // differ after reading.
        const i32 row = obj_find_dynamic_by_id(c.id) - 1;
        ASSERT_GE(row, 0);
        const ObjectRecord& o = object_table[row];
        const PlacementRecord& p = placement_table[row];
        // Compared by name, since c.def is an index from before the tables were emptied.
        EXPECT_STREQ(resource_def_table[o.def].name, c.def == tank ? "Tank" : "Jeep");
        EXPECT_EQ(static_cast<i32>(p.x), c.x);
        EXPECT_EQ(static_cast<i32>(p.y), c.y);
        EXPECT_EQ(o.unit_count, c.units);
        EXPECT_EQ(p.altitude, c.altitude);
        EXPECT_EQ(p.initial_state, c.state);
        EXPECT_EQ(p.lodge_time, c.transport);
        EXPECT_EQ(o.carry_state, c.carry);
        EXPECT_EQ(o.hit_shield, c.shield);
        EXPECT_EQ(o.primary_command, c.command);
        EXPECT_EQ(o.group_value, c.group);
        EXPECT_EQ(o.package_data, c.package);
        EXPECT_EQ(o.secondary_process, c.process ? ai_secondary_state_of(c.process) : nullptr);
        EXPECT_EQ(o.identification, c.identification);
        EXPECT_EQ(o.lodge_extra[0], c.role);
        EXPECT_EQ(p.side, c.side);
        EXPECT_EQ(p.object_id, c.id);
        EXPECT_EQ(o.script_mode, c.mode);
        EXPECT_EQ(o.script_number, c.script);
        EXPECT_EQ(o.lodge_extra[1], c.link);
        EXPECT_STREQ(o.name_flag, c.name);
        // The jeep alone is carried: its link to the first tank and its offsets are checked, while
        // its heading and target_heading are not compared. The lookup result is already in the row
        // plus one form that carrier uses.
        if (k == 1) {
            EXPECT_EQ(o.carrier, obj_find_dynamic_by_id(placed[0].id));
            EXPECT_EQ(o.dest_x, 24);
            EXPECT_EQ(o.dest_y, -8);
            EXPECT_EQ(o.parent_value, 1);
        } else {
            EXPECT_EQ(p.heading, c.heading);
            EXPECT_EQ(p.target_heading, c.secondary);
            EXPECT_EQ(o.carrier, 0);
        }
    }
}

} // namespace

}  // namespace mission_writer_test_cpp
