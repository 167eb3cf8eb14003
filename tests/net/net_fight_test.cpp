// Copies of the game whose players' tanks fight each other, each copy a
// process on its own loopback address, through the test relay. The objects
// a fight makes (shots, blasts, wrecks) go into each player's own rows, high
// in the table: this build, with its checks on, must play such a game to its
// end on every copy.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/harness.h"
#include "support/net_copies.h"
#include "support/net_peer.h"
#include "support/net_peer_data.h"
#include "support/net_relay.h"

namespace {

// Long enough for the fighting to have made and dropped objects in every
// player's rows many times over.
constexpr i32 FIGHT_STEPS = 3500;
constexpr auto SESSION_LIMIT = std::chrono::seconds(300);

class NetFight : public NetPeerDataSuite<testing::Test> {};

TEST_F(NetFight, TanksOfEveryCopyFightToTheEndOnABadNetwork) {
    ASSERT_FALSE(data_.empty()) << "no demo data set";
    for (const i32 players : {2, 4}) {
        SCOPED_TRACE(std::to_string(players) + " copies");
        TempFolder folder;
        const std::vector<std::string> fight = {"--steps", std::to_string(FIGHT_STEPS), "--fight"};
        NetRelay relay(static_cast<u64>(players) * 7919 + 3);
        const NetCopiesSession session = {.players = players,
                                          .real_from = 51,
                                          .front_from = 61,
                                          .seed_from = 300,
                                          .limit = SESSION_LIMIT,
                                          .faults = net_copies_bad_network(),
                                          .extra = std::vector<std::vector<std::string>>(players, fight)};
        std::vector<NetCopy> copies;
        net_copies_play(session, data_, folder.path(), relay, &copies);
        for (const NetCopy& p : copies) {
            ASSERT_TRUE(p.played()) << net_copies_logs(copies);
            EXPECT_NE(p.first("final"), "") << p.journal;
        }
        // The tanks did fight: some copy has tanks of its own hurt or gone.
        i32 hurt = 0;
        for (const NetCopy& p : copies) hurt += std::atoi(p.first("fought").c_str());
        EXPECT_GT(hurt, 0) << net_copies_logs(copies);
    }
}

}  // namespace
