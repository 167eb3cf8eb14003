#pragma once
// The pieces of net_peer, the test program that plays one copy of the game
// in a multi-process network test: its command line, its start on the demo
// data set, and the journal of the game messages it carried out.
//
//   net_peer (--host | --join ADDRESS) --local ADDRESS [--name NAME]
//            [--map N] [--players N] [--seed N] [--messages N]
//            [--journal FILE] [--data FOLDER]
//
// ADDRESS is "127.x.y.z" or "127.x.y.z:port"; a test runs every copy on the
// loopback network, so any other address is refused.
#include <cstdio>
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

// One game message carried out: who built it, its reliable sequence id (0
// for an unreliable one) and its type.
struct NetPeerExecution {
    i32 origin;
    i32 sequence;
    i32 type;
    bool operator==(const NetPeerExecution&) const = default;
};

// The journal: one line "origin sequence type" per execution, in the order
// they ran, written through as they come so a copy that dies leaves what
// it did.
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
