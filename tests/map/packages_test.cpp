/*
 * Feeds small mission texts to the definition reader and checks the packages, build lists and
 * build rows it leaves in global tables. Text goes through a temporary file into def_parse_file,
 * which is run for pass 0 or pass 1, and whatever it prints to stderr comes back for checking.
 * Names are stored as text first and turned into indices later: package entries when pass 1
 * starts, build rows at the end of each pass. Because the tables are shared by the whole program,
 * they are emptied around each test, and a test that needs pass 1 runs pass 0 before it.
 */
#include "map/packages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "map/res_reader.h"
#include "net/net_state.h"
#include "sim/resource_defs.h"
#include "support/harness.h"
#include "ui/package_table.h"

namespace packages_test_cpp {

namespace {

class Packages : public ::testing::Test {
  protected:
    // The tables outlive a test, so counts such as PACKAGE_RESERVED + 1 hold just because
    // everything is emptied here first.
    void SetUp() override {
        def_unload_all();
        hud_reset_package_tables();
        def_reset_build_lists();
        net_state = NET_STATE_OFF;
    }
    void TearDown() override {
        hud_reset_package_tables();
        def_unload_all();
    }
    // Reads text as a mission file in the given pass; returns what the
    // reader wrote to stderr.
    std::string parse(const std::string& text, i32 pass = 0) {
        // The file is written with forward slashes and opened under the game's backslash spelling;
        // both name the same file in the temporary folder. Each call overwrites the text of the
        // one before.
        folder.write("data/maps/test.mis", text);
        ::testing::internal::CaptureStderr();
        def_parse_file("data\\maps\\test.mis", pass);
        return ::testing::internal::GetCapturedStderr();
    }
    // A definition the lookups find by name; flagged ones are what build
    // rows resolve to directly.
    i32 define(const char* name, i32 flagged) {
        // Skipping index 0 keeps it free as the answer for a name that was not found, so the first
        // definition of a test gets index 1.
        if (resource_def_count == 0) resource_def_count = 1;  // index 0 means none
        const i32 d = resource_def_count++;
        resource_def_table[d] = ResourceDef{};
        // The copy has no length check, so callers must pass a name that fits the record's field.
        std::strcpy(resource_def_table[d].name, name);
        resource_def_table[d].anim_set = flagged;
        return d;
    }

    TempFolder folder;
};

TEST_F(Packages, PackageBlockFillsItsSlot) {
    // Underscores in the package name become blanks. The description holds a backslash and an n as
    // two characters in the file, and the reader turns them into a blank and a line break.
    EXPECT_EQ(parse("PACKAGE_RESOURCE Tank_Platoon LAND\n"
                    "TERRAIN LANDORSEA\n"
                    "DESC \"Four tanks\\nand a leader\"\n"
                    "SHORTNAME \"Tanks\"\n"
                    "ENTRY Tank 5 PRIMARY GROUND ATTACK\n"
                    "ENTRY Tank 3 SUBORDINATE PLANE AIRSUPPLY\n"
                    "ENTRY Jeep\n"
                    "ENTRY Scout 2 CHILD HELICOPTER RECON\n"
                    "END_RESOURCE\n"),
              "");
    // The first PACKAGE_RESERVED slots are set aside, so the first package read lands right behind
    // them.
    ASSERT_EQ(package_count, PACKAGE_RESERVED + 1);
    const Package& p = package_table[PACKAGE_RESERVED];
    EXPECT_STREQ(p.name, "Tank Platoon");
    EXPECT_EQ(p.package_class, 1);
    EXPECT_EQ(p.terrain, 3);
    ASSERT_NE(p.description, nullptr);
    EXPECT_STREQ(p.description, "Four tanks \nand a leader");
    ASSERT_NE(p.short_name, nullptr);
    EXPECT_STREQ(p.short_name, "Tanks");
    ASSERT_EQ(p.entry_count, 4);
    // The Jeep line has no words after the unit. It takes count 3 and the subordinate role from
    // the line before, but not its plane or its order 3: those fall back to ground and 1.
    struct Expect {
        const char* unit;
        i32 count, role, transport, order;
    } expect[] = {
        {"Tank", 1, PACKAGE_ROLE_PRIMARY, PACKAGE_BY_GROUND, 1},       // a leader is always one
        {"Tank", 3, PACKAGE_ROLE_SUBORDINATE, PACKAGE_BY_PLANE, 3},    // AIRSUPPLY before SUPPLY
        {"Jeep", 3, PACKAGE_ROLE_SUBORDINATE, PACKAGE_BY_GROUND, 1},   // count and role word kept
        {"Scout", 2, PACKAGE_ROLE_CHILD, PACKAGE_BY_HELICOPTER, 4},
    };
    for (i32 i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(p.entries[i].unit, expect[i].unit);
        // -1 says the name has not been looked up yet; a failed lookup gives 0 instead.
        EXPECT_EQ(p.entries[i].def, -1);
        EXPECT_EQ(p.entries[i].count, expect[i].count);
        EXPECT_EQ(p.entries[i].role, expect[i].role);
        EXPECT_EQ(p.entries[i].transport, expect[i].transport);
        EXPECT_EQ(p.entries[i].order, expect[i].order);
    }
}

TEST_F(Packages, WordTablesFirstHitDecides) {
    // Several words contain others: PCKCHILD and CHILDLODGE both hold CHILD, and AIRSUPPLY holds
    // SUPPLY, yet each must give its own value. In the last row NAVY gives class -1, NOBODY gives
    // no role, and WANDER gives 1, the order an entry without an order word gets too.
    struct Case {
        const char* class_word;
        i32 package_class;
        const char* role;
        i32 role_value;
        const char* order;
        i32 order_value;
    } cases[] = {
        {"AIRSUPPLY", 3, "PCKCHILD", PACKAGE_ROLE_PCKCHILD, "SUPPLY", 18},
        {"SEA", 2, "CHILDLODGE", PACKAGE_ROLE_CHILDLODGE, "ASSIGNLODGMENT", 32},
        {"SPECOPS", 4, "PCKLODGE", PACKAGE_ROLE_PCKLODGE, "DROP", 12},
        {"BUILDING", 18, "TRANSPORT", PACKAGE_ROLE_TRANSPORT, "FIRE", 30},
        {"NAVY", -1, "NOBODY", PACKAGE_ROLE_NONE, "WANDER", 1},
    };
    std::string text;
    for (const Case& c : cases)
        text += std::string("PACKAGE_RESOURCE P ") + c.class_word + "\nENTRY U 1 " + c.role + " GROUND " + c.order +
                "\nEND_RESOURCE\n";
    EXPECT_EQ(parse(text), "");
    // The five blocks share the name P and still take five slots; reading does not merge equal
    // names.
    ASSERT_EQ(package_count, PACKAGE_RESERVED + 5);
    for (i32 i = 0; i < 5; ++i) {
        SCOPED_TRACE(cases[i].class_word);
        const Package& p = package_table[PACKAGE_RESERVED + i];
        EXPECT_EQ(p.package_class, cases[i].package_class);
        EXPECT_EQ(p.entries[0].role, cases[i].role_value);
        EXPECT_EQ(p.entries[0].order, cases[i].order_value);
    }
}

TEST_F(Packages, BlockWithoutEntriesLeavesItsSlotAndEntriesStopAtTwenty) {
    // The block without entries gives its slot back at its end, so the next block must find that
    // slot cleared and not inherit the description.
    std::string text = "PACKAGE_RESOURCE Empty LAND\nDESC \"nothing\"\nEND_RESOURCE\n"
                       "PACKAGE_RESOURCE Full AIR\n";
    // Five entries more than fit: U0 to U19 are kept and the rest dropped without a message.
    for (i32 i = 0; i < 25; ++i) text += "ENTRY U" + std::to_string(i) + " 1 FOLLOWER\n";
    text += "END_RESOURCE\n";
    EXPECT_EQ(parse(text), "");
    ASSERT_EQ(package_count, PACKAGE_RESERVED + 1);
    const Package& p = package_table[PACKAGE_RESERVED];
    EXPECT_STREQ(p.name, "Full");
    EXPECT_EQ(p.entry_count, PACKAGE_ENTRY_MAX);
    EXPECT_STREQ(p.entries[PACKAGE_ENTRY_MAX - 1].unit, "U19");
    // The entry-less block's description went with the slot it gave up.
    EXPECT_EQ(p.description, nullptr);
}

TEST_F(Packages, FindComparesFromTheFirstRealSlotWithBlanksForUnderscores) {
    parse("PACKAGE_RESOURCE Recon_Team LAND\nENTRY Scout 1\nEND_RESOURCE\n");
    // A writable array, so that a lookup which replaced the underscores in place would be caught
    // by the check below.
    char name[] = "Recon_Team";
    EXPECT_EQ(hud_find_package_by_name(name), PACKAGE_RESERVED);
    EXPECT_STREQ(name, "Recon_Team");  // the caller's text is not changed
    char spaced[] = "Recon Team";
    EXPECT_EQ(hud_find_package_by_name(spaced), PACKAGE_RESERVED);
    char too_long[PACKAGE_NAME_SIZE + 8];
    // Fills all but the last byte, giving a name of PACKAGE_NAME_SIZE + 7 characters. The lookup
    // must answer 0 for a name longer than a slot can hold.
    std::memset(too_long, 'x', sizeof too_long - 1);
    too_long[sizeof too_long - 1] = '\0';
    EXPECT_EQ(hud_find_package_by_name(too_long), 0);
    char blank[] = "";
    EXPECT_EQ(hud_find_package_by_name(blank), 0);  // the reserved blanks never match
    char other[] = "Nobody";
    EXPECT_EQ(hud_find_package_by_name(other), 0);
    hud_reset_package_tables();
    EXPECT_EQ(package_count, PACKAGE_RESERVED);
    EXPECT_EQ(hud_find_package_by_name(name), 0);
}

TEST_F(Packages, EntriesResolveAtTheStartOfTheLodgementPass) {
    const i32 tank = define("Tank", 0);
    // The second entry of Good names the package itself with a package role, so it is not looked
    // up among the definitions and must not make the package unusable. Ghost is a unit role with
    // no definition behind it, and that one miss spoils the whole of Bad.
    const std::string text = "PACKAGE_RESOURCE Good LAND\nENTRY Tank 1 PRIMARY\nENTRY Good 1 PCKCHILD\n"
                             "END_RESOURCE\n"
                             "PACKAGE_RESOURCE Bad LAND\nENTRY Tank 1 PRIMARY\nENTRY Ghost 2 CHILD\n"
                             "END_RESOURCE\n";
    parse(text);
    EXPECT_EQ(package_table[PACKAGE_RESERVED].entries[0].def, -1);
    // The same text is read again for pass 1; the entries left at -1 by pass 0 are resolved now.
    parse(text, 1);
    const Package& good = package_table[PACKAGE_RESERVED];
    const Package& bad = package_table[PACKAGE_RESERVED + 1];
    EXPECT_EQ(good.entries[0].def, tank);
    EXPECT_EQ(good.entries[1].def, -1);  // names a package, not a unit
    EXPECT_EQ(good.usable, 1);
    EXPECT_EQ(bad.entries[0].def, tank);
    // 0 means looked up and not found, as opposed to the -1 of an entry that needs no lookup.
    EXPECT_EQ(bad.entries[1].def, 0);
    EXPECT_EQ(bad.usable, 0);
}

TEST_F(Packages, BuildListsReadTheirRows) {
    // Neither the ArtilleryB row nor the unknown word FOO leaves a row or a message. Factory
    // therefore has four rows, 0 to 3, and Yard starts at row 4.
    EXPECT_EQ(parse("BUILD_LIST Factory\n"
                    "BUILDRESOURCE Tank BUILD 300 1 Jeep 2 Scout\n"
                    "BUILDRESOURCE US_ArtilleryB BUILD 500\n"
                    "BUILDRESOURCE Heli A_BUILD 700\n"
                    "FOO bar\n"
                    "BUILDRESOURCE Boat W_SPAWNED 100\n"
                    "BUILDRESOURCE Plane BUILDING 100\n"
                    "END_RESOURCE\n"
                    "BUILD_LIST Yard\n"
                    "BUILDRESOURCE Truck REPAIR 50\n"
                    "END_RESOURCE\n"
                    "BUILD_LIST Factory\n"
                    "END_RESOURCE\n"),
              "");
    ASSERT_EQ(build_list_count, 3);
    ASSERT_EQ(build_row_count, 5);  // the ArtilleryB line is not counted
    EXPECT_EQ(build_list_table[0].first_row, 0);
    EXPECT_EQ(build_list_table[0].row_count, 4);
    EXPECT_EQ(build_list_table[1].first_row, 4);
    EXPECT_EQ(build_list_table[1].row_count, 1);
    // A second list of the same name is stored as a list of its own, while the lookup keeps
    // returning the first.
    EXPECT_EQ(build_list_table[2].row_count, 0);
    EXPECT_EQ(def_find_build_list("Factory"), 0);  // the first of two
    EXPECT_EQ(def_find_build_list("Yard"), 1);
    // Names are compared with case, and -1 means no such list, because 0 is a valid index here.
    EXPECT_EQ(def_find_build_list("yard"), -1);
    struct Expect {
        const char* unit;
        i32 kind, value;
    } expect[] = {{"Tank", BUILD_KIND_BUILD, 300},
                  {"Heli", BUILD_KIND_A_BUILD, 700},
                  {"Boat", BUILD_KIND_W_SPAWNED, 100},
                  {"Plane", BUILD_KIND_BUILD, 100},  // kinds are exact words
                  {"Truck", BUILD_KIND_REPAIR, 50}};
    // BUILDING is not one of the kinds, and its row falls back to BUILD_KIND_BUILD instead of
    // being dropped.
    for (i32 i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(build_row_table[i].unit, expect[i].unit);
        EXPECT_EQ(build_row_table[i].kind, expect[i].kind);
        EXPECT_EQ(build_row_table[i].value, expect[i].value);
    }
    EXPECT_EQ(build_row_table[0].pairs[1].value, 2);
    EXPECT_STREQ(build_row_table[0].pairs[1].name, "Scout");
    EXPECT_STREQ(build_row_table[1].pairs[0].name, "");  // cleared, not left from the line before
    // A new mission load starts with no lists.
    parse("");
    // Pass 0 clears the lists even when the text is empty.
    EXPECT_EQ(build_list_count, 0);
    EXPECT_EQ(build_row_count, 0);
}

TEST_F(Packages, RowsResolveToFlaggedDefinitionsThenPackagesAtTheEndOfEachPass) {
    // Defined first, so it has index 1, which the end of the test relies on.
    define("Plain", 0);
    const i32 flagged = define("Flagged", 1);
    const std::string text = "PACKAGE_RESOURCE Air_Wing AIR\nENTRY Plain 1\nEND_RESOURCE\n"
                             "BUILD_LIST Base\n"
                             "BUILDRESOURCE Flagged BUILD 1 1 Air_Wing 2 Plain 3 Flagged 4 Nothing\n"
                             "END_RESOURCE\n";
    parse(text);
    const BuildRow& row = build_row_table[0];
    EXPECT_EQ(row.resolved_unit, flagged);
    // The added bit tells a package index from a definition index, as both share the one field.
    EXPECT_EQ(row.pairs[0].resolved, PACKAGE_RESERVED | BUILD_PACKAGE_BIT);
    EXPECT_EQ(row.pairs[1].resolved, 0);  // a definition without the flag is no build choice
    EXPECT_EQ(row.pairs[2].resolved, flagged);
    EXPECT_EQ(row.pairs[3].resolved, 0);
    // Pairs beyond those on the line resolve to 0 as well, so a reader of the row can treat 0 as
    // no choice.
    EXPECT_EQ(row.pairs[7].resolved, 0);
    // A definition flagged after pass 0 is picked up when the next pass ends.
    resource_def_table[1].anim_set = 1;
    // Pass 1 keeps the rows of pass 0 and resolves them again, so an empty text is enough to pick
    // up the new flag.
    parse("", 1);
    EXPECT_EQ(build_row_table[0].pairs[1].resolved, 1);
}

TEST_F(Packages, OverlongNamesAndSurplusListsAreSkippedWithAMessage) {
    const std::string long32(32, 'x');
    const std::string long48(48, 'y');
    std::string text = "PACKAGE_RESOURCE " + long48 + " LAND\nENTRY Tank 1\nEND_RESOURCE\n" +  // line 1
                       "PACKAGE_RESOURCE Fine LAND\nENTRY " + long32 + " 1\nENTRY Tank 1\nEND_RESOURCE\n" +  // 5
                       "BUILD_LIST " + long32 + "\nBUILDRESOURCE Tank BUILD 1\nEND_RESOURCE\n" +  // line 8
                       "BUILD_LIST Ok\nBUILDRESOURCE Tank BUILD 1 1 " + long32 + "\n" +  // line 12
                       "BUILDRESOURCE Jeep BUILD 1\nEND_RESOURCE\n";
    for (i32 i = 0; i < BUILD_LIST_MAX + 1; ++i) text += "BUILD_LIST L" + std::to_string(i) + "\nEND_RESOURCE\n";
    const std::string messages = parse(text);
    EXPECT_NE(messages.find("test.mis line 1:"), std::string::npos) << messages;
    EXPECT_NE(messages.find("test.mis line 5:"), std::string::npos) << messages;
    EXPECT_NE(messages.find("test.mis line 8:"), std::string::npos) << messages;
    EXPECT_NE(messages.find("test.mis line 12:"), std::string::npos) << messages;
    // Ok and L0 to L(BUILD_LIST_MAX - 2) fill the table, so the first list without room is
    // L(BUILD_LIST_MAX - 1).
    const i32 surplus_line = 15 + 2 * (BUILD_LIST_MAX - 1);
    EXPECT_NE(messages.find("line " + std::to_string(surplus_line) + ":"), std::string::npos) << messages;
    ASSERT_EQ(package_count, PACKAGE_RESERVED + 1);
    EXPECT_STREQ(package_table[PACKAGE_RESERVED].name, "Fine");
    // An overlong unit name costs the package that one entry, whereas an overlong package name
    // costs the whole block.
    EXPECT_EQ(package_table[PACKAGE_RESERVED].entry_count, 1);
    EXPECT_EQ(build_list_count, BUILD_LIST_MAX);
    EXPECT_STREQ(build_list_table[0].name, "Ok");
    EXPECT_EQ(build_list_table[0].row_count, 1);
    // One overlong pair name drops its entire row, so the Jeep row becomes row 0. The row under
    // the rejected list must not turn up here either.
    EXPECT_STREQ(build_row_table[0].unit, "Jeep");
    EXPECT_STREQ(build_list_table[BUILD_LIST_MAX - 1].name, ("L" + std::to_string(BUILD_LIST_MAX - 2)).c_str());
}

}  // namespace

}  // namespace packages_test_cpp
