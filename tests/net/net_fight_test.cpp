// Copies of the game whose players' tanks fight each other, each copy a
// process on its own loopback address, through the test relay. The objects
// a fight makes (shots, blasts, wrecks) go into each player's own rows, high
// in the table: this build, with its checks on, must play such a game to its
// end on every copy. And how far the copies' worlds drift apart in such a
// game, measured at every barrier.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/harness.h"
#include "support/net_copies.h"
#include "support/net_peer.h"
#include "support/net_peer_data.h"
#include "support/net_relay.h"

namespace net_fight_test_cpp {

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

// One unit at a barrier, as a copy had it.
struct BarrierUnit {
    i32 health = 0;  // what the damage has left of the current step
    i32 lost = 0;    // the steps lost
    f64 x = 0.0, y = 0.0;
    bool standing = false;
};
struct BarrierWorld {
    i32 tick = -1;
    std::map<i32, BarrierUnit> units;  // by id
};

BarrierWorld read_barrier(const NetCopy& p, i32 barrier) {
    BarrierWorld w;
    std::istringstream in(net_peer_read_file(p.journal + ".at" + std::to_string(barrier)));
    std::string word;
    if (!(in >> word >> w.tick) || word != "tick") return BarrierWorld{};
    i32 id = 0, standing = 0;
    BarrierUnit u;
    while (in >> id >> u.health >> u.lost >> u.x >> u.y >> standing) {
        u.standing = standing != 0;
        w.units[id] = u;
    }
    return w;
}

// How far apart a unit standing on every copy may be at a barrier: the
// host's corrections put it where the host has it, give or take the steps a
// copy runs apart.
constexpr f64 STANDING_BOUND = 4.0;

// What players would compare between the copies at one barrier.
struct Drift {
    i32 alive_differs = 0;   // units alive on some copies only
    i32 health_differs = 0;  // units alive everywhere with different health
    f64 standing_gap = 0.0;  // the widest gap of a unit standing on every copy
    f64 any_gap = 0.0;       // the widest gap of any unit alive everywhere
    std::string which;       // the units that differ, as each copy has them
};

// "id: health/lost at (x, y) standing | ..." a copy, "-" where it has none.
std::string unit_on_copies(i32 id, const std::vector<BarrierWorld>& worlds) {
    std::string line = std::to_string(id) + ":";
    for (const BarrierWorld& w : worlds) {
        const auto u = w.units.find(id);
        char text[96] = " -";
        if (u != w.units.end())
            std::snprintf(text, sizeof text, " %d/%d at (%.1f, %.1f)%s", u->second.health, u->second.lost, u->second.x,
                          u->second.y, u->second.standing ? " standing" : "");
        line += text;
        line += " |";
    }
    return line + "\n";
}

Drift drift_at(const std::vector<BarrierWorld>& worlds) {
    Drift d;
    std::map<i32, i32> alive_on;
    for (const BarrierWorld& w : worlds)
        for (const auto& [id, u] : w.units) alive_on[id] += u.health > 0 ? 1 : 0;
    for (const auto& [id, n] : alive_on) {
        if (n == 0) continue;
        if (n != static_cast<i32>(worlds.size())) {
            ++d.alive_differs;
            d.which += unit_on_copies(id, worlds);
            continue;
        }
        const BarrierUnit& first = worlds[0].units.at(id);
        bool same_health = true;
        f64 standing_gap = 0.0;
        for (const BarrierWorld& w : worlds) {
            const BarrierUnit& u = w.units.at(id);
            same_health = same_health && u.health == first.health && u.lost == first.lost;
            for (const BarrierWorld& v : worlds) {
                const BarrierUnit& o = v.units.at(id);
                const f64 gap = std::hypot(u.x - o.x, u.y - o.y);
                d.any_gap = std::max(d.any_gap, gap);
                if (u.standing && o.standing) standing_gap = std::max(standing_gap, gap);
            }
        }
        d.health_differs += same_health ? 0 : 1;
        d.standing_gap = std::max(d.standing_gap, standing_gap);
        if (!same_health || standing_gap > STANDING_BOUND) d.which += unit_on_copies(id, worlds);
    }
    return d;
}

i32 divergence_steps() {
    const char* steps = std::getenv("DUNMERE_DIVERGENCE_STEPS");
    return steps && std::atoi(steps) >= 1300 ? std::atoi(steps) : 10000;
}

class NetDivergence : public NetPeerDataSuite<testing::Test> {};

// Ten thousand steps of fighting on a network that loses a tenth of what it
// carries, at two and at four copies; at every barrier the figures players
// would compare, printed for the record. Every copy plays to the end; at
// every barrier the units alive everywhere have the same health on every
// copy, the same units live on every copy and the units standing still stand
// together.
TEST_F(NetDivergence, CopiesOfAFightMeasuredAtEveryBarrier) {
    ASSERT_FALSE(data_.empty()) << "no demo data set";
    const i32 steps = divergence_steps();
    for (const i32 players : {2, 4}) {
        SCOPED_TRACE(std::to_string(players) + " copies");
        TempFolder folder;
        const std::vector<std::string> fight = {"--steps", std::to_string(steps), "--fight"};
        NetRelay relay(static_cast<u64>(players) * 6007 + 11);
        NetRelayFaults faults = net_copies_bad_network();
        const NetCopiesSession session = {.players = players,
                                          .real_from = 71,
                                          .front_from = 81,
                                          .seed_from = 500,
                                          // A copy held up by a busy machine for a
                                          // second must not look gone to the others:
                                          // the clocks run only four times fast, about
                                          // as fast as the copies step anyway.
                                          .clock_speed = "4",
                                          .limit = std::chrono::seconds(900),
                                          .faults = faults,
                                          .extra = std::vector<std::vector<std::string>>(players, fight)};
        std::vector<NetCopy> copies;
        net_copies_play(session, data_, folder.path(), relay, &copies);
        i32 hurt = 0;
        for (const NetCopy& p : copies) {
            ASSERT_TRUE(p.played()) << net_copies_logs(copies);
            hurt += std::atoi(p.first("fought").c_str());
        }
        EXPECT_GT(hurt, 0) << "nobody fought";
        Drift worst;
        for (i32 barrier = NetPeerPlay::BARRIER_TICK; barrier < steps; barrier += NetPeerPlay::BARRIER_TICK) {
            std::vector<BarrierWorld> worlds;
            for (const NetCopy& p : copies) {
                worlds.push_back(read_barrier(p, barrier));
                ASSERT_GE(worlds.back().tick, barrier) << p.journal << " wrote no world at " << barrier;
            }
            const Drift d = drift_at(worlds);
            EXPECT_EQ(d.health_differs, 0) << "barrier " << barrier << "\n" << d.which;
            EXPECT_EQ(d.alive_differs, 0) << "barrier " << barrier << "\n" << d.which;
            EXPECT_LE(d.standing_gap, STANDING_BOUND) << "barrier " << barrier << "\n" << d.which;
            std::printf("divergence: %d copies, barrier %5d: %d alive on some copies only, %d with other health, "
                        "standing units %.1f apart, any unit %.1f apart\n",
                        players, barrier, d.alive_differs, d.health_differs, d.standing_gap, d.any_gap);
            worst.alive_differs = std::max(worst.alive_differs, d.alive_differs);
            worst.health_differs = std::max(worst.health_differs, d.health_differs);
            worst.standing_gap = std::max(worst.standing_gap, d.standing_gap);
            worst.any_gap = std::max(worst.any_gap, d.any_gap);
        }
        std::printf("divergence: %d copies, worst: %d alive on some copies only, %d with other health, standing "
                    "units %.1f apart, any unit %.1f apart\n",
                    players, worst.alive_differs, worst.health_differs, worst.standing_gap, worst.any_gap);
        std::fflush(stdout);
    }
}

}  // namespace

}  // namespace net_fight_test_cpp
