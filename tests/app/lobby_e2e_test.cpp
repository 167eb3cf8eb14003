// A network game on one machine in a real X window with real input: the
// menu program hosts from the main menu's HOST, the joining program finds
// the session on this machine and comes into the lobby; both lobbies list
// both players, and Ready on both starts the host's map.
#include <filesystem>
#include <fstream>
#include <string>

#include "app/x_session.h"
#include "support/session_peer.h"

namespace {

using namespace e2e;

// The lobby's demo art: the host's steel ground or a joined player's olive
// one, with the players' panel lit.
bool host_lobby_shown(const Shot& s) {
    return s.w >= 800 && s.h >= 600 && near(s.at(20, 301), 28, 36, 60, 10) && near(s.at(700, 560), 48, 64, 96, 10);
}
bool client_lobby_shown(const Shot& s) {
    return s.w >= 800 && s.h >= 600 && near(s.at(20, 301), 36, 44, 28, 10) && near(s.at(700, 560), 64, 80, 56, 10);
}
// The players' lines (their letters stand above the line's place): the own
// one red, another one light (waiting) or green (ready).
int lit_pixels(const Shot& s, int y, bool red) {
    int n = 0;
    for (int yy = y - 12; yy < y + 2; ++yy)
        for (int x = 538; x < 790; ++x) {
            const unsigned char* p = s.at(x, yy);
            n += red ? (p[0] > 150 && p[1] < 120) : p[1] > 150;
        }
    return n;
}
bool both_listed(const Shot& s) { return lit_pixels(s, 502, true) > 60 && lit_pixels(s, 519, false) > 60; }
// Two copies on one machine: each binds the same port on an address of its
// own (the settings say which), and the joining program's search for "this
// machine" reaches the host at 127.0.0.1 on that port.
void write_settings(const std::string& config, const char* address, u16 port) {
    std::filesystem::create_directories(config + "/dunmere");
    std::ofstream(config + "/dunmere/registry") << "NetAddress=" << address << "\nNetPort=" << port << "\n";
}

bool mission_started(const std::string& root) {
    const std::string snapshot = root + "/data/gamesave/scrnshot.tga";
    return std::filesystem::exists(snapshot) && std::filesystem::file_size(snapshot) == 18 + 320 * 256 * 2;
}

TEST(NetworkLobbyEndToEnd, HostAndJoinOnOneMachineListBothPlayersAndReadyStartsTheMap) {
    GameRun run;
    const u16 port = session_free_port();
    write_settings(run.folder.config(), "127.0.0.1", port);
    Shot shot;
    ASSERT_TRUE(open_main_menu(run, &shot));
    Session& host = run.session;
    note("main menu; HOST");
    host.click(300, 575);
    ASSERT_TRUE(host.wait_for(30000, &shot, host_lobby_shown)) << "no host lobby\n" << host.log();
    std::filesystem::remove(run.snapshot_path);

    note("the joining program");
    TempFolder join_folder;  // its own settings and data, from here on
    ASSERT_TRUE(copy_demo_data(join_folder.root()));
    quiet_mission_messages(join_folder.root());
    std::filesystem::create_directories(join_folder.root() + "/data/gamesave");
    write_settings(join_folder.config(), "127.0.0.2", port);
    Session joiner(run.server.display(), join_folder.path());
    ASSERT_TRUE(joiner.start_program(std::string(DUNMERE_BIN_DIR) + "/src/dunmere", {"dunmere", "-G1"},
                                     join_folder.root()));
    ASSERT_TRUE(joiner.find_window(60000)) << joiner.log();
    // Side by side as far as the screen allows: the joiner's Ready button
    // and players' lines then lie outside the host's window.
    host.move_to(0, 0);
    joiner.move_to(224, 168);
    note("the joiner finds the host on its own and comes in");
    ASSERT_TRUE(joiner.wait_for(30000, &shot, client_lobby_shown)) << "no lobby\n" << joiner.log();

    note("both lobbies list both players");
    EXPECT_TRUE(joiner.wait_for(15000, &shot, both_listed)) << "the joiner's lobby lists one player";
    // The windows overlap: the host's comes forward.
    host.raise();
    EXPECT_TRUE(host.wait_for(15000, &shot, both_listed)) << "the host's lobby lists one player";

    note("ready on both");
    host.click(420, 588);
    pause_ms(500);
    joiner.raise();
    joiner.click(420, 588);
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < until && !(mission_started(run.folder.root()) && mission_started(join_folder.root())) &&
           !host.game().ended() && !joiner.game().ended())
        pause_ms(500);
    EXPECT_TRUE(mission_started(run.folder.root())) << "the host's map did not start\n" << host.log();
    EXPECT_TRUE(mission_started(join_folder.root())) << "the joiner's map did not start\n" << joiner.log();
    ASSERT_TRUE(host.shoot(&shot, "host-mission"));
    EXPECT_FALSE(host_lobby_shown(shot));
    ASSERT_TRUE(joiner.shoot(&shot, "joiner-mission"));
    EXPECT_FALSE(client_lobby_shown(shot));
}

}  // namespace
