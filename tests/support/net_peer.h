#pragma once
// The pieces of net_peer, the test program that plays one copy of the game
// in a multi-process network test: its command line, its start on the demo
// data set, and the journal of the game messages it carried out.
//
//   net_peer (--host | --join ADDRESS) --local ADDRESS [--name NAME]
//            [--map N] [--players N] [--seed N] [--messages N]
//            [--steps N] [--fight] [--die-at TICK] [--version N]
//            [--journal FILE] [--data FOLDER]
//
// With --steps the copy plays a long game instead: seeded orders to its own
// units by the player's own calls, single and group, until QUIET_STEPS
// before tick N, then quiet steps to tick N, where it writes its world; see
// NetPeerPlay. With --fight its units are tanks and most of its orders are
// attacks on the nearest tank of another copy. --die-at kills the copy outright at that tick, as a machine
// that loses its power; --version puts that game version in its record.
//
// ADDRESS is "127.x.y.z" or "127.x.y.z:port"; a test runs every copy on the
// loopback network, so any other address is refused.
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/types.h"

struct NetPeerOptions {
    bool host = false;
    std::string join;   // the host's address as a player would type it
    std::string local;  // this copy's socket
    u32 local_address = 0;
    u16 local_port = 0;  // 0: the session's default
    std::string name = "Peer";
    i32 map = 50;      // a network map, 50..99
    i32 players = 2;   // the host starts once this many are in, 2..4
    u64 seed = 1;      // the generator of the messages this copy sends
    i32 messages = 0;  // how many it sends
    i32 steps = 0;     // above 0: the long game to this tick
    bool fight = false;  // the long game's units fight each other
    i32 die_at = 0;    // above 0: killed outright at this tick
    i32 version = -1;  // 0..255: the game version its record says
    std::string journal;
    std::string data;  // the folder holding "data\"; "" the working folder
};

// "127.x.y.z" or "127.x.y.z:port" (port 1..65535); false for anything else.
bool net_peer_parse_address(const std::string& text, u32* address, u16* port);
// Reads the command line into options; on a fault, false with the reason in
// *error.
bool net_peer_parse_options(i32 argc, const char* const* argv, NetPeerOptions* options, std::string* error);

// Moves into the data folder and checks that the map is there; false with
// the reason in *error.
bool net_peer_start_on_data(const NetPeerOptions& options, std::string* error);

// One game message sent or carried out: who built it, its reliable sequence
// id (0 for an unreliable one) and its type.
struct NetPeerExecution {
    i32 origin;
    i32 sequence;
    i32 type;
    bool operator==(const NetPeerExecution&) const = default;
};

// The journal: one line "origin sequence type" per game message, in the
// order they came, written through so a copy that dies leaves what it did.
// A copy never carries out its own messages: the lines under its own id are
// the ones it sent, the others the ones it carried out.
class NetPeerJournal {
public:
    NetPeerJournal() = default;
    ~NetPeerJournal();
    NetPeerJournal(const NetPeerJournal&) = delete;
    NetPeerJournal& operator=(const NetPeerJournal&) = delete;
    bool open(const std::string& path);
    void record(const NetPeerExecution& e);
    void close();

private:
    std::FILE* file_ = nullptr;
};

// A journal read back; false when the file is missing or a line is not three
// whole numbers.
bool net_peer_read_journal(const std::string& path, std::vector<NetPeerExecution>* out);

// Starts a copy (words[0] the program) with its output in the file log; -1
// when it cannot be started.
pid_t net_peer_spawn(const std::vector<std::string>& words, const std::string& log);
// Waits for the copies started by net_peer_spawn; (*statuses)[i] becomes
// copy i's wait status. `pass` runs every few milliseconds meanwhile; once
// it says true, or `limit` has passed, the copies still running are killed.
void net_peer_wait(const std::vector<pid_t>& pids, std::vector<int>* statuses, std::chrono::milliseconds limit,
                   const std::function<bool()>& pass);
// A whole file; "" when it cannot be read.
std::string net_peer_read_file(const std::string& path);

// What a copy does in the lobby each frame, as its player would: the host
// picks the map in the list and waits for `players` before he is ready (he
// holds back the ready mark a lobby may give on its own), and everybody
// clicks the ready button once while his own record is not ready.
class NetPeerLobby {
public:
    enum Action { NOTHING, CLICK_READY };
    // players 0: a joiner, who waits for nobody and picks no map.
    explicit NetPeerLobby(i32 players = 0, i32 map = 0) : players_(players), map_(map) {}
    Action frame();

private:
    i32 players_ = 0;
    i32 map_ = 0;
    bool held_ = false;
    bool clicked_ = false;
};

// The play after the start line: a copy makes a few units of its own, waits
// until every other copy's units are here too (then it writes its player id
// into the file `<journal>.playing`, which a test waits for before it lets
// the network misbehave), and a little later sends its seeded messages, one
// every third step. Once a copy has sent all of its messages and carried
// out everybody else's (each copy sends as many), it stops stepping its
// world, unless a message waits for a later tick or another copy is further
// on: what the world sends of its own then ends too. The host ends the game
// HOST_LINGER_FRAMES after all it sent or passed on is acknowledged and
// every joiner's messages have come; a joiner plays on until its own
// messages are acknowledged and the host has left, or, should the host's
// goodbye be lost, until it has heard nothing for QUIET_MS. Only messages
// about those units count: the world's own (a supply source's carriers)
// go too, and are checked like any other. Nobody ends while a message that
// came ahead of his tick still waits for it.
class NetPeerPlay {
public:
    // Units each copy makes for its messages.
    static constexpr i32 UNITS = 3;
    static constexpr u32 QUIET_MS = 20000;
    // Frames the host stays once all is done, for joiners behind in ticks
    // to reach the ticks of the last messages.
    static constexpr i32 HOST_LINGER_FRAMES = 300;

    NetPeerPlay(const NetPeerOptions& options, NetPeerJournal* journal);
    ~NetPeerPlay();
    NetPeerPlay(const NetPeerPlay&) = delete;
    NetPeerPlay& operator=(const NetPeerPlay&) = delete;

    // How many of the messages go before the mission's reliable ticks, so
    // unreliably: one in eight; the rest go reliably.
    static i32 unreliable_share(i32 messages) { return messages / 8; }
    static i32 reliable_share(i32 messages) { return messages - unreliable_share(messages); }
    // Sends those, at the start, before the world is built.
    void send_unreliable();
    // Plays on after the mission start; false with the reason in *error.
    bool run(std::string* error);

    // The long game (options.steps above 0). Into `<journal>.status` it
    // writes lines a test reads: "id N", "host N" (the host after the
    // election), "started MS" (start_ms), "phases N" (the lowest barrier
    // phase among the players' records), "addresses N" (the
    // slots whose network address it knows at the start), "reached TICK US"
    // (when it first stood at BARRIER_TICK - BARRIER_LEAD and past
    // BARRIER_TICK, in microseconds of the machine's steady clock),
    // "newhost ID MS" (the host moved, MS after the old one was last heard),
    // "final TICK DIGEST DEFERRED", with --fight "fought N" (its own units
    // hurt or gone) and the chat ring as "chat TEXT" lines.
    // `<journal>.objects` has the world at the last tick, a line per object, and
    // `<journal>.atN` the units at barrier N as the copy passed it: "tick N",
    // then "ID HEALTH LOST X Y STANDING" a unit.
    static constexpr i32 QUIET_STEPS = 200;
    // Nobody passes a thousandth tick before everybody is there, and
    // nobody is more than the lead ahead of anybody there.
    static constexpr i32 BARRIER_TICK = 1000, BARRIER_LEAD = 101;
    // Host-clock ms from the start of the session flows to the start line,
    // both start barriers within.
    i32 start_ms = 0;
    bool run_long(std::string* error);

private:
    static void on_sent(i32 origin, i32 sequence, i32 type);
    static void on_carried_out(i32 origin, i32 sequence, i32 type);
    bool make_units(std::string* error);
    bool others_units_here() const;
    void send_one();
    bool own_messages_done() const;
    bool others_messages_in() const;
    bool winding_down() const;
    bool finished();
    void give_order();
    void status(const char* format, ...);
    bool hold_at_end(std::string* error);
    void write_barrier_world() const;

    static NetPeerPlay* current_;
    const NetPeerOptions& options_;
    NetPeerJournal* journal_;
    u64 random_;
    i32 units_[UNITS] = {};
    i32 unit_ids_[UNITS] = {};
    i32 created_by_others_ = 0;
    // Seeded messages carried out here, by origin.
    std::map<i32, i32> seeded_from_;
    // The ids of the other copies' seeded units, as their creations came.
    std::set<i32> seeded_ids_;
    u32 last_heard_ms_ = 0;
    i32 host_id_ = 0;
    i32 sent_ = 0;
    i32 frames_ = 0;
    i32 done_at_frame_ = -1;
    std::FILE* status_ = nullptr;
};

// The digest of the world's id-carrying objects: id, definition, owner,
// alive, position in whole units, heading and the health damage has left
// it, in id order. With `lines`, one line per object too.
u64 net_peer_world_digest(i32* count, std::string* lines = nullptr);
