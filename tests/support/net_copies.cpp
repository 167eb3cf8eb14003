/*
 * Runs one network session as separate processes and gathers what they leave in files. A session
 * sets up addresses and relay fronts, starts the relay, spawns the copies with the host first, and
 * waits until they end or are killed. Copies and test talk only through files beside each journal:
 * their appearance tells when the lobby is open and when a copy is playing, and their contents are
 * read back once all processes have ended. The message check then compares the journals with one
 * another.
 */
#include "support/net_copies.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

#include "support/session_peer.h"

namespace {

// Steady time cut to 32 bits, so it wraps after about 49.7 days; only differences between two
// readings mean anything.
u32 wall_ms() {
    using namespace std::chrono;
    return static_cast<u32>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string loopback(i32 last_octet, const std::string& port) {
    return "127.0.0." + std::to_string(last_octet) + ":" + port;
}

// Starts the copies, copy 0 hosting; every copy reads the clock speed from
// its environment at the start.
// Until the copy has opened its lobby, has ended, or `limit` has passed.
void wait_for_lobby(const NetCopy& p, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until && !std::filesystem::exists(p.journal + ".lobby")) {
        // With WNOHANG waitid also returns 0 when nothing has ended, and only si_pid tells the two
        // apart. WNOWAIT leaves the ended process to be collected by net_peer_wait later.
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(p.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void spawn_copies(const NetCopiesSession& s, const std::string& data, const NetRelay& relay,
                  std::vector<NetCopy>& copies) {
    const std::string program = std::string(DUNMERE_BIN_DIR) + "/tests/net_peer";
    // Children inherit the environment at spawn, so it is set before the first and removed after
    // the last; the test process does not keep it.
    setenv("DUNMERE_CLOCK_SPEED", s.clock_speed, 1);
    for (i32 i = 0; i < s.players; ++i) {
        NetCopy& p = copies[static_cast<size_t>(i)];
        std::vector<std::string> words = {program};
        if (i == 0) words.push_back("--host");
        else words.insert(words.end(), {"--join", relay.front(0)});
        words.insert(words.end(), {"--local", p.real, "--name", "Copy" + std::to_string(i), "--players",
                                   std::to_string(s.players), "--seed", std::to_string(s.seed_from + i),
                                   "--journal", p.journal, "--data", data});
        // The list may be shorter than the number of players. Its words go last, so they override
        // the options above.
        if (static_cast<size_t>(i) < s.extra.size()) {
            const std::vector<std::string>& more = s.extra[static_cast<size_t>(i)];
            words.insert(words.end(), more.begin(), more.end());
        }
        p.pid = net_peer_spawn(words, p.journal + ".log");
        // The copies after this one keep pid -1, by which net_copies_play notices the failure.
        if (p.pid <= 0) break;
        // A joiner searches for a moment of its fast clock and then gives up,
        // as a player started by switch does: the host must be there first.
        if (i == 0 && s.players > 1) wait_for_lobby(p, s.limit);
    }
    unsetenv("DUNMERE_CLOCK_SPEED");
}

void read_back(NetCopy& p) {
    net_peer_read_journal(p.journal, &p.lines);
    // A missing or empty file reads as "", which atoi turns into 0: never got there.
    p.playing = std::atoi(net_peer_read_file(p.journal + ".playing").c_str());
    std::istringstream in(net_peer_read_file(p.journal + ".status"));
    for (std::string line; std::getline(in, line);) {
        // A line "id 3" adds "3" under "id"; a line without a space is a key with an empty text.
        // Repeated keys keep their lines in file order.
        const size_t space = line.find(' ');
        p.said[line.substr(0, space)].push_back(space == std::string::npos ? "" : line.substr(space + 1));
    }
}

}  // namespace

std::string NetCopy::first(const std::string& key) const {
    const auto it = said.find(key);
    return it == said.end() || it->second.empty() ? "" : it->second.front();
}

// The status file wins even when its number is 0; the playing id serves only when there is no "id"
// line.
i32 NetCopy::id() const { return said.count("id") ? std::atoi(first("id").c_str()) : playing; }

std::string NetCopy::log() const { return net_peer_read_file(journal + ".log"); }

// A copy killed by a signal fails the first test, so being stopped at the limit does not count as
// having played.
bool NetCopy::played() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

NetRelayFaults net_copies_bad_network() {
    NetRelayFaults f;
    f.loss = 0.10;
    f.duplicate = 0.05;
    f.reorder = 0.05;
    // Relay time is real time: at a clock speed of 16, 10 ms here are 160 ms to the copies.
    f.reorder_hold_ms = 10;
    return f;
}

void net_copies_play(const NetCopiesSession& s, const std::string& data, const std::string& folder,
                     NetRelay& relay, std::vector<NetCopy>* out) {
    std::vector<NetCopy>& copies = *out;
    copies.assign(static_cast<size_t>(s.players), NetCopy{});
    for (i32 i = 0; i < s.players; ++i) {
        NetCopy& p = copies[static_cast<size_t>(i)];
        p.real = loopback(s.real_from + i, std::to_string(session_free_port()));
        p.journal = folder + "/journal" + std::to_string(i) + ".txt";
        // The relay's index must equal the copy's number, because joiners are sent to front(0) as
        // the host. The ASSERT returns from this function, which therefore has to be void.
        ASSERT_EQ(relay.add_peer(p.real, loopback(s.front_from + i, "0")), i) << p.real;
    }
    // Running before any copy starts, since the joiners reach the host only through it.
    relay.start(wall_ms);
    spawn_copies(s, data, relay, copies);
    std::vector<pid_t> pids;
    for (const NetCopy& p : copies) {
        if (p.pid <= 0) {
            // Those already started are not left behind.
            std::vector<int> statuses;
            // A pass that is true at once kills and reaps the started copies in the first rounds,
            // so no process outlives the failed test.
            net_peer_wait(pids, &statuses, std::chrono::milliseconds(0), [] { return true; });
            relay.stop();
            FAIL() << "cannot start " << p.journal;
        }
        pids.push_back(p.pid);
    }

    // Whether copy `last` has ended, without reaping it.
    auto last_ended = [&] {
        if (s.last < 0) return false;
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(copies[static_cast<size_t>(s.last)].pid), &info,
                      WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid != 0;
    };
    bool faults_on = false;
    std::vector<int> statuses;
    net_peer_wait(pids, &statuses, s.limit, [&] {
        if (!faults_on) {
            // Faults wait until every copy has written its playing file, so joining and loading go
            // over a good network. Once on, the files are no longer read.
            bool all = true;
            for (const NetCopy& p : copies) all = all && !net_peer_read_file(p.journal + ".playing").empty();
            if (all) relay.set_faults(s.faults);
            faults_on = all;
        }
        return last_ended() || (s.hopeless && s.hopeless(copies));
    });
    // Every copy has a pid by now, so statuses and copies share the same order.
    for (size_t i = 0; i < copies.size(); ++i) copies[i].status = statuses[i];
    relay.stop();
    // Flushed after the stop, when no copy is left to send more, so the log also holds what still
    // waited at the fronts.
    relay.flush(wall_ms());
    for (NetCopy& p : copies) read_back(p);
}

std::string net_copies_logs(const std::vector<NetCopy>& copies) {
    std::string out;
    for (const NetCopy& p : copies)
        out += "--- " + p.journal + " (" + std::to_string(p.status) + ")\n" + p.log() +
               net_peer_read_file(p.journal + ".status");
    return out;
}

void net_copies_expect_each_message_once(const std::vector<const NetCopy*>& copies, bool none_lost) {
    // Built from each sender's own journal, keyed by player id, so the copies passed in must have
    // different ids. Entries with sequence 0 are left out here and below.
    std::map<i32, std::map<i32, i32>> sent;  // id -> sequence -> type
    for (const NetCopy* p : copies)
        for (const NetPeerExecution& e : p->lines)
            if (e.origin == p->id() && e.sequence != 0) sent[e.origin][e.sequence] = e.type;
    for (const NetCopy* to : copies) {
        // Counts what this copy ran of the others' messages; a count of 2 is a message carried out
        // twice.
        std::map<std::pair<i32, i32>, i32> runs;  // origin, sequence -> times
        for (const NetPeerExecution& e : to->lines)
            if (e.origin != to->id() && e.sequence != 0) ++runs[{e.origin, e.sequence}];
        for (const auto& [key, times] : runs)
            EXPECT_EQ(times, 1) << to->journal << " ran " << key.first << "'s " << key.second;
        if (!none_lost) continue;
        for (const NetCopy* from : copies) {
            if (from == to) continue;
            // Gathered into one text, so each pair of copies fails at most once. Only the low 24
            // bits of the sequence are shown: 0x1000005 of type 7 prints as " 5:7".
            std::string missing;
            for (const auto& [sequence, type] : sent[from->id()])
                if (runs.count({from->id(), sequence}) == 0)
                    missing += " " + std::to_string(sequence & 0xFFFFFF) + ":" + std::to_string(type);
            EXPECT_EQ(missing, "") << from->journal << " -> " << to->journal << "\n"
                                   << from->log() << to->log();
        }
    }
}
