// The skirmish sides as a mission load gives them out: each side's army
// (its headquarters and its own definitions), each side's camouflage, and
// the computer's script folder chosen from its headquarters' ground.
#include <cstring>

#include "host/files.h"
#include "map/res_reader.h"
#include "map/skirmish.h"
#include "map/terrain_classes.h"
#include "map/passability.h"
#include "media/sprite.h"
#include "mission_fixture.h"
#include "render3d/cammo.h"
#include "script/script_slots.h"
#include "script/screens_fixture.h"
#include "support/scenario.h"

namespace skirmish_test_cpp {

namespace {

using SkirmishSides = MissionFixture;

// A picture of one colour.
std::string plain_tga(i32 w, i32 h, u16 colour) { return screens_test::tga(w, h, [colour](i32, i32) { return colour; }); }

// Two headquarters markers for the lodgement pass.
std::string markers() {
    return "LODGE HQMarker 1 1000 500 0 0 0 0 0\nEXTRA 0 1 0\nLODGE HQMarker 1 2000 500 0 0 0 0 0\nEXTRA 0 1 0\n";
}

// The player copy (-1 the shared one) of the first definition of that name.
i32 player_of(const char* name) {
    // The first entry of that name wins, so definitions left over from an earlier load would hide
    // the ones just loaded.
    for (i32 d = 0; d < resource_def_count; ++d)
        if (std::strcmp(resource_def_table[d].name, name) == 0) return resource_def_table[d].player;
    // Not -1, which already stands for the shared copy, so a missing definition can't pass for a
    // shared one.
    return -2;
}

TEST_F(SkirmishSides, EachSideStandsAtItsOwnArmysHeadquarters) {
    // One definition for each army. Both name the same parent, so only the side word at the end of
    // the first line tells them apart.
    folder.write("data/missions/miss02.mis",
                 "UNIQUE_RESOURCE UsTank US_SIDE\nLINKEDRESOURCE Root\nEND_RESOURCE\n"
                 "UNIQUE_RESOURCE IlaTank ILA_SIDE\nLINKEDRESOURCE Root\nEND_RESOURCE\n");
    const struct {
        const char* what;
        i32 player_army, computer_army;  // 1 = US
        const char* own;                 // the headquarters with side 1
        const char* other;               // with side 2
        // The player copy each tank should land in: 0 is the human's slot, 1 the computer's. With
        // a US player, UsTank goes to 0 and IlaTank to 1; with an ILA player they swap.
        i32 us_tank_player, ila_tank_player;
    } cases[] = {
        {"a US player", 1, 0, "US_Headquarters", "ILA_Headquarters", 0, 1},
        {"an ILA player", 0, 1, "ILA_Headquarters", "US_Headquarters", 1, 0},
    };
    const i32 defs_before = resource_def_count;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the definitions of the case before. Otherwise player_of would still find the first
        // case's UsTank with player 0 while the second case expects 1.
        resource_def_count = defs_before;
        obj_reset_tables();
        skirmish_active = 1;
        // The armies have to stand in the player table before the mission loads, because the load
        // deals out the definitions by them.
        net_player_table[0].side = c.player_army;
        net_player_table[1].side = c.computer_army;
        EXPECT_EQ(shell_get_player_slot_flag(0), c.player_army);
        EXPECT_EQ(shell_get_player_slot_flag(1), c.computer_army);
        def_load_mission(2);
        EXPECT_EQ(player_of("UsTank"), c.us_tank_player);
        EXPECT_EQ(player_of("IlaTank"), c.ila_tank_player);
        lodge(markers());
        // Exactly one row for each headquarters shows that the two markers were shared out between
        // the sides rather than both going to one.
        const std::vector<i32> own = rows_of(def_find_by_name(c.own));
        const std::vector<i32> other = rows_of(def_find_by_name(c.other));
        ASSERT_EQ(own.size(), 1u);
        ASSERT_EQ(other.size(), 1u);
        // A row number from rows_of indexes both tables, the placement and the live object, and
        // the two must agree on the side.
        EXPECT_EQ(placement_table[own[0]].side, SIDE_OWN);
        EXPECT_EQ(object_table[own[0]].army, SIDE_OWN);
        EXPECT_EQ(placement_table[other[0]].side, SIDE_OTHER);
    }
    // Slots outside the table have no army.
    EXPECT_EQ(shell_get_player_slot_flag(-1), 0);
    EXPECT_EQ(shell_get_player_slot_flag(NET_MAX_PLAYERS), 0);
}

TEST_F(SkirmishSides, EachSideWearsItsPattern) {
    folder.write("data/missions/miss02.mis", "UNIQUE_RESOURCE Common\nLINKEDRESOURCE Root\nEND_RESOURCE\n");
    // These are patterns the player can get from the models folder. Of the extra ones only cammo10
    // is written, so colour 6 finds its picture and colour 7, which asks for cammo11, does not.
    for (const char* name : {"cammo7", "cammo2", "cammo8", "cammo9"})
        folder.write(std::string("data/models/") + name + ".tga", plain_tga(4, 4, img_pixel(20, 10, 5)));
    folder.write("data/gamesave/cammo10.tga", plain_tga(4, 4, img_pixel(5, 10, 20)));
    host_files_forget_listings();
    // Worked through for the player: 7 has no picture of its own and 7 mod 6 is 1, which gives
    // cammo2; 40 mod 6 is 4, which gives cammo9; -5 ends at cammo2 as well, so it counts up to 1
    // instead of staying negative as the C++ remainder would. The computer gets an empty name when
    // its colour is outside the list.
    const struct {
        const char* what;
        i32 player_colour, computer_colour;
        const char* player_pattern;
        const char* computer_pattern;
    } cases[] = {
        {"both there", 2, 6, "data\\models\\cammo8.tga", "data\\gamesave\\cammo10.tga"},
        // The player falls back to the pattern of colour mod 6; the computer
        // keeps its own name, there or not.
        {"extra patterns missing", 7, 7, "data\\models\\cammo2.tga", "data\\gamesave\\cammo11.tga"},
        {"past the list", 40, 40, "data\\models\\cammo9.tga", ""},
        {"below the list", -5, -1, "data\\models\\cammo2.tga", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        skirmish_active = 1;
        net_player_table[0].camouflage = c.player_colour;
        net_player_table[1].camouflage = c.computer_colour;
        def_load_mission(2);
        EXPECT_STREQ(cammo_names[0][0], c.player_pattern);
        EXPECT_STREQ(cammo_names[1][0], c.computer_pattern);
        // The masks beside them: the same name with an "a".
        std::string player_mask = c.player_pattern;
        // Four characters is the length of ".tga", so the letter lands just before the extension:
        // cammo8.tga becomes cammo8a.tga.
        player_mask.insert(player_mask.size() - 4, "a");
        EXPECT_EQ(std::string(cammo_names[0][1]), player_mask);
        EXPECT_NE(cammo_image_table[0][0].image.pixels, nullptr);
        // Only the first case has a picture behind the computer's name. The later cases also show
        // that the picture loaded by the first one does not linger in the slot.
        EXPECT_EQ(cammo_image_table[1][0].image.pixels != nullptr, std::strcmp(c.computer_pattern, "data\\gamesave\\cammo10.tga") == 0);
    }
    for (i32 slot = 0; slot < 2; ++slot) {
        tex_set_cammo_names("", "", slot);
        tex_reload_cammo_texture(slot);
    }
}

class SkirmishFolder : public testing::Test {
protected:
    Scenario world{7};
    void SetUp() override { world.flat_map(4, 4, TERRAIN_HARD_DIRT); }
    void TearDown() override {
        // Zoom and folder index are globals that outlive the test, so they go back to their
        // defaults here.
        mission_zoom = 1.0f;
        skirmish_folder_index = 0;
    }
};

TEST_F(SkirmishFolder, ZoomThenOpenWaterChooseTheComputersScripts) {
    // The first case has both another zoom and open water and still expects folder 1, so the zoom
    // is decided before the water is looked at.
    const struct {
        const char* what;
        f32 zoom;
        bool sea;
        i32 folder;
    } cases[] = {
        {"a map at another zoom", 2.0f, true, 1},
        {"zoomed out, without water", 0.5f, false, 1},
        {"open water in reach", 1.0f, true, 3},
        {"land only", 1.0f, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Lays dirt over the whole map again; without it the last case, land only, would still
        // meet the ocean of the case before it.
        world.flat_map(4, 4, TERRAIN_HARD_DIRT);
        if (c.sea) world.paint_rect(25, 0, 39, 39, TERRAIN_OCEAN);
        // The grid is built from the terrain, so it has to follow the painting.
        path_create_grid();
        mission_zoom = c.zoom;
        // 5 is none of the expected answers, so even an expected 0 proves that the call wrote the
        // index.
        skirmish_folder_index = 5;
        shell_choose_skirmish_script_folder(400, 400);
        EXPECT_EQ(skirmish_folder_index, c.folder);
        EXPECT_STREQ(skirmish_folder_table[skirmish_folder_index], c.folder == 1 ? "BigBoys" : c.folder == 3 ? "seaoffa" : "Standard");
        shell_reset_skirmish_script_folder();
        EXPECT_STREQ(skirmish_folder_table[skirmish_folder_index], "Standard");
    }
}

}  // namespace

}  // namespace skirmish_test_cpp
