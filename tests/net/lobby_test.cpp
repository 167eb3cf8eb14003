// What the lobby decides without a session: who is ready, and what each
// player wears and reads when the mission loads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/files.h"
#include "map/mission_load.h"
#include "map/res_reader.h"
#include "media/image.h"
#include "net/lobby.h"
#include "net/map_list.h"
#include "net/net_state.h"
#include "render3d/cammo.h"
#include "script/screens_fixture.h"
#include "support/harness.h"

namespace lobby_test_cpp {

namespace {

class LobbyPlayers : public testing::Test {
protected:
    TempFolder folder;
    void SetUp() override { net_reset_player_tables(); }
    void TearDown() override {
        net_reset_player_tables();
        for (i32 s = 0; s < 4; ++s) tex_set_cammo_names("", "", s);
        tex_reload_cammo_textures();
    }
    void take(i32 slot, i32 state) {
        net_player_id_table[slot] = 0x100 + slot;
        net_player_table[slot].state = state;
    }
};

TEST_F(LobbyPlayers, EveryoneIsReadyOnlyWhenEveryOccupiedSlotSaysSo) {
    const struct {
        const char* what;
        i32 states[NET_MAX_PLAYERS];  // -1: the slot is empty
        i32 ready;
    } cases[] = {
        {"nobody at all", {-1, -1, -1, -1}, 1},
        {"two ready", {NET_PLAYER_READY, -1, NET_PLAYER_READY, -1}, 1},
        {"one started, one ready", {NET_PLAYER_STARTED, NET_PLAYER_READY, -1, -1}, 1},
        {"one only joined", {NET_PLAYER_READY, NET_PLAYER_JOINED, -1, -1}, 0},
        {"a slot taken before its record came", {NET_PLAYER_READY, -1, -1, NET_PLAYER_EMPTY}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        net_reset_player_tables();
        for (i32 s = 0; s < NET_MAX_PLAYERS; ++s)
            if (c.states[s] >= 0) take(s, c.states[s]);
        // An empty slot's stale record never counts.
        for (i32 s = 0; s < NET_MAX_PLAYERS; ++s)
            if (c.states[s] < 0) net_player_table[s].state = NET_PLAYER_EMPTY;
        EXPECT_EQ(net_all_players_ready(), c.ready);
    }
}

// At mission load each present player wears his own pattern; one whose file
// is missing, past the list or below it wears one of the six every data set
// has, never a pattern of a negative index.
TEST_F(LobbyPlayers, EachPlayerWearsHisPatternOrOneOfTheSixItFallsBackTo) {
    for (const char* name : {"cammo7", "cammo2", "cammo8", "cammo4", "cammo9", "cammo6"}) {
        folder.write(std::string("data/models/") + name + ".tga",
                     screens_test::tga(4, 4, [](i32, i32) { return img_pixel(20, 10, 5); }));
        folder.write(std::string("data/models/") + name + "a.tga",
                     screens_test::tga(4, 4, [](i32, i32) { return img_pixel(31, 31, 31); }));
    }
    folder.write("data/gamesave/cammo10.tga", screens_test::tga(4, 4, [](i32, i32) { return img_pixel(5, 10, 20); }));
    folder.write("data/missions/miss50.mis", "; nothing of its own\n");
    host_files_forget_listings();
    std::snprintf(current_mission_path, MISSION_PATH_SIZE, "%s", "data\\missions\\miss50.mis");
    const struct {
        i32 index;
        const char* worn;
    } cases[] = {
        {2, "data\\models\\cammo8.tga"},
        {6, "data\\gamesave\\cammo10.tga"},
        {7, "data\\models\\cammo2.tga"},  // cammo11 is not there: 7 mod 6
        {NET_CAMOUFLAGE_MAX, "data\\models\\cammo7.tga"},
        {40, "data\\models\\cammo9.tga"},
        {-5, "data\\models\\cammo2.tga"},
        {-6, "data\\models\\cammo7.tga"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        net_reset_player_tables();
        take(0, NET_PLAYER_STARTED);
        take(2, NET_PLAYER_STARTED);
        net_player_table[0].camouflage = 0;
        net_player_table[2].camouflage = c.index;
        net_player_table[2].side = 1;
        tex_set_cammo_names("", "", 1);
        net_load_player_resources();
        EXPECT_STREQ(cammo_names[0][0], "data\\models\\cammo7.tga");
        EXPECT_STREQ(cammo_names[2][0], c.worn);
        std::string mask = c.worn;
        mask.insert(mask.size() - 4, "a");
        EXPECT_EQ(std::string(cammo_names[2][1]), mask);
        EXPECT_STREQ(cammo_names[1][0], "") << "an empty slot wears nothing";
        EXPECT_EQ(local_player_slot, 0);
        EXPECT_EQ(res_loading_side, 0);
    }
}

}  // namespace

}  // namespace lobby_test_cpp
