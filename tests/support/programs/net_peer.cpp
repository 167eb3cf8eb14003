// net_peer: one copy of the game in a multi-process network test. It starts
// on the demo data set, hosts or joins a session by the game's own flows,
// sends seeded game messages by the game's own senders, and writes every
// game message it carries out to its journal (see support/net_peer.h).
//
// Exit codes: 0 played; 1 could not start (data folder, map, journal);
// 2 a bad command line; 4 the session could not be played.
#include <cstdio>
#include <string>

#include "host/session.h"
#include "support/net_peer.h"

namespace {

int usage(const std::string& why) {
    std::fprintf(stderr,
                 "net_peer: %s\n"
                 "usage: net_peer (--host | --join ADDRESS) --local ADDRESS [--name NAME] [--map N]\n"
                 "                [--players N] [--seed N] [--messages N] [--journal FILE] [--data FOLDER]\n",
                 why.c_str());
    return 2;
}

// The session's own flows (host or join, the player table, the start) and
// the seeded messages. stand-in: the session set-up is not built yet, so
// nothing is played.
int play(const NetPeerOptions&, NetPeerJournal&) {
    std::fprintf(stderr, "net_peer: the session set-up is not built yet\n");
    return 4;
}

}  // namespace

int main(int argc, char** argv) {
    NetPeerOptions options;
    std::string error;
    if (!net_peer_parse_options(argc, argv, &options, &error)) return usage(error);
    if (!net_peer_start_on_data(options, &error)) {
        std::fprintf(stderr, "net_peer: %s\n", error.c_str());
        return 1;
    }
    NetPeerJournal journal;
    if (!options.journal.empty() && !journal.open(options.journal)) {
        std::fprintf(stderr, "net_peer: cannot write the journal %s\n", options.journal.c_str());
        return 1;
    }
    char local[16];
    std::snprintf(local, sizeof local, "%u.%u.%u.%u", options.local_address >> 24, (options.local_address >> 16) & 255,
                  (options.local_address >> 8) & 255, options.local_address & 255);
    host_session_set_local(local, options.local_port);
    const int result = play(options, journal);
    journal.close();
    return result;
}
