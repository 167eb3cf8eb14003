// A network game on one machine in a real X window with real input: the
// menu program hosts from the main menu's HOST, the joining program finds
// the session on this machine and comes into the lobby; both lobbies list
// both players, and Ready on both starts the host's map.
#include "app/demo_screens.h"

namespace lobby_e2e_test_cpp {

namespace {

using namespace e2e;

TEST(NetworkLobbyEndToEnd, HostAndJoinOnOneMachineListBothPlayersAndReadyStartsTheMap) {
    NetworkGame game;
    ASSERT_TRUE(open_network_lobbies(game));
    ASSERT_TRUE(ready_on_both(game));
    Shot shot;
    ASSERT_TRUE(game.host().shoot(&shot, "host-mission"));
    EXPECT_FALSE(host_lobby_shown(shot));
    ASSERT_TRUE(game.joiner->shoot(&shot, "joiner-mission"));
    EXPECT_FALSE(client_lobby_shown(shot));
}

}  // namespace

}  // namespace lobby_e2e_test_cpp
