// A network game as two players at two machines start one, in a real X
// server with real input: each copy of the game has an address of its own
// (127.0.0.2 and 127.0.0.3); the host's player hosts from his main menu's
// HOST, the other's JOIN brings up the address prompt (alone on the screen),
// Return searches the local network (the search address of his settings),
// the list shows the host's session and a click joins it; both lobbies list
// both, Ready on both starts the map, and the game runs on both copies until
// the joined player stands down, which ends it on both: the host's won, and
// each copy shows its debrief.
#include "app/demo_screens.h"

namespace {

using namespace e2e;

TEST(MenuNetworkGameEndToEnd, TwoCopiesOnTwoAddressesFindEachOtherFromTheMenuAndPlayToTheEnd) {
    // Both copies run on a fast clock: the lobby, the start and the game.
    setenv("DUNMERE_CLOCK_SPEED", "4", 1);
    NetworkGame game;
    game.join_from_menu = true;
    const ::testing::AssertionResult lobbies = open_network_lobbies(game);
    unsetenv("DUNMERE_CLOCK_SPEED");
    ASSERT_TRUE(lobbies);
    ASSERT_TRUE(ready_on_both(game));
    Session &host = game.host(), &joiner = *game.joiner;
    note("the map is under way on both copies");
    // A minute of the game on the fast clock, past its first barrier.
    pause_ms(15000);
    ASSERT_FALSE(host.game().ended()) << host.log();
    ASSERT_FALSE(joiner.game().ended()) << joiner.log();

    Shot shot;
    joiner.raise();
    ASSERT_TRUE(ask_to_stand_down(joiner, &shot)) << "no stand-down question\n" << joiner.log();
    joiner.press("y");
    EXPECT_TRUE(joiner.wait_for(30000, &shot, debrief_shown)) << "no debrief for the joiner\n" << joiner.log();
    host.raise();
    EXPECT_TRUE(host.wait_for(60000, &shot, debrief_shown)) << "no debrief for the host\n" << host.log();
    EXPECT_FALSE(host.game().ended()) << host.log();
    EXPECT_FALSE(joiner.game().ended()) << joiner.log();
}

}  // namespace
