// The mission editor's resource lists: the reader of the tileset's resource
// file (values, packages, graphics, the checks on what a line may give), the
// global list's limits, and the mission list's add and delete.
#include <string>

#include "editor_resources_fixture.h"
#include "map/res_reader.h"
#include "sim/order_codes.h"
#include "sim/spawn.h"
#include "tools/editor_resources_internal.h"

namespace editor_resources_test_cpp {

namespace {

using edres_test::block_is_live;
using edres_test::EditorResources;

// Gives the record a 2DFILE line first, because a UNIQUE_RESOURCE comes into being with its first
// graphic and lines such as ICON are refused before that. The caller's lines must end in a
// newline, since END_RESOURCE is appended straight after them.
std::string block(const std::string& name, const std::string& lines) {
    return "UNIQUE_RESOURCE " + name + "\n2DFILE data\\art\\a.tga\n" + lines + "END_RESOURCE\n";
}

// Builds a package of class LAND. It adds no ENTRY line of its own, and the reader drops a package
// that ends up without entries, so a test that wants the package kept has to pass at least one.
std::string package(const std::string& name, const std::string& lines) {
    return "PACKAGE_RESOURCE " + name + " LAND\n" + lines + "END_RESOURCE\n";
}

// --- The reader ----------------------------------------------------------------------------

TEST_F(EditorResources, MissingFileIsReportedAndFails) {
    // No resource file is written in this test before the load, so the reader has to return 1,
    // leave its message and keep the list empty.
    ed_tileset = 2;
    EXPECT_EQ(ed_load_global_resources(), 1);
    EXPECT_EQ(last_message(), "No Global Resource File Found!");
    EXPECT_EQ(editor_global_resource_count, 0);
}

TEST_F(EditorResources, ReadsWhatTheEditorShows) {
    ASSERT_EQ(
        load("; a comment\n/ another\n" +
             block("Tank",
                   "TYPE LANDBASE\nSPEED 2.5\nVISUAL_RANGE 900\nSTEALTH_FACTOR 40\nRANGE 1 2 3 4\n"
                   "ORDINANCE Shell 41 20 7 700 90 3\nORDINANCE Rifle 5 5 0 300\n"
                   "ALLPASS 0.5\nOCEAN_BEACH 0.8\nOCEAN 0.1\nLINKEDRESOURCE\nICON data\\art\\icon.tga\n") +
             "GENERIC_RESOURCE Smoke\n2DFILE data\\art\\b.tga\nEND_RESOURCE\n"
             "NUKE_RESOURCE X Bomb\n"
             "WORLD_RESOURCE Rock\n2DFILE data\\art\\c.tga\nTYPE BARRIER\nEND_RESOURCE\n"),
        0);
    // Tank and Rock are the two. Smoke is passed over up to its END_RESOURCE, while the
    // NUKE_RESOURCE line has no END_RESOURCE at all: a reader that waited for one there would
    // swallow Rock and stop at 1.
    ASSERT_EQ(editor_global_resource_count, 2);
    const ResourceDef& t = *global("Tank");
    const EdResourceInfo& ti = *info("Tank");
    EXPECT_EQ(t.type, DEF_TYPE_LAND); // "LANDBASE" holds LAND, tested first
    EXPECT_FLOAT_EQ(t.speed, 2.5f);
    EXPECT_EQ(t.visual_range, 900);
    EXPECT_EQ(t.stealth_factor, 40);
    EXPECT_EQ(ti.ranges[0], 1);
    EXPECT_EQ(ti.ranges[3], 4);
    // The sixth number after the name is the slot, so "Shell 41 20 7 700 90 3" lands in slot 3.
    // The four values kept are the second to the fifth number: 20, 7, 700 and 90.
    EXPECT_STREQ(ti.ordnance_name[3], "Shell");
    EXPECT_EQ(ti.ordnance_value[3][0], 20);
    EXPECT_EQ(ti.ordnance_value[3][1], 7);
    EXPECT_EQ(ti.ordnance_value[3][2], 700);
    EXPECT_EQ(ti.ordnance_value[3][3], 90);
    EXPECT_STREQ(ti.ordnance_name[0], "Rifle"); // slot and cost by default
    // "Rifle 5 5 0 300" stops after four numbers. The missing fifth becomes 100 and the missing
    // slot becomes 0.
    EXPECT_EQ(ti.ordnance_value[0][3], 100);
    EXPECT_FLOAT_EQ(t.terrain_speed[0], 0.5f);
    // OCEAN_BEACH starts with OCEAN, so the two words must be told apart: a match on the shorter
    // one first would leave index 9 without its 0.8.
    EXPECT_FLOAT_EQ(t.terrain_speed[9], 0.8f);
    EXPECT_FLOAT_EQ(t.terrain_speed[10], 0.1f);
    EXPECT_EQ(ti.linked, 1);
    EXPECT_EQ(t.graphic, GFX_IMAGE);
    // The main picture is 8 wide and the icon 4, so a file read into the wrong field shows up
    // here.
    EXPECT_EQ(t.link_image[0].width, 8);
    EXPECT_EQ(t.icon.width, 4);
    EXPECT_EQ(t.owns_graphics, 1);
    EXPECT_EQ(global("Rock")->type, DEF_TYPE_BARRIER);
    EXPECT_EQ(global("Smoke"), nullptr);
}

TEST_F(EditorResources, GraphicKindsAndLinks) {
    struct Case {
        // The first graphic line of the record. It creates the record and so decides link_kind and
        // graphic; the three graphic lines that follow are the same in each case and must not
        // change either.
        const char* line;
        i32 kind;
        u32 word;
    } cases[] = {
        {"2DFILE data\\art\\a.tga", DEF_LINK_IMAGE, GFX_IMAGE},
        {"2DDIRFILE data\\art\\a.tga", DEF_LINK_IMAGE, GFX_IMAGE},
        {"2DANIM data\\art\\s.spr", DEF_LINK_ANIM, GFX_ANIM},
        {"2DTRANSANIM data\\art\\s.spr", DEF_LINK_ANIM_MODE_1, GFX_ANIM_MODE_1},
        {"2DTRANS2ANIM data\\art\\s.spr", DEF_LINK_ANIM_MODE_2, GFX_ANIM_MODE_2},
        {"2DTRANSFILE data\\art\\a.tga data\\art\\b.tga", DEF_LINK_IMAGE_MERGED, GFX_IMAGE_MERGED},
        {"2DTRANSFILE data\\art\\a.tga data\\art\\none.tga", DEF_LINK_IMAGE_MERGED, GFX_IMAGE_MERGED},
        {"2DSPTANIM data\\art\\s.spr 3", DEF_LINK_ANIM_SET, GFX_ALT_SEQUENCE},
        {"3DFILE data\\models\\none", DEF_LINK_MODEL, GFX_MODEL | GFX_MODEL_HANDLE_MASK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(load(std::string("UNIQUE_RESOURCE R\n") + c.line +
                       "\n2DFILE data\\art\\b.tga\n2DDIRFILE data\\art\\c.tga\n"
                       "2DSPTANIM data\\art\\s.spr 5\nEND_RESOURCE\n"),
                  0);
        // Still 1 on each pass through the loop, which shows that a load replaces the previous
        // list instead of adding to it.
        ASSERT_EQ(editor_global_resource_count, 1);
        const ResourceDef& r = editor_global_resource_table[0];
        EXPECT_EQ(r.link_kind, c.kind);
        // A second 2DTRANSFILE picture named none.tga still gives the merged word, and the 3DFILE
        // case expects the model word with its whole handle part set.
        EXPECT_EQ(r.graphic, c.word);
        EXPECT_EQ(r.link_count, 1); // the 2DFILE; a later 2DDIRFILE adds nothing
        EXPECT_EQ(r.link_graphic[0], GFX_IMAGE);
        EXPECT_NE(r.anim_slots[5].pixels, nullptr); // a later sprite set file goes into its slot
        // This holds for the 2DSPTANIM case too, which started with slot 3: the later line with 5
        // overwrites the number.
        EXPECT_EQ(editor_global_resource_info[0].sprite_slot, 5);
    }
}

TEST_F(EditorResources, EdgeCasesOfTheReader) {
    // A VISUAL_RANGE line with one number is not taken for RANGE.
    ASSERT_EQ(load(block("T", "VISUAL_RANGE 900\n")), 0);
    EXPECT_EQ(global("T")->visual_range, 900);
    EXPECT_EQ(info("T")->ranges[0], 0);

    ASSERT_EQ(load(package("Air_Drop", "TERRAIN WATER\nTERRAIN SWAMP\nDESC Two planes\r\nSHORTNAME Drop\n"
                                       "ENTRY Plane 5 PRIMARY PLANE AIRSUPPLY\n"
                                       "ENTRY Truck 3 SUPPLY GROUND SUPPLY\n"
                                       "ENTRY Heli 2 PCKCHILD HELICOPTER FIRE\n"
                                       "ENTRY Jeep 2 CHILD ROADS WAIT\n") +
                   package("Empty", "DESC nothing in it\n") +
                   package("Next", "ENTRY Tank 1 FOLLOWER GROUND RECON\n")),
              0);
    ASSERT_EQ(package_count, PACKAGE_RESERVED + 2); // a package without entries is not added
    // Packages from the file start at PACKAGE_RESERVED; the rows below it are not filled from the
    // file.
    const Package& p = package_table[PACKAGE_RESERVED];
    EXPECT_STREQ(p.name, "Air_Drop");
    EXPECT_EQ(p.package_class, DEF_TYPE_LAND);
    EXPECT_EQ(p.terrain, 1); // an unknown terrain word keeps the last one
    // The DESC line ends in a carriage return and a newline. Neither may stay in the text, while
    // the space between the words does.
    EXPECT_STREQ(p.description, "Two planes");
    EXPECT_STREQ(p.short_name, "Drop");
    ASSERT_EQ(p.entry_count, 4);
    EXPECT_EQ(p.entries[0].count, 1); // PRIMARY: one, whatever the line says
    EXPECT_EQ(p.entries[0].role, PACKAGE_ROLE_PRIMARY);
    EXPECT_EQ(p.entries[0].transport, PACKAGE_BY_PLANE);
    // AIRSUPPLY contains SUPPLY, so a search for the shorter word first would give ORDER_SUPPLY,
    // as it rightly does for the Truck entry below.
    EXPECT_EQ(p.entries[0].order, ORDER_MOVE); // AIRSUPPLY
    EXPECT_EQ(p.entries[1].count, 3);
    EXPECT_EQ(p.entries[1].role, PACKAGE_ROLE_SUPPLY);
    EXPECT_EQ(p.entries[1].order, ORDER_SUPPLY);
    // PCKCHILD contains CHILD and has to be recognised before it, or this entry would get the same
    // role as the Jeep.
    EXPECT_EQ(p.entries[2].role, PACKAGE_ROLE_PCKCHILD);
    EXPECT_EQ(p.entries[2].transport, PACKAGE_BY_HELICOPTER);
    EXPECT_EQ(p.entries[2].order, ORDER_FIRE);
    EXPECT_EQ(p.entries[3].role, PACKAGE_ROLE_CHILD);
    // ROADS gives the same transport as GROUND, and WAIT in the same line gives ORDER_ATTACK.
    EXPECT_EQ(p.entries[3].transport, PACKAGE_BY_GROUND);
    EXPECT_EQ(p.entries[3].order, ORDER_ATTACK);
    EXPECT_STREQ(package_table[PACKAGE_RESERVED + 1].name, "Next");
    // The search covers the packages read from the file: Tank is named in the second one and Plane
    // in the first.
    EXPECT_EQ(ed_count_package_name_uses("Tank"), 1);
    EXPECT_EQ(ed_count_package_name_uses("Plane"), 1);
    EXPECT_EQ(ed_count_package_name_uses("Nobody"), 0);
}

TEST_F(EditorResources, EnemyPackagesStartAtTheCount) {
    ASSERT_EQ(load(package("A", "ENTRY Tank 1 PRIMARY GROUND ATTACK\n") + "ENEMY_PACKAGES\nBASE_PACKAGES\n" +
                   package("B", "ENTRY Tank 1 PRIMARY GROUND ATTACK\n")),
              0);
    // ENEMY_PACKAGES records the package count at the point where it stands. Package A came before
    // it, so the start is one past the reserved rows, which is the index B then takes. The
    // BASE_PACKAGES line does not move it.
    EXPECT_EQ(enemy_package_start, PACKAGE_RESERVED + 1);
}

TEST_F(EditorResources, PlacedObjectsFindTheirPackagesAgainByName) {
    // The names kept on the first read are the ones placed objects were given.
    std::strcpy(package_table[3].name, "Gone");
    std::strcpy(package_table[4].name, "Moved");
    // Rows 3 and 4 must lie inside the list for their names to count, hence 5. Setting the table
    // by hand stands in for an earlier read of another tileset.
    package_count = 5;
    // The file is prepared without reading it, because the objects must already hold their old
    // package numbers when the load runs.
    tileset_file(package("Moved", "ENTRY Tank 1 PRIMARY GROUND ATTACK\n") +
                 package("Other", "ENTRY Tank 1 PRIMARY GROUND ATTACK\n"));
    object_count = 3;
    for (i32 row = 0; row < 3; ++row)
        object_table[row].def = 0;
    // One object for each outcome: package 3 vanishes from the new file, 4 moves to another index,
    // and 2 is below the first index the file fills.
    object_table[0].package_data = 3;
    object_table[1].package_data = 4;
    object_table[2].package_data = 2;
    // Clears the messages so far, so that the dialog count below belongs to this load alone.
    host_dialog_reset();
    host_dialog_force_headless(true);
    ASSERT_EQ(ed_load_global_resources(), 0);
    // Gone is told and left without a package: its old number now names Moved.
    EXPECT_EQ(object_table[0].package_data, 0);
    EXPECT_EQ(object_table[1].package_data, 3); // "Moved" is now the first package
    // A reserved package keeps its number through a reload, and no warning is raised for it.
    EXPECT_EQ(object_table[2].package_data, 2);
    EXPECT_EQ(host_dialog_count(), 1);
    EXPECT_EQ(last_message(), "WARNING: Gone Used but Not found in\nlist of available packages.");
    EXPECT_STREQ(ed_package_name(3), "Moved");
    // Numbers outside the list give an empty string, so a caller may pass a stale or negative
    // package number and still print the result.
    EXPECT_STREQ(ed_package_name(100), "");
    EXPECT_STREQ(ed_package_name(-1), "");
}

TEST_F(EditorResources, CammoTextureNamesItsSlot) {
    // The line stands on its own, outside a resource block. Its last number, 3, is the slot that
    // receives both file names.
    ASSERT_EQ(load("CAMMOTEXTURE data\\art\\a.tga data\\art\\b.tga 3\n"), 0);
    EXPECT_STREQ(cammo_names[3][0], "data\\art\\a.tga");
    EXPECT_STREQ(cammo_names[3][1], "data\\art\\b.tga");
}

// Every check the reader makes on what a line gives: the line is passed over.
TEST_F(EditorResources, LinesWithValuesOutOfRangeAreIgnored) {
    const std::string long_name(32, 'n');
    // 31 characters is the longest unit or ordnance name taken and 32 the shortest refused.
    // Package names have a limit of their own: 47 fits and 48 does not.
    const std::string fits_name(31, 'n');
    struct Case {
        // Not just a label: the loop below picks out one case by the start of this text, so
        // renaming "sprite slot 16" would send that case down the wrong checks.
        const char* what;
        std::string text;
    } cases[] = {
        {"ordnance slot 5", block("T", "ORDINANCE Shell 1 2 3 4 5 5\n")},
        {"ordnance slot -1", block("T", "ORDINANCE Shell 1 2 3 4 5 -1\n")},
        {"ordnance name of 32", block("T", "ORDINANCE " + long_name + " 1 2 3 4 5 1\n")},
        {"sprite slot 16", "UNIQUE_RESOURCE T\n2DSPTANIM data\\art\\s.spr 16\nEND_RESOURCE\n"},
        {"sprite slot -1 as a link", block("T", "2DSPTANIM data\\art\\s.spr -1\n")},
        {"camouflage slot 4", "CAMMOTEXTURE data\\art\\a.tga data\\art\\b.tga 4\n"},
        {"camouflage slot missing", "CAMMOTEXTURE data\\art\\a.tga data\\art\\b.tga\n"},
        {"entry unit of 32", package("P", "ENTRY " + long_name + " 1 PRIMARY GROUND ATTACK\n")},
        {"package name of 48", package(std::string(48, 'p'), "ENTRY Tank 1 PRIMARY GROUND ATTACK\n")},
        {"a seventeenth terrain factor", block("T", "THERMOFIELD 0.7\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(load(c.text), 0);
        // Holds for the package cases as well. When the 32 character unit is refused, its package
        // has no entry left and is therefore not added.
        EXPECT_EQ(package_count, PACKAGE_RESERVED);
        for (i32 s = 0; s < 4; ++s)
            EXPECT_STREQ(cammo_names[s][0], "");
        const ResourceDef* t = global("T");
        if (std::string(c.what).rfind("sprite slot 16", 0) == 0) {
            EXPECT_EQ(t, nullptr); // the line would have made the record
            continue;
        }
        // The camouflage and package cases define no resource T, so there is no record left to
        // check.
        if (!t) continue;
        const EdResourceInfo& i = *info("T");
        for (i32 s = 0; s < DEF_ORDNANCE_SLOTS; ++s)
            EXPECT_STREQ(i.ordnance_name[s], "");
        for (const Image& slot : t->anim_slots)
            EXPECT_EQ(slot.pixels, nullptr);
        // The terrain factors stay those a new definition starts with.
        ResourceDef fresh;
        // The starting factors come from the code that sets them rather than being written out
        // here. THERMOFIELD must leave them alone; OILFIELD, further down, takes index 15, the
        // last one.
        def_reset_definition(fresh, "", 0, 0);
        for (i32 k = 0; k < DEF_TERRAIN_CLASSES; ++k)
            EXPECT_EQ(t->terrain_speed[k], fresh.terrain_speed[k]);
    }
    // The largest values that fit are taken.
    ASSERT_EQ(load(block("T", "ORDINANCE " + fits_name +
                                  " 1 2 3 4 5 4\n2DSPTANIM data\\art\\s.spr 15\nOILFIELD 0.5\n") +
                   package(std::string(47, 'p'), "ENTRY " + fits_name + " 1 PRIMARY GROUND ATTACK\n") +
                   "CAMMOTEXTURE data\\art\\a.tga data\\art\\b.tga 0\n"),
              0);
    // The comparison is on the whole string, so a name cut short to fit would fail. Slot 4 is the
    // highest ordnance slot, as 5 was refused above.
    EXPECT_EQ(info("T")->ordnance_name[4], fits_name);
    EXPECT_NE(global("T")->anim_slots[15].pixels, nullptr);
    EXPECT_FLOAT_EQ(global("T")->terrain_speed[15], 0.5f);
    EXPECT_EQ(package_count, PACKAGE_RESERVED + 1);
    EXPECT_EQ(package_table[PACKAGE_RESERVED].entries[0].unit, fits_name);
    EXPECT_STREQ(cammo_names[0][0], "data\\art\\a.tga");
}

TEST_F(EditorResources, PackageTableAndEntriesStopAtTheirSizes) {
    std::string text;
    // More packages than the table can hold, so the last ones must be dropped while the load still
    // returns 0.
    for (i32 i = 0; i < PACKAGE_MAX + 5; ++i)
        text += package("P" + std::to_string(i), "ENTRY Tank 1 PRIMARY GROUND ATTACK\n");
    std::string entries;
    for (i32 e = 0; e < PACKAGE_ENTRY_MAX + 3; ++e)
        entries += "ENTRY Unit" + std::to_string(e) + " 2 FOLLOWER GROUND MOVE\n";
    ASSERT_EQ(load(package("Big", entries) + text), 0);
    EXPECT_EQ(package_count, PACKAGE_MAX);
    EXPECT_EQ(package_table[PACKAGE_RESERVED].entry_count, PACKAGE_ENTRY_MAX);
    // Big takes the first row after the reserved ones, so P0 sits at PACKAGE_RESERVED + 1 and Pn
    // at PACKAGE_RESERVED + 1 + n. Setting that equal to PACKAGE_MAX - 1 gives n = PACKAGE_MAX -
    // PACKAGE_RESERVED - 2. The packages after it were dropped, not written over the last row.
    EXPECT_STREQ(package_table[PACKAGE_MAX - 1].name,
                 ("P" + std::to_string(PACKAGE_MAX - PACKAGE_RESERVED - 2)).c_str());
}

TEST_F(EditorResources, IconBeforeTheFirstGraphicIsRefused) {
    // Written out by hand because block() would put the 2DFILE first. The later 2DFILE still
    // creates T, but the refused icon is not picked up afterwards.
    ASSERT_EQ(load("UNIQUE_RESOURCE T\nICON data\\art\\icon.tga\n2DFILE data\\art\\a.tga\nEND_RESOURCE\n"),
              0);
    EXPECT_EQ(last_message(), "Resource Must Be Generated First.");
    EXPECT_EQ(global("T")->icon.pixels, nullptr);
}

// --- The global list's limits ------------------------------------------------------------------

TEST_F(EditorResources, FullListRefusesWithItsMessage) {
    // The tables must exist before the count is raised, since the count alone would otherwise
    // claim records that have no memory behind them.
    ed_ensure_global_tables();
    editor_global_resource_count = ED_GLOBAL_RESOURCE_MAX;
    // A successful add returns the index of the new record; a refused one returns the unchanged
    // count, which is one past the last valid index.
    EXPECT_EQ(ed_add_global_resource("data\\art\\a.tga", DEF_LINK_IMAGE, 0, "Tank", 0),
              ED_GLOBAL_RESOURCE_MAX);
    EXPECT_EQ(editor_global_resource_count, ED_GLOBAL_RESOURCE_MAX);
    EXPECT_EQ(last_message(), "Maximum Global Resources loaded. data\\art\\a.tga, Tank");
    editor_global_resource_count = 0; // the records hold no graphics
}

TEST_F(EditorResources, NameOfThirtyTwoIsRefusedWithItsMessage) {
    const std::string fits(31, 'a'), too_long(32, 'b');
    EXPECT_EQ(ed_add_global_resource("data\\art\\a.tga", DEF_LINK_IMAGE, 0, fits.c_str(), 0), 0);
    EXPECT_EQ(host_dialog_count(), 0);
    // Only the name is refused. The record itself is still added at index 1, with an empty name,
    // so the count goes to 2.
    EXPECT_EQ(ed_add_global_resource("data\\art\\b.tga", DEF_LINK_IMAGE, 0, too_long.c_str(), 0), 1);
    EXPECT_EQ(last_message(), "Resource Name:" + too_long + " is to long\nMust Be 32 characters or Less.");
    EXPECT_EQ(editor_global_resource_table[0].name, fits);
    EXPECT_STREQ(editor_global_resource_table[1].name, "");
    EXPECT_EQ(editor_global_resource_count, 2);
}

TEST_F(EditorResources, FifthLinkIsFatal) {
    std::string links;
    // The 2DFILE that block() writes is the record's main graphic and does not count as a link, so
    // DEF_LINK_MAX further lines just fill the list. One more, the 2DANIM below, is fatal.
    for (i32 k = 0; k < DEF_LINK_MAX; ++k)
        links += "2DFILE data\\art\\b.tga\n";
    ASSERT_EQ(load(block("Four", links)), 0);
    EXPECT_EQ(global("Four")->link_count, DEF_LINK_MAX);
    host_dialog_reset();
    host_dialog_force_headless(true);
    // The fatal path ends the program instead of returning, so the load runs inside exit_code_of,
    // which hands back the exit code.
    const int code = exit_code_of([&] { load(block("Five", links + "2DANIM data\\art\\s.spr\n")); });
    EXPECT_EQ(code, EXIT_CODE_FAILURE);
    EXPECT_EQ(last_message(), "Object has Too Many Links...");
    // The shutdown freed every block: nothing of the list is left to free,
    // and the reader had no chance to give the allocation tag back.
    plat_set_alloc_tag(ALLOC_TAG_DEFAULT);
    editor_global_resource_table = nullptr;
    editor_global_resource_info = nullptr;
    editor_global_resource_count = 0;
}

TEST_F(EditorResources, FreeingEmptiesTheListAndItsPictures) {
    ASSERT_EQ(load(block("T", "ICON data\\art\\icon.tga\n2DANIM data\\art\\s.spr\n")), 0);
    // Copied by value: the free takes the table away, and the picture addresses are still needed
    // afterwards to ask whether their blocks are live.
    const ResourceDef t = *global("T");
    ASSERT_TRUE(block_is_live(t.link_image[0].pixels));
    ASSERT_TRUE(block_is_live(t.icon.pixels));
    // The 2DANIM line is a link behind the main picture and keeps its pixels in link_extra, a
    // separate block that the free must reach too.
    ASSERT_TRUE(block_is_live(t.link_extra[0].pixels));
    ed_free_global_resources();
    EXPECT_EQ(editor_global_resource_count, 0);
    EXPECT_EQ(editor_global_resource_table, nullptr);
    EXPECT_FALSE(block_is_live(t.link_image[0].pixels));
    EXPECT_FALSE(block_is_live(t.icon.pixels));
    EXPECT_FALSE(block_is_live(t.link_extra[0].pixels));
}

// --- The mission list ----------------------------------------------------------------------------

TEST_F(EditorResources, AddCopiesAndRefusesDuplicatesAndAFullList) {
    ASSERT_EQ(load(block("Tank", "") + block("Jeep", "")), 0);
    // Jeep is the second global record, so an add that ignored the current index and took the
    // first would be noticed.
    ed_current_global_resource = global_index("Jeep");
    ed_add_mission_resource();
    ASSERT_EQ(resource_def_count, 1);
    EXPECT_STREQ(resource_def_table[0].name, "Jeep");
    // The copy shares the global record's pixels, as the next check shows. With owns_graphics at
    // 0, deleting the copy leaves them alone; at 1 they would be freed while the global list still
    // uses them.
    EXPECT_EQ(resource_def_table[0].owns_graphics, 0);
    EXPECT_EQ(resource_def_table[0].link_image[0].pixels, global("Jeep")->link_image[0].pixels);
    EXPECT_EQ(ed_current_mission_resource, 0);
    // The answer says whether the mission list holds the name and is not an index: Jeep sits at
    // index 0 and gives 1. Tank is in the global list alone and gives 0.
    EXPECT_EQ(ed_find_resource_by_name("Jeep"), 1);
    EXPECT_EQ(ed_find_resource_by_name("Tank"), 0);

    ed_add_mission_resource();
    EXPECT_EQ(resource_def_count, 1);
    EXPECT_EQ(last_message(), "This Resource is already in the list.");

    // The list holds the whole table, one record more than the game's reader fills.
    ed_current_global_resource = global_index("Tank");
    // Only the count is raised. The rows behind it stay empty, so the refusal comes from the full
    // list and not from a duplicate name.
    resource_def_count = RESOURCE_DEF_TABLE_SIZE;
    ed_add_mission_resource();
    EXPECT_EQ(resource_def_count, RESOURCE_DEF_TABLE_SIZE);
    EXPECT_EQ(last_message(), "Can't Add Any More..");
    resource_def_count = RESOURCE_DEF_TABLE_SIZE - 1;
    ed_add_mission_resource();
    EXPECT_EQ(resource_def_count, RESOURCE_DEF_TABLE_SIZE);
    EXPECT_STREQ(resource_def_table[RESOURCE_DEF_TABLE_SIZE - 1].name, "Tank");
    EXPECT_EQ(RESOURCE_DEF_TABLE_SIZE, 760);
    // Wipes the Tank copy in the last row, and the count then goes back to 1, leaving a list of
    // Jeep alone.
    for (i32 i = 1; i < RESOURCE_DEF_TABLE_SIZE; ++i)
        resource_def_table[i] = ResourceDef{};
    resource_def_count = 1;
}

// Adds a helper that spawns an object of a definition and sets its unit count. The row must be
// above 0, so the test has to occupy row 0 before the first call; different unit counts let the
// sums show which objects remain.
class MissionListDelete : public EditorResources {
  protected:
    i32 place(i32 def, i32 x, i32 units = 1) {
        const i32 row = obj_spawn(def, x, 100, 0, nullptr, 0, 0);
        EXPECT_GT(row, 0);
        object_table[row].unit_count = units;
        return row;
    }
};

TEST_F(MissionListDelete, RenumbersLaterDefinitionsAndFreesOnlyOwnedGraphics) {
    // Definition 0 comes from the game's reader and owns its picture; 1 and 2
    // are copies of global resources.
    ASSERT_EQ(def_create_or_add_link("data\\art\\c.tga", DEF_LINK_IMAGE, 0, "Own", 0, 1.0f), 0);
    ASSERT_EQ(resource_def_table[0].owns_graphics, 1);
    // B gets a second graphic so that its record has a link_image[1], to which an object can point
    // below.
    ASSERT_EQ(load(block("A", "") + block("B", "2DFILE data\\art\\c.tga\n")), 0);
    for (const char* name : {"A", "B"}) {
        ed_current_global_resource = global_index(name);
        ed_add_mission_resource();
    }
    ASSERT_EQ(resource_def_count, 3);
    static_object_count = 1; // row 0 stands for the map's lodgements
    object_count = 1;
    const i32 own = place(0, 10, 2);
    const i32 a = place(1, 20, 3);
    const i32 b = place(2, 30, 4);
    const i32 rider = place(2, 40, 5);
    // The carrier is stored as the row plus one. The rider itself is of definition 2, so when A is
    // deleted it can go only because of its carrier.
    object_table[rider].carrier = a + 1; // parented to the A object
    // Both pointers lead into the record of definition 2. When that record moves down to row 1
    // they must move with it, or they would point at a row no longer in the list.
    object_table[b].link = &resource_def_table[2].link_extra[0];
    object_table[b].link_2 = &resource_def_table[2].link_image[1];
    // Rows close up when objects are deleted, so the ids are kept to recognise the objects
    // afterwards.
    const i32 b_id = object_table[b].id;
    const i32 a_id = object_table[a].id;
    const i32 rider_id = object_table[rider].id;
    const i32 rows = object_count; // B has a second graphic: its objects have a part row each
    // The two B objects hold 4 and 5 units. Their part rows add nothing to the sum.
    EXPECT_EQ(ed_sum_group_sizes_of_type(2), 9);
    const u16* a_picture = resource_def_table[1].link_image[0].pixels;

    // Nothing goes without a yes.
    ed_current_mission_resource = 1;
    host_dialog_script_answer(HOST_ANSWER_NO);
    EXPECT_EQ(ed_delete_mission_resource(), 0);
    EXPECT_EQ(resource_def_count, 3);

    host_dialog_script_answer(HOST_ANSWER_YES);
    EXPECT_EQ(ed_delete_mission_resource(), 1);
    EXPECT_EQ(last_message(), "Remove Current Mission Resource?");
    ASSERT_EQ(resource_def_count, 2);
    EXPECT_STREQ(resource_def_table[1].name, "B");
    EXPECT_EQ(obj_find_dynamic_by_id(a_id), 0); // the A object and its rider are gone
    EXPECT_EQ(obj_find_dynamic_by_id(rider_id), 0);
    // Three rows go: the A object, the rider and the rider's part row. The rider's 5 units go too,
    // which is why the sum for B falls from 9 to 4 below.
    EXPECT_EQ(object_count, rows - 3);
    EXPECT_EQ(object_table[own].def, 0);
    // With A's row gone, the B object closes up to the row right after the first one.
    const i32 b_row = own + 1;
    EXPECT_EQ(object_table[b_row].id, b_id);
    EXPECT_EQ(object_table[b_row].def, 1);
    EXPECT_EQ(object_table[b_row].link, &resource_def_table[1].link_extra[0]);
    EXPECT_EQ(object_table[b_row].link_2, &resource_def_table[1].link_image[1]);
    EXPECT_EQ(ed_sum_group_sizes_of_type(1), 4);
    EXPECT_TRUE(block_is_live(a_picture)); // the global record's own
    // The index stays at 1 and now names B, which moved into the deleted record's place.
    EXPECT_EQ(ed_current_mission_resource, 1);

    // The reader's definition owns its picture: it goes with it.
    const u16* own_picture = resource_def_table[0].link_image[0].pixels;
    ASSERT_TRUE(block_is_live(own_picture));
    ed_current_mission_resource = 0;
    host_dialog_script_answer(HOST_ANSWER_YES);
    // A return of 0 does not mean refusal here: the earlier yes for definition 1 returned 1 and
    // this one for definition 0 returns 0. The count below tells whether something was removed.
    EXPECT_EQ(ed_delete_mission_resource(), 0);
    EXPECT_FALSE(block_is_live(own_picture));
    ASSERT_EQ(resource_def_count, 1);
    EXPECT_STREQ(resource_def_table[0].name, "B");
    // One row fewer than before. What remains is row 0, the B object and its part row.
    EXPECT_EQ(object_count, rows - 4);
    EXPECT_EQ(object_table[1].def, 0);
    EXPECT_EQ(object_table[1].id, b_id);

    // The last one: the current index stays inside the list.
    ed_current_mission_resource = 0;
    host_dialog_script_answer(HOST_ANSWER_YES);
    ed_delete_mission_resource();
    EXPECT_EQ(resource_def_count, 0);
    EXPECT_EQ(ed_current_mission_resource, 0);
    host_dialog_script_answer(HOST_ANSWER_YES);
    // Even with a yes waiting, an empty list gives 0 and has nothing to remove.
    EXPECT_EQ(ed_delete_mission_resource(), 0); // an empty list
}

TEST_F(EditorResources, ReloadHandsSharedPicturesToTheMissionCopy) {
    ASSERT_EQ(load(block("A", "")), 0);
    ed_current_global_resource = 0;
    ed_add_mission_resource();
    const u16* picture = resource_def_table[0].link_image[0].pixels;
    // The second load throws away the global list whose record A owned the picture. The mission
    // copy still uses it, so it must survive.
    ASSERT_EQ(load(block("Other", "")), 0); // the next tileset
    EXPECT_TRUE(block_is_live(picture));
    // Ownership passes to the copy, from 0 at the time of the add to 1 now. Without that nobody
    // would free the picture; def_unload_all below does so through this flag.
    EXPECT_EQ(resource_def_table[0].owns_graphics, 1);
    def_unload_all();
    EXPECT_FALSE(block_is_live(picture));
}

} // namespace

}  // namespace editor_resources_test_cpp
