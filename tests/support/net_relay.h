#pragma once
// A UDP relay between copies of the game on this machine, for network tests.
//
// Every peer is fronted by an address of the relay's own: a peer that wants
// to reach peer B sends to B's front address, and the relay passes the bytes
// on to B from the front address of the sender, so each receiver always sees
// one consistent address per peer (the session's table of addresses ends up
// holding front addresses, and everything keeps going through the relay).
// The relay never looks inside a datagram; on the way it loses, duplicates,
// holds back (so later ones overtake) and delays datagrams at rates the test
// sets, drawing every decision from a generator seeded per path, so the same
// seed and the same datagrams on a path give the same decisions whatever
// the other paths carry. Everything it does goes into a log, in order.
//
// Only 127.0.0.0/8: a peer or front address anywhere else is refused.
//
// Drive it step by step (step(now) with the test's fake clock), or let it
// run on a thread of its own (start / stop) against a clock the test gives.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/types.h"

// Rates are chances per datagram, 0..1.
struct NetRelayFaults {
    double loss = 0;       // dropped
    double duplicate = 0;  // a second copy goes out just after the first
    double reorder = 0;    // held back until the next datagram of its path has gone
    double delay = 0;      // held for delay_min_ms..delay_max_ms
    u32 delay_min_ms = 20;
    u32 delay_max_ms = 200;
    // A held-back datagram with nothing behind it goes out after this long.
    u32 reorder_hold_ms = 100;
};

enum class NetRelayAction : u8 {
    kept,        // passes on at once
    dropped,     // lost
    delayed,     // passes on after `delay_ms`
    reordered,   // held back for the next datagram of its path to overtake
    duplicated,  // a second copy goes out as well (after one of the four above)
    forwarded,   // went out to its receiver (`copy` 1 for a duplicate)
    refused,     // came from an address that is not a peer; nothing forwarded
};
const char* net_relay_action_name(NetRelayAction action);

struct NetRelayEvent {
    u32 time_ms;
    NetRelayAction action;
    i32 from, to;    // peer numbers (from -1 when refused)
    u32 index;       // the datagram's number on its path from..to, from 0
    i32 length;
    u32 checksum;    // FNV-1a of the bytes, to match datagrams in a log
    u32 delay_ms;    // for delayed
    i32 copy;        // for forwarded
    bool operator==(const NetRelayEvent&) const = default;
};

// "a.b.c.d:port" as a loopback endpoint (a in 127); false for anything else.
// Port 0 is allowed only where `allow_any_port` (a front the system numbers).
bool net_relay_parse_endpoint(const std::string& text, u32* address, u16* port, bool allow_any_port);

class NetRelay {
public:
    static constexpr i32 MAX_PEERS = 8;

    explicit NetRelay(u64 seed, const NetRelayFaults& faults = {});
    ~NetRelay();
    NetRelay(const NetRelay&) = delete;
    NetRelay& operator=(const NetRelay&) = delete;

    // Fronts the peer at `peer` ("127.x.y.z:port", where it receives) with
    // a socket bound at `front` ("127.x.y.z:port"; port 0 lets the system
    // choose). The peer's number (0, 1, ...), or -1: not loopback, malformed,
    // the front cannot be bound, or too many peers.
    i32 add_peer(const std::string& peer, const std::string& front);
    // The front address of a peer as "127.x.y.z:port" ("" for no such peer).
    std::string front(i32 peer) const;
    i32 peers() const;

    void set_faults(const NetRelayFaults& faults);

    // Reads every datagram waiting at the fronts, decides its fate, and sends
    // whatever is due at `now_ms`. Returns the datagrams sent.
    i32 step(u32 now_ms);
    // Sends everything still held, whatever its time (the end of a test).
    i32 flush(u32 now_ms);
    // Datagrams held for later.
    i32 held() const;
    // Datagrams taken in at the fronts so far (refused ones too), and those
    // sent on to one peer (copies too).
    i32 taken() const;
    i32 forwarded(i32 to) const;
    // When the earliest held datagram is due (now_ms when none is held).
    u32 next_due(u32 now_ms) const;

    // Runs step on a thread of its own until stop, reading `clock` for the
    // time (a test's fake clock must be safe to read from another thread).
    void start(std::function<u32()> clock);
    void stop();

    std::vector<NetRelayEvent> log() const;
    // The log as text, one line per event.
    std::string log_text() const;

private:
    struct Front {
        int fd = -1;
        u32 address = 0;
        u16 port = 0;
        u32 peer_address = 0;
        u16 peer_port = 0;
    };
    struct Path {
        u64 state = 0;
        u32 next_index = 0;
    };
    struct Pending {
        u32 due;
        u64 order;
        i32 from, to;
        u32 index;
        i32 copy;
        bool held_back;
        std::vector<u8> bytes;
    };

    double draw(Path& path);
    void receive_all(u32 now_ms);
    void accept(i32 from, i32 to, const u8* bytes, i32 length, u32 now_ms);
    i32 send_due(u32 now_ms, bool everything);
    void send(const Pending& p, u32 now_ms);
    void note(NetRelayEvent e);
    void run(std::function<u32()> clock);

    NetRelayFaults faults_;
    std::vector<Front> fronts_;
    std::vector<Path> paths_;  // MAX_PEERS x MAX_PEERS
    std::vector<Pending> pending_;
    u64 next_order_ = 0;
    i32 taken_ = 0;
    std::vector<i32> forwarded_;
    std::vector<NetRelayEvent> log_;
    mutable std::mutex mutex_;
    std::thread thread_;
    std::atomic<bool> running_{false};
};
