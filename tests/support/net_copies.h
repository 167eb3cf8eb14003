#pragma once
// Several copies of the game in one network test, each a net_peer process
// on a loopback address of its own, all of them fronted by one NetRelay:
// starting them, turning the network bad once they play, waiting for them
// with a time limit, and reading back what each one left behind.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/types.h"
#include "support/net_peer.h"
#include "support/net_relay.h"

// One copy and what it left: its journal, and beside it "<journal>.log" (its
// output), ".playing" (its id, once everybody's units are in), ".status"
// (the long game's lines) and ".objects" (the long game's last world).
struct NetCopy {
    std::string real;  // where it receives
    std::string journal;
    pid_t pid = -1;
    int status = -1;  // its wait status
    std::vector<NetPeerExecution> lines;
    std::map<std::string, std::vector<std::string>> said;  // the status file, by first word
    i32 playing = 0;                                       // the id in ".playing"; 0 when it never got there

    // The first line the status file has under `key`, without the key.
    std::string first(const std::string& key) const;
    // Its player id: what the long game said, else what it wrote once it
    // played.
    i32 id() const;
    std::string log() const;
    // It ended on its own, and well.
    bool played() const;
};

// One session: copy 0 hosts, the others join it through the relay.
struct NetCopiesSession {
    i32 players = 2;
    // Copy i receives at 127.0.0.(real_from + i) and the relay fronts it at
    // 127.0.0.(front_from + i): tests that run side by side keep apart.
    i32 real_from = 11;
    i32 front_from = 21;
    u64 seed_from = 1;  // copy i plays with seed seed_from + i
    // How much faster than real time the copies' clocks run.
    const char* clock_speed = "16";
    // Real time the session may take before the copies still running are
    // killed.
    std::chrono::milliseconds limit{std::chrono::seconds(60)};
    // Turned on once every copy has everybody's units.
    NetRelayFaults faults{};
    // extra[i] ends copy i's command line (a later option overrides).
    std::vector<std::vector<std::string>> extra{};
    // Once copy `last` (when 0 or above) has ended, or `hopeless` says so,
    // the others are stopped.
    i32 last = -1;
    std::function<bool(const std::vector<NetCopy>&)> hopeless = nullptr;
};

// A network that loses, repeats and reorders; what it holds back it holds
// for at most a few of the copies' frames, their clocks running fast.
NetRelayFaults net_copies_bad_network();

// Plays one session through `relay` (not started yet), the copies' files in
// `folder`; `copies` holds them afterwards, ended and read back. The
// relay's log has all it passed on, and what still waited at its fronts.
void net_copies_play(const NetCopiesSession& session, const std::string& data, const std::string& folder,
                     NetRelay& relay, std::vector<NetCopy>* copies);

// Every copy's log and status, for a failure.
std::string net_copies_logs(const std::vector<NetCopy>& copies);

// The reliable game messages among `copies`: none carried out twice by
// anybody; with `none_lost`, every one a copy sent carried out by every
// other.
void net_copies_expect_each_message_once(const std::vector<const NetCopy*>& copies, bool none_lost);
