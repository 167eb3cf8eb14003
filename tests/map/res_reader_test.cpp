// The reader's lines, passes, header keywords and unit voice table.
#include <algorithm>
#include <cstring>

#include "ai/unit_state.h"
#include "res_fixture.h"
#include "media/sprite.h"

namespace res_reader_test_cpp {

namespace {

using Reader = ResFixture;

TEST_F(Reader, HeaderKeywordsOfAMissionLoad) {
    parse("MENUPAGE mnd\\m01.dmt\n"
          "NIGHTMISSION 1\n"
          "TILESET 2\n"
          "MISSIONZOOM 0.5\n"
          "MISSION_DESC \"Take the bridge\"\n"
          "FCAMERA 3\nECAMERA 4\nGCAMERA 5\n"
          "PROJECT data\\maps\\demo.prj\n");
    EXPECT_STREQ(mission_menu_page, "mnd\\m01.dmt");
    EXPECT_EQ(night_mission, 1);
    EXPECT_EQ(mission_tileset, 2);
    EXPECT_EQ(mission_zoom, 0.5f);
    // The line is kept whole, with its keyword and quotes.
    EXPECT_STREQ(mission_description, "MISSION_DESC \"Take the bridge\"");
    EXPECT_EQ(mission_description_present, 1);
    EXPECT_EQ(camera_fix_f, 3);
    EXPECT_EQ(camera_fix_e, 4);
    EXPECT_EQ(camera_fix_g, 5);
    EXPECT_STREQ(mission_project_path, "data\\maps\\demo.prj");
    // The picture's path is the project's path with the extension exchanged for .TGA.
    EXPECT_STREQ(mission_project_picture, "data\\maps\\demo.TGA");

    parse("USER_TILESET 3\nPROJECT data\\my.maps\\demo\n");
    EXPECT_EQ(mission_tileset, 3);
    EXPECT_EQ(mission_description_present, 0);  // cleared by every mission load
    // The dot in the folder name is not taken for the start of an extension, so .TGA is added at
    // the end.
    EXPECT_STREQ(mission_project_picture, "data\\my.maps\\demo.TGA");
}

// At the top level a keyword must match as a whole word, unlike ICON inside a block, which is
// found within a longer word.
TEST_F(Reader, TopLevelTestsAreExact) {
    // The fixture does not reset these two, so they are set here to keep values from other tests
    // out.
    night_mission = 0;
    camera_fix_f = 0;
    parse("NIGHTMISSIONX 1\nFCAMERA2 7\n MISSIONZOOM 2\n");
    EXPECT_EQ(night_mission, 0);
    EXPECT_EQ(camera_fix_f, 0);
    EXPECT_EQ(mission_zoom, 2.0f);  // leading blanks are no comment
}

TEST_F(Reader, CommentsAndControlCharacters) {
    night_mission = 0;
    parse("; NIGHTMISSION 1\n/NIGHTMISSION 2\n\tNIGHTMISSION 3\n\nNIGHTMISSION 4\r\n");
    EXPECT_EQ(night_mission, 4);
}

TEST_F(Reader, LongLinesGoOnAsTheNextLine) {
    // 255 characters fill the buffer, the rest is read as a line of its own.
    const std::string head = "MISSION_DESC " + std::string(255 - 13, 'a');
    night_mission = 0;
    parse(head + "NIGHTMISSION 6\n");
    EXPECT_EQ(std::strlen(mission_description), 255u);
    EXPECT_EQ(night_mission, 6);
}

TEST_F(Reader, PlayerLoadReadsOnlyTheDescriptionAndBlocks) {
    // A host loading for slot 1 reads the file for another player, and the mission's own settings
    // must stay as they are. The values set below differ from those in the text, so a line that
    // was read would show.
    net_state = NET_STATE_HOST;
    local_player_slot = 1;
    camera_fix_f = 0;
    mission_zoom = 3.0f;
    parse("MISSION_DESC \"x\"\nFCAMERA 9\nMISSIONZOOM 4\n" + block("Unit", "", "US_SIDE"));
    EXPECT_EQ(mission_description_present, 1);
    EXPECT_EQ(camera_fix_f, 0);
    EXPECT_EQ(mission_zoom, 3.0f);
    EXPECT_GT(def_find_by_name("Unit"), 0);
}

TEST_F(Reader, ZoomIsResetByTheLodgementPassInSinglePlayOnly) {
    parse("MISSIONZOOM 0.5\n");
    // The text is empty, so the change comes from the pass itself and not from a line.
    parse("", 1);
    EXPECT_EQ(mission_zoom, 1.0f);
    net_state = NET_STATE_HOST;
    local_player_slot = 1;
    mission_zoom = 0.5f;
    parse("", 1);
    EXPECT_EQ(mission_zoom, 0.5f);
}

TEST_F(Reader, SideOfTheMissionNumber) {
    // The numbers on both sides of each border: 30 to 49 set the flag, 29 and 50 do not.
    for (i32 n : {29, 30, 49, 50}) {
        current_mission_number = n;
        parse("");
        EXPECT_EQ(player_side_flag, n >= 30 && n <= 49) << n;
    }
}

// Every load may move the definitions, so the production pairs that the unit
// services keep are looked up afresh afterwards.
TEST_F(Reader, ALoadForgetsTheProductionPairs) {
    secondary_building_pairs_ready = 1;
    parse("");
    EXPECT_EQ(secondary_building_pairs_ready, 0);
}

TEST_F(Reader, MissingFileStillEndsThePass) {
    def_parse_file("data\\maps\\none.res", 0);
    EXPECT_EQ(current_cammo_slot, -1);
    EXPECT_EQ(mission_zoom, 1.0f);
}

class Voices : public ResFixture {
protected:
    void SetUp() override {
        ResFixture::SetUp();
        // The file has to exist, because a voice line naming a missing one fills no cell.
        folder.write("data/sounds/v.vag", "QVAG");
    }
    // The line for voice class c and response kind k.
    static std::string line(const char* keyword, i32 c, i32 k) {
        return std::string(keyword) + " data\\sounds\\v.vag " + unit_voice_class_names[c] + " " +
               unit_voice_category_names[k] + "\n";
    }
};

// A cell holds four samples, so the fifth line for the same class and kind does not raise its
// count. Voice samples are numbered from 80 in the order they are accepted.
TEST_F(Voices, LinesFillTheirCellsInTurn) {
    std::string text;
    for (i32 i = 0; i < 5; ++i) text += line("COMMANDSOUNDEFX", 3, 1);
    text += "COMMANDSOUNDEFX data\\sounds\\v.vag TANKS MOVE_RESPONSE\n";
    text += "COMMANDSOUNDEFX data\\sounds\\missing.vag AIR EVADE\n";
    text += line("COMMANDSOUNDEFX_ILA", 1, 0);
    parse(text);
    const UnitVoiceEntry& cell = unit_voice_table[3][1];
    EXPECT_EQ(cell.count, 4);
    EXPECT_EQ(cell.samples[0], 80);
    EXPECT_EQ(cell.samples[3], 83);
    EXPECT_EQ(unit_voice_table[1][3].count, 0);
    EXPECT_EQ(unit_voice_table[1][0].count, 0);  // the other side's voices
}

TEST_F(Voices, TheOtherSidesKeyword) {
    // 31 lies within 30 to 49, so the load picks the other side, and now the _ILA line counts
    // while the plain one is passed over. It must be set before the parse, which works out the
    // side.
    current_mission_number = 31;
    parse(line("COMMANDSOUNDEFX", 0, 0) + line("COMMANDSOUNDEFX_ILA", 2, 2));
    EXPECT_EQ(unit_voice_table[0][0].count, 0);
    EXPECT_EQ(unit_voice_table[2][2].count, 1);
}

TEST_F(Voices, IndexesSkipTheGapAndStopBeforeTheTaunt) {
    std::string text;
    // Four lines go to each cell, and 44 cover the 11 classes of one kind. No cell overflows
    // within 160 lines, so only the supply of sample numbers can stop them.
    for (i32 n = 0; n < 160; ++n) text += line("COMMANDSOUNDEFX", n / 4 % 11, n / 44);
    testing::internal::CaptureStderr();
    parse(text);
    const std::string err = testing::internal::GetCapturedStderr();
    // The 49th accepted line takes 148; the 155th takes 254, the last one.
    i32 highest = 0, count = 0;
    bool seen_148 = false;
    for (auto& c : unit_voice_table)
        for (UnitVoiceEntry& e : c)
            for (i32 s = 0; s < e.count; ++s) {
                ++count;
                highest = std::max(highest, e.samples[s]);
                EXPECT_FALSE(e.samples[s] >= 128 && e.samples[s] < 148);
                seen_148 |= e.samples[s] == 148;
            }
    EXPECT_EQ(count, 155);
    EXPECT_EQ(highest, 254);
    EXPECT_TRUE(seen_148);
    EXPECT_NE(err.find("t.res line 156"), std::string::npos) << err;
}

TEST_F(Voices, ANewMissionEmptiesTheTable) {
    parse(line("COMMANDSOUNDEFX", 4, 4));
    ASSERT_EQ(unit_voice_table[4][4].count, 1);
    parse("");
    EXPECT_EQ(unit_voice_table[4][4].count, 0);
    EXPECT_EQ(unit_voice_table[4][4].samples[0], 0);
}

// Only 70 is accepted. 0, 255, 258 and a negative number are refused, and so is a line without a
// number.
TEST_F(Reader, SoundEffectIndexesOutsideTheTableAreSkipped) {
    folder.write("data/sounds/v.vag", "QVAG");
    testing::internal::CaptureStderr();
    parse("SOUNDEFX data\\sounds\\v.vag 0\nSOUNDEFX data\\sounds\\v.vag 258\n"
          "SOUNDEFX data\\sounds\\v.vag -4\nSOUNDEFX data\\sounds\\v.vag 255\n"
          "SOUNDEFX data\\sounds\\v.vag 70\nSOUNDEFX data\\sounds\\v.vag\n");
    const std::string err = testing::internal::GetCapturedStderr();
    for (const char* at : {"line 1:", "line 2:", "line 3:", "line 4:", "line 6:"})
        EXPECT_NE(err.find(at), std::string::npos) << at << "\n" << err;
    EXPECT_EQ(err.find("line 5:"), std::string::npos) << err;
}

TEST_F(Reader, CammoTextureSlotIsBounded) {
    testing::internal::CaptureStderr();
    parse("CAMMOTEXTURE a.tga b.tga 4\nCAMMOTEXTURE a.tga b.tga 3\n");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("line 1:"), std::string::npos) << err;
    EXPECT_EQ(err.find("line 2:"), std::string::npos) << err;
}

// Here the keywords are found inside longer words, so XMENUPAGEX and MYPROJECT count.
// MISSION_DESCX must still leave the description alone, and NIGHTMISSION is not read.
TEST_F(Reader, HeaderReaderTakesOnlyItsThreeKeywords) {
    folder.write("data/missions/miss07.fis",
                 "; header\nXMENUPAGEX mnd\\h.dmt\nMISSION_DESC \"Night raid\"\nNIGHTMISSION 1\n"
                 "MYPROJECT data\\maps\\raid.prj\nMISSION_DESCX ignored\n");
    night_mission = 0;
    mission_description_present = 0;
    def_read_mission_header("data\\missions\\miss07.fis");
    EXPECT_STREQ(mission_menu_page, "mnd\\h.dmt");
    EXPECT_STREQ(mission_description, "MISSION_DESC \"Night raid\"");
    EXPECT_EQ(mission_description_present, 1);
    EXPECT_STREQ(mission_project_path, "data\\maps\\raid.prj");
    EXPECT_STREQ(mission_project_picture, "data\\maps\\raid.TGA");
    EXPECT_EQ(night_mission, 0);
}

TEST(QuotedLength, StopsAtTheQuoteOrTheEndOfTheLine) {
    char text[64] = "two\\nlines\" rest";
    // The text is changed in place: the two characters of the written \n become a blank and a real
    // line break, so the length up to the quote stays 10.
    EXPECT_EQ(page_quoted_length(text), 10);
    EXPECT_EQ(std::memcmp(text, "two \nlines", 10), 0);
    char open[64] = "no closing quote\n";
    EXPECT_EQ(page_quoted_length(open), 16);
    char empty[4] = "";
    EXPECT_EQ(page_quoted_length(empty), 0);
    std::string big(600, 'x');
    // Without a quote or line end the count stops at 512, even though the text is 600 long.
    EXPECT_EQ(page_quoted_length(big.data()), 512);
}

}  // namespace

}  // namespace res_reader_test_cpp
