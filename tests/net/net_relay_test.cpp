// The test relay: it passes bytes on between loopback peers from the sender's
// front address, and its faults come at their seeded rates, the same for
// the same seed.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/net_relay.h"

namespace net_relay_test_cpp {

namespace {

// A peer standing in for a copy of the game: a socket on its own loopback
// address.
struct FakePeer {
    // Owned by this object: opened in the constructor and closed in the destructor. Copying is
    // deleted so that two objects never close the same descriptor.
    int fd = -1;
    std::string address;
    explicit FakePeer(const char* ip) {
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        // The port stays 0 from the zeroed struct, so the system picks a free one. getsockname
        // then reads it back for the address text, which is what the relay is told.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, ip, &a.sin_addr);
        socklen_t size = sizeof a;
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
        address = std::string(ip) + ":" + std::to_string(ntohs(a.sin_port));
    }
    ~FakePeer() { close(fd); }
    FakePeer(const FakePeer&) = delete;

    // Returns void because the ASSERT macros leave the function with a plain return. A failed one
    // ends only this helper, not the test that called it.
    void send_to(const std::string& endpoint, const std::vector<u8>& bytes) const {
        u32 ip = 0;
        u16 port = 0;
        // Parsed by the rule for peers, which refuses port 0, so a front must already have its
        // real port. The result is in host order, hence the htonl and htons below.
        ASSERT_TRUE(net_relay_parse_endpoint(endpoint, &ip, &port, false)) << endpoint;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(ip);
        a.sin_port = htons(port);
        ASSERT_EQ(sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a),
                  static_cast<ssize_t>(bytes.size()));
    }
    // One datagram and where it came from, waiting at most wait_ms for it
    // (a bounded poll of a loopback socket); false when none came.
    bool receive(std::vector<u8>* bytes, std::string* source, int wait_ms) const {
        pollfd p{fd, POLLIN, 0};
        // A wait of 0 returns at once, which is how the tests check that nothing has arrived.
        if (poll(&p, 1, wait_ms) <= 0) return false;
        // Larger than the longest datagram sent here, 1500 bytes. Anything over 2048 would be cut
        // short without an error.
        u8 buffer[2048];
        sockaddr_in a{};
        socklen_t size = sizeof a;
        const ssize_t n = recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&a), &size);
        if (n < 0) return false;
        bytes->assign(buffer, buffer + n);
        char ip[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &a.sin_addr, ip, sizeof ip);
        *source = std::string(ip) + ":" + std::to_string(ntohs(a.sin_port));
        return true;
    }
};

// Twelve bytes: the number in the first four, in the machine's own byte order, then the fill.
// number_of reads it back the same way and needs at least four bytes.
std::vector<u8> numbered(u32 n, u8 fill = 0x5A) {
    std::vector<u8> b(12, fill);
    std::memcpy(b.data(), &n, 4);
    return b;
}
u32 number_of(const std::vector<u8>& b) {
    u32 n = 0;
    std::memcpy(&n, b.data(), 4);
    return n;
}

i32 count(const std::vector<NetRelayEvent>& log, NetRelayAction action) {
    return static_cast<i32>(
        std::count_if(log.begin(), log.end(), [&](const NetRelayEvent& e) { return e.action == action; }));
}

// Steps the relay at `now` until it has taken in `want` datagrams in all (a
// datagram sent on loopback is there at once; the bound only guards a hang).
void step_until_taken(NetRelay& relay, u32 now, i32 want) {
    // About two seconds at most, 2000 tries with a pause of 1 ms each. The relay's time stays at
    // `now` throughout, so waiting here makes no held datagram fall due.
    for (int tries = 0; tries < 2000; ++tries) {
        relay.step(now);
        // taken() counts over the relay's whole life, so callers pass a running total and not the
        // number they have just sent. Refused and dropped datagrams count too.
        if (relay.taken() >= want) return;
        pollfd none{};
        // With no descriptors to watch, poll is just a sleep of 1 ms.
        poll(&none, 0, 1);
    }
    FAIL() << "the relay never took in datagram " << want;
}

// Reads what the relay has sent to `peer` so far (every forwarded event for
// it), noting the time each one was read at.
struct Received {
    u32 number;
    // The test's clock at the read, not real time.
    u32 time;
    std::string source;
};
void read_forwarded(NetRelay& relay, const FakePeer& peer, i32 peer_number, u32 now, std::vector<Received>* got) {
    // forwarded() is a running total for the peer, so `got` must be the same vector on every call
    // for that peer. Only the difference is read: with 7 forwarded and 5 in the vector, two more
    // datagrams are awaited.
    const size_t want = static_cast<size_t>(relay.forwarded(peer_number));
    while (got->size() < want) {
        std::vector<u8> bytes;
        std::string source;
        ASSERT_TRUE(peer.receive(&bytes, &source, 2000)) << "datagram " << got->size() << " never came";
        got->push_back({number_of(bytes), now, source});
    }
}

TEST(NetRelay, PassesBytesOnFromTheSendersFront) {
    FakePeer a("127.0.0.41"), b("127.0.0.42"), c("127.0.0.43");
    NetRelay relay(1);
    ASSERT_EQ(relay.add_peer(a.address, "127.0.0.51:0"), 0);
    ASSERT_EQ(relay.add_peer(b.address, "127.0.0.52:0"), 1);
    ASSERT_EQ(relay.add_peer(c.address, "127.0.0.53:0"), 2);
    EXPECT_EQ(relay.peers(), 3);
    // rfind at position 0 is a prefix test. The port is left out because 0 was asked for and the
    // system chose it.
    EXPECT_EQ(relay.front(1).rfind("127.0.0.52:", 0), 0u);
    // A number past the last peer gives an empty string.
    EXPECT_EQ(relay.front(3), "");

    struct Hop {
        const FakePeer* from;
        i32 to;
        const FakePeer* receiver;
        // The sender's peer number, used to look up the front that the receiver should see as the
        // source.
        i32 from_number;
    };
    // Peer c sends to both others and must appear from the same front each time, while a and b
    // cover one path in both directions.
    const Hop hops[] = {{&a, 1, &b, 0}, {&b, 0, &a, 1}, {&c, 0, &a, 2}, {&c, 1, &b, 2}};
    i32 taken = 0;
    for (const Hop& h : hops) {
        SCOPED_TRACE(h.from->address + " to peer " + std::to_string(h.to));
        // Bytes the relay must not read anything into: a long datagram with every byte value.
        std::vector<u8> bytes(1500);
        // 7 shares no factor with 256, so any 256 bytes in a row hold every value once. Adding
        // `taken` shifts the pattern, so a datagram left over from an earlier hop would not match.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<u8>(i * 7 + taken);
        h.from->send_to(relay.front(h.to), bytes);
        step_until_taken(relay, 100, ++taken);
        std::vector<u8> got;
        std::string source;
        ASSERT_TRUE(h.receiver->receive(&got, &source, 2000));
        EXPECT_EQ(got, bytes);
        EXPECT_EQ(source, relay.front(h.from_number));
    }
    const auto log = relay.log();
    // A datagram without a fault leaves two events: the decision to keep it and the sending
    // itself.
    EXPECT_EQ(count(log, NetRelayAction::kept), 4);
    EXPECT_EQ(count(log, NetRelayAction::forwarded), 4);
    EXPECT_EQ(relay.held(), 0);
}

TEST(NetRelay, RefusesDatagramsFromAddressesThatAreNoPeer) {
    FakePeer a("127.0.0.41"), b("127.0.0.42"), stranger("127.0.0.49");
    NetRelay relay(1);
    ASSERT_EQ(relay.add_peer(a.address, "127.0.0.51:0"), 0);
    ASSERT_EQ(relay.add_peer(b.address, "127.0.0.52:0"), 1);
    stranger.send_to(relay.front(1), numbered(1));
    // A refused datagram still counts as taken in, so this returns as soon as the relay has judged
    // it.
    step_until_taken(relay, 0, 1);
    const auto log = relay.log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].action, NetRelayAction::refused);
    // The sender has no peer number, so -1 stands in its place. The receiver is still known from
    // the front that was used.
    EXPECT_EQ(log[0].from, -1);
    EXPECT_EQ(log[0].to, 1);
    std::vector<u8> got;
    std::string source;
    // Neither the addressee nor the sender hears anything: a refusal shows only in the log.
    EXPECT_FALSE(b.receive(&got, &source, 0));
    EXPECT_FALSE(stranger.receive(&got, &source, 0));
}

TEST(NetRelay, TakesOnlyLoopbackEndpoints) {
    struct Case {
        const char* text;
        bool peer_ok, front_ok;
    };
    const Case cases[] = {
        {"127.0.0.1:5000", true, true},
        {"127.255.255.254:1", true, true},
        {"127.0.0.7:0", false, true},  // a front may let the system pick its port
        {"10.0.0.1:5000", false, false},
        {"0.0.0.0:5000", false, false},
        {"192.168.1.2:5000", false, false},
        {"255.255.255.255:5000", false, false},
        {"128.0.0.1:5000", false, false},
        {"126.255.255.255:5000", false, false},
        {"127.0.0.1", false, false},
        {"127.0.0.1:", false, false},
        {"127.0.0.1:65536", false, false},
        {"127.0.0.256:1", false, false},
        {"127.0.0:1", false, false},
        {"127.0.0.1.1:1", false, false},
        {"localhost:5000", false, false},
        {"127.0.0.1:50x", false, false},
        {" 127.0.0.1:5000", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        u32 address = 0;
        u16 port = 0;
        EXPECT_EQ(net_relay_parse_endpoint(c.text, &address, &port, false), c.peer_ok);
        EXPECT_EQ(net_relay_parse_endpoint(c.text, &address, &port, true), c.front_ok);
    }
    NetRelay relay(1);
    // Either address alone can cause the refusal. A refused pair uses up no number, so the first
    // good one below still becomes peer 0.
    EXPECT_EQ(relay.add_peer("10.0.0.1:5000", "127.0.0.51:0"), -1);
    EXPECT_EQ(relay.add_peer("127.0.0.41:5000", "0.0.0.0:0"), -1);
    EXPECT_EQ(relay.add_peer("127.0.0.41:5000", "192.168.1.2:0"), -1);
    EXPECT_EQ(relay.peers(), 0);
    EXPECT_EQ(relay.add_peer("127.0.0.41:5000", "127.0.0.51:0"), 0);
}

// Many datagrams one way, one every 2 ms of the test's clock; each fault at
// its rate on its own: how many the log gives it, and what the receiver sees.
TEST(NetRelay, EachFaultComesAtItsSeededRate) {
    constexpr i32 N = 2000;
    enum Fault { LOSS, DUPLICATE, REORDER, DELAY };
    struct Case {
        const char* name;
        Fault fault;
        double rate;
    };
    const Case cases[] = {{"loss 10%", LOSS, 0.10},          {"loss 30%", LOSS, 0.30},
                          {"duplication 5%", DUPLICATE, 0.05}, {"reordering 5%", REORDER, 0.05},
                          {"delay 10%", DELAY, 0.10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePeer a("127.0.0.41"), b("127.0.0.42");
        NetRelayFaults faults;
        // The delay range and the hold are set in every case, but they take effect only through a
        // rate above 0, and each case raises just one.
        faults.delay_min_ms = 20;
        faults.delay_max_ms = 60;
        faults.reorder_hold_ms = 500;
        (c.fault == LOSS ? faults.loss : c.fault == DUPLICATE ? faults.duplicate : c.fault == REORDER ? faults.reorder
                                                                                                    : faults.delay) = c.rate;
        // The seed is fixed, so every run makes the same decisions and the tolerance below cannot
        // fail by chance now and then.
        NetRelay relay(20261216, faults);
        ASSERT_EQ(relay.add_peer(a.address, "127.0.0.51:0"), 0);
        ASSERT_EQ(relay.add_peer(b.address, "127.0.0.52:0"), 1);
        std::vector<Received> got;
        u32 now = 1000;
        // Datagram i goes out at 1000 + 2 * i on the test's clock. The checks on arrival times
        // below rely on this.
        for (i32 i = 0; i < N; ++i, now += 2) {
            a.send_to(relay.front(1), numbered(static_cast<u32>(i)));
            step_until_taken(relay, now, i + 1);
            read_forwarded(relay, b, 1, now, &got);
            // Sends fall on even times, but a delay may be odd. Datagram 0 delayed by 21 ms is due
            // at 1021, and without this step between sends it would be read 1 ms late.
            relay.step(now + 1);
            read_forwarded(relay, b, 1, now + 1, &got);
        }
        // Whatever is still held goes out as its time comes.
        for (i32 t = 0; t <= 500 && relay.held() > 0; ++t, ++now) {
            // The last datagram went in at 4998 and this loop starts at 5000, so even a full hold
            // of 500 ms from then ends within its 501 steps.
            relay.step(now);
            read_forwarded(relay, b, 1, now, &got);
        }
        ASSERT_EQ(relay.held(), 0);
        const auto log = relay.log();
        const NetRelayAction action = c.fault == LOSS        ? NetRelayAction::dropped
                                      : c.fault == DUPLICATE ? NetRelayAction::duplicated
                                      : c.fault == REORDER   ? NetRelayAction::reordered
                                                             : NetRelayAction::delayed;
        const i32 hits = count(log, action);
        // The tolerance is 50 datagrams of 2000: a rate of 10% passes with 150 to 250 hits.
        EXPECT_NEAR(static_cast<double>(hits) / N, c.rate, 0.025) << hits << " of " << N;
        EXPECT_GT(hits, 0);
        // Only that fault happened.
        EXPECT_EQ(count(log, NetRelayAction::kept), c.fault == DUPLICATE ? N : N - hits);
        // With 200 hits, loss leaves 1800 arrivals, duplication makes 2200, and the other two
        // faults still deliver all 2000. In the check above, a duplicated datagram is logged as
        // kept as well, while the other faults take the place of kept.
        EXPECT_EQ(static_cast<i32>(got.size()), c.fault == LOSS ? N - hits : c.fault == DUPLICATE ? N + hits : N);
        for (const Received& r : got) EXPECT_EQ(r.source, relay.front(0));

        // What arrived, by datagram: how often and when (its place in the order).
        std::map<u32, std::vector<size_t>> places;
        // Maps each datagram number to its positions in the order of arrival. A lost one has no
        // entry, and the lookup below then yields an empty list.
        for (size_t k = 0; k < got.size(); ++k) places[got[k].number].push_back(k);
        std::set<u32> held_back;
        for (const NetRelayEvent& e : log)
            if (e.action == NetRelayAction::reordered) held_back.insert(e.index);
        for (const NetRelayEvent& e : log) {
            // The remaining events are the relay's decisions, and each is checked against what the
            // receiver saw. The event's index equals the datagram's number because a is the only
            // sender.
            if (e.action == NetRelayAction::forwarded) continue;
            const auto& at = places[e.index];
            switch (e.action) {
                case NetRelayAction::dropped: EXPECT_TRUE(at.empty()) << e.index; break;
                case NetRelayAction::duplicated: EXPECT_EQ(at.size(), 2u) << e.index; break;
                case NetRelayAction::reordered: {
                    // Overtaken by the next one that was not held back itself.
                    ASSERT_EQ(at.size(), 1u);
                    // Others that were held back are skipped, since they may be late too. If 7 and
                    // 8 are both held, 7 is compared with 9. A run of held ones reaching the end
                    // has nothing to be compared with.
                    u32 next = e.index + 1;
                    while (next < static_cast<u32>(N) && held_back.count(next)) ++next;
                    if (next < static_cast<u32>(N)) EXPECT_GT(at[0], places[next].at(0)) << e.index;
                    break;
                }
                case NetRelayAction::delayed: {
                    ASSERT_EQ(at.size(), 1u);
                    const u32 sent = 1000 + 2 * e.index;
                    EXPECT_GE(e.delay_ms, 20u);
                    EXPECT_LE(e.delay_ms, 60u);
                    // The delay written in the log must be the delay that happened. Datagram 5
                    // goes out at 1010, so with a delay of 33 it has to be read at 1043.
                    EXPECT_EQ(got[at[0]].time, sent + e.delay_ms) << e.index;
                    break;
                }
                case NetRelayAction::kept:
                    // In the duplication run a kept datagram may arrive twice, so a single arrival
                    // cannot be demanded there.
                    if (c.fault != DUPLICATE) {
                        ASSERT_EQ(at.size(), 1u) << e.index;
                        EXPECT_EQ(got[at[0]].time, 1000 + 2 * e.index);
                    }
                    break;
                default: break;
            }
        }
    }
}

// Runs a fixed exchange through a relay with every fault at once: a and c
// both send to b, b answers a. Without c, a's path alone.
std::vector<NetRelayEvent> mixed_run(u64 seed, bool with_c) {
    FakePeer a("127.0.0.41"), b("127.0.0.42"), c("127.0.0.43");
    NetRelayFaults faults;
    faults.loss = 0.1;
    faults.duplicate = 0.05;
    faults.reorder = 0.05;
    faults.delay = 0.1;
    NetRelay relay(seed, faults);
    relay.add_peer(a.address, "127.0.0.51:0");
    relay.add_peer(b.address, "127.0.0.52:0");
    // c is registered even when it sends nothing, so the setup is the same in both kinds of run
    // and only the traffic differs.
    relay.add_peer(c.address, "127.0.0.53:0");
    i32 taken = 0;
    u32 now = 0;
    // The clock moves once per round, not once per datagram. The times on a's path are therefore
    // the same with and without c, which lets the test compare whole events.
    for (u32 i = 0; i < 300; ++i, now += 3) {
        // The fill byte differs for each sender: 1 for a, 2 for b, 3 for c. Equal numbers from
        // different senders are still different datagrams.
        a.send_to(relay.front(1), numbered(i, 1));
        step_until_taken(relay, now, ++taken);
        if (with_c) {
            c.send_to(relay.front(1), numbered(i, 3));
            step_until_taken(relay, now, ++taken);
        }
        if (i % 3 == 0) {
            b.send_to(relay.front(0), numbered(i, 2));
            step_until_taken(relay, now, ++taken);
        }
    }
    // Nobody reads the peers' sockets in this run. The log alone is the result.
    relay.flush(now);
    return relay.log();
}

// Keeps the decisions for one direction and leaves out the forwarded events, which tell of sending
// and not of deciding.
std::vector<NetRelayEvent> path_of(const std::vector<NetRelayEvent>& log, i32 from, i32 to) {
    std::vector<NetRelayEvent> path;
    for (const NetRelayEvent& e : log)
        if (e.from == from && e.to == to && e.action != NetRelayAction::forwarded) path.push_back(e);
    return path;
}

TEST(NetRelay, TheSameSeedGivesTheSameLog) {
    const auto first = mixed_run(77, true);
    // The peers get new ports from the system on each run, so equal logs also show that events
    // name peers by number and not by address.
    const auto again = mixed_run(77, true);
    EXPECT_EQ(first, again);
    // Makes sure every kind of decision occurs in the run, so the equality above covers them all.
    for (NetRelayAction a : {NetRelayAction::dropped, NetRelayAction::duplicated, NetRelayAction::reordered,
                             NetRelayAction::delayed, NetRelayAction::kept})
        EXPECT_GT(count(first, a), 0) << net_relay_action_name(a);

    const auto other = mixed_run(78, true);
    EXPECT_NE(path_of(first, 0, 1), path_of(other, 0, 1));

    // A path's decisions are its own: the same with or without another
    // sender's traffic in between.
    const auto alone = mixed_run(77, false);
    EXPECT_EQ(path_of(first, 0, 1), path_of(alone, 0, 1));
    EXPECT_EQ(path_of(first, 1, 0), path_of(alone, 1, 0));
}

TEST(NetRelay, LogTextNamesWhatHappenedInOrder) {
    FakePeer a("127.0.0.41"), b("127.0.0.42");
    NetRelayFaults faults;
    faults.delay = 1;
    // A rate of 1 with equal limits leaves nothing to chance: every datagram waits exactly 30 ms.
    faults.delay_min_ms = faults.delay_max_ms = 30;
    NetRelay relay(5, faults);
    relay.add_peer(a.address, "127.0.0.51:0");
    relay.add_peer(b.address, "127.0.0.52:0");
    a.send_to(relay.front(1), {1, 2, 3});
    step_until_taken(relay, 10, 1);
    // next_due gives a point in time, not a wait: taken in at 10 and held for 30, the datagram is
    // due at 40. step returns how many it sent, so 39 is still too early and 40 is just in time.
    EXPECT_EQ(relay.next_due(10), 40u);
    EXPECT_EQ(relay.step(39), 0);
    EXPECT_EQ(relay.step(40), 1);
    // FNV-1a of 01 02 03.
    EXPECT_EQ(relay.log_text(), "10 delayed 0->1 #0 len 3 sum 56cf37ab by 30\n"
                                "40 forwarded 0->1 #0 len 3 sum 56cf37ab\n");
}

// On its own thread, against a clock the test moves.
TEST(NetRelay, RunsOnItsOwnThread) {
    FakePeer a("127.0.0.41"), b("127.0.0.42");
    NetRelayFaults faults;
    faults.delay = 1;
    faults.delay_min_ms = faults.delay_max_ms = 50;
    NetRelay relay(3, faults);
    relay.add_peer(a.address, "127.0.0.51:0");
    relay.add_peer(b.address, "127.0.0.52:0");
    // Atomic because the relay's thread reads it while the test writes it. The lambda keeps a
    // reference, so the thread has to be stopped before `now` goes out of scope.
    std::atomic<u32> now{0};
    relay.start([&now] { return now.load(); });
    a.send_to(relay.front(1), numbered(9));
    std::vector<u8> got;
    std::string source;
    // Held for 50 ms of the test's clock, which stands still.
    for (int tries = 0; tries < 2000 && relay.held() == 0; ++tries) {
        // Waits in real time for the thread to take the datagram in. Moving the clock sooner would
        // let it arrive at time 50 and be held until 100.
        pollfd none{};
        poll(&none, 0, 1);
    }
    ASSERT_EQ(relay.held(), 1);
    EXPECT_FALSE(b.receive(&got, &source, 0));
    // Taken in at 0 and held for 50, the datagram is due at exactly this time.
    now = 50;
    ASSERT_TRUE(b.receive(&got, &source, 2000));
    EXPECT_EQ(number_of(got), 9u);
    EXPECT_EQ(source, relay.front(0));
    relay.stop();
    // A second stop must do no harm.
    relay.stop();
}

}  // namespace

namespace {

// The program: it prints its fronts, relays on the wall clock, and writes its
// log when the test closes its input.
TEST(NetRelayProgram, RelaysUntilItsInputCloses) {
    FakePeer a("127.0.0.41"), b("127.0.0.42");
    char log_path[] = "/tmp/net_relay_log_XXXXXX";
    // mkstemp creates the file under a unique name. Only the name is needed, since the program
    // opens the log by its path.
    const int log_fd = mkstemp(log_path);
    ASSERT_GE(log_fd, 0);
    close(log_fd);
    const std::string program = std::string(DUNMERE_BIN_DIR) + "/tests/net_relay";
    // Each argument pairs a peer's address with the front wanted for it, and port 0 lets the
    // system choose.
    const std::string pair_a = a.address + "=127.0.0.51:0", pair_b = b.address + "=127.0.0.52:0";
    int to_child[2], from_child[2];
    ASSERT_EQ(pipe(to_child), 0);
    ASSERT_EQ(pipe(from_child), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(to_child[0], STDIN_FILENO);
        dup2(from_child[1], STDOUT_FILENO);
        // The child has to give up its copy of the write end. While it held one, closing the
        // test's end would never show as the end of its input, and the program would not stop.
        close(to_child[1]);
        close(from_child[0]);
        execl(program.c_str(), program.c_str(), "--seed", "4", "--log", log_path, pair_a.c_str(), pair_b.c_str(),
              static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit leaves without running the test process's exit
        // handlers or flushing its copied buffers, and 127 then fails the exit code check.
        _exit(127);
    }
    close(to_child[0]);
    // With this copy closed, a program that dies early shows up as the end of its output and
    // breaks the loop below.
    close(from_child[1]);
    // Its first lines: the fronts, then "ready".
    std::string out;
    // Up to about ten seconds. Output may come in pieces, so it is gathered until the ready line
    // is complete.
    for (int tries = 0; tries < 100 && out.find("ready\n") == std::string::npos; ++tries) {
        pollfd p{from_child[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buffer[256];
        const ssize_t n = read(from_child[0], buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    ASSERT_NE(out.find("ready\n"), std::string::npos) << out;
    char front_a[64] = {}, front_b[64] = {};
    // A space in the pattern matches a line break too, so one call reads both lines. The width of
    // 63 leaves room for the closing zero in each buffer.
    ASSERT_EQ(std::sscanf(out.c_str(), "front 0 %63s front 1 %63s", front_a, front_b), 2) << out;

    a.send_to(front_b, {7, 7, 7});
    std::vector<u8> got;
    std::string source;
    ASSERT_TRUE(b.receive(&got, &source, 5000));
    EXPECT_EQ(got, (std::vector<u8>{7, 7, 7}));
    EXPECT_EQ(source, front_a);

    // Ends the program's input, which is its signal to stop. This has to come before waitpid, or
    // both sides would wait for each other. The log is read only after the exit, when it is
    // complete.
    close(to_child[1]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(from_child[0]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    FILE* f = std::fopen(log_path, "r");
    ASSERT_NE(f, nullptr);
    // One byte is held back from the read, so the text stays zero-terminated.
    char text[512] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    std::remove(log_path);
    const std::string log(text, n);
    // The search starts at the space after the time, because the program runs on the wall clock
    // and the time differs from run to run.
    EXPECT_NE(log.find(" kept 0->1 #0 len 3 "), std::string::npos) << log;
    EXPECT_NE(log.find(" forwarded 0->1 #0 len 3 "), std::string::npos) << log;
}

TEST(NetRelayProgram, RefusesAnAddressOffThisMachine) {
    const std::string command = std::string(DUNMERE_BIN_DIR) + "/tests/net_relay 10.1.2.3:5000=127.0.0.51:0 2>/dev/null";
    // An address off the loopback range ends with code 1, while a rate that cannot be used, such
    // as 2, ends with code 2. The second command has good addresses, so only its rate can be the
    // reason.
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 1);
    const std::string bad_rate = std::string(DUNMERE_BIN_DIR) + "/tests/net_relay --loss 2 127.0.0.41:5000=127.0.0.51:0 2>/dev/null";
    EXPECT_EQ(WEXITSTATUS(std::system(bad_rate.c_str())), 2);
}

}  // namespace

}  // namespace net_relay_test_cpp
