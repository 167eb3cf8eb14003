// Two, three and four copies of the game, each a process of its own on its
// own loopback address, playing one session through the test relay: what one
// copy sends reliably runs exactly once on every other, on a clean network
// and on one that loses, repeats and reorders datagrams; what it sends
// unreliably runs at most once.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "net/net_message.h"
#include "support/harness.h"
#include "support/net_copies.h"
#include "support/net_peer.h"
#include "support/net_peer_data.h"
#include "support/net_relay.h"

namespace net_multi_peer_test_cpp {

namespace {

// Each copy sends this many messages; one in eight goes before the reliable
// ticks.
constexpr i32 MESSAGES = 24;
// The copies' clocks run this much faster than real time.
constexpr const char* CLOCK_SPEED = "16";
// Real time a session may take before the test stops it.
constexpr auto SESSION_LIMIT = std::chrono::seconds(50);

struct Case {
    const char* what;
    i32 players;
    NetRelayFaults faults;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

// One session of the case: every copy sends its messages, at addresses of
// this test's own.
NetCopiesSession session_of(const Case& c) {
    return {.players = c.players,
            .real_from = 11,
            .front_from = 21,
            .seed_from = static_cast<u64>(c.players) * 10,
            .clock_speed = CLOCK_SPEED,
            .limit = SESSION_LIMIT,
            .faults = c.faults,
            .extra = std::vector<std::vector<std::string>>(static_cast<size_t>(c.players),
                                                           {"--messages", std::to_string(MESSAGES)})};
}

class NetMultiPeer : public NetPeerDataSuite<testing::TestWithParam<Case>> {};

TEST_P(NetMultiPeer, ReliableMessagesRunOnceOnEveryOtherCopy) {
    const Case& c = GetParam();
    ASSERT_FALSE(data_.empty()) << "no demo data set";
    TempFolder folder;
    NetRelay relay(static_cast<u64>(c.players) * 7919 + static_cast<u64>(c.faults.loss * 100));
    std::vector<NetCopy> copies;
    net_copies_play(session_of(c), data_, folder.path(), relay, &copies);
    std::vector<const NetCopy*> all;
    for (const NetCopy& p : copies) {
        ASSERT_TRUE(p.played()) << p.journal << " ended with " << p.status << "\n" << net_copies_logs(copies);
        ASSERT_NE(p.id(), 0) << p.journal;
        all.push_back(&p);
    }

    // What each copy sent: its reliable ids with their types, and how many
    // went unreliably.
    std::map<i32, std::map<i32, i32>> reliable;  // id -> sequence -> type
    std::map<i32, i32> unreliable;
    for (const NetCopy& p : copies) {
        for (const NetPeerExecution& e : p.lines) {
            if (e.origin != p.id()) continue;
            if (e.sequence == 0) {
                if (e.type != NET_MSG_UNIT_STATE_BATCH) ++unreliable[p.id()];
            } else {
                EXPECT_EQ(reliable[p.id()].count(e.sequence), 0u) << "an id given twice by " << p.id();
                reliable[p.id()][e.sequence] = e.type;
            }
        }
        EXPECT_GE(static_cast<i32>(reliable[p.id()].size()), NetPeerPlay::reliable_share(MESSAGES))
            << p.journal;
        // The world's start may send unreliably too.
        EXPECT_GE(unreliable[p.id()], NetPeerPlay::unreliable_share(MESSAGES)) << p.journal;
    }
    // Every reliable one ran once on every other copy, as the type it was
    // sent as; the unreliable ones at most once.
    net_copies_expect_each_message_once(all, true);
    for (const NetCopy& to : copies) {
        std::map<i32, i32> unreliable_runs;
        for (const NetPeerExecution& e : to.lines) {
            if (e.origin == to.id()) continue;
            if (e.sequence == 0) {
                // Nothing catches a duplicated datagram's unreliable copies: a
                // correction may run twice (the second, close behind, finds its
                // units just corrected and leaves them be), so it is not counted.
                if (e.type != NET_MSG_UNIT_STATE_BATCH) ++unreliable_runs[e.origin];
                continue;
            }
            const auto sent = reliable[e.origin].find(e.sequence);
            ASSERT_NE(sent, reliable[e.origin].end())
                << to.journal << " ran " << e.origin << "'s " << e.sequence << ", which nobody sent";
            EXPECT_EQ(sent->second, e.type) << to.journal;
        }
        for (const NetCopy& from : copies) {
            if (from.id() == to.id()) continue;
            EXPECT_LE(unreliable_runs[from.id()], unreliable[from.id()]) << from.journal << " -> " << to.journal;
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
                                         Case{"four, clean", 4, {}},
                                         Case{"two, bad", 2, net_copies_bad_network()},
                                         Case{"three, bad", 3, net_copies_bad_network()},
                                         Case{"four, bad", 4, net_copies_bad_network()}),
                         [](const testing::TestParamInfo<Case>& info) {
                             std::string name = std::to_string(info.param.players) + "Copies";
                             return name + (info.param.faults.loss > 0 ? "OnABadNetwork" : "OnACleanNetwork");
                         });

}  // namespace

}  // namespace net_multi_peer_test_cpp
