// The network session over loopback: the game's session on 127.0.0.1 and
// fake machines as plain UDP sockets on 127.0.0.2.. that speak the session's
// datagrams by hand. Loopback hands a datagram to its receiver before sendto
// returns, so one poll sees what was sent; waits on a fake machine are
// bounded polls of its socket.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/bytes.h"
#include "host/session.h"
#include "host/registry.h"
#include "host/session_wire.h"
#include "support/harness.h"
#include "support/session_peer.h"

namespace session_test_cpp {

namespace {

using Bytes = SessionBytes;

// Differs from OTHER_APP in its last byte alone, 0x19 against 0x1A, so a session that compared
// fewer than all 16 bytes would take one application for the other and fail these tests.
constexpr u8 OUR_APP[16] = {0x5A, 0x11, 0x03, 0x9C, 0x42, 0x77, 0x10, 0xE1,
                            0x0B, 0xD4, 0x61, 0x2F, 0x88, 0x3E, 0xC5, 0x19};
constexpr u8 OTHER_APP[16] = {0x5A, 0x11, 0x03, 0x9C, 0x42, 0x77, 0x10, 0xE1,
                              0x0B, 0xD4, 0x61, 0x2F, 0x88, 0x3E, 0xC5, 0x1A};

u32 ip(const char* text) {
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return ntohl(a.s_addr);
}

// ---- datagrams by hand -------------------------------------------------

Bytes search(const u8* a, u32 number) {
    // The header takes 8 bytes, the application 16 and the number 4, so a search is 28 bytes long
    // with its number at offset 24. A join has the same layout under another kind.
    Bytes b = session_head(HOST_SESSION_KIND_SEARCH);
    session_put_application(b, a);
    session_put_word(b, number);
    return b;
}
Bytes join(const u8* a, u32 number) {
    Bytes b = session_head(HOST_SESSION_KIND_JOIN);
    session_put_application(b, a);
    session_put_word(b, number);
    return b;
}
Bytes answer(const u8* a, u32 number, i32 room, i32 players, const char* n) {
    // Starts like a search, so the number sits at offset 24 again; a searcher matches an answer to
    // its question by that number and the application together.
    Bytes b = session_head(HOST_SESSION_KIND_ANSWER);
    session_put_application(b, a);
    session_put_word(b, number);
    session_put_word(b, room);
    session_put_word(b, players);
    session_put_name(b, n);
    return b;
}
// An accept carries no application, so its fields sit earlier than in an answer: number at 8, room
// at 12, players at 16, server player at 20, then the name. member_joins reads offsets 8 and 20 by
// this layout.
Bytes accept(u32 number, i32 room, i32 players, i32 server, const char* n) {
    Bytes b = session_head(HOST_SESSION_KIND_ACCEPT);
    session_put_word(b, number);
    session_put_word(b, room);
    session_put_word(b, players);
    session_put_word(b, static_cast<u32>(server));
    session_put_name(b, n);
    return b;
}
// Sixteen bytes in all: the header, the number at 8 and the reason at 12. Cutting it to 12 leaves
// a valid number without a reason, which the parser must reject.
Bytes refuse(u32 number) {
    Bytes b = session_head(HOST_SESSION_KIND_REFUSE);
    session_put_word(b, number);
    session_put_word(b, HOST_SESSION_REFUSED_FULL);
    return b;
}
// The number follows the header directly, at offset 8 and not 24 as in a join; FakeHost::run picks
// the offset by kind for this reason.
Bytes create(u32 number, const char* n) {
    Bytes b = session_head(HOST_SESSION_KIND_CREATE);
    session_put_word(b, number);
    session_put_name(b, n);
    return b;
}
Bytes player(u32 number, i32 id) {
    Bytes b = session_head(HOST_SESSION_KIND_PLAYER);
    session_put_word(b, number);
    session_put_word(b, static_cast<u32>(id));
    return b;
}
// The address is in host byte order, as ip() returns it. The row of the server player may leave
// address and port at 0, since its receivers know that machine from where its datagrams come;
// other rows need a port.
struct Row {
    i32 id;
    u32 address;
    u16 port;
    const char* name;
};
// Writes the player count and the row count from rows.size() and checks neither against the room,
// so the tests can build tables that must be refused, such as five rows in a room of 4.
Bytes table(i32 server, i32 room, const std::vector<Row>& rows) {
    Bytes b = session_head(HOST_SESSION_KIND_TABLE);
    session_put_word(b, static_cast<u32>(server));
    session_put_word(b, room);
    session_put_word(b, static_cast<u32>(rows.size()));
    session_put_name(b, "Fake session");
    session_put_word(b, static_cast<u32>(rows.size()));
    for (const auto& r : rows) {
        session_put_word(b, static_cast<u32>(r.id));
        b.push_back(static_cast<u8>(r.address >> 24));
        b.push_back(static_cast<u8>(r.address >> 16));
        b.push_back(static_cast<u8>(r.address >> 8));
        b.push_back(static_cast<u8>(r.address));
        // The port goes the other way round, low byte first: 4000 is 0x0FA0 and is written as A0
        // 0F. Swapping the two would make the parser read a different port.
        b.push_back(static_cast<u8>(r.port));
        b.push_back(static_cast<u8>(r.port >> 8));
        // Two zero bytes fill the row up to 12 bytes before its name: 4 for the id, 4 for the
        // address, 2 for the port and these 2.
        b.push_back(0);
        b.push_back(0);
        session_put_name(b, r.name);
    }
    return b;
}
// Puts the message behind the 8-byte header without a length field or a size check, so empty and
// oversized data can be built too. The receiver gets the length from the size of the datagram.
Bytes datagram(const Bytes& message) {
    Bytes b = session_head(HOST_SESSION_KIND_DATA);
    b.insert(b.end(), message.begin(), message.end());
    return b;
}

// ---- a fake machine ----------------------------------------------------

Bytes cut(Bytes b, size_t size) {
    // Used to shorten a datagram. A size above the current one would append zeros instead, as
    // resize does.
    b.resize(size);
    return b;
}

// The kind is byte 4, but a whole 8-byte header is asked for. The empty result of a receive that
// timed out gives -1, which matches no kind, so a missing answer fails a kind check without a read
// past the end.
i32 kind_of(const Bytes& b) {
    return b.size() >= 8 ? b[4] : -1;
}
// Reads a word only if all 4 bytes are there: in a 28-byte search offset 24 is the last that
// works. Beyond the end it gives 0, the same as a real zero word, so check the kind first where
// that matters.
i32 word_at(const Bytes& b, size_t at) {
    return at + 4 <= b.size() ? host_get_i32(b.data() + at) : 0;
}


// The last table among datagrams (read with the parser the game uses).
bool last_table(const std::vector<Bytes>& all, HostSessionDatagram* out) {
    // A later table overwrites an earlier one in out. One that does not parse leaves an earlier
    // success standing, so true means at least one table was read, not that the last datagram was
    // good.
    bool got = false;
    for (const auto& b : all)
        if (kind_of(b) == HOST_SESSION_KIND_TABLE)
            got = host_session_parse(b.data(), static_cast<i32>(b.size()), out) == 1 || got;
    return got;
}

// A sender of 0 marks a notice from the session itself; other values are the id of the player that
// sent the data.
struct Message {
    i32 sender;
    Bytes bytes;
};
// Empties the queue in order, notices included. Asking for the count also takes in what has
// arrived on the socket, so tests can send and call this with no poll in between.
std::vector<Message> take_all() {
    std::vector<Message> all;
    while (host_session_message_count() > 0) {
        // The buffer starts at the largest message size so that no message is refused as too long
        // for it; it is trimmed to the received length below.
        Message m{0, Bytes(HOST_SESSION_MAX_MESSAGE)};
        const i32 n = host_session_receive(&m.sender, m.bytes.data(), HOST_SESSION_MAX_MESSAGE);
        // Ends the loop on an error or an empty result, so a failing receive cannot keep it
        // running or reach the resize with a negative size.
        if (n <= 0) break;
        m.bytes.resize(static_cast<size_t>(n));
        all.push_back(m);
    }
    return all;
}
// Takes everything off the queue and keeps the data. Notices read on the way are lost, so a test
// that checks arrivals or departures has to call take_all instead.
std::vector<Message> take_data() {
    std::vector<Message> kept;
    for (auto& m : take_all())
        if (m.sender != 0) kept.push_back(m);
    return kept;
}

// Starts the network end for each test but neither hosts nor joins, so a test picks its own role:
// host() makes this machine the host and member_joins() plays a member against it, while the
// member tests join a FakeHost.
class HostSession : public testing::Test {
  protected:
    u16 port = 0;

    void SetUp() override {
        // The local end has to be set before the start that opens it. The tests keep the port
        // because the fake machines send to it.
        port = session_free_port();
        host_session_set_local("127.0.0.1", port);
        ASSERT_EQ(host_session_start(), HOST_SESSION_OK);
    }
    // Also runs after a test that stopped the session itself, as the search test does, so stopping
    // twice has to be harmless.
    void TearDown() override { host_session_stop(); }

    // This machine hosts a session of our application with its own player.
    i32 host(i32 room = 4) {
        // Zeroing the description first gives the fields not set below a known value.
        HostSessionDesc desc{};
        std::memcpy(desc.application, OUR_APP, 16);
        std::strcpy(desc.name, "Dunmere test session");
        desc.max_players = room;
        EXPECT_EQ(host_session_create(desc), HOST_SESSION_OK);
        // The id is what the tests use as sender of the host's data; 0 would mean that no player
        // was made.
        return host_session_create_player("Hoster", 1, 0);
    }
    // A fake machine joins by hand and creates its player; its id.
    i32 member_joins(const SessionPeer& m, const char* player_name) {
        // The host has to hear the join before the create, because it ignores a create from a
        // machine it has not accepted. The numbers 0x1111 and 0x2222 are arbitrary; what counts is
        // that each answer repeats the one it belongs to.
        m.send(join(OUR_APP, 0x1111), port);
        host_session_poll();
        const Bytes a = m.receive();
        EXPECT_EQ(kind_of(a), HOST_SESSION_KIND_ACCEPT);
        EXPECT_EQ(word_at(a, 8), 0x1111);
        EXPECT_EQ(word_at(a, 20), host_session_server_player()) << "the server player, known before any table";
        m.send(create(0x2222, player_name), port);
        host_session_poll();
        // Reads one datagram and expects the player id first. The table that goes out with the new
        // player stays queued on this socket, and on those of earlier members, until the test
        // drains them.
        const Bytes p = m.receive();
        EXPECT_EQ(kind_of(p), HOST_SESSION_KIND_PLAYER);
        EXPECT_EQ(word_at(p, 8), 0x2222);
        return word_at(p, 12);
    }
};

}  // namespace

TEST(HostSessionAddress, ReadsTypedAddressesAndRefusesTheRest) {
    const struct {
        const char* text;
        bool ok;
        const char* address;
        u16 port;
    } cases[] = {
        {"0", true, "127.0.0.1", 4000},
        {"0:5000", true, "127.0.0.1", 5000},
        {" 0 ", true, "127.0.0.1", 4000},
        {"10.1.2.3", true, "10.1.2.3", 4000},
        {"10.1.2.3:80", true, "10.1.2.3", 80},
        {"192.168.0.255", true, "192.168.0.255", 4000},
        {"255.255.255.255:65535", true, "255.255.255.255", 65535},
        {"001.002.003.004", true, "1.2.3.4", 4000},
        {"\t127.0.0.2:1 ", true, "127.0.0.2", 1},
        {nullptr, false, "", 0},
        {"", false, "", 0},
        {"   ", false, "", 0},
        {"00", false, "", 0},
        {"01", false, "", 0},
        {"0.", false, "", 0},
        {"256.1.1.1", false, "", 0},
        {"1.2.3.256", false, "", 0},
        {"1.2.3", false, "", 0},
        {"1.2.3.4.5", false, "", 0},
        {"1..2.3", false, "", 0},
        {"1.2.3.-4", false, "", 0},
        {"1.2.3.4x", false, "", 0},
        {"1.2.3.4:", false, "", 0},
        {"1.2.3.4:0", false, "", 0},
        {"1.2.3.4:65536", false, "", 0},
        {"1.2.3.4:99999999999", false, "", 0},
        {"1.2.3.4:-1", false, "", 0},
        {"1.2.3.4:80:81", false, "", 0},
        {"99999999999.1.1.1", false, "", 0},
        {"0x7f.0.0.1", false, "", 0},
        {"localhost", false, "", 0},
        {"a.b.c.d", false, "", 0},
        {"1.2.3.4 5", false, "", 0},
    };
    for (const auto& c : cases) {
        // A value no case expects, so that a refused text can be shown to have left the output
        // alone.
        u32 address = 0xDEAD;
        u16 port = 0xBE;
        const i32 ok = host_session_parse_address(c.text, 4000, &address, &port);
        // Building a std::string from a null pointer is undefined, and one case passes null on
        // purpose.
        const std::string label = c.text ? c.text : "(null)";
        ASSERT_EQ(ok, c.ok ? 1 : 0) << label;
        if (c.ok) {
            EXPECT_EQ(address, ip(c.address)) << label;
            EXPECT_EQ(port, c.port) << label;
        } else {
            EXPECT_EQ(address, 0xDEADu) << label << ": nothing written";
        }
    }
}

TEST(HostSessionDatagrams, EveryKindIsReadOnlyWhenWellFormed) {
    // In a create the name field starts at offset 12, after the header and the number. Filling the
    // whole field removes its terminator while the datagram keeps its correct length, so only the
    // check of the name can refuse it.
    const auto bad_name = [] {
        Bytes b = create(1, "x");
        std::memset(b.data() + 12, 'A', HOST_SESSION_NAME_SIZE);  // no NUL in the field
        return b;
    };
    // Changes one byte of a datagram that is otherwise good, so a refusal can have no other cause.
    // Byte 0 belongs to the magic and byte 6 is reserved.
    const auto with = [](Bytes b, size_t at, u8 v) {
        b[at] = v;
        return b;
    };
    // Address and port of 0 are accepted here because the tables below name 0x100 as their server
    // player. The same zero port on row 0x200 makes a table invalid.
    const Row host_row{0x100, 0, 0, "host"};
    const Row member_row{0x200, ip("127.0.0.3"), 4000, "member"};
    // Most refusals sit one step from an accepted case: kinds 0 and 12 lie just outside the known
    // range, a room of 5 is one above the accepted 4, a search of 27 bytes is one short of 28, and
    // data of HOST_SESSION_MAX_MESSAGE passes where one byte more does not.
    const struct {
        const char* what;
        Bytes bytes;
        bool ok;
    } cases[] = {
        {"search", search(OUR_APP, 5), true},
        {"answer", answer(OUR_APP, 5, 4, 1, "s"), true},
        {"join", join(OUR_APP, 5), true},
        {"accept", accept(5, 4, 1, 0x100, "s"), true},
        {"refuse", refuse(5), true},
        {"create", create(5, "p"), true},
        {"player", player(5, 77), true},
        {"table", table(0x100, 4, {host_row, member_row}), true},
        {"empty table", table(0, 4, {}), true},
        {"leave", session_head(HOST_SESSION_KIND_LEAVE), true},
        {"closed", session_head(HOST_SESSION_KIND_CLOSED), true},
        {"data", datagram(Bytes{1, 2, 3}), true},
        {"largest data", datagram(Bytes(HOST_SESSION_MAX_MESSAGE, 9)), true},
        {"nothing", Bytes{}, false},
        {"header cut", cut(session_head(HOST_SESSION_KIND_LEAVE), 5), false},
        {"other magic", with(session_head(HOST_SESSION_KIND_LEAVE), 0, 'X'), false},
        {"reserved byte set", with(session_head(HOST_SESSION_KIND_LEAVE), 6, 1), false},
        {"kind 0", session_head(0), false},
        {"kind 12", session_head(12), false},
        {"kind 255", session_head(255), false},
        {"search cut", cut(search(OUR_APP, 5), 27), false},
        {"search long",
         [] {
             // One byte more than the 28 of a search. The size has to match exactly, so trailing
             // bytes are refused and not skipped.
             Bytes b = search(OUR_APP, 5);
             b.push_back(0);
             return b;
         }(),
         false},
        {"answer room 0", answer(OUR_APP, 5, 0, 0, "s"), false},
        {"answer room 5", answer(OUR_APP, 5, 5, 1, "s"), false},
        {"answer players -1", answer(OUR_APP, 5, 4, -1, "s"), false},
        {"create name without end", bad_name(), false},
        {"player id 0", player(5, 0), false},
        {"refuse cut", cut(refuse(5), 12), false},
        {"leave with bytes",
         [] {
             Bytes b = session_head(HOST_SESSION_KIND_LEAVE);
             b.push_back(0);
             return b;
         }(),
         false},
        {"empty data", datagram(Bytes{}), false},
        {"oversized data", datagram(Bytes(HOST_SESSION_MAX_MESSAGE + 1, 9)), false},
        {"table of five",
         table(0, 4, {{1, 1, 1, "a"}, {2, 1, 1, "b"}, {3, 1, 1, "c"}, {4, 1, 1, "d"}, {5, 1, 1, "e"}}),
         false},
        {"table id twice", table(0, 4, {member_row, member_row}), false},
        {"table id 0", table(0, 4, {{0, 1, 1, "a"}}), false},
        {"table member without port", table(0x100, 4, {host_row, {0x200, ip("127.0.0.3"), 0, "m"}}), false},
        {"table server not in it", table(0x100, 4, {member_row}), false},
        {"table count above its rows",
         [&] {
             Bytes b = table(0, 4, {member_row});
             // The row count follows the header, three words and the name field, which puts its
             // first byte at offset 148. It now claims two rows where the bytes of one follow, so
             // a parser that trusted it would read past the end.
             b[148] = 2;
             return b;
         }(),
         false},
        {"table row cut",
         [&] {
             Bytes b = table(0, 4, {member_row});
             // Takes the last byte of the row's name field, leaving the count right and the row
             // one byte short.
             b.pop_back();
             return b;
         }(),
         false},
    };
    for (const auto& c : cases) {
        // A fresh result for each case, so nothing from an accepted datagram carries over into the
        // next one. The empty case passes size 0 and possibly a null pointer, since data() of an
        // empty vector may be null.
        HostSessionDatagram d{};
        EXPECT_EQ(host_session_parse(c.bytes.data(), static_cast<i32>(c.bytes.size()), &d), c.ok ? 1 : 0)
            << c.what;
    }
    // What a table says.
    const Bytes t = table(0x100, 3, {host_row, member_row});
    HostSessionDatagram d{};
    ASSERT_EQ(host_session_parse(t.data(), static_cast<i32>(t.size()), &d), 1);
    // For a table the player_id field holds the id of the server player. The room of 3 differs
    // from the two rows, so a mix-up of the two numbers would show.
    EXPECT_EQ(d.player_id, 0x100);
    EXPECT_EQ(d.room, 3);
    // Fatal on purpose: the checks below read entry 1, which is filled only if two rows were read.
    ASSERT_EQ(d.entry_count, 2);
    EXPECT_EQ(d.entries[1].id, 0x200);
    EXPECT_EQ(d.entries[1].address, ip("127.0.0.3"));
    EXPECT_EQ(d.entries[1].port, 4000);
    EXPECT_STREQ(d.entries[1].name, "member");
}

TEST_F(HostSession, ASearchFindsOnlySessionsOfOurApplication) {
    // This machine hosts: a search for another application is not answered.
    host();
    SessionPeer searcher("127.0.0.2");
    searcher.send(search(OTHER_APP, 42), port);
    host_session_poll();
    // A wait of 0 is enough to show silence, because the poll has already handled the search and
    // an answer would be in the socket by now.
    EXPECT_TRUE(searcher.receive(0).empty());
    searcher.send(search(OUR_APP, 42), port);
    host_session_poll();
    const Bytes a = searcher.receive();
    ASSERT_EQ(kind_of(a), HOST_SESSION_KIND_ANSWER);
    HostSessionDatagram d{};
    ASSERT_EQ(host_session_parse(a.data(), static_cast<i32>(a.size()), &d), 1);
    EXPECT_EQ(std::memcmp(d.application, OUR_APP, 16), 0);
    EXPECT_EQ(d.number, 42u);
    EXPECT_EQ(d.room, 4);
    // The host's own player is the one counted.
    EXPECT_EQ(d.players, 1);
    EXPECT_STREQ(d.name, "Dunmere test session");
    // Ends the hosted session but leaves the network end running, so the same socket can search
    // below.
    host_session_close();

    // This machine searches: of three fake hosts answering, one is of
    // another application and one answers with another search's number.
    SessionPeer ours("127.0.0.3"), theirs("127.0.0.4"), stale("127.0.0.5");
    const std::string at = "127.0.0.3:" + std::to_string(ours.port);
    ASSERT_EQ(host_session_search(at.c_str(), OUR_APP), HOST_SESSION_OK);
    const Bytes q = ours.receive();
    ASSERT_EQ(kind_of(q), HOST_SESSION_KIND_SEARCH);
    ASSERT_EQ(q.size(), 28u);
    EXPECT_EQ(std::memcmp(q.data() + 8, OUR_APP, 16), 0);
    // The session chooses the number of its search, so the fake hosts can answer only after
    // reading it from the question. It is also the base for the wrong number, one higher, that the
    // stale host sends.
    const u32 number = static_cast<u32>(word_at(q, 24));
    ours.send(answer(OUR_APP, number, 3, 2, "Ours"), port);
    theirs.send(answer(OTHER_APP, number, 4, 1, "Theirs"), port);
    stale.send(answer(OUR_APP, number + 1, 4, 1, "Stale"), port);
    ours.send(answer(OUR_APP, number, 3, 2, "Ours"), port);  // twice: still one session
    host_session_poll();
    // Four answers were sent and one entry remains: another application, a wrong number and a
    // repeat are each left out.
    ASSERT_EQ(host_session_found_count(), 1);
    const HostSessionDesc* f = host_session_found(0);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->name, "Ours");
    EXPECT_EQ(f->max_players, 3);
    EXPECT_EQ(f->players, 2);
    EXPECT_EQ(std::memcmp(f->application, OUR_APP, 16), 0);
    // An index at or past the count gives null, so callers can walk the list until then.
    EXPECT_EQ(host_session_found(1), nullptr);
    host_session_clear_found();
    EXPECT_EQ(host_session_found_count(), 0);

    EXPECT_EQ(host_session_search("not an address", OUR_APP), HOST_SESSION_BAD_ADDRESS);
    host_session_stop();
    // Uses the address that worked before, so the failure can come only from the stopped session
    // and not from the text.
    EXPECT_EQ(host_session_search(at.c_str(), OUR_APP), HOST_SESSION_NOT_OPEN);
}

TEST_F(HostSession, JoinsGetDistinctRandomIdsAndEveryMemberTheTable) {
    // The host's player exists before anyone joins, so it takes the first row in each table and
    // list checked below.
    const i32 host_id = host();
    ASSERT_NE(host_id, 0);
    EXPECT_EQ(host_session_server_player(), host_id);
    SessionPeer m1("127.0.0.2"), m2("127.0.0.3");
    const i32 id1 = member_joins(m1, "First");
    const i32 id2 = member_joins(m2, "Second");
    EXPECT_NE(id1, 0);
    EXPECT_NE(id2, 0);
    EXPECT_NE(id1, host_id);
    EXPECT_NE(id2, host_id);
    EXPECT_NE(id1, id2);

    // A create asked again (a lost answer) gives the same id.
    m1.drain();
    // The number differs from the first create, so it is the sending machine, not the number, that
    // ties the request to the existing player. A host that made a new player here would break the
    // count of three below.
    m1.send(create(0x3333, "First"), port);
    host_session_poll();
    const Bytes again = m1.receive();
    EXPECT_EQ(kind_of(again), HOST_SESSION_KIND_PLAYER);
    EXPECT_EQ(word_at(again, 12), id1);

    // Both members hold the latest table: every player, the host's without
    // an address (they know it by its datagrams), the members' as seen.
    for (const SessionPeer* m : {&m1, &m2}) {
        HostSessionDatagram t{};
        ASSERT_TRUE(last_table(m->drain(), &t));
        EXPECT_EQ(t.player_id, host_id);
        EXPECT_EQ(t.players, 3);
        ASSERT_EQ(t.entry_count, 3);
        // Rows come in order of arrival, the host's player first; the list from
        // host_session_players follows the same order.
        EXPECT_EQ(t.entries[0].id, host_id);
        EXPECT_EQ(t.entries[0].port, 0);
        EXPECT_STREQ(t.entries[0].name, "Hoster");
        EXPECT_EQ(t.entries[1].id, id1);
        EXPECT_EQ(t.entries[1].address, m1.address);
        EXPECT_EQ(t.entries[1].port, m1.port);
        EXPECT_STREQ(t.entries[1].name, "First");
        EXPECT_EQ(t.entries[2].id, id2);
        EXPECT_EQ(t.entries[2].address, m2.address);
        EXPECT_EQ(t.entries[2].port, m2.port);
    }

    i32 ids[4] = {};
    char names[4][HOST_SESSION_NAME_SIZE];
    ASSERT_EQ(host_session_players(ids, names, 4), 3);
    EXPECT_EQ(ids[0], host_id);
    EXPECT_EQ(ids[1], id1);
    EXPECT_EQ(ids[2], id2);
    EXPECT_STREQ(names[2], "Second");
    // Names may be left out with a null pointer, and the limit caps the result: three players are
    // here, two are written and 2 is returned.
    EXPECT_EQ(host_session_players(ids, nullptr, 2), 2);
    char address[HOST_SESSION_ADDRESS_SIZE];
    EXPECT_EQ(host_session_player_address(id2, address, sizeof address), 1);
    EXPECT_STREQ(address, "127.0.0.3");
    EXPECT_EQ(host_session_player_address(host_id, address, sizeof address), 1);
    EXPECT_STREQ(address, "127.0.0.1");
    EXPECT_EQ(host_session_player_address(id2, address, 5), 0) << "does not fit";
    EXPECT_STREQ(address, "");
    EXPECT_EQ(host_session_player_address(12345, address, sizeof address), 0);

    // The host was told of both arrivals.
    const std::vector<Message> notices = take_all();
    // Two, although three creates were heard: the repeated one announces nobody. A notice is a
    // message from sender 0 with two words, what happened at offset 0 and the player's id at
    // offset 4.
    ASSERT_EQ(notices.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(notices[i].sender, 0);
        ASSERT_EQ(notices[i].bytes.size(), static_cast<size_t>(HOST_SESSION_NOTICE_SIZE));
        EXPECT_EQ(host_get_i32(notices[i].bytes.data()), HOST_SESSION_NOTICE_CAME);
        EXPECT_EQ(host_get_i32(notices[i].bytes.data() + 4), i == 0 ? id1 : id2);
    }

    // A member leaves: the others get the table without it, the host a notice.
    m1.send(session_head(HOST_SESSION_KIND_LEAVE), port);
    // The departure is handled inside the poll, which sends the new table and queues the host's
    // notice, so both can be read right after it.
    host_session_poll();
    HostSessionDatagram t{};
    ASSERT_TRUE(last_table(m2.drain(), &t));
    ASSERT_EQ(t.entry_count, 2);
    EXPECT_EQ(t.entries[1].id, id2);
    const std::vector<Message> left = take_all();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(host_get_i32(left[0].bytes.data()), HOST_SESSION_NOTICE_LEFT);
    EXPECT_EQ(host_get_i32(left[0].bytes.data() + 4), id1);
    EXPECT_EQ(host_session_players(ids, nullptr, 4), 2);
}

TEST_F(HostSession, AFullSessionRefusesJoins) {
    // A room of 2 is full with the host's own player and one member.
    host(2);
    SessionPeer m1("127.0.0.2"), m2("127.0.0.3");
    member_joins(m1, "First");
    m2.send(join(OUR_APP, 0x4444), port);
    host_session_poll();
    const Bytes r = m2.receive();
    ASSERT_EQ(kind_of(r), HOST_SESSION_KIND_REFUSE);
    EXPECT_EQ(word_at(r, 8), 0x4444);
    EXPECT_EQ(word_at(r, 12), HOST_SESSION_REFUSED_FULL);
    // Refused: its create is not heard.
    m2.send(create(1, "Second"), port);
    host_session_poll();
    // A create is answered only for an accepted machine; the refused join left no trace that would
    // let this one in.
    EXPECT_TRUE(m2.receive(0).empty());
    i32 ids[4];
    EXPECT_EQ(host_session_players(ids, nullptr, 4), 2);

    // The room never goes below the machines in it.
    HostSessionDesc smaller = *host_session_desc();
    // Asks for less than the two machines present. The call still succeeds and the room becomes 2,
    // so a caller has to read the description back to learn what it got.
    smaller.max_players = 1;
    EXPECT_EQ(host_session_set_desc(smaller), HOST_SESSION_OK);
    EXPECT_EQ(host_session_desc()->max_players, 2);
    // A larger room admits the next one.
    smaller.max_players = 3;
    // With a room of 3 and two machines in it, the place is free for the next join at once; the
    // earlier refusal is not held against the machine.
    host_session_set_desc(smaller);
    m2.send(join(OUR_APP, 0x5555), port);
    host_session_poll();
    EXPECT_EQ(kind_of(m2.receive()), HOST_SESSION_KIND_ACCEPT);
}

TEST_F(HostSession, DataGoesBothWaysWithTheSenderFromTheTable) {
    const i32 host_id = host();
    SessionPeer m1("127.0.0.2"), m2("127.0.0.3");
    const i32 id1 = member_joins(m1, "First");
    const i32 id2 = member_joins(m2, "Second");
    // Clears the arrival notices, and the drains clear the tables, so that what is read below
    // comes from the data sent here.
    take_all();
    m1.drain();
    m2.drain();

    const Bytes hello{'h', 'e', 'l', 'l', 'o'};
    m1.send(datagram(hello), port);
    // Exactly the largest allowed message, to show that the limit itself still passes.
    m2.send(datagram(Bytes(HOST_SESSION_MAX_MESSAGE, 0x5A)), port);
    std::vector<Message> got = take_data();
    ASSERT_EQ(got.size(), 2u);
    // The data names no sender; the id is found from the address and port it came from, which the
    // host learnt when that machine joined.
    EXPECT_EQ(got[0].sender, id1);
    EXPECT_EQ(got[0].bytes, hello);
    EXPECT_EQ(got[1].sender, id2);
    EXPECT_EQ(got[1].bytes.size(), static_cast<size_t>(HOST_SESSION_MAX_MESSAGE));

    const Bytes reply{1, 2, 3, 4, 5, 6};
    ASSERT_EQ(host_session_send(host_id, id2, reply.data(), static_cast<i32>(reply.size())), HOST_SESSION_OK);
    const Bytes out = m2.receive();
    ASSERT_EQ(kind_of(out), HOST_SESSION_KIND_DATA);
    // The message starts after the 8-byte header, and the comparison covers the length too, so
    // added or lost bytes would show.
    EXPECT_EQ(Bytes(out.begin() + 8, out.end()), reply);
    EXPECT_TRUE(m1.receive(0).empty()) << "only the addressed member";

    // A message to this machine's own player stays here.
    ASSERT_EQ(host_session_send(host_id, host_id, reply.data(), 6), HOST_SESSION_OK);
    got = take_data();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].sender, host_id);

    // Refusals.
    const Bytes big(HOST_SESSION_MAX_MESSAGE + 1, 1);
    EXPECT_EQ(host_session_send(host_id, id1, big.data(), static_cast<i32>(big.size())),
              HOST_SESSION_TOO_LONG);
    // A message needs at least one byte, in line with the parser refusing data that has only a
    // header.
    EXPECT_EQ(host_session_send(host_id, id1, reply.data(), 0), HOST_SESSION_FAILED);
    EXPECT_EQ(host_session_send(host_id, 999, reply.data(), 6), HOST_SESSION_NO_PLAYER);
    EXPECT_EQ(host_session_send(id1, id2, reply.data(), 6), HOST_SESSION_NO_PLAYER)
        << "not this machine's player";
    // The refused sends put nothing on the wire for the first member.
    EXPECT_TRUE(m1.receive(0).empty());

    // A buffer too small for the message: dropped and reported.
    m1.send(datagram(hello), port);
    EXPECT_EQ(host_session_message_count(), 1);
    // One byte smaller than the 5 of hello.
    u8 small[4];
    i32 sender = -1;
    // The message is removed even though it could not be delivered. A caller that tried again with
    // a larger buffer would not get it back, but neither can it block those queued behind it.
    EXPECT_EQ(host_session_receive(&sender, small, sizeof small), HOST_SESSION_FAILED);
    EXPECT_EQ(host_session_message_count(), 0);
    EXPECT_EQ(host_session_receive(&sender, small, sizeof small), 0);
    // An empty queue returns 0 and also overwrites the sender, from the -1 set above, so an old id
    // is not taken for a new message.
    EXPECT_EQ(sender, 0);
}

TEST_F(HostSession, ForgedAndMalformedDatagramsAreDropped) {
    const i32 host_id = host();
    SessionPeer m1("127.0.0.2"), m2("127.0.0.3"), lurker("127.0.0.4"), stranger("127.0.0.9");
    const i32 id1 = member_joins(m1, "First");
    const i32 id2 = member_joins(m2, "Second");
    // The lurker joined but has no player yet.
    lurker.send(join(OUR_APP, 1), port);
    // Puts the lurker between stranger and member: its join was accepted, but with no player there
    // is no id its data could come from.
    host_session_poll();
    take_all();
    m1.drain();
    m2.drain();
    lurker.drain();

    Bytes forged_header(48, 0);
    // The id lies at offset 8 of the message itself, not of the datagram. It is plain content to
    // the session, which delivers the 48 bytes under the id of the machine that sent them.
    host_put_i32(forged_header.data() + 8, id2);  // claims to come from the second member
    // Each case pairs a datagram with the machine that sends it, because some are well formed and
    // are wrong only for that sender: a table or closing has to come from the host, and a create
    // or leave from a machine that joined.
    const struct {
        const char* what;
        const SessionPeer* from;
        Bytes bytes;
    } cases[] = {
        {"data from an unknown machine", &stranger, datagram(Bytes{1, 2, 3})},
        {"data from a machine without a player", &lurker, datagram(Bytes{1, 2, 3})},
        {"oversized data", &m1, datagram(Bytes(HOST_SESSION_MAX_MESSAGE + 1, 7))},
        {"far oversized data", &m1, datagram(Bytes(60000, 7))},
        {"empty data", &m1, datagram(Bytes{})},
        {"no bytes", &m1, Bytes{}},
        {"one byte", &m1, Bytes{'D'}},
        {"header cut before its kind", &m1, cut(session_head(HOST_SESSION_KIND_DATA), 4)},
        {"header cut after its kind", &m1, cut(session_head(HOST_SESSION_KIND_DATA), 7)},
        {"another magic", &m1,
         [] {
             Bytes b = datagram(Bytes{1});
             // The last byte of the magic; with the rest intact, it shows that all four are
             // compared.
             b[3] = 'X';
             return b;
         }()},
        {"unknown kind", &m1,
         [] {
             Bytes b = datagram(Bytes{1});
             b[4] = 99;
             return b;
         }()},
        {"a create cut short", &m1, cut(create(1, "x"), 20)},
        {"a table from a member", &m1, table(id1, 4, {{id1, 0, 0, "me"}})},
        {"a closing from a member", &m1, session_head(HOST_SESSION_KIND_CLOSED)},
        {"an accept from a stranger", &stranger, accept(1, 4, 1, 0x100, "x")},
        {"a create from a stranger", &stranger, create(1, "x")},
        {"a leave from a stranger", &stranger, session_head(HOST_SESSION_KIND_LEAVE)},
        {"a join of another application", &stranger, join(OTHER_APP, 1)},
        {"a join cut short", &stranger, cut(join(OUR_APP, 1), 27)},
    };
    i32 before[4];
    // Taken before the first case, so each datagram is held against the same player list and a
    // change cannot hide behind a later one.
    const i32 count = host_session_players(before, nullptr, 4);
    for (const auto& c : cases) {
        c.from->send(c.bytes, port);
        // Asking for the count also handles the datagram just sent, so the checks after it see its
        // effect without a separate poll.
        EXPECT_EQ(host_session_message_count(), 0) << c.what;
        i32 now[4];
        ASSERT_EQ(host_session_players(now, nullptr, 4), count) << c.what;
        EXPECT_EQ(std::memcmp(before, now, sizeof(i32) * static_cast<size_t>(count)), 0) << c.what;
        // A dropped datagram gets no reply at all. Even the join for another application meets
        // silence and not a refusal, and no table goes out to the members.
        for (const SessionPeer* p : {&m1, &m2, &lurker, &stranger})
            EXPECT_TRUE(p->drain().empty()) << c.what;
    }

    // A member's bytes that name another player still come from that member.
    m1.send(datagram(forged_header), port);
    const std::vector<Message> got = take_data();
    // The datagram is accepted, unlike those above: bytes that look like another player's id are
    // not a reason to drop it, they are just not believed.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].sender, id1);
    EXPECT_NE(got[0].sender, id2);
    EXPECT_NE(host_id, 0);
}

TEST_F(HostSession, ClosingTheHostTellsEveryMember) {
    host();
    SessionPeer m1("127.0.0.2"), m2("127.0.0.3");
    member_joins(m1, "First");
    member_joins(m2, "Second");
    // Removes the tables of the joins, so the single datagram expected below can only be the
    // closing.
    m1.drain();
    m2.drain();
    host_session_close();
    EXPECT_EQ(host_session_desc(), nullptr);
    EXPECT_EQ(host_session_server_player(), 0);
    for (const SessionPeer* m : {&m1, &m2}) {
        const std::vector<Bytes> all = m->drain();
        // Exactly one: a member gets the closing and no further table before or after it.
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0], session_head(HOST_SESSION_KIND_CLOSED));
    }
    // Nobody is heard any more.
    m1.send(datagram(Bytes{1}), port);
    EXPECT_EQ(host_session_message_count(), 0);
}

namespace {

// A fake host on its own thread, so the game can wait for its answers: it
// answers searches, joins (or refuses them) and creates, and after a create
// pushes a table of itself, the game's player and a second member.
struct FakeHost {
    // The three ids are fixed and distinct, so the tests can compare against them; a real host
    // picks its ids at random.
    static constexpr i32 HOST_ID = 0x0100;
    static constexpr i32 GAME_ID = 0x2345;
    static constexpr i32 OTHER_ID = 0x0300;
    SessionPeer peer{"127.0.0.2"};
    u16 game_port;
    u16 other_port;
    bool refuse_joins = false;
    // Set by the test's thread and read by the host's, hence atomic. The creates counter crosses
    // the threads the other way.
    std::atomic<bool> stop{false};
    std::atomic<i32> creates{0};
    std::thread thread;

    FakeHost(u16 game, u16 other, bool refuse) : game_port(game), other_port(other), refuse_joins(refuse) {}
    // The thread uses the socket and the flags of this object, so it has to end before they are
    // destroyed; destroying a thread that is still joinable would also terminate the program.
    // After halt() there is nothing left to join and this does nothing more.
    ~FakeHost() {
        stop = true;
        if (thread.joinable()) thread.join();
    }
    // The game searches this host (answered here, before the thread runs) and
    // finds it; then the host answers on its own.
    void found_and_started() {
        // The search does not wait for answers, so one thread can play both sides here: question,
        // answer, then the poll that records it.
        const std::string at = "127.0.0.2:" + std::to_string(peer.port);
        ASSERT_EQ(host_session_search(at.c_str(), OUR_APP), HOST_SESSION_OK);
        const Bytes q = peer.receive();
        ASSERT_EQ(kind_of(q), HOST_SESSION_KIND_SEARCH);
        peer.send(answer(OUR_APP, static_cast<u32>(word_at(q, 24)), 4, 2, "Fake session"), game_port);
        host_session_poll();
        ASSERT_EQ(host_session_found_count(), 1);
        // Started last, because the thread would otherwise compete with the receive above for the
        // search. It holds a pointer to this object, which therefore must stay where it is while
        // the thread runs.
        thread = std::thread([this] { run(); });
    }
    // Stops answering; the socket stays, for the test to read.
    void halt() {
        // Returns once the loop has ended, at most about one receive wait later. From then on the
        // test is the sole reader of the socket.
        stop = true;
        if (thread.joinable()) thread.join();
    }
    void run() {
        while (!stop) {
            // The short wait bounds how long a stop can go unnoticed, since the flag is looked at
            // between receives.
            const Bytes b = peer.receive(20);
            // Skips an empty result after a timeout and anything shorter than a header and two
            // words, such as an 8-byte leave.
            if (b.size() < 16) continue;
            // The number to echo is at offset 8 in a create but at 24 in a join, behind the
            // application. For other kinds the value is read and not used, and word_at gives 0 if
            // the datagram is too short for it.
            const u32 number = static_cast<u32>(word_at(b, kind_of(b) == HOST_SESSION_KIND_CREATE ? 8 : 24));
            if (kind_of(b) == HOST_SESSION_KIND_JOIN) {
                peer.send(refuse_joins ? refuse(number) : accept(number, 4, 2, HOST_ID, "Fake session"), game_port);
            } else if (kind_of(b) == HOST_SESSION_KIND_CREATE) {
                // Counted before the answers go out, so once the game has its player the count
                // already includes that request.
                ++creates;
                // The id goes first and then the table holding it; the game finishes creating its
                // player when it has both. The host's own row carries no address, so the game has
                // to take it from the source of these datagrams.
                peer.send(player(number, GAME_ID), game_port);
                peer.send(table(HOST_ID, 4,
                                {{HOST_ID, 0, 0, "Fake host"},
                                 {OTHER_ID, ip("127.0.0.3"), other_port, "Other"},
                                 {GAME_ID, ip("127.0.0.1"), game_port, "Game"}}),
                          game_port);
            }
        }
    }
};

}  // namespace

TEST_F(HostSession, AMemberJoinsTalksAndKeepsTheTableWhenTheHostIsGone) {
    SessionPeer other("127.0.0.3"), stranger("127.0.0.9");
    std::unique_ptr<FakeHost> fake = std::make_unique<FakeHost>(port, other.port, false);
    // Without a found session there is nothing to join.
    EXPECT_EQ(host_session_join(0, 100), HOST_SESSION_NOT_OPEN);
    fake->found_and_started();
    // The fake host's thread answers while this call waits. The 5000 is an upper limit; the join
    // returns when the accept arrives.
    ASSERT_EQ(host_session_join(0, 5000), HOST_SESSION_OK);
    ASSERT_NE(host_session_desc(), nullptr);
    EXPECT_STREQ(host_session_desc()->name, "Fake session");
    // Known from the accept alone, as no table has been sent yet.
    EXPECT_EQ(host_session_server_player(), FakeHost::HOST_ID);
    // The player is made once the id and the table holding it are here.
    EXPECT_EQ(host_session_create_player("Game", 0, 5000), FakeHost::GAME_ID);
    i32 ids[4] = {};
    ASSERT_EQ(host_session_players(ids, nullptr, 4), 3);
    EXPECT_EQ(ids[0], FakeHost::HOST_ID);
    EXPECT_EQ(host_session_server_player(), FakeHost::HOST_ID);
    char address[HOST_SESSION_ADDRESS_SIZE];
    // The host's row had address 0, so this one was taken from where its datagrams came from.
    EXPECT_EQ(host_session_player_address(FakeHost::HOST_ID, address, sizeof address), 1);
    EXPECT_STREQ(address, "127.0.0.2");
    // Asked again, the player is the same one.
    EXPECT_EQ(host_session_create_player("Game", 0, 100), FakeHost::GAME_ID);
    // Still one: the second call found the player already made and sent no new create.
    EXPECT_EQ(fake->creates, 1);
    // Ends the thread before the test uses the fake host's socket itself; otherwise the leave
    // expected at the end could be swallowed by the thread.
    fake->halt();
    // Drops whatever the joining queued, so the single notice counted further down stands for the
    // dropped player alone.
    take_all();

    // Data from the other member, its sender from the table; a stranger's is dropped.
    other.send(datagram(Bytes{7, 7}), port);
    stranger.send(datagram(Bytes{6, 6}), port);
    std::vector<Message> got = take_data();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].sender, FakeHost::OTHER_ID);
    ASSERT_EQ(host_session_send(FakeHost::GAME_ID, FakeHost::OTHER_ID, got[0].bytes.data(), 2),
              HOST_SESSION_OK);
    // Arrives straight at the other member's socket, at the address from the table. Members talk
    // to each other directly and the halted host takes no part.
    EXPECT_EQ(other.receive(), datagram(Bytes{7, 7}));

    // Only the host may change the table or close the session.
    other.send(table(FakeHost::OTHER_ID, 4, {{FakeHost::OTHER_ID, 0, 0, "Usurper"}}), port);
    other.send(session_head(HOST_SESSION_KIND_CLOSED), port);
    host_session_poll();
    // Both attempts came from a machine that is in the table, so membership is not enough; the
    // host's address is what gives the right to change it.
    EXPECT_EQ(host_session_players(ids, nullptr, 4), 3);
    EXPECT_EQ(host_session_server_player(), FakeHost::HOST_ID);

    // The host drops this machine's player: the table without it.
    fake->peer.send(table(FakeHost::HOST_ID, 4,
                          {{FakeHost::HOST_ID, 0, 0, "Fake host"},
                           {FakeHost::OTHER_ID, ip("127.0.0.3"), other.port, "Other"}}),
                    port);
    const std::vector<Message> notices = take_all();
    // A member works out departures by comparing the new table with the one it holds: the row for
    // GAME_ID is missing, so one notice names it.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(host_get_i32(notices[0].bytes.data()), HOST_SESSION_NOTICE_LEFT);
    EXPECT_EQ(host_get_i32(notices[0].bytes.data() + 4), FakeHost::GAME_ID);
    const Bytes m{1};
    // The sender has to be this machine's own player, and it no longer has one, although the
    // receiver is still in the table.
    EXPECT_EQ(host_session_send(FakeHost::GAME_ID, FakeHost::OTHER_ID, m.data(), 1), HOST_SESSION_NO_PLAYER);

    // Leaving tells the host.
    host_session_close();
    // Sent even though this machine's player was dropped before, since the machine itself had not
    // left the session.
    EXPECT_EQ(fake->peer.receive(), session_head(HOST_SESSION_KIND_LEAVE));
    EXPECT_EQ(host_session_desc(), nullptr);
    EXPECT_EQ(host_session_players(ids, nullptr, 4), 0);
}

TEST_F(HostSession, AMemberKeepsTheTableAfterTheHostClosed) {
    SessionPeer other("127.0.0.3");
    FakeHost fake(port, other.port, false);
    // The thread keeps running through this test. That works because the test only sends from the
    // fake host's socket and leaves the reading to the thread.
    fake.found_and_started();
    ASSERT_EQ(host_session_join(0, 5000), HOST_SESSION_OK);
    ASSERT_EQ(host_session_create_player("Game", 0, 5000), FakeHost::GAME_ID);
    i32 ids[4] = {};
    ASSERT_EQ(host_session_players(ids, nullptr, 4), 3);
    take_all();

    // The host closes: its player leaves, the rest of the table stays.
    fake.peer.send(session_head(HOST_SESSION_KIND_CLOSED), port);
    const std::vector<Message> notices = take_all();
    // The closing removes one player, the host's, so there is one notice; a session that dropped
    // the whole table would fail here.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].sender, 0);
    EXPECT_EQ(host_get_i32(notices[0].bytes.data()), HOST_SESSION_NOTICE_LEFT);
    EXPECT_EQ(host_get_i32(notices[0].bytes.data() + 4), FakeHost::HOST_ID);
    // The two remaining rows close up and keep their order.
    ASSERT_EQ(host_session_players(ids, nullptr, 4), 2);
    EXPECT_EQ(ids[0], FakeHost::OTHER_ID);
    EXPECT_EQ(ids[1], FakeHost::GAME_ID);
    // Nobody takes over as server player, yet the description checked next is still there: the
    // session goes on without a host.
    EXPECT_EQ(host_session_server_player(), 0);
    ASSERT_NE(host_session_desc(), nullptr);

    // The other member is still reached, and still heard.
    const Bytes m{4, 5, 6};
    ASSERT_EQ(host_session_send(FakeHost::GAME_ID, FakeHost::OTHER_ID, m.data(), 3), HOST_SESSION_OK);
    EXPECT_EQ(other.receive(), datagram(m));
    other.send(datagram(m), port);
    const std::vector<Message> got = take_data();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].sender, FakeHost::OTHER_ID);
    // The old host is a stranger now.
    fake.peer.send(datagram(m), port);
    EXPECT_EQ(host_session_message_count(), 0);
    // The host's row went with the closing, so its id is no longer a valid receiver, just as its
    // data is no longer heard.
    EXPECT_EQ(host_session_send(FakeHost::GAME_ID, FakeHost::HOST_ID, m.data(), 3), HOST_SESSION_NO_PLAYER);
}

TEST_F(HostSession, JoinIsRefusedWhenFullAndGivesUpWithoutAnAnswer) {
    SessionPeer other("127.0.0.3");
    {
        // The block ends the fake host, joining its thread and destroying it. What the search
        // found outlives both it and the refusal, which is why the join after the block gives up
        // for lack of an answer and does not report that there is nothing to join.
        FakeHost fake(port, other.port, true);
        fake.found_and_started();
        EXPECT_EQ(host_session_join(0, 5000), HOST_SESSION_FULL);
        EXPECT_EQ(host_session_desc(), nullptr);
        // A refused join leaves no session behind, so no player can be made and the result is 0.
        EXPECT_EQ(host_session_create_player("Game", 0, 50), 0);
    }
    // The fake host is gone: the join gives up after its time.
    EXPECT_EQ(host_session_join(0, 60), HOST_SESSION_NO_ANSWER);
    EXPECT_EQ(host_session_desc(), nullptr);
}

TEST_F(HostSession, TheHostDropsAPlayer) {
    const i32 host_id = host();
    SessionPeer m1("127.0.0.2"), m2("127.0.0.3");
    const i32 id1 = member_joins(m1, "First");
    const i32 id2 = member_joins(m2, "Second");
    m1.drain();
    m2.drain();
    take_all();
    // Does the same to the table as a leave from that machine would, but starts from the host; no
    // poll is needed before the new tables go out.
    host_session_destroy_player(id1);
    // Both hear the table without the dropped player, then the dropped
    // machine is a stranger.
    for (const SessionPeer* m : {&m1, &m2}) {
        HostSessionDatagram t{};
        // The dropped machine gets this table too, and that is how it learns of it: its own row is
        // gone.
        ASSERT_TRUE(last_table(m->drain(), &t));
        ASSERT_EQ(t.entry_count, 2);
        EXPECT_EQ(t.entries[0].id, host_id);
        EXPECT_EQ(t.entries[1].id, id2);
    }
    m1.send(datagram(Bytes{1}), port);
    m1.send(create(5, "Again"), port);
    EXPECT_EQ(host_session_message_count(), 0);
    // The create is ignored as well as the data. Dropping the player also ended the machine's
    // place in the session, so it would have to join again first.
    EXPECT_TRUE(m1.receive(0).empty());
    const Bytes m{1};
    EXPECT_EQ(host_session_send(host_id, id1, m.data(), 1), HOST_SESSION_NO_PLAYER);
    EXPECT_EQ(host_session_send(host_id, id2, m.data(), 1), HOST_SESSION_OK);
}

TEST(HostSessionLocalEnd, TakesTheSettingsWhereTheCallerLeavesThemOpen) {
    TempFolder tmp;
    const u16 port = session_free_port();
    ASSERT_TRUE(host_registry_set("NetAddress", "127.0.0.1"));
    ASSERT_TRUE(host_registry_set("NetPort", std::to_string(port).c_str()));
    // A null address and a port of 0 leave both open, so the start takes them from the registry
    // values set just above.
    host_session_set_local(nullptr, 0);
    ASSERT_EQ(host_session_start(), HOST_SESSION_OK);
    HostSessionDesc desc{};
    std::memcpy(desc.application, OUR_APP, 16);
    std::strcpy(desc.name, "Set up");
    desc.max_players = 2;
    ASSERT_EQ(host_session_create(desc), HOST_SESSION_OK);
    // Found at the port of the settings, and "0" means this machine there.
    SessionPeer searcher("127.0.0.2");
    searcher.send(search(OUR_APP, 1), port);
    host_session_poll();
    EXPECT_EQ(kind_of(searcher.receive()), HOST_SESSION_KIND_ANSWER);
    // One session plays both parts here: it sends the search to its own port and answers it as
    // host. The text names no port, so being found proves that the port of the settings is filled
    // in.
    ASSERT_EQ(host_session_search("0", OUR_APP), HOST_SESSION_OK);
    host_session_poll();  // the search reaches this host, its answer this searcher
    // Each poll handles one step, the first the search and this one the answer that the first sent
    // out.
    host_session_poll();
    ASSERT_EQ(host_session_found_count(), 1);
    EXPECT_STREQ(host_session_found(0)->name, "Set up");
    host_session_stop();

    // A local address that is not one is refused; a port of the caller's
    // wins over the settings.
    host_session_set_local("127.0.0.300", 0);
    EXPECT_EQ(host_session_start(), HOST_SESSION_BAD_ADDRESS);
    // A failed start leaves nothing running, so the next one can be tried without a stop in
    // between.
    EXPECT_EQ(host_session_started(), 0);
    ASSERT_TRUE(host_registry_set("NetAddress", "not here"));
    host_session_set_local("", 0);
    // This time the caller left the address open, so the refusal comes from the text in the
    // registry.
    EXPECT_EQ(host_session_start(), HOST_SESSION_BAD_ADDRESS);
    const u16 other = session_free_port();
    host_session_set_local("127.0.0.1", other);
    // Succeeds while the registry still holds the unusable address, which shows that the caller's
    // address is taken without the stored one being checked.
    ASSERT_EQ(host_session_start(), HOST_SESSION_OK);
    ASSERT_EQ(host_session_create(desc), HOST_SESSION_OK);
    // Sent to the new port, which differs from the NetPort still stored, so an answer proves the
    // caller's port is the one in use.
    searcher.send(search(OUR_APP, 2), other);
    host_session_poll();
    EXPECT_EQ(kind_of(searcher.receive()), HOST_SESSION_KIND_ANSWER);
    host_session_stop();
    // The description was accepted a moment ago, so the stopped session is the one reason left for
    // the refusal.
    EXPECT_EQ(host_session_create(desc), HOST_SESSION_NOT_OPEN);
}

}  // namespace session_test_cpp
