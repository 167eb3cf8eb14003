// The pieces of the multi-process test program: its command line (loopback
// addresses only), its start on the data folder, and its journal.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/map_list.h"
#include "net/net_state.h"
#include "support/harness.h"
#include "support/net_peer.h"

namespace net_peer_test_cpp {

namespace {

// Puts a program name in argv[0], as main would get it, so the words under test start at index 1.
// The argv array lives only for this call.
bool parse(const std::vector<const char*>& words, NetPeerOptions* o, std::string* error) {
    std::vector<const char*> argv = {"net_peer"};
    argv.insert(argv.end(), words.begin(), words.end());
    return net_peer_parse_options(static_cast<i32>(argv.size()), argv.data(), o, error);
}

TEST(NetPeer, ReadsItsCommandLine) {
    NetPeerOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--join", "127.0.0.21:28470", "--local", "127.0.0.12", "--name", "Blue", "--map", "52",
                       "--players", "3", "--seed", "99", "--messages", "40", "--journal", "j.txt", "--data", "/d"},
                      &o, &error))
        << error;
    EXPECT_FALSE(o.host);
    EXPECT_EQ(o.join, "127.0.0.21:28470");
    EXPECT_EQ(o.local_address, 0x7F00000Cu);
    // The --local value carried no port, which is accepted and reads as 0.
    EXPECT_EQ(o.local_port, 0);
    EXPECT_EQ(o.name, "Blue");
    EXPECT_EQ(o.map, 52);
    EXPECT_EQ(o.players, 3);
    EXPECT_EQ(o.seed, 99u);
    EXPECT_EQ(o.messages, 40);
    EXPECT_EQ(o.journal, "j.txt");
    EXPECT_EQ(o.data, "/d");

    // The same options object goes in again, still holding map 52, 3 players and "Blue". The
    // defaults expected below show that a parse starts afresh and keeps nothing from the line
    // before.
    ASSERT_TRUE(parse({"--host", "--local", "127.0.0.11:28471"}, &o, &error)) << error;
    EXPECT_TRUE(o.host);
    EXPECT_EQ(o.local_port, 28471);
    EXPECT_EQ(o.map, 50);
    EXPECT_EQ(o.players, 2);
    EXPECT_EQ(o.name, "Peer");
}

TEST(NetPeer, RefusesABadCommandLine) {
    // Most rows break one rule and are otherwise complete, so the refusal can be pinned on that
    // rule. Numbers sit just past their limits: maps 49 and 100, players 1 and 5, port 65536. The
    // long name has 33 characters.
    const std::vector<std::vector<const char*>> lines = {
        {},
        {"--local", "127.0.0.11"},                                     // neither host nor join
        {"--host", "--join", "127.0.0.1", "--local", "127.0.0.11"},    // both
        {"--host"},                                                    // no local address
        {"--host", "--local", "10.0.0.1"},                             // off this machine
        {"--host", "--local", "0"},
        {"--host", "--local", "192.168.1.255"},
        {"--join", "255.255.255.255", "--local", "127.0.0.11"},       // a broadcast
        {"--join", "127.0.0.1:0", "--local", "127.0.0.11"},
        {"--join", "127.0.0.1:65536", "--local", "127.0.0.11"},
        {"--join", "127.0.0.1:", "--local", "127.0.0.11"},
        {"--join", "127.0.0.1x", "--local", "127.0.0.11"},
        {"--join", "127.0.1", "--local", "127.0.0.11"},
        {"--host", "--local", "127.0.0.11", "--map", "49"},
        {"--host", "--local", "127.0.0.11", "--map", "100"},
        {"--host", "--local", "127.0.0.11", "--players", "1"},
        {"--host", "--local", "127.0.0.11", "--players", "5"},
        {"--host", "--local", "127.0.0.11", "--messages", "-1"},
        {"--host", "--local", "127.0.0.11", "--seed", "x"},
        {"--host", "--local", "127.0.0.11", "--name", ""},
        {"--host", "--local", "127.0.0.11", "--name", "a name far longer than thirty-one"},
        {"--host", "--local", "127.0.0.11", "--journal"},
        {"--host", "--local", "127.0.0.11", "--colour", "2"},
        {"--host", "--local", "127.0.0.11", "stray"},
    };
    for (const auto& line : lines) {
        std::string shown;
        for (const char* w : line) shown += std::string(w) + " ";
        SCOPED_TRACE(shown);
        // Fresh for each row, so a message left by an earlier row cannot pass for this one's.
        NetPeerOptions o;
        std::string error;
        EXPECT_FALSE(parse(line, &o, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(NetPeer, StartsOnlyWhereTheMapIs) {
    TempFolder folder;
    // Map 52 is looked for as miss52.mis under data/missions, and this is the one mission the
    // folder gets.
    folder.write("data/missions/miss52.mis", "MISSION_DESC \"Night Crossing\"\n");
    NetPeerOptions o;
    o.data = folder.root();
    o.map = 52;
    std::string error;
    EXPECT_TRUE(net_peer_start_on_data(o, &error)) << error;
    // Only the map number changes, so the refusal comes from the missing mission, and the message
    // has to name it.
    o.map = 50;
    EXPECT_FALSE(net_peer_start_on_data(o, &error));
    EXPECT_NE(error.find("miss50"), std::string::npos) << error;
    o.data = folder.root() + "/no such folder";
    EXPECT_FALSE(net_peer_start_on_data(o, &error));
}

TEST(NetPeer, TheJournalReadsBackInOrder) {
    TempFolder folder;
    const std::string path = folder.path() + "/journal.txt";
    // The last entry repeats the first and one has a negative first field, so a reader that merged
    // duplicates, sorted, or lost the sign would fail.
    const std::vector<NetPeerExecution> done = {{0x1234, 1, 8}, {0x1234, 2, 9}, {-7, 0, 13}, {0x1234, 1, 8}};
    {
        // The inner block ends the journal's life before the second read, so the file is checked
        // both while it is open and after it has closed.
        NetPeerJournal journal;
        ASSERT_TRUE(journal.open(path));
        for (const NetPeerExecution& e : done) journal.record(e);
        // Written through: readable before the journal closes.
        std::vector<NetPeerExecution> so_far;
        ASSERT_TRUE(net_peer_read_journal(path, &so_far));
        EXPECT_EQ(so_far, done);
    }
    std::vector<NetPeerExecution> back;
    ASSERT_TRUE(net_peer_read_journal(path, &back));
    EXPECT_EQ(back, done);

    // A line holds exactly three numbers: two fields, four fields and words that are not numbers
    // each fail the whole read.
    for (const char* bad : {"1 2\n", "1 2 3 4\n", "a b c\n"}) {
        SCOPED_TRACE(bad);
        folder.write("bad.txt", bad);
        EXPECT_FALSE(net_peer_read_journal(folder.root() + "/bad.txt", &back));
    }
    // A missing file is a failure, not an empty journal.
    EXPECT_FALSE(net_peer_read_journal(folder.path() + "/none.txt", &back));
}

// The lobby as the copies play it: nothing before the login, the host's
// ready mark held back until everybody is in, one click on the ready button.
TEST(NetPeer, PlaysTheLobbyAsAPlayerWould) {
    // The lobby works on global tables that outlive a test, so they are cleared here and again at
    // the end.
    net_reset_player_tables();
    net_map_list = NetMapList{};
    net_map_list.count = 2;
    net_map_list.entries[0].number = 50;
    net_map_list.entries[1].number = 52;
    net_local_player_id = 0;
    net_player_table_received = 0;
    // Waits for three players and wants map 52, which is entry 1 of the list above. The selection
    // is therefore checked as index 1, not as 52.
    NetPeerLobby host(3, 52);
    EXPECT_EQ(host.frame(), NetPeerLobby::NOTHING) << "not logged in";
    net_local_player_id = 0x101;
    net_player_table_received = 1;
    net_player_id_table[0] = 0x101;
    net_player_table[0].state = NET_PLAYER_READY;  // a lobby that marks everybody ready
    // Slots 1 and 2 are given just an id, and that is enough for the host to count them as in.
    net_player_id_table[1] = 0x202;
    EXPECT_EQ(host.frame(), NetPeerLobby::NOTHING);
    EXPECT_EQ(net_player_table[0].state, NET_PLAYER_JOINED) << "held back while one is missing";
    EXPECT_EQ(net_map_list.selected, 1) << "the host's map";
    net_player_id_table[2] = 0x303;
    EXPECT_EQ(host.frame(), NetPeerLobby::NOTHING);
    EXPECT_EQ(net_player_table[0].state, NET_PLAYER_READY) << "given back once all are in";

    // A lobby that waits for the button: one click, however long it waits.
    NetPeerLobby joiner;
    // From here the globals describe the second player, whose id 0x202 already stands in slot 1.
    // The state of that slot now decides what the joiner does.
    net_local_player_id = 0x202;
    net_player_table[1].state = NET_PLAYER_EMPTY;
    EXPECT_EQ(joiner.frame(), NetPeerLobby::NOTHING) << "not yet in the host's table";
    net_player_table[1].state = NET_PLAYER_JOINED;
    EXPECT_EQ(joiner.frame(), NetPeerLobby::CLICK_READY);
    // Nothing in the tables changed since the click, so the lobby object itself remembers having
    // clicked.
    EXPECT_EQ(joiner.frame(), NetPeerLobby::NOTHING);
    EXPECT_EQ(net_map_list.selected, 1) << "a joiner picks no map";

    // A new lobby with no click behind it, so its silence can come only from the READY state.
    NetPeerLobby ready;
    net_player_table[1].state = NET_PLAYER_READY;
    EXPECT_EQ(ready.frame(), NetPeerLobby::NOTHING) << "already ready";

    net_reset_player_tables();
    net_map_list = NetMapList{};
    net_local_player_id = 0;
    net_player_table_received = 0;
}

// Returns the program's exit code, or -1 if it did not exit normally, for instance when a signal
// ended it. The shell's own 127 for a program it cannot find comes back as 127, so it matches
// neither code expected below.
int run_program(const std::string& arguments) {
    const std::string command = std::string(DUNMERE_BIN_DIR) + "/tests/net_peer " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(NetPeerProgram, RefusesABadLineOrAFolderWithoutTheMap) {
    TempFolder folder;
    // Exit code 2 means the command line was refused. Code 1 means the line was good but the start
    // on the data folder failed, here because the folder is empty.
    EXPECT_EQ(run_program("--host --local 10.0.0.1"), 2);
    EXPECT_EQ(run_program("--local 127.0.0.11"), 2);
    EXPECT_EQ(run_program("--host --local 127.0.0.11 --data '" + folder.root() + "'"), 1);
}

}  // namespace

}  // namespace net_peer_test_cpp
