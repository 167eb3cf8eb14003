// Loading a mission for play: the demo mission on the demo map, its header
// and trigger files, the per-player loads, and the description refresh.
#include <cstring>

#include "ai/state_codes.h"
#include "map/map_project.h"
#include "map/packages.h"
#include "map/sector_files.h"
#include "map/terrain.h"
#include "mission_fixture.h"
#include "host/files.h"
#include "platform/files.h"
#include "script/triggers.h"
#include "shell/mission_loop.h"
#include "ui/package_table.h"
#include "ui/packages.h"

namespace mission_load_test_cpp {

namespace {

class MissionLoad : public MissionFixture {
protected:
    void SetUp() override {
        MissionFixture::SetUp();
        resource_def_count = 0;  // the demo mission brings every definition it uses
    }
    // The demo map's load fills the terrain store and the remap tables;
    // other tests expect them clear.
    void TearDown() override {
        map_reset_terrain_store();
        clear_map_tables();
        map_cell_file_name[0] = map_lodgement_file_name[0] = '\0';
        map_sector_file_name[0] = map_tile_file_name[0] = map_overlay_file_name[0] = '\0';
        mission_lodged_object_count = 0;
        MissionFixture::TearDown();
    }
    // The mission loop's order: definitions and header, the map with its
    // static objects, then the lodgement pass.
    void start_demo_mission() {
        ASSERT_TRUE(copy_demo_data(folder.root()));
        load_mission_world(1);
        testing::internal::CaptureStderr();
        shell_build_mission_world();
        messages = testing::internal::GetCapturedStderr();
    }
    i32 count_named(const char* name, i32 side) const {
        const i32 def = def_find_by_name(name);
        i32 n = 0;
        for (i32 r = static_object_count; r < object_count; ++r)
            n += !obj_row_is_free(r) && object_table[r].def == def && def > 0 && placement_table[r].side == side;
        return n;
    }
    i32 row_with_id(i32 id) const {
        for (i32 r = static_object_count; r < object_count; ++r)
            if (!obj_row_is_free(r) && object_table[r].id == id) return r;
        return -1;
    }
    std::string messages;
};

// The I.L.A. tank, boat, barracks and plane run command scripts beside
// their orders: the EXTRA line's mode and number, the secondary process.
TEST_F(MissionLoad, TheDemoMissionTiesItsScriptsToTheirObjects) {
    start_demo_mission();
    const struct {
        i32 id, number;
    } scripted[] = {{0x80000B, 1}, {0x800010, 2}, {0x8000F0, 3}, {0x80000F, 4}};
    for (const auto& s : scripted) {
        const i32 row = row_with_id(s.id);
        ASSERT_GT(row, 0) << s.id;
        const ObjectRecord& o = object_table[row];
        EXPECT_EQ(o.script_mode, SCRIPT_MODE_RUN_C2) << s.id;
        EXPECT_EQ(o.script_number, s.number) << s.id;
        EXPECT_EQ(o.script_flags, SCRIPT_FLAG_HAS_SCRIPT) << s.id;
        EXPECT_EQ(o.secondary_process, ai_state_run_command_script) << s.id;
    }
}

TEST_F(MissionLoad, TheDemoMissionPlacesBothArmies) {
    start_demo_mission();
    EXPECT_EQ(messages, "");
    EXPECT_STREQ(current_mission_path, "data\\missions\\miss01.mis");
    EXPECT_STREQ(mission_project_path, "data\\maps\\demo.prj");
    EXPECT_EQ(mission_description_present, 1);
    EXPECT_EQ(static_object_count, 15);
    EXPECT_EQ(mission_lodged_object_count, object_count);

    // The I.L.A. fields its own tanks, infantry, planes and boats, in its
    // colours and under their own names.
    const struct {
        const char* name;
        i32 us, ila;
        const char* ila_name = nullptr;
    } armies[] = {
        // Two of the US infantry are the recon team's protectors, placed
        // with the package Alpha 1 leads; three US tanks, a US boat and an
        // I.L.A. scout stand in the north to show how units move; the US
        // airfield has a runway, a helipad, two planes and a helicopter. Two
        // more US fighters ride on the carrier, a third patrols. An I.L.A.
        // scout drives down the road onto the mines; the US builders and the
        // silo with its missile stand ready. An I.L.A. picket boat lies
        // within the US boat's reach.
        {"Tank", 8, 6, "ILA_Tank"}, {"Infantry", 4, 3, "ILA_Infantry"}, {"Engineers", 1, 0}, {"SupplyTruck", 1, 0},
        {"Transport", 1, 0}, {"Helicopter", 2, 0}, {"Plane", 5, 1, "ILA_Plane"}, {"Boat", 1, 2, "ILA_Boat"},
        {"Runway", 1, 0},   {"Helipad", 1, 0},
        {"Carrier", 1, 0},   {"Launcher", 0, 1},   {"HQEngineers", 1, 0},
        {"Field_Barracks", 1, 1}, {"Barracks", 0, 1}, {"SupplyDump", 1, 1},
        {"US_Headquarters", 1, 0}, {"ILA_Headquarters", 0, 1},
        {"Pioneers", 1, 0}, {"Bridge_Layer", 1, 0}, {"Missile_Silo", 1, 0}, {"SiloMissile", 1, 0}, {"LandMine", 2, 0},
    };
    for (const auto& a : armies) {
        EXPECT_EQ(count_named(a.name, 1), a.us) << a.name;
        EXPECT_EQ(count_named(a.ila_name ? a.ila_name : a.name, 2), a.ila) << a.name;
    }

    // Positions, headings and names as placed.
    const i32 alpha = row_with_id(0x800001);
    ASSERT_GT(alpha, 0);
    EXPECT_EQ(placement_table[alpha].x, 900.0f);
    EXPECT_EQ(placement_table[alpha].y, 2300.0f);
    EXPECT_STREQ(object_table[alpha].name_flag, "Alpha 1");
    EXPECT_EQ(object_table[alpha].army, 1);
    const i32 red = row_with_id(0x80000B);
    ASSERT_GT(red, 0);
    EXPECT_EQ(placement_table[red].heading, 2048);
    EXPECT_EQ(placement_table[red].x, 3300.0f);

    // The package leader and the squad riding in the transport.
    EXPECT_EQ(object_table[alpha].package_data, 4);
    EXPECT_STREQ(package_table[4].name, "Recon Team");
    EXPECT_EQ(group_role(object_table[alpha]), PACKAGE_ROLE_PRIMARY);
    i32 protectors = 0;
    for (i32 r = group_next_row(object_table[alpha]); r > 0 && protectors < 10; r = group_next_row(object_table[r])) {
        EXPECT_EQ(group_leader_row(object_table[r]), alpha);
        EXPECT_EQ(group_role(object_table[r]), PACKAGE_ROLE_PROTECTOR);
        ++protectors;
    }
    EXPECT_EQ(protectors, 2);
    const i32 lift = row_with_id(0x800006);
    const i32 riders = row_with_id(0x800007);
    ASSERT_GT(lift, 0);
    ASSERT_GT(riders, 0);
    EXPECT_EQ(object_table[riders].carrier, lift + 1);
    EXPECT_EQ(object_table[lift].passenger_count, 1);
    EXPECT_EQ(object_table[lift].passengers[0], riders);

    // The headquarters stand on the two markers, one each.
    const i32 us_hq = def_find_by_name("US_Headquarters");
    const i32 ila_hq = def_find_by_name("ILA_Headquarters");
    f32 hq_x[2] = {0, 0};
    for (i32 r = static_object_count; r < object_count; ++r) {
        if (object_table[r].def == us_hq) hq_x[0] = placement_table[r].x;
        if (object_table[r].def == ila_hq) hq_x[1] = placement_table[r].x;
    }
    EXPECT_TRUE((hq_x[0] == 400.0f && hq_x[1] == 4200.0f) || (hq_x[0] == 4200.0f && hq_x[1] == 400.0f));

    // The mission's build list belongs to its barracks.
    const ResourceDef& barracks = resource_def_table[def_find_by_name("Field_Barracks")];
    ASSERT_GE(barracks.building_list, 0);
    EXPECT_STREQ(build_list_table[barracks.building_list].name, "BarracksBuilds");
    EXPECT_EQ(build_list_table[barracks.building_list].row_count, 5);

    // The static objects are still the map's.
    for (i32 r = 0; r < static_object_count; ++r) EXPECT_LE(placement_table[r].graphic, GFX_OVERLAY_MAX) << r;
}

TEST_F(MissionLoad, TheDemoTriggersAreRead) {
    ASSERT_TRUE(copy_demo_data(folder.root()));
    next_mission_number = 5;
    def_load_mission(1);
    EXPECT_EQ(next_mission_number, -1);
    // A group of one and a group of two (the timer and the west bank held).
    EXPECT_EQ(win_trigger_count, 3);
    EXPECT_EQ(lose_trigger_count, 1);
    EXPECT_EQ(win_trigger_table[0].word[TRIGGER_WORD_CODE], TRIGGER_DESTROYED_IN_LOCATION);
    EXPECT_EQ(lose_trigger_table[0].word[TRIGGER_WORD_CODE], TRIGGER_DESTROYED_IN_LOCATION);
}

TEST_F(MissionLoad, HeadersComeFromTheTwinUnlessTheEditorRuns) {
    folder.write("data/missions/miss03.mis", "MISSION_DESC \"full\"\nPROJECT data\\maps\\full.prj\n");
    folder.write("data/missions/miss03.fis", "MISSION_DESC \"twin\"\nPROJECT data\\maps\\twin.prj\n");
    def_read_mission_header_by_number(3);
    EXPECT_STREQ(mission_description, "MISSION_DESC \"twin\"");
    mission_editor_active = 1;
    def_read_mission_header_by_number(3);
    mission_editor_active = 0;
    EXPECT_STREQ(mission_project_path, "data\\maps\\full.prj");
    // Without a twin the mission file serves.
    folder.write("data/missions/miss04.mis", "PROJECT data\\maps\\four.prj\n");
    def_read_mission_header_by_number(4);
    EXPECT_STREQ(mission_project_path, "data\\maps\\four.prj");
    EXPECT_EQ(def_mission_file_size(4), 27u);
    EXPECT_EQ(def_mission_file_size(5), 0u);
    EXPECT_STREQ(current_mission_path, "data\\missions\\miss05.mis");
}

TEST_F(MissionLoad, HeaderAndTriggersResetTheTablesFirst) {
    package_count = 7;
    build_list_count = 3;
    folder.write("data/missions/miss06.mis", "PROJECT data\\maps\\six.prj\n");
    def_load_mission_header_and_triggers(6);
    EXPECT_EQ(package_count, PACKAGE_RESERVED);
    EXPECT_EQ(build_list_count, 0);
    EXPECT_EQ(win_trigger_count, 0);
    EXPECT_STREQ(mission_project_path, "data\\maps\\six.prj");
}

TEST_F(MissionLoad, SkirmishGamesLoadEachSide) {
    // The mission load reads the blocks of no side; one player load per side
    // reads that side's blocks for its player.
    folder.write("data/missions/miss02.mis",
                 "UNIQUE_RESOURCE Common\nLINKEDRESOURCE Root\nEND_RESOURCE\n"
                 "UNIQUE_RESOURCE UsTank US_SIDE\nLINKEDRESOURCE Root\nEND_RESOURCE\n"
                 "UNIQUE_RESOURCE IlaTank ILA_SIDE\nLINKEDRESOURCE Root\nEND_RESOURCE\n");
    resource_def_count = 0;
    add_root("Placeholder");
    add_root("Root");
    skirmish_active = 1;
    net_player_table[0].side = 1;  // the army words: the player US, the computer ILA
    net_player_id_table[1] = 1000;
    net_local_player_id = 1000;
    def_load_mission(2);
    const struct {
        const char* name;
        i32 player;
    } expected[] = {{"Common", -1}, {"UsTank", 0}, {"IlaTank", 1}};
    for (const auto& e : expected) {
        i32 copies = 0, player = -2;
        for (i32 d = 0; d < resource_def_count; ++d)
            if (std::strcmp(resource_def_table[d].name, e.name) == 0) {
                ++copies;
                player = resource_def_table[d].player;
            }
        EXPECT_EQ(copies, 1) << e.name;
        EXPECT_EQ(player, e.player) << e.name;
    }
    EXPECT_EQ(local_player_slot, 2);  // the own slot + 1 once the player loads are done
}

TEST_F(MissionLoad, DescriptionsAreRefreshedOnlyWithATranslatedFont) {
    add_root("Placeholder");
    const i32 tank_copy = add_unit("Scout", DEF_TYPE_LAND);
    std::strcpy(resource_def_table[tank_copy].desc, "old");
    package_count = PACKAGE_RESERVED + 1;
    std::strcpy(package_table[3].name, "Recon Team");
    folder.write("data/missions/miss10.mis",
                 "UNIQUE_RESOURCE Scout\nDESC Light_Scout_car\nEND_RESOURCE\n"
                 "PACKAGE_RESOURCE Recon_Team LAND\nDESC \"Eyes\\nforward\"\nSHORTNAME \"Eyes\"\nEND_RESOURCE\n"
                 "PACKAGE_RESOURCE Nobody LAND\nDESC \"lost\"\nEND_RESOURCE\n");
    def_refresh_descriptions();
    EXPECT_STREQ(resource_def_table[tank_copy].desc, "old");  // no translated font yet
    folder.write("data/fonts/fontlook.bin", "x");
    host_files_forget_listings();
    def_refresh_descriptions();
    EXPECT_STREQ(resource_def_table[tank_copy].desc, "Light Scout car");
    ASSERT_NE(package_table[3].description, nullptr);
    EXPECT_STREQ(package_table[3].description, "Eyes \nforward");
    EXPECT_STREQ(package_table[3].short_name, "Eyes");
    EXPECT_EQ(package_table[0].description, nullptr);  // an unknown package changes no reserved slot
}

}  // namespace

}  // namespace mission_load_test_cpp
