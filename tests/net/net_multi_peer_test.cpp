// Two, three and four copies of the game, each a process of its own on its
// own loopback address, playing one session through the test relay: what one
// copy sends reliably runs exactly once on every other, on a clean network
// and on one that loses, repeats and reorders datagrams; what it sends
// unreliably runs at most once.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "net/net_message.h"
#include "support/harness.h"
#include "support/net_peer.h"
#include "support/net_peer_data.h"
#include "support/net_relay.h"
#include "support/session_peer.h"

namespace {

// Each copy sends this many messages; one in eight goes before the reliable
// ticks.
constexpr i32 MESSAGES = 24;
// The copies' clocks run this much faster than real time.
constexpr const char* CLOCK_SPEED = "16";
// Real time a session may take before the test stops it.
constexpr auto SESSION_LIMIT = std::chrono::seconds(50);

u32 wall_ms() {
    using namespace std::chrono;
    return static_cast<u32>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}


std::string read_file(const std::string& path) { return net_peer_read_file(path); }

struct Copy {
    std::string real;     // where it receives
    std::string journal;  // its journal; "<journal>.playing" holds its id
    pid_t pid = -1;
    int status = -1;
    i32 id = 0;
    std::vector<NetPeerExecution> lines;
};

struct Case {
    const char* what;
    i32 players;
    NetRelayFaults faults;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

NetRelayFaults bad_network() {
    NetRelayFaults f;
    f.loss = 0.10;
    f.duplicate = 0.05;
    f.reorder = 0.05;
    // Held back at most a few of the copies' frames: their clocks run fast.
    f.reorder_hold_ms = 10;
    return f;
}

// Plays one session; the copies' journals and exit states in `copies`.
void play_session(const Case& c, u64 seed, const std::string& data, TempFolder& folder,
                  std::vector<Copy>& copies, NetRelay& relay) {
    const std::string program = std::string(DUNMERE_BIN_DIR) + "/tests/net_peer";
    copies.assign(static_cast<size_t>(c.players), Copy{});
    for (i32 i = 0; i < c.players; ++i) {
        Copy& p = copies[static_cast<size_t>(i)];
        p.real = "127.0.0." + std::to_string(11 + i) + ":" + std::to_string(session_free_port());
        p.journal = folder.path() + "/journal" + std::to_string(i) + ".txt";
        ASSERT_EQ(relay.add_peer(p.real, "127.0.0." + std::to_string(21 + i) + ":0"), i) << p.real;
    }
    relay.start(wall_ms);
    setenv("DUNMERE_CLOCK_SPEED", CLOCK_SPEED, 1);
    for (i32 i = 0; i < c.players; ++i) {
        Copy& p = copies[static_cast<size_t>(i)];
        std::vector<std::string> words = {program};
        if (i == 0) {
            words.insert(words.end(), {"--host"});
        } else {
            words.insert(words.end(), {"--join", relay.front(0)});
        }
        words.insert(words.end(),
                     {"--local", p.real, "--name", "Copy" + std::to_string(i), "--players",
                      std::to_string(c.players), "--seed", std::to_string(seed * 10 + i), "--messages",
                      std::to_string(MESSAGES), "--journal", p.journal, "--data", data});
        p.pid = net_peer_spawn(words, p.journal + ".log");
        ASSERT_GT(p.pid, 0);
    }
    unsetenv("DUNMERE_CLOCK_SPEED");

    // Once every copy has everybody's units, the network turns bad.
    bool faults_on = false;
    std::vector<pid_t> pids;
    for (const Copy& p : copies) pids.push_back(p.pid);
    std::vector<int> statuses;
    net_peer_wait(pids, &statuses, SESSION_LIMIT, [&] {
        if (!faults_on) {
            bool all = true;
            for (const Copy& p : copies) all = all && !read_file(p.journal + ".playing").empty();
            if (all) relay.set_faults(c.faults);
            faults_on = all;
        }
        return false;
    });
    for (size_t i = 0; i < copies.size(); ++i) copies[i].status = statuses[i];
    relay.stop();
    relay.flush(wall_ms());
    for (Copy& p : copies) {
        p.id = std::atoi(read_file(p.journal + ".playing").c_str());
        net_peer_read_journal(p.journal, &p.lines);
    }
}

class NetMultiPeer : public NetPeerDataSuite<testing::TestWithParam<Case>> {};

TEST_P(NetMultiPeer, ReliableMessagesRunOnceOnEveryOtherCopy) {
    const Case& c = GetParam();
    ASSERT_FALSE(data_.empty()) << "no demo data set";
    TempFolder folder;
    NetRelay relay(static_cast<u64>(c.players) * 7919 + static_cast<u64>(c.faults.loss * 100));
    std::vector<Copy> copies;
    play_session(c, static_cast<u64>(c.players), data_, folder, copies, relay);
    for (const Copy& p : copies) {
        ASSERT_TRUE(WIFEXITED(p.status) && WEXITSTATUS(p.status) == 0)
            << p.journal << " ended with " << p.status << ":\n" << read_file(p.journal + ".log");
        ASSERT_NE(p.id, 0) << p.journal;
    }

    // What each copy sent: its reliable ids with their types, and how many
    // went unreliably.
    std::map<i32, std::map<i32, i32>> reliable;  // id -> sequence -> type
    std::map<i32, i32> unreliable;
    for (const Copy& p : copies) {
        for (const NetPeerExecution& e : p.lines) {
            if (e.origin != p.id) continue;
            if (e.sequence == 0) {
                if (e.type != NET_MSG_UNIT_STATE_BATCH) ++unreliable[p.id];
            } else {
                EXPECT_EQ(reliable[p.id].count(e.sequence), 0u) << "an id given twice by " << p.id;
                reliable[p.id][e.sequence] = e.type;
            }
        }
        EXPECT_GE(static_cast<i32>(reliable[p.id].size()), NetPeerPlay::reliable_share(MESSAGES))
            << p.journal;
        // The world's start may send unreliably too.
        EXPECT_GE(unreliable[p.id], NetPeerPlay::unreliable_share(MESSAGES)) << p.journal;
    }
    for (const Copy& to : copies) {
        std::map<i32, std::map<i32, i32>> runs;  // origin -> sequence -> times
        std::map<i32, i32> unreliable_runs;
        for (const NetPeerExecution& e : to.lines) {
            if (e.origin == to.id) continue;
            if (e.sequence == 0) {
                // Nothing catches a duplicated datagram's unreliable copies: a
                // correction may run twice (the second, close behind, finds its
                // units just corrected and leaves them be), so it is not counted.
                if (e.type != NET_MSG_UNIT_STATE_BATCH) ++unreliable_runs[e.origin];
                continue;
            }
            ++runs[e.origin][e.sequence];
            const auto sent = reliable[e.origin].find(e.sequence);
            ASSERT_NE(sent, reliable[e.origin].end())
                << to.journal << " ran " << e.origin << "'s " << e.sequence << ", which nobody sent";
            EXPECT_EQ(sent->second, e.type) << to.journal;
        }
        for (const Copy& from : copies) {
            if (from.id == to.id) continue;
            std::string missing, repeated;
            for (const auto& [sequence, type] : reliable[from.id]) {
                const i32 times = runs[from.id][sequence];
                const std::string what =
                    " " + std::to_string(sequence & 0xFFFFFF) + ":" + std::to_string(type);
                if (times == 0) missing += what;
                if (times > 1) repeated += what;
            }
            EXPECT_EQ(missing, "") << from.journal << " -> " << to.journal << "\n"
                                   << read_file(from.journal + ".log") << read_file(to.journal + ".log");
            EXPECT_EQ(repeated, "") << from.journal << " -> " << to.journal;
            EXPECT_LE(unreliable_runs[from.id], unreliable[from.id]) << from.journal << " -> " << to.journal;
        }
    }

    // The bad network was bad.
    if (c.faults.loss > 0) {
        std::map<NetRelayAction, i32> seen;
        for (const NetRelayEvent& e : relay.log()) ++seen[e.action];
        EXPECT_GT(seen[NetRelayAction::dropped], 0);
        EXPECT_GT(seen[NetRelayAction::duplicated], 0);
        EXPECT_GT(seen[NetRelayAction::reordered], 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Sessions, NetMultiPeer,
                         testing::Values(Case{"two, clean", 2, {}}, Case{"three, clean", 3, {}},
                                         Case{"four, clean", 4, {}}, Case{"two, bad", 2, bad_network()},
                                         Case{"three, bad", 3, bad_network()},
                                         Case{"four, bad", 4, bad_network()}),
                         [](const testing::TestParamInfo<Case>& info) {
                             std::string name = std::to_string(info.param.players) + "Copies";
                             return name + (info.param.faults.loss > 0 ? "OnABadNetwork" : "OnACleanNetwork");
                         });

}  // namespace
