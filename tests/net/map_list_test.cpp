// The multiplayer map list as it is gathered from the mission files, the
// reader of their description lines on good and bad files, and the
// camouflage list's files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/files.h"
#include "media/image.h"
#include "net/map_list.h"
#include "script/screens_fixture.h"
#include "support/harness.h"

namespace map_list_test_cpp {

namespace {

// A picture of one colour.
std::string plain_tga(i32 w, i32 h, u16 colour) { return screens_test::tga(w, h, [colour](i32, i32) { return colour; }); }

// Built anew for each test, but the map list and the camouflage patterns are globals that outlive
// it, so what one test loads has to be released before the next one starts.
class MapList : public testing::Test {
protected:
    TempFolder folder;

    void write(const std::string& relative, const std::string& bytes) const {
        folder.write(relative, bytes);
        // Comes after the write, so that a lookup later in the same test finds the file just
        // added.
        host_files_forget_listings();
    }
    // Runs even when a failed ASSERT ends a test early. Some tests have already freed their list,
    // and others never loaded one, so both calls must also work on empty lists.
    void TearDown() override {
        net_free_map_list();
        net_free_camouflage_textures();
    }
};

TEST_F(MapList, HoldsTheMultiplayerMissionsThatExistInOrder) {
    // Written as 57, 50, 52, so the rising order checked below has to come from the builder and
    // not from the order of writing.
    write("data/missions/miss57.mis", "; the coast\nMISSION_DESC \"Coast_Raid\"\n");
    // Only a keyword at the very start of a line counts, so the tabbed one is passed over; the
    // first match wins over "Second". The picture name ends at the space before "more words".
    write("data/missions/miss50.mis",
          "; a map for two\n/ second comment\n\tMISSION_DESC \"indented, not read\"\n"
          "MISSION_DESC \"Twin_Rivers at dawn\" data\\tgas\\twin.tga more words\r\nMISSION_DESC \"Second\"\n");
    // Has no description line, so its title falls back to its number: "Mission 52".
    write("data/missions/miss52.mis", "PROJECT data\\maps\\b.prj\n");
    // Numbers 49 and 1 have good descriptions and must still be left out; 49 lies just below the
    // lowest map listed here.
    write("data/missions/miss49.mis", "MISSION_DESC \"a campaign mission\"\n");
    write("data/missions/miss01.mis", "MISSION_DESC \"the first\"\n");
    write("data/tgas/twin.tga", plain_tga(20, 10, img_pixel(3, 20, 9)));
    net_build_map_list(300, 90);

    ASSERT_EQ(net_map_list.count, 3);
    const struct {
        i32 number;
        const char* title;
        bool picture;
    } expected[] = {{50, "Twin_Rivers at dawn", true}, {52, "Mission 52", false}, {57, "Coast_Raid", false}};
    for (i32 i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].number);
        const NetMapEntry& e = net_map_list.entries[i];
        EXPECT_EQ(e.number, expected[i].number);
        EXPECT_STREQ(e.title, expected[i].title);
        EXPECT_EQ(e.picture.image.pixels != nullptr, expected[i].picture);
    }
    // The picture keeps its file's 20 pixels; the 300 by 90 given to the builder is stored on the
    // list itself.
    EXPECT_EQ(net_map_list.entries[0].picture.image.width, 20);
    EXPECT_EQ(net_map_list.width, 300);
    EXPECT_EQ(net_map_list.height, 90);

    // The first is chosen; a number without a map chooses the first again.
    EXPECT_EQ(net_selected_map_number(), 50);
    net_select_map_number(57);
    EXPECT_EQ(net_selected_map_number(), 57);
    // 51 falls between two listed maps. As 57 is chosen at this point, getting 50 back shows a
    // real return to the first entry and not a selection left alone.
    net_select_map_number(51);
    EXPECT_EQ(net_selected_map_number(), 50);

    net_free_map_list();
    EXPECT_EQ(net_map_list.count, 0);
    EXPECT_EQ(net_selected_map_number(), 0);
}

TEST_F(MapList, WithoutMapsNothingIsSelected) {
    net_build_map_list(300, 90);
    EXPECT_EQ(net_map_list.count, 0);
    EXPECT_EQ(net_selected_map_number(), 0);
    // With no first entry to fall back on, the selection stays 0.
    net_select_map_number(50);
    EXPECT_EQ(net_selected_map_number(), 0);
}

TEST_F(MapList, TheDescriptionLineIsReadWithinItsBounds) {
    const std::string long_title(300, 'T');
    const std::string long_name(400, 'p');
    const struct {
        const char* what;
        std::string line;
        // Tells whether the keyword was matched, not whether a title was read: a line with missing
        // quotes still gives 1.
        i32 found;
        std::string title;  // what the title holds afterwards ("old" when untouched)
        std::string picture;
    } cases[] = {
        {"title and picture", "MISSION_DESC \"Hill 42\" data\\tgas\\hill.tga", 1, "Hill 42", "data\\tgas\\hill.tga"},
        {"tabs and a line end", "MISSION_DESC\t\"Hill\"\tpic.tga\r\n", 1, "Hill", "pic.tga"},
        {"no picture", "MISSION_DESC \"Hill\"", 1, "Hill", ""},
        {"empty title", "MISSION_DESC \"\" pic.tga", 1, "", "pic.tga"},
        {"no quotes", "MISSION_DESC Hill pic.tga", 1, "old", ""},
        {"one quote", "MISSION_DESC \"Hill pic.tga", 1, "old", ""},
        {"a longer keyword", "MISSION_DESCRIPTION \"Hill\"", 0, "old", ""},
        {"another keyword", "MISSION \"Hill\"", 0, "old", ""},
        {"the keyword alone", "MISSION_DESC", 1, "old", ""},
        {"a title too long is cut to 127", "MISSION_DESC \"" + long_title + "\" p.tga", 1, long_title.substr(0, 127),
         "p.tga"},
        {"a picture name too long is cut", "MISSION_DESC \"Hill\" " + long_name, 1, "Hill",
         long_name.substr(0, NET_MAP_PICTURE_NAME_SIZE - 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Filling both buffers with "old" tells an untouched one from an emptied one: without
        // quotes the title stays "old" while the picture becomes "".
        char title[NET_MAP_TITLE_SIZE] = "old";
        char picture[NET_MAP_PICTURE_NAME_SIZE] = "old";
        EXPECT_EQ(net_parse_map_description_line(c.line.c_str(), title, sizeof title, picture, sizeof picture), c.found);
        EXPECT_EQ(std::string(title), c.title);
        // After a line with another keyword the picture buffer is left unchecked.
        if (c.found) EXPECT_EQ(std::string(picture), c.picture);
    }
}

// The binary case passes its length of 22 because the bytes begin with a zero, which would
// otherwise end the string at once. A picture that can't be found costs only the picture: the
// title "Gone" is kept.
TEST_F(MapList, BadFilesKeepTheNumberedTitle) {
    const struct {
        const char* what;
        std::string bytes;
        std::string title;
    } cases[] = {
        {"empty", "", "Mission 60"},
        {"binary", std::string("\0\x01\xff\xfeMISSION_DESC \"x\"\0", 22), "Mission 60"},
        {"a line longer than the reader's", std::string(2000, 'a') + " MISSION_DESC \"Inside\"\n", "Mission 60"},
        {"no line end", "MISSION_DESC \"Last line\"", "Last line"},
        {"a picture that is not there", "MISSION_DESC \"Gone\" data\\tgas\\gone.tga\n", "Gone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round overwrites the same mission file, so the list is freed at the end of the
        // round and built again from the new bytes.
        write("data/missions/miss60.mis", c.bytes);
        net_build_map_list(200, 50);
        ASSERT_EQ(net_map_list.count, 1);
        EXPECT_EQ(std::string(net_map_list.entries[0].title), c.title);
        EXPECT_EQ(net_map_list.entries[0].picture.image.pixels, nullptr);
        net_free_map_list();
    }
}

// The first six indices follow a fixed order of patterns, 7, 2, 8, 4, 9, 6, in the models folder.
// From 6 on the files lie in gamesave, numbered index plus 4: 6 gives cammo10 and 17 gives
// cammo21. A mask adds "a" to the name. Index 18, a negative one and a huge one give 0 and an
// empty name.
TEST_F(MapList, CamouflageFilesFollowTheListsOrder) {
    const struct {
        i32 index, mask;
        i32 found;
        const char* name;
    } cases[] = {
        {0, 0, 1, "data\\models\\cammo7.tga"},    {1, 0, 1, "data\\models\\cammo2.tga"},
        {2, 1, 1, "data\\models\\cammo8a.tga"},   {3, 0, 1, "data\\models\\cammo4.tga"},
        {4, 0, 1, "data\\models\\cammo9.tga"},    {5, 1, 1, "data\\models\\cammo6a.tga"},
        {6, 0, 1, "data\\gamesave\\cammo10.tga"}, {17, 1, 1, "data\\gamesave\\cammo21a.tga"},
        {18, 0, 0, ""},                           {-1, 0, 0, ""},
        {1 << 30, 0, 0, ""},
    };
    for (const auto& c : cases) {
        char name[IMAGE_PATH_SIZE] = "old";
        EXPECT_EQ(net_camouflage_file(c.index, c.mask, name, sizeof name), c.found) << c.index;
        EXPECT_STREQ(name, c.name) << c.index;
    }
}

// Index 2 would be cammo8, which is never written, so loading ends with a count of 2 although
// cammo4, at index 3, exists. A missing mask doesn't end it: cammo2 still counts.
TEST_F(MapList, TheCamouflageListStopsAtTheFirstMissingPattern) {
    const u16 colours[] = {img_pixel(31, 0, 0), img_pixel(0, 31, 0), img_pixel(0, 0, 31)};
    write("data/models/cammo7.tga", plain_tga(8, 8, colours[0]));
    write("data/models/cammo7a.tga", plain_tga(8, 8, 0x7FFF));
    write("data/models/cammo2.tga", plain_tga(8, 8, colours[1]));  // its mask is missing
    write("data/models/cammo4.tga", plain_tga(8, 8, colours[2]));  // after the gap: not loaded
    // Set away from zero so that the check below proves loading resets it.
    net_camouflage.scroll = 3;
    net_load_camouflage_textures();
    EXPECT_EQ(net_camouflage.count, 2);
    EXPECT_EQ(net_camouflage.scroll, 0);
    // An ASSERT, because the next line reads through this pointer.
    ASSERT_NE(net_camouflage.pattern[1].image.pixels, nullptr);
    EXPECT_EQ(net_camouflage.pattern[1].image.pixels[0], colours[1]);
    EXPECT_NE(net_camouflage.mask[0].image.pixels, nullptr);
    EXPECT_EQ(net_camouflage.mask[1].image.pixels, nullptr);
    EXPECT_EQ(net_camouflage.pattern[2].image.pixels, nullptr);
    net_free_camouflage_textures();
    EXPECT_EQ(net_camouflage.count, 0);
    EXPECT_EQ(net_camouflage.pattern[0].image.pixels, nullptr);
}

}  // namespace

}  // namespace map_list_test_cpp
