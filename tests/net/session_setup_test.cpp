// The session's player table: the record as it travels and is saved, the
// table and name messages, the version check, and hosting and joining.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/keys.h"
#include "host/session.h"
#include "host/session_wire.h"
#include "net/chat.h"
#include "net/lockstep.h"
#include "net/map_list.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "net/session.h"
#include "platform/display.h"
#include "platform/startup.h"
#include "sim/random.h"
#include "sim/sim_step.h"
#include "support/session_peer.h"

namespace session_setup_test_cpp {

namespace {

// --- The record -------------------------------------------------------------------------

TEST(PlayerRecord, EightLittleEndianWordsAtTheirOffsets) {
    // Each field gets a different value, so two words swapped in the encoder would show up as a
    // mismatch against the golden bytes.
    NetPlayerRecord r;
    r.state = NET_PLAYER_READY;
    r.last_tick = 0x01020304;
    r.mission = 51;
    r.side = 1;
    r.camouflage = 17;
    r.colour = 4;
    r.barrier_phase = 3;
    // The shift binds tighter than the OR, so the version fills the top byte and the rating the
    // lower 24 bits. 450 is 0x1C2, which travels as C2 01 00 with the version byte after it.
    r.version_rating = NET_GAME_VERSION << 24 | 450;
    const std::array<u8, NET_PLAYER_RECORD_SIZE> golden = {
        0x02, 0x00, 0x00, 0x00,  // state
        0x04, 0x03, 0x02, 0x01,  // last tick
        0x33, 0x00, 0x00, 0x00,  // mission
        0x01, 0x00, 0x00, 0x00,  // side
        0x11, 0x00, 0x00, 0x00,  // camouflage
        0x04, 0x00, 0x00, 0x00,  // colour
        0x03, 0x00, 0x00, 0x00,  // barrier phase
        0xC2, 0x01, 0x00, 0x06,  // rating 450, version 6 in the top byte
    };
    std::array<u8, NET_PLAYER_RECORD_SIZE> out{};
    net_encode_player_record(r, out.data());
    EXPECT_EQ(out, golden);
    const NetPlayerRecord back = net_decode_player_record(golden.data());
    // The raw bytes are compared, so this also relies on the record having no padding and on the
    // decoder filling in each word.
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
}

TEST(PlayerRecord, NegativeWordsSurviveTheTrip) {
    NetPlayerRecord r;
    // -1 travels as four FF bytes at offsets 4 to 7, and the checks below look at the first and
    // last of them. -7 has a low byte of F9, so a decoder that lost the sign or the upper bytes
    // would fail on it.
    r.last_tick = -1;
    r.side = -7;
    u8 out[NET_PLAYER_RECORD_SIZE];
    net_encode_player_record(r, out);
    EXPECT_EQ(out[4], 0xFF);
    EXPECT_EQ(out[7], 0xFF);
    const NetPlayerRecord back = net_decode_player_record(out);
    EXPECT_EQ(back.last_tick, -1);
    EXPECT_EQ(back.side, -7);
}

TEST(PlayerRecord, TheVersionWordCarriesTheGameVersionOnTop) {
    // The word is made unsigned before the shift, so the top byte comes down without its sign
    // being spread over the result.
    const u32 word = static_cast<u32>(net_own_version_rating());
    EXPECT_EQ(word >> 24, static_cast<u32>(NET_GAME_VERSION));
}

// A slot is taken while its id stands in the table: the players the table
// names are the ones whose ticks count, with nothing else to set.
TEST(PlayerRecord, EveryPlayerTheTableNamesCountsForTheTicks) {
    // The tables are globals shared with the other tests, so this test clears them before it
    // starts and again when it is done.
    net_reset_player_tables();
    net_state = NET_STATE_HOST;
    net_player_id_table[0] = 101;
    net_player_id_table[2] = 303;
    net_player_table[0].last_tick = 50;
    net_player_table[1].last_tick = 10;  // an empty slot's leftover
    net_player_table[2].last_tick = 30;
    // Slot 1 holds the lowest tick, 10, but has no id. If it were counted the answer would be 10
    // and the slot 1, instead of 30 and slot 2.
    EXPECT_EQ(net_slowest_player_tick(), 30);
    // This is read after the call above because finding the slowest tick also records whose tick
    // it was.
    EXPECT_EQ(net_slowest_slot, 2);
    EXPECT_EQ(net_fastest_player_tick(), 50);
    net_state = NET_STATE_OFF;
    net_reset_player_tables();
}

TEST(PlayerRecord, OwnColourIsTheStartSiteAndNeverOutsideTheFour) {
    struct Case {
        i32 colour, expected;
    };
    net_reset_player_tables();
    // The own id stands in slot 2, not slot 0, so a lookup that assumed the first slot would read
    // the wrong record.
    net_player_id_table[2] = 77;
    net_local_player_id = 77;
    // Colours run from 1 to 4 and the index from 0 to 3, so 4 gives 3. Values outside the range,
    // here 0, 5 and -1, fall back to index 0 and never reach an array as a bad index.
    for (const Case c : {Case{1, 0}, Case{4, 3}, Case{0, 0}, Case{5, 0}, Case{-1, 0}}) {
        net_player_table[2].colour = c.colour;
        EXPECT_EQ(net_own_colour_index(), c.expected) << c.colour;
    }
    net_player_table[2].side = 1;
    EXPECT_EQ(net_own_side_flag(), 1);
    net_local_player_id = 78;  // no slot: the first site, the U.S. side
    EXPECT_EQ(net_own_colour_index(), 0);
    EXPECT_EQ(net_own_side_flag(), 0);
    net_local_player_id = 0;
    net_reset_player_tables();
}

// --- The table and name messages --------------------------------------------------------

constexpr i32 HOST = 0x1001, A = 0x2002, B = 0x3003;
using Bytes = std::vector<u8>;

// One message as it was handed to the wire, with its own copy of the bytes.
struct Sent {
    i32 from, to;
    Bytes bytes;
};
std::vector<Sent> sent;
// The bytes are copied, so a kept message stays readable whatever the sender does with its buffer
// afterwards.
i32 wire_send(i32 from, i32 to, const u8* m, i32 length) {
    sent.push_back({from, to, Bytes(m, m + length)});
    return 0;
}
// Nothing ever comes in over this wire. The tests hand their messages straight to the receive
// functions instead.
i32 wire_count() { return 0; }
i32 wire_receive(i32* sender, u8*, i32) {
    *sender = 0;
    return 0;
}
// The members are filled in by position, so the order must stay send, count, receive.
const NetWire test_wire = {wire_send, wire_count, wire_receive};

// Reads the word at a byte offset without a bounds check, so callers make sure the message is long
// enough first. In the header the type is at 4, the origin at 8 and the payload length at 16.
i32 word(const Bytes& m, i32 at) { return net_get_i32(m.data() + at); }

// Gives copies in the order of sending. A message needs at least 8 bytes before its type, at bytes
// 4 to 7, can be read.
std::vector<Sent> sent_of_type(i32 type) {
    std::vector<Sent> out;
    for (const Sent& s : sent)
        if (s.bytes.size() >= 8 && word(s.bytes, 4) == type) out.push_back(s);
    return out;
}

// A type-4 or type-5 message as a peer sends it, whole.
Bytes message(i32 type, i32 origin, i32 payload_length, i32 length) {
    // The length must cover at least the header, which is written into this buffer. The payload
    // stays zero until the caller fills it in.
    Bytes m(static_cast<size_t>(length), 0);
    NetMessageHeader h = {};
    h.tick = 1;
    h.type = type;
    h.origin = origin;
    h.payload_length = payload_length;
    h.total_length = length;
    net_encode_header(h, m.data());
    return m;
}

// A client sends one record, placed where the first slot's record would be whatever slot he sits
// in. The host finds his slot from the origin, not from the position of the record.
Bytes client_record(i32 origin, const NetPlayerRecord& r) {
    Bytes m = message(NET_MSG_PLAYER_TABLE, origin, NET_TABLE_CLIENT_PAYLOAD, NET_MESSAGE_BLOCK_SIZE);
    net_encode_player_record(r, m.data() + NET_HEADER_SIZE + NET_TABLE_RECORDS);
    return m;
}

// A record that passes the receiver's checks, with the game's own version and rating 300. Fields
// not set here keep the record's defaults, and tests below count on mission, side and barrier
// phase being 0.
NetPlayerRecord good_record() {
    NetPlayerRecord r;
    r.state = NET_PLAYER_JOINED;
    r.colour = 2;
    r.version_rating = NET_GAME_VERSION << 24 | 300;
    return r;
}

// Runs the table and name messages against a wire that only records, a fake clock and a fixed
// random seed. The network state is global, so what a test changes has to be put back here or it
// leaks into the next one.
class PlayerTable : public testing::Test {
protected:
    void SetUp() override {
        net_set_wire(&test_wire);
        // On the fake clock the waits of several seconds in the version check pass without real
        // time going by.
        host_clock_use_fake(true, 5000);
        host_keys_reset();
        sim_seed_random(12345);
        simulation_tick = 0;
        net_reset_player_tables();
        net_transport_reset();
        net_version_mismatch = 0;
        net_drop_reason = NET_DROP_NORMAL;
        // Cleared last, so the list holds just what the test itself causes to be sent.
        sent.clear();
    }
    void TearDown() override {
        // The transport is reset while the recording wire is still in place, so nothing queued by
        // this test is left for another wire.
        net_transport_reset();
        net_set_wire(nullptr);
        net_state = NET_STATE_OFF;
        net_local_player_id = net_host_player_id = 0;
        net_player_table_received = 0;
        net_host_mission = 0;
        net_link_speed = 0;
        // A table taken from a host changes the limit to 90, while the refusal test expects to
        // find the default.
        net_package_limit = NET_PACKAGE_LIMIT_DEFAULT;
        net_reset_player_tables();
        // Sending the own name also stores it as this machine's player name, so it is emptied
        // again here.
        launch_player_name[0] = '\0';
        host_clock_use_fake(false);
    }
    // This machine hosts; A sits in slot 1 with colour 3.
    void as_host() {
        net_state = NET_STATE_HOST;
        net_local_player_id = net_host_player_id = HOST;
        net_player_id_table[0] = HOST;
        net_player_id_table[1] = A;
        net_player_table[0] = good_record();
        net_player_table[0].colour = 1;
        net_player_table[0].mission = 52;
        net_player_table[1] = good_record();
        net_player_table[1].colour = 3;
        // A tick that is neither 0 nor the one a forged record carries, so overwriting it would be
        // noticed.
        net_player_table[1].last_tick = 7;
        std::strcpy(net_player_name_table[0], "Harbour");
        std::strcpy(net_player_name_table[1], "Ridge");
    }
    // This machine is A, a client of HOST, before the table came.
    void as_client() {
        net_state = NET_STATE_CLIENT;
        net_local_player_id = A;
        net_host_player_id = HOST;
        // Until the table comes the client knows only himself, in slot 0. The host's table then
        // moves him to slot 1, which is how the tests tell a taken table from a refused one.
        net_player_id_table[0] = A;
    }
};

TEST_F(PlayerTable, TheHostTakesOnlyWhatAClientChoosesForHimself) {
    as_host();
    // Every field differs from what the host holds for A, so each check below shows whether that
    // field was taken or kept. Side, camouflage, state and version word are taken; colour,
    // mission, last tick and barrier phase are not.
    NetPlayerRecord forged;
    forged.state = NET_PLAYER_READY;
    forged.last_tick = 99999;
    forged.mission = 77;
    forged.side = 1;
    forged.camouflage = 17;
    forged.colour = 1;  // the host's own colour
    forged.barrier_phase = 3;
    forged.version_rating = NET_GAME_VERSION << 24 | 450;
    const Bytes m = client_record(A, forged);
    net_receive_player_table(m.data(), static_cast<i32>(m.size()));
    const NetPlayerRecord& r = net_player_table[1];
    EXPECT_EQ(r.side, 1);
    EXPECT_EQ(r.camouflage, 17);
    EXPECT_EQ(r.state, NET_PLAYER_READY);
    EXPECT_EQ(r.version_rating, NET_GAME_VERSION << 24 | 450);
    EXPECT_EQ(r.colour, 3) << "the colour is the host's to give";
    EXPECT_EQ(r.mission, 0);
    EXPECT_EQ(r.last_tick, 7);
    EXPECT_EQ(r.barrier_phase, 0);
    EXPECT_EQ(net_player_table[0].colour, 1);
    // The host answers with the whole table, to A as to everybody.
    net_flush_send_queue_now();
    // A is the only other player, so a table for everybody comes to exactly one message on the
    // wire.
    const std::vector<Sent> tables = sent_of_type(NET_MSG_PLAYER_TABLE);
    ASSERT_EQ(tables.size(), 1u);
    const Bytes& t = tables[0].bytes;
    ASSERT_EQ(t.size(), static_cast<size_t>(NET_MESSAGE_BLOCK_SIZE));
    EXPECT_EQ(tables[0].to, A);
    // Offset 16 of the header is the payload length, which is how a host's whole table differs
    // from a client's single record.
    EXPECT_EQ(word(t, 16), NET_TABLE_HOST_PAYLOAD);
    EXPECT_EQ(word(t, NET_HEADER_SIZE + NET_TABLE_IDS + 4), A);
    // Slot 1's record starts one record size into the records, and its side is the fourth word, at
    // offset 12.
    EXPECT_EQ(word(t, NET_HEADER_SIZE + NET_TABLE_RECORDS + NET_PLAYER_RECORD_SIZE + 12), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(t.data() + NET_HEADER_SIZE + NET_TABLE_NAMES + NET_PLAYER_NAME_SIZE), "Ridge");
    EXPECT_EQ(net_version_mismatch, 0);
}

TEST_F(PlayerTable, TheHostRefusesRecordsItCannotUse) {
    // A bad camouflage or a sender without a client's slot refuses the whole record: side 0, state
    // joined and rating 300 all stay. A state the client may not set, or a rating of 0, is passed
    // over alone: with the started state, side 1 and rating 200 are still taken while the state
    // stays joined.
    struct Case {
        const char* what;
        i32 origin, camouflage, state, rating;
        bool taken;  // the side (set to 1 in every case) was taken
        i32 expect_state, expect_rating;
    };
    const Case cases[] = {
        {"a good record", A, 4, NET_PLAYER_READY, 200, true, NET_PLAYER_READY, 200},
        {"camouflage past the list", A, NET_CAMOUFLAGE_MAX, NET_PLAYER_READY, 200, false, NET_PLAYER_JOINED, 300},
        {"a negative camouflage", A, -1, NET_PLAYER_READY, 200, false, NET_PLAYER_JOINED, 300},
        {"a started state is not the client's to set", A, 4, NET_PLAYER_STARTED, 200, true, NET_PLAYER_JOINED, 200},
        {"an empty state neither", A, 4, NET_PLAYER_EMPTY, 200, true, NET_PLAYER_JOINED, 200},
        {"a rating of 0 keeps the one known", A, 4, NET_PLAYER_JOINED, 0, true, NET_PLAYER_JOINED, 300},
        {"a sender without a slot", B, 4, NET_PLAYER_READY, 200, false, NET_PLAYER_JOINED, 300},
        {"the host's own id", HOST, 4, NET_PLAYER_READY, 200, false, NET_PLAYER_JOINED, 300},
    };
    for (const Case& c : cases) {
        as_host();
        NetPlayerRecord sent_record;
        sent_record.state = c.state;
        sent_record.side = 1;
        sent_record.camouflage = c.camouflage;
        // The version matches in every row, since a different one would send the host into the
        // warning and the drop instead of these checks.
        sent_record.version_rating = NET_GAME_VERSION << 24 | c.rating;
        const Bytes m = client_record(c.origin, sent_record);
        // Kept as a copy, so the comparison below would catch a record that landed in the host's
        // own slot, above all in the row that uses the host's id.
        const NetPlayerRecord before_host = net_player_table[0];
        net_receive_player_table(m.data(), static_cast<i32>(m.size()));
        const NetPlayerRecord& r = net_player_table[1];
        EXPECT_EQ(r.side, c.taken ? 1 : 0) << c.what;
        EXPECT_EQ(r.state, c.expect_state) << c.what;
        EXPECT_EQ(r.version_rating & 0xFFFFFF, c.expect_rating) << c.what;
        EXPECT_EQ(std::memcmp(&net_player_table[0], &before_host, sizeof before_host), 0) << c.what;
        net_reset_player_tables();
    }
    // A message too short for a record changes nothing.
    as_host();
    NetPlayerRecord r = good_record();
    r.side = 1;
    const Bytes m = client_record(A, r);
    // The buffer still holds a complete record; only the length given is one byte too small. The
    // receiver has to go by that length.
    net_receive_player_table(m.data(), NET_HEADER_SIZE + NET_TABLE_RECORDS + NET_PLAYER_RECORD_SIZE - 1);
    EXPECT_EQ(net_player_table[1].side, 0);
}

// The host's table as a client receives it.
Bytes host_table(i32 origin) {
    // The origin is a parameter so that a test can send the same valid table from somebody who is
    // not the host.
    Bytes m = message(NET_MSG_PLAYER_TABLE, origin, NET_TABLE_HOST_PAYLOAD, NET_MESSAGE_BLOCK_SIZE);
    u8* p = m.data() + NET_HEADER_SIZE;
    p[NET_TABLE_PACKAGE_LIMIT] = 90;
    p[NET_TABLE_LINK_SPEED] = 2;
    const i32 ids[4] = {HOST, A, 0, 0};
    const char* names[4] = {"Harbour", "Ridge", "", ""};
    for (i32 s = 0; s < 4; ++s) {
        // Made afresh for each slot, so slots 2 and 3, which have no id, travel as default
        // records. Slot 1 gets colour 3, side 1 and camouflage 6.
        NetPlayerRecord r;
        if (ids[s]) {
            r = good_record();
            r.colour = s + 2;
            r.mission = 52;
            r.side = s;
            r.camouflage = 5 + s;
        }
        net_encode_player_record(r, p + NET_TABLE_RECORDS + s * NET_PLAYER_RECORD_SIZE);
        net_put_i32(p + NET_TABLE_IDS + 4 * s, ids[s]);
        std::strcpy(reinterpret_cast<char*>(p + NET_TABLE_NAMES + s * NET_PLAYER_NAME_SIZE), names[s]);
    }
    return m;
}

TEST_F(PlayerTable, AClientTakesTheHostsTable) {
    as_client();
    // The name put in next is written as two literals because \x01 followed directly by e would be
    // read as one escape. Its seven bytes cover "Ridge" and its end, and the zeros behind them in
    // the field end the new name.
    Bytes m = host_table(HOST);
    // A name with codes in it arrives blanked; one without its end is ended.
    std::memcpy(m.data() + NET_HEADER_SIZE + NET_TABLE_NAMES + NET_PLAYER_NAME_SIZE, "Ri~dg\x01" "e", 7);
    net_receive_player_table(m.data(), static_cast<i32>(m.size()));
    EXPECT_EQ(net_player_table_received, 1);
    EXPECT_EQ(net_package_limit, 90);
    EXPECT_EQ(net_link_speed, 2);
    EXPECT_EQ(net_host_mission, 52);
    EXPECT_EQ(net_player_id_table[0], HOST);
    EXPECT_EQ(net_player_id_table[1], A);
    EXPECT_EQ(net_player_slot_of(A), 1);
    EXPECT_EQ(net_player_table[1].camouflage, 6);
    EXPECT_EQ(net_player_table[1].colour, 3);
    // A's colour in the table is 1 + 2 = 3, and the index counts from 0, so it is 2.
    EXPECT_EQ(net_own_colour_index(), 2);
    EXPECT_EQ(net_own_side_flag(), 1);
    EXPECT_STREQ(net_player_name_table[0], "Harbour");
    EXPECT_STREQ(net_player_name_table[1], "Ri dg e");
    EXPECT_EQ(net_version_mismatch, 0);
}

TEST_F(PlayerTable, AClientRefusesABadTableWhole) {
    // Each row spoils one thing in a table that is otherwise good, so a refusal can be put down to
    // that one value.
    struct Case {
        const char* what;
        i32 origin;
        i32 at;  // payload offset of a word to spoil, -1 none
        i32 value;
        i32 length;
    };
    // The host's record is slot 0's. Within it the mission is at offset 8, the camouflage at 16
    // and the colour at 20.
    const i32 host_record = NET_TABLE_RECORDS;
    const Case cases[] = {
        {"from a player who is not the host", A, -1, 0, NET_MESSAGE_BLOCK_SIZE},
        {"a link speed past the three", HOST, -2, 3, NET_MESSAGE_BLOCK_SIZE},
        {"a colour past four", HOST, host_record + 20, 5, NET_MESSAGE_BLOCK_SIZE},
        {"a negative colour", HOST, host_record + 20, -1, NET_MESSAGE_BLOCK_SIZE},
        {"a camouflage past the list", HOST, host_record + 16, NET_CAMOUFLAGE_MAX, NET_MESSAGE_BLOCK_SIZE},
        {"a mission below the network ones", HOST, host_record + 8, 49, NET_MESSAGE_BLOCK_SIZE},
        {"a mission past them", HOST, host_record + 8, 100, NET_MESSAGE_BLOCK_SIZE},
        {"a table cut short", HOST, -1, 0, NET_HEADER_SIZE + NET_TABLE_END - 1},
    };
    for (const Case& c : cases) {
        as_client();
        Bytes m = host_table(c.origin);
        if (c.at >= 0) net_put_i32(m.data() + NET_HEADER_SIZE + c.at, c.value);
        // The link speed is a single byte, so it is set by itself under the mark -2. Writing a
        // whole word there would spoil the three bytes after it too.
        if (c.at == -2) m[NET_HEADER_SIZE + NET_TABLE_LINK_SPEED] = static_cast<u8>(c.value);
        net_receive_player_table(m.data(), c.length);
        // Refused whole means that nothing from the table sticks: A is still in slot 0, slot 1 is
        // empty and the limit of 90 was not taken. The values therefore have to be checked before
        // the first one is stored.
        EXPECT_EQ(net_player_table_received, 0) << c.what;
        EXPECT_EQ(net_player_id_table[0], A) << c.what;
        EXPECT_EQ(net_player_id_table[1], 0) << c.what;
        EXPECT_EQ(net_package_limit, NET_PACKAGE_LIMIT_DEFAULT) << c.what;
        net_reset_player_tables();
    }
    // Missions 0 and 50..99 are fine.
    for (const i32 mission : {0, 50, 99}) {
        as_client();
        Bytes m = host_table(HOST);
        // Only slot 0's mission is changed and slot 1 keeps 52, so the check below also shows that
        // the host's own record decides the mission.
        net_put_i32(m.data() + NET_HEADER_SIZE + host_record + 8, mission);
        net_receive_player_table(m.data(), static_cast<i32>(m.size()));
        EXPECT_EQ(net_host_mission, mission);
        net_player_table_received = 0;
        net_reset_player_tables();
    }
}

TEST_F(PlayerTable, NamesGoToTheSendersSlot) {
    as_host();
    Bytes m = message(NET_MSG_PLAYER_NAME, A, NET_NAME_PAYLOAD, NET_NAME_MESSAGE_SIZE);
    std::memset(m.data() + NET_HEADER_SIZE, 'x', NET_NAME_PAYLOAD);  // no end in its field
    // The first four bytes replace part of the filling, and the code 0x7F is expected back as a
    // blank. With x up to the last byte of the field, the receiver has to end the name itself,
    // which the length check below confirms.
    std::memcpy(m.data() + NET_HEADER_SIZE, "Sea\x7F", 4);
    net_receive_player_name(m.data(), static_cast<i32>(m.size()));
    EXPECT_EQ(std::string(net_player_name_table[1]).substr(0, 4), "Sea ");
    EXPECT_LT(std::strlen(net_player_name_table[1]), static_cast<size_t>(NET_PLAYER_NAME_SIZE));
    EXPECT_STREQ(net_player_name_table[0], "Harbour");
    // Nobody's slot, or a message too short: nothing changes.
    const Bytes stranger = message(NET_MSG_PLAYER_NAME, B, NET_NAME_PAYLOAD, NET_NAME_MESSAGE_SIZE);
    net_receive_player_name(stranger.data(), static_cast<i32>(stranger.size()));
    net_receive_player_name(m.data(), NET_HEADER_SIZE + NET_NAME_PAYLOAD - 1);
    EXPECT_STREQ(net_player_name_table[0], "Harbour");
    EXPECT_EQ(net_player_id_by_name("Harbour"), HOST);
    // An id of 0 means no player, so it serves as the answer for an unknown name.
    EXPECT_EQ(net_player_id_by_name("Nobody"), 0);
    // The own name goes out in 200 bytes.
    net_send_player_name(0);
    // The name waits in the send queue until this flush puts it on the wire.
    net_flush_send_queue_now();
    const std::vector<Sent> names = sent_of_type(NET_MSG_PLAYER_NAME);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0].bytes.size(), static_cast<size_t>(NET_NAME_MESSAGE_SIZE));
    EXPECT_STREQ(reinterpret_cast<const char*>(names[0].bytes.data() + NET_HEADER_SIZE), "Harbour");
    // The name this machine sends for itself is its player's name from then
    // on; another slot's is not.
    EXPECT_STREQ(launch_player_name, "Harbour");
    net_send_player_name(1);
    EXPECT_STREQ(launch_player_name, "Harbour");
}

TEST_F(PlayerTable, AnotherVersionIsWarnedAndTurnedAway) {
    as_host();
    NetPlayerRecord r = good_record();
    // Version 5 in the top byte against the game's own 6, with an ordinary rating, so the version
    // alone causes the warning.
    r.version_rating = 5 << 24 | 300;
    const Bytes m = client_record(A, r);
    const u32 start = host_tick_ms();
    // While the warning travels the host keeps its screen alive and shows
    // the warning in its chat box.
    static i32 presents;
    // Static so that the hook, a lambda without captures, can count in it. A static keeps its
    // value between runs, hence the reset to 0.
    presents = 0;
    const auto kept_hook = display_hooks.present_begin;
    display_hooks.present_begin = [] { return ++presents, 0; };
    net_receive_player_table(m.data(), static_cast<i32>(m.size()));
    // Put back straight after the call and before the checks, so the counting hook does not stay
    // in the display when the test ends.
    display_hooks.present_begin = kept_hook;
    EXPECT_GE(presents, 100) << "about one frame a pump for three seconds";
    bool warned = false;
    for (const auto& line : net_chat_line_list.text)
        warned = warned || std::strcmp(line, "Warning: Game versions are not compatible.") == 0;
    EXPECT_TRUE(warned);
    EXPECT_EQ(net_version_mismatch, 1);
    EXPECT_GE(host_tick_ms() - start, 3500u) << "the warning and the leave get their time";
    // The leave went straight to A, naming the host.
    const std::vector<Sent> leaves = sent_of_type(NET_MSG_LEAVE);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0].to, A);
    EXPECT_EQ(leaves[0].bytes.size(), static_cast<size_t>(NET_CONTROL_MESSAGE_SIZE));
    // The word at 8 is the origin, so A learns that it is the host he is parted from.
    EXPECT_EQ(word(leaves[0].bytes, 8), HOST);
    EXPECT_EQ(net_player_id_table[1], 0) << "A is dropped";
    EXPECT_EQ(net_player_id_table[0], HOST);
}

TEST_F(PlayerTable, AClientOfAnotherVersionLeavesTheHost) {
    as_client();
    Bytes m = host_table(HOST);
    // Offset 28 is the eighth word of slot 0's record, the host's version and rating. It claims
    // version 7, and the client then sends his leave to the host and notes the version as the
    // reason.
    net_put_i32(m.data() + NET_HEADER_SIZE + NET_TABLE_RECORDS + 28, 7 << 24 | 300);
    net_receive_player_table(m.data(), static_cast<i32>(m.size()));
    EXPECT_EQ(net_version_mismatch, 1);
    const std::vector<Sent> leaves = sent_of_type(NET_MSG_LEAVE);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0].to, HOST);
    EXPECT_EQ(word(leaves[0].bytes, 8), A);
    EXPECT_EQ(net_drop_reason, NET_DROP_VERSION);
}

// --- Players ----------------------------------------------------------------------------

TEST_F(PlayerTable, AnUnusedColourIsNeverOneInUse) {
    for (i32 taken = 0; taken < NET_MAX_PLAYERS; ++taken) {
        net_reset_player_tables();
        // The players in use hold the colours from the top down, so the free ones are 1 to 4 -
        // taken. With two taken, 4 and 3 are gone and each draw must give 1 or 2. No ids are set,
        // so it is the colours in the records that count here.
        for (i32 s = 0; s < taken; ++s) net_player_table[s].colour = NET_MAX_PLAYERS - s;
        // The choice is random, so a single draw could miss a colour in use by luck; twenty are
        // made for each count.
        for (i32 draw = 0; draw < 20; ++draw) {
            const i32 c = net_pick_unused_colour();
            ASSERT_GE(c, 1);
            ASSERT_LE(c, NET_MAX_PLAYERS - taken) << taken;
        }
    }
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) net_player_table[s].colour = s + 1;
    // 0 is no colour and tells the caller that none is free.
    EXPECT_EQ(net_pick_unused_colour(), 0) << "all four taken";
}

// --- On the real session ------------------------------------------------------------------
// The game's session on 127.0.0.1 and a joiner as a plain UDP socket on
// 127.0.0.2 that speaks the session's datagrams by hand.

constexpr u8 APP[16] = {0x44, 0x75, 0x6E, 0x6D, 0x65, 0x72, 0x65, 0x2D, 0x74, 0x65, 0x73, 0x74, 0x01, 0x02, 0x03, 0x04};

TEST(SessionOnLoopback, AJoinerTakesTheFirstFreeSlotWithAnUnusedColourAndGetsTheTable) {
    const u16 port = session_free_port();

    // The host's id is given out by the session, so the tables below are filled in after it and
    // use that id.
    const i32 host_id = session_host_on_loopback(port, APP, "Dunmere With Host: Harbour", "Harbour");
    ASSERT_NE(host_id, 0);

    // The host as its flow leaves it, with slot 1 taken by a player who has
    // left since and slot 0's colour 2 in use.
    sim_seed_random(99);
    net_reset_player_tables();
    net_transport_reset();
    net_state = NET_STATE_HOST;
    net_local_player_id = net_host_player_id = host_id;
    net_player_id_table[0] = host_id;
    net_player_table[0].state = NET_PLAYER_JOINED;
    net_player_table[0].colour = 2;
    std::strcpy(net_player_name_table[0], "Harbour");
    net_player_table[2].colour = 4;  // a record the host still holds for slot 2
    // With slots 0 and 2 taken, the joiner must land in the gap at slot 1 and not behind the last
    // player. Colours 2 and 4 are in use, which leaves 1 or 3 for him.
    net_player_id_table[2] = 0x7777;

    SessionPeer joiner("127.0.0.2");
    const i32 joiner_id = joiner.join(port, APP, "Ridge~");
    ASSERT_NE(joiner_id, 0);
    // Takes away what reached the joiner while he was joining, so the drain further down looks at
    // what the refresh sent.
    joiner.drain(1000);
    net_refresh_player_list();
    const i32 slot = net_player_slot_of(joiner_id);
    EXPECT_EQ(slot, 1) << "the first free slot";
    // The slot check above lets the test go on when it fails, so slot 1 is looked into only if the
    // joiner is really there.
    if (slot == 1) {
        EXPECT_EQ(net_player_table[1].state, NET_PLAYER_JOINED);
        EXPECT_TRUE(net_player_table[1].colour == 1 || net_player_table[1].colour == 3) << net_player_table[1].colour;
        EXPECT_STREQ(net_player_name_table[1], "Ridge ");
    }
    // Asked again, nobody new: the table stays as it is.
    net_refresh_player_list();
    EXPECT_EQ(net_player_slot_of(joiner_id), 1);
    // A second entry for the same player would have gone to slot 3, the only one still free.
    EXPECT_EQ(net_player_id_table[3], 0);

    // The joiner got the whole table, naming him in slot 1.
    bool got_table = false;
    for (const Bytes& b : joiner.drain(1000)) {
        // Other datagrams of the session arrive here too. The length is tested first so that the
        // reads below stay inside the datagram, and the game's message starts after the session's
        // own header.
        if (b.size() < HOST_SESSION_HEADER_SIZE + NET_HEADER_SIZE + NET_TABLE_END) continue;
        if (b[4] != HOST_SESSION_KIND_DATA) continue;
        const u8* m = b.data() + HOST_SESSION_HEADER_SIZE;
        if (net_get_i32(m + 4) != NET_MSG_PLAYER_TABLE) continue;
        got_table = true;
        EXPECT_EQ(net_get_i32(m + 8), host_id);
        EXPECT_EQ(net_get_i32(m + NET_HEADER_SIZE + NET_TABLE_IDS + 4), joiner_id);
        // Offset 20 in slot 1's record is the colour, which must be the very one the host drew and
        // stored for him.
        EXPECT_EQ(net_get_i32(m + NET_HEADER_SIZE + NET_TABLE_RECORDS + NET_PLAYER_RECORD_SIZE + 20),
                  net_player_table[1].colour);
    }
    EXPECT_TRUE(got_table);

    // The host releases: the joiner hears the host leave, and the session
    // is gone. The release's wait runs on the fake clock.
    host_clock_use_fake(true, 1000);
    net_release();
    EXPECT_GE(host_tick_ms(), 2000u);
    host_clock_use_fake(false);
    EXPECT_EQ(net_state, NET_STATE_OFF);
    EXPECT_EQ(host_session_started(), 0);
    EXPECT_EQ(net_player_id_table[0], 0) << "the own slot is emptied";
    bool got_leave = false;
    for (const Bytes& b : joiner.drain(1000)) {
        // The size is tested before the kind, so a short datagram is passed over without its bytes
        // being read.
        if (b.size() < HOST_SESSION_HEADER_SIZE + NET_CONTROL_MESSAGE_SIZE || b[4] != HOST_SESSION_KIND_DATA) continue;
        const u8* m = b.data() + HOST_SESSION_HEADER_SIZE;
        if (net_get_i32(m + 4) == NET_MSG_LEAVE && net_get_i32(m + 8) == host_id) got_leave = true;
    }
    EXPECT_TRUE(got_leave);
    // Nothing more to release.
    net_release();

    // This test has no fixture to put the globals back, so it clears the transport, the ids and
    // the tables itself.
    net_transport_reset();
    net_local_player_id = net_host_player_id = 0;
    net_reset_player_tables();
}

}  // namespace

}  // namespace session_setup_test_cpp
