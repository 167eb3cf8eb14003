// Joining a network game in a real X window with real input. Three fake
// hosts on loopback answer each search the game makes at 127.0.0.1; the
// game's own session end is 127.0.0.3 (its settings). `dunmere` takes the
// first session found at once; the join flow's list (shown by a small
// program of the tests, tests/app/entries) is picked from with a click.
#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <string>
#include <thread>

#include "app/demo_screens.h"
#include "app/x_session.h"
#include "host/registry.h"
#include "host/session_wire.h"
#include "support/session_peer.h"

namespace session_join_e2e_test_cpp {

namespace {

using namespace e2e;

constexpr u32 GAME_ADDRESS = 0x7F000003u;

// Three hosts; the first listens where the game's searches go. Each search
// is answered by all three (or the first ones), as hosts on one network
// would; a join is only noted.
struct FakeHosts {
    SessionPeer hosts[3] = {SessionPeer{"127.0.0.1"}, SessionPeer{"127.0.0.2"}, SessionPeer{"127.0.0.4"}};
    static constexpr const char* NAMES[3] = {"Dunmere With Host: Harbour", "Dunmere With Host: Ridge",
                                             "Dunmere With Host: Saltmarsh"};
    std::atomic<int> joins[3] = {0, 0, 0};
    std::atomic<int> searches{0};
    // How many of the hosts answer, from the first.
    std::atomic<int> answering{3};
    std::atomic<bool> stop{false};
    std::thread thread;

    FakeHosts() {
        thread = std::thread([this] { run(); });
    }
    ~FakeHosts() {
        stop = true;
        thread.join();
    }
    void answer(const SessionBytes& search, u16 to) {
        for (int k = 0; k < answering; ++k) {
            SessionBytes a = session_head(HOST_SESSION_KIND_ANSWER);
            a.insert(a.end(), search.begin() + 8, search.begin() + 28);  // the identity and the search number
            session_put_word(a, 4);
            session_put_word(a, 1);
            session_put_name(a, NAMES[k]);
            hosts[k].send(a, to, GAME_ADDRESS);
        }
    }
    void run() {
        pollfd p[3];
        for (int k = 0; k < 3; ++k) p[k] = {hosts[k].fd, POLLIN, 0};
        while (!stop) {
            if (poll(p, 3, 50) <= 0) continue;
            for (int k = 0; k < 3; ++k) {
                u16 from = 0;
                for (SessionBytes b = hosts[k].receive(0, &from); !b.empty();
                     b = hosts[k].receive(0, &from)) {
                    if (b.size() < 8) continue;
                    if (b[4] == HOST_SESSION_KIND_SEARCH && b.size() >= 28) {
                        ++searches;
                        answer(b, from);
                    } else if (b[4] == HOST_SESSION_KIND_JOIN) {
                        ++joins[k];
                    }
                }
            }
        }
    }
    bool wait_join(int k, int ms) const {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until)
            if (joins[k] > 0) return true;
            else pause_ms(50);
        return false;
    }
};

struct SessionJoinEndToEnd : ::testing::Test {
    GameRun run;
    FakeHosts fake;

    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "import"})
            if (!have_tool(tool)) GTEST_FAIL() << tool << " is missing: scripts/install-deps installs it";
        ASSERT_FALSE(run.server.display().empty()) << "the virtual X server did not start";
        ASSERT_TRUE(copy_demo_data(run.folder.root())) << "no demo data set";
        // The game's settings, read by the program this test starts.
        ASSERT_TRUE(host_registry_set("NetAddress", "127.0.0.3"));
        ASSERT_TRUE(host_registry_set("NetPort", std::to_string(fake.hosts[0].port).c_str()));
        // A search of the local network stays on this machine.
        ASSERT_TRUE(host_registry_set("NetSearchAddress", "127.0.0.1"));
    }
};

TEST_F(SessionJoinEndToEnd, APlayerPicksTheSecondSessionOfTheListWithAClick) {
    Session& s = run.session;
    ASSERT_TRUE(s.start_program(std::string(DUNMERE_BIN_DIR) + "/tests/session_list_entry",
                                {"session_list_entry", "127.0.0.1"}, run.folder.root()));
    ASSERT_TRUE(s.find_window(30000)) << "no window\n" << s.log();
    Shot list;
    ASSERT_TRUE(s.wait_for(30000, &list, [](const Shot& shot) {
        return session_row_shown(shot, 0) && session_row_shown(shot, 1) && session_row_shown(shot, 2) &&
               session_row_shown(shot, 3);
    })) << "no list of three sessions and the exit row (searches heard: " << fake.searches << ")\n"
        << s.log();
    // The join's first search is answered again by the list's own, and
    // answers of the two can cross; from the list's next search on, the rows
    // stand in the hosts' order.
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (fake.searches < 3 && Clock::now() < until) pause_ms(50);
    pause_ms(300);
    note("list shown; clicking the second session");

    // Every two seconds the list is asked for afresh and stands empty for a
    // frame: a click that lands there is tried again.
    bool joined = false;
    for (int attempt = 0; attempt < 3 && !joined; ++attempt) {
        s.click(NET_SESSION_ROW_X + 120, NET_SESSION_ROW_Y + NET_SESSION_ROW_STEP + NET_SESSION_ROW_H / 2);
        joined = fake.wait_join(1, 5000);
    }
    EXPECT_TRUE(joined) << "the chosen host heard no join\n" << s.log();
    EXPECT_EQ(fake.joins[0], 0);
    EXPECT_EQ(fake.joins[2], 0);
}

TEST_F(SessionJoinEndToEnd, DunmereJoinsTheSessionOnThisMachineAtOnce) {
    Session& s = run.session;
    fake.answering = 1;
    const std::string program = std::string(DUNMERE_BIN_DIR) + "/src/dunmere";
    ASSERT_TRUE(s.start_program(program, {"dunmere", "-G1"}, run.folder.root()));
    EXPECT_TRUE(fake.wait_join(0, 30000))
        << "the host heard no join (searches heard: " << fake.searches << ")\n" << s.log();
}

}  // namespace

}  // namespace session_join_e2e_test_cpp
