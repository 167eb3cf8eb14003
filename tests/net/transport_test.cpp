// The message transport on buffers: what goes out for what is sent, what a
// received message does, and what a forged or broken one does not.
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <deque>
#include <map>
#include <random>
#include <vector>

#include "host/clock.h"
#include "host/keys.h"
#include "host/session.h"
#include "host/session_wire.h"
#include "net/game_messages.h"
#include "net/group_orders.h"
#include "net/lockstep.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "platform/compress.h"
#include "script/roe.h"
#include "sim/sim_step.h"
#include "support/net_fake_wire.h"
#include "support/session_peer.h"

namespace transport_test_cpp {

namespace {

using Bytes = std::vector<u8>;

// These four ids are seated in slots 0 to 3 in this order by SetUp, with HOST in slot 0. The slot
// decides the high byte of a sequence id, so reordering them would break the literal ids used
// below. STRANGER is never put in the table.
constexpr i32 HOST = 0x1001;
constexpr i32 A = 0x2002;
constexpr i32 B = 0x3003;
constexpr i32 C = 0x4004;
constexpr i32 STRANGER = 0x5005;
// The fake clock starts above zero so that a last-heard time of 0 means "not heard" and can't be
// mistaken for a time stamped at the start.
constexpr u32 START_MS = 100000;

using Sent = FakeWireSent;
// These names refer to the fake wire's own lists, not to copies. Clearing them here empties the
// wire itself, and what one test leaves in them would reach the next if SetUp did not clear them.
std::vector<Sent>& sent = fake_wire_sent;
std::deque<std::pair<i32, Bytes>>& arriving = fake_wire_arriving;
i32& receive_calls = fake_wire_receive_calls;
const NetWire& test_wire = fake_wire;

// Reads the word at byte offset `at`. Nothing checks the bounds, so the caller must know that the
// message holds at least `at + 4` bytes.
i32 w(const Bytes& m, i32 at) { return net_get_i32(m.data() + at); }

// The tests fill this by position, as in {type, origin, destination, length, sequence, tick,
// only_to}. A field inserted in the middle would silently shift the values behind it, since almost
// all are i32; add new ones at the end.
struct Msg {
    i32 type = NET_MSG_UNIT_ORDER;
    i32 origin = A;
    i32 destination = HOST;
    i32 length = 128;
    i32 sequence = 0;
    i32 tick = 10;
    i32 only_to = 0;
    i32 payload_length = -1;  // -1: length - 48
    u8 fill = 0x5A;
};

// Fills the whole message with the fill byte and then lays the encoded header over its front, so
// bytes past the header are recognisable. The values are not checked for sense, which lets the
// refusal tests build broken messages with it.
Bytes make(const Msg& s) {
    Bytes m(static_cast<size_t>(s.length), s.fill);
    NetMessageHeader h = {};
    h.tick = s.tick;
    h.type = s.type;
    h.origin = s.origin;
    h.destination = s.destination;
    // An explicit payload_length is taken even if it disagrees with the length, and 0 counts as
    // explicit. Otherwise a 128-byte message states 80, and one of 16 bytes states 0 instead of a
    // negative number.
    h.payload_length = s.payload_length >= 0 ? s.payload_length : (s.length > 48 ? s.length - 48 : 0);
    h.only_to = s.only_to;
    h.sequence = s.sequence;
    h.total_length = s.length;
    u8 header[NET_HEADER_SIZE];
    net_encode_header(h, header);
    // A message shorter than a header gets only the header's first words. At 16 bytes these are
    // tick, type, origin and destination, which is all a tick report or a leave carries; copying
    // all 48 would write past the vector.
    std::memcpy(m.data(), header, static_cast<size_t>(std::min<i32>(s.length, NET_HEADER_SIZE)));
    return m;
}

// A rules message from the host, whose effect is easy to see.
Bytes rules_message(i32 amount, i32 sequence, i32 destination = A) {
    Msg s;
    s.type = NET_MSG_RULES;
    s.origin = HOST;
    s.destination = destination;
    s.sequence = sequence;
    // The values written below end at byte 60 + 4 * roe_rule_count, so the message has 20 zero
    // bytes after them.
    s.length = 80 + 4 * roe_rule_count;
    s.payload_length = 4;
    s.fill = 0;
    Bytes m = make(s);
    net_put_i32(m.data() + 48, roe_rule_count);
    net_put_i32(m.data() + 52, amount);
    net_put_i32(m.data() + 56, 0);
    // Sends back the values the rule table already has. Carrying the message out therefore changes
    // only the supply amount, which is what the tests look at.
    for (i32 i = 0; i < roe_rule_count; ++i) net_put_i32(m.data() + 60 + 4 * i, roe_table[i].value);
    return m;
}

// Runs one message through the real receive loop. The sender is who the wire says it came from and
// is independent of the origin written in the message, so a test can make the two disagree.
void deliver(i32 sender, const Bytes& m) {
    arriving.emplace_back(sender, m);
    net_receive_messages();
}

// Picks out datagrams by the type word at bytes 4 to 7, hence the size check. A message inside a
// bundle is not found, because the datagram then has the bundle's type; tests that count by type
// lower the packet budget first. The result holds copies and outlives sent.clear().
std::vector<Sent> sent_of_type(i32 type) {
    std::vector<Sent> out;
    for (const Sent& s : sent)
        if (s.bytes.size() >= 8 && w(s.bytes, NET_AT_TYPE) == type) out.push_back(s);
    return out;
}

// Puts this process in the place of one machine among four, with a fake wire and a fake clock. The
// transport keeps its state in globals, so SetUp must give each of them a known value and TearDown
// must take the seats, the wire and the clock away again for the tests that follow.
class Transport : public ::testing::Test {
protected:
    void SetUp() override {
        net_set_wire(&test_wire);
        host_clock_use_fake(true, START_MS);
        host_keys_reset();
        roe_reset_defaults();
        return_to_lobby = 0;
        // Tick 10 is past tick 4, from which sequence ids are given and reliable delivery works. A
        // test of the earlier ticks has to lower it itself.
        simulation_tick = 10;
        const i32 ids[4] = {HOST, A, B, C};
        for (i32 s = 0; s < 4; ++s) {
            net_player_table[s] = NetPlayerRecord{};
            net_player_id_table[s] = ids[s];
            net_last_heard_table[s] = 0;
        }
        net_host_player_id = HOST;
        as(HOST);
        net_transport_reset();
        sent.clear();
        arriving.clear();
        receive_calls = 0;
    }
    void TearDown() override {
        net_transport_reset();
        net_state = NET_STATE_OFF;
        net_local_player_id = 0;
        net_host_player_id = 0;
        net_reset_player_tables();
        simulation_tick = 0;
        host_keys_reset();
        host_clock_use_fake(false);
        net_set_wire(nullptr);
    }
    // This machine plays as `own`, with the host's player table in hand.
    static void as(i32 own) {
        // Changes only who this machine is. The send queue, the resend list and the duplicate
        // rings stay as they were, so a test that plays two machines in turn calls
        // net_transport_reset between them when the second must start afresh.
        net_local_player_id = own;
        net_state = own == net_host_player_id ? NET_STATE_HOST : NET_STATE_CLIENT;
        // A test of the time before the table arrives has to clear this after calling as(), not
        // before.
        net_player_table_received = 1;
    }
    // Sends from the block as a sender would.
    static i32 send(const Msg& s) {
        // The message is built aside and copied into the shared message block, so s.length must
        // not exceed NET_MESSAGE_BLOCK_SIZE. The result is that of net_send_message, which is 0
        // while the network is off.
        Bytes m = make(s);
        std::memcpy(net_message_block, m.data(), m.size());
        return net_send_message(net_message_block, s.length);
    }
};

// --- The header ----------------------------------------------------------------

TEST_F(Transport, HeaderWordsLieAtTheirOffsetsAndTheLinkIsNeverTakenOffTheWire) {
    // Each word gets its own position as its value, so two swapped words would fail at both
    // places. The last one, the link, is given a value that must not show up in the encoded bytes.
    NetMessageHeader h = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0x12345678};
    u8 out[NET_HEADER_SIZE];
    net_encode_header(h, out);
    for (i32 i = 0; i < 11; ++i) EXPECT_EQ(net_get_i32(out + 4 * i), i + 1) << "word " << i;
    EXPECT_EQ(net_get_i32(out + NET_AT_LINK), 0);
    // Writes a link into the encoded bytes by hand, as a remote machine could, to show that
    // decoding drops it as well.
    net_put_i32(out + NET_AT_LINK, 0x7EADBEEF);
    const NetMessageHeader back = net_decode_header(out);
    EXPECT_EQ(back.total_length, 11);
    EXPECT_EQ(back.tick, 1);
    EXPECT_EQ(back.link, 0);
    const u8 le[4] = {0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(net_get_i32(le), 0x12345678);
}

// Each control byte, 0x7F, tilde or byte from 0x80 up turns into one blank, so the text keeps its
// length. The literal with \x7F is split in two because a following "c" would be read as one more
// hex digit of the escape.
TEST(WireText, EndsTheTextInItsFieldAndBlanksWhatTheDrawerWouldRead) {
    struct Case {
        const char* in;
        i32 size;
        const char* out;
    } cases[] = {
        {"Pilot", 16, "Pilot"},
        {"a\tb\x7F" "c", 16, "a b c"},
        {"x~1y", 16, "x 1y"},
        {"\x80\xFFok", 16, "  ok"},
        {"toolongname", 5, "tool"},
        {"", 4, ""},
    };
    for (const Case& c : cases) {
        // The field is larger than any case's size and filled with 'Z', so a write just past the
        // size under test shows up in the last check.
        char field[32];
        std::memset(field, 'Z', sizeof field);
        // Copies the terminator too if it fits. For "toolongname" in 5 bytes this gives "toolo",
        // whose last byte then becomes 'Q'; the field has no end of its own, and the call must cut
        // it to "tool".
        std::memcpy(field, c.in, std::min<size_t>(std::strlen(c.in) + 1, static_cast<size_t>(c.size)));
        if (std::strlen(c.in) + 1 > static_cast<size_t>(c.size))
            std::memset(field + c.size - 1, 'Q', 1);  // no terminator in the field
        const i32 n = net_wire_text(field, c.size);
        EXPECT_STREQ(field, c.out) << c.in;
        EXPECT_EQ(n, static_cast<i32>(std::strlen(c.out)));
        EXPECT_EQ(field[c.size], 'Z') << "nothing written past the field";
    }
}

// --- Routing ----------------------------------------------------------------------

TEST_F(Transport, RoutingThroughTheHost) {
    net_packet_budget = 48;  // nothing fits a bundle: every copy goes singly
    struct Case {
        const char* what;
        i32 own;
        Msg msg;
        std::vector<i32> to;
    } cases[] = {
        {"client's game message goes once to the host", A, {NET_MSG_UNIT_ORDER, A, 0, 128}, {HOST}},
        {"host relays a client's message to the others, not back", HOST, {NET_MSG_UNIT_ORDER, A, 0, 128}, {B, C}},
        {"host's own message goes to every client", HOST, {NET_MSG_UNIT_ORDER, HOST, 0, 128}, {A, B, C}},
        {"chat to one player goes only to that player", HOST,
         {NET_MSG_CHAT, A, 0, NET_MESSAGE_BLOCK_SIZE, 0, 10, C}, {C}},
        {"a tick report goes to everyone whatever only_to says", HOST, {NET_MSG_TICK_REPORT, A, 0, 16, 0, 10, C}, {B, C}},
        {"a client's acknowledgement goes to the host", B, {NET_MSG_ACK, B, 0, 36, 0, 10, A}, {HOST}},
        {"the host's acknowledgement goes only to the origin", HOST, {NET_MSG_ACK, HOST, 0, 36, 0, 10, B}, {B}},
    };
    // The copies are compared in the order they went out, which is slot order. The size check also
    // shows that each copy went as itself and not inside a bundle.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sent.clear();
        as(c.own);
        send(c.msg);
        net_flush_send_queue();
        std::vector<i32> to;
        for (const Sent& s : sent) {
            EXPECT_EQ(s.from, c.own);
            // The sender leaves the destination 0. Each copy must carry the id of the player it
            // goes to, because a receiver refuses what is addressed to somebody else.
            EXPECT_EQ(w(s.bytes, NET_AT_DESTINATION), s.to);
            EXPECT_EQ(static_cast<i32>(s.bytes.size()), c.msg.length);
            to.push_back(s.to);
        }
        EXPECT_EQ(to, c.to);
        EXPECT_EQ(net_send_queue_count(), 0);
    }
}

// A game won goes out inside net_send_message, while a unit order is only queued until
// net_flush_send_queue. The datagram count between the calls tells the two apart.
TEST_F(Transport, ImmediateTypesLeaveAtOnceAndQueuedOnesWaitForTheFlush) {
    as(A);
    send({NET_MSG_GAME_WON, A, 0, 52});
    EXPECT_EQ(sent.size(), 1u);
    send({NET_MSG_UNIT_ORDER, A, 0, 128});
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(net_send_queue_count(), 1);
    net_flush_send_queue();
    EXPECT_EQ(sent.size(), 2u);
    // Nothing at all while the network is off.
    net_state = NET_STATE_OFF;
    EXPECT_EQ(send({NET_MSG_GAME_WON, A, 0, 52}), 0);
    EXPECT_EQ(sent.size(), 2u);
}

// --- Bundles ----------------------------------------------------------------------

TEST_F(Transport, BundlesTakeWhatFitsTheBudgetAndTheRestGoesSingly) {
    host_key_set(VK_BACK, true);  // bundles go as they are, to be read here
    net_packet_budget = 500;
    // Two entries make 48 + 200 + 200 = 448 bytes, which fits the budget of 500; a third would
    // make 648, so it goes as a datagram of its own. All three are for A alone, and their fill
    // bytes 1 to 3 show the order.
    for (i32 i = 0; i < 3; ++i) send({NET_MSG_UNIT_ORDER, HOST, 0, 200, 0, 10, A, -1, static_cast<u8>(i + 1)});
    net_flush_send_queue();
    ASSERT_EQ(sent.size(), 2u);
    const Bytes& bundle = sent[0].bytes;
    EXPECT_EQ(sent[0].to, A);
    EXPECT_EQ(w(bundle, NET_AT_TYPE), NET_MSG_BUNDLE);
    EXPECT_EQ(w(bundle, NET_AT_PAYLOAD_LENGTH), 400);
    EXPECT_EQ(w(bundle, NET_AT_TOTAL_LENGTH), 448);
    EXPECT_EQ(bundle.size(), 448u);
    // Byte 100 of an entry lies in its payload. The second entry starts 200 bytes into the
    // bundle's payload, so its byte 100 is at 48 + 300.
    EXPECT_EQ(bundle[48 + 100], 1);
    EXPECT_EQ(bundle[48 + 300], 2);
    EXPECT_EQ(sent[1].bytes.size(), 200u);
    EXPECT_EQ(sent[1].bytes[100], 3);
}

TEST_F(Transport, AWholeBlockAtTheHeadOfTheQueueStopsBundlingForTheFrame) {
    // The order of the two sends matters: the full block has to be at the head of the queue. The
    // 100-byte message behind it would be small enough to bundle, yet it goes singly too.
    send({NET_MSG_PLAYER_TABLE, HOST, 0, NET_MESSAGE_BLOCK_SIZE});
    send({NET_MSG_UNIT_ORDER, HOST, 0, 100});
    net_flush_send_queue();
    // Three players, two messages each, all single.
    ASSERT_EQ(sent.size(), 6u);
    for (const Sent& s : sent) EXPECT_NE(w(s.bytes, NET_AT_TYPE), NET_MSG_BUNDLE);
    EXPECT_TRUE(sent_of_type(NET_MSG_COMPRESSED_BUNDLE).empty());
}

// The three cases all carry 512 bytes of entries, so only their content and the key decide the
// type. Whatever form went out is brought back to plain entries, which are then compared with what
// was queued.
TEST_F(Transport, ABundleIsCompressedOnlyWhenThatMakesItSmaller) {
    struct Case {
        const char* what;
        bool random_payload, backspace;
        i32 count, length, type;
    } cases[] = {
        {"repetitive messages pack smaller", false, false, 4, 128, NET_MSG_COMPRESSED_BUNDLE},
        {"random bytes do not", true, false, 1, 512, NET_MSG_BUNDLE},
        {"Backspace held sends them as they are", false, true, 4, 128, NET_MSG_BUNDLE},
    };
    // The fixed seed gives the same "random" payload on every run, so whether it packs does not
    // change from run to run.
    std::mt19937 rng(43);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sent.clear();
        host_key_set(VK_BACK, c.backspace);
        std::vector<Bytes> queued;
        for (i32 i = 0; i < c.count; ++i) {
            Bytes m = make({NET_MSG_UNIT_ORDER, HOST, 0, c.length, 0, 10, A});
            if (c.random_payload)
                for (size_t k = 48; k < m.size(); ++k) m[k] = static_cast<u8>(rng());
            std::memcpy(net_message_block, m.data(), m.size());
            net_send_message(net_message_block, c.length);
            queued.push_back(m);
        }
        net_flush_send_queue();
        ASSERT_EQ(sent.size(), 1u);
        const Bytes& b = sent[0].bytes;
        const i32 size = c.count * c.length;
        EXPECT_EQ(w(b, NET_AT_TYPE), c.type);
        // The payload length word gives the size before compression in both forms, and a receiver
        // needs it to check what it unpacks. The total length word gives the size of the datagram
        // as it went.
        EXPECT_EQ(w(b, NET_AT_PAYLOAD_LENGTH), size);
        EXPECT_EQ(w(b, NET_AT_TOTAL_LENGTH), static_cast<i32>(b.size()));
        u8 payload[NET_MAX_PAYLOAD];
        i32 n = size;
        if (w(b, NET_AT_TYPE) == NET_MSG_COMPRESSED_BUNDLE) {
            EXPECT_LT(static_cast<i32>(b.size()), 48 + size);
            n = plat_decompress(b.data() + 48, static_cast<i32>(b.size()) - 48, payload, NET_MAX_PAYLOAD);
        } else {
            ASSERT_EQ(static_cast<i32>(b.size()), 48 + size);
            std::memcpy(payload, b.data() + 48, static_cast<size_t>(size));
            if (!c.backspace) {
                u8 packed[plat_compress_bound(NET_MAX_PAYLOAD)];
                EXPECT_GE(plat_compress(payload, packed, size), size) << "the case's bytes really do not pack";
            }
        }
        ASSERT_EQ(n, size);
        for (i32 i = 0; i < c.count; ++i) {
            // Each entry as routed: addressed to the player.
            Bytes entry(payload + c.length * i, payload + c.length * (i + 1));
            EXPECT_EQ(w(entry, NET_AT_DESTINATION), A);
            // Compared from byte 48 on, because the header was changed on the way out: it now
            // names the receiver and carries the frame's time.
            EXPECT_TRUE(std::equal(entry.begin() + 48, entry.end(), queued[static_cast<size_t>(i)].begin() + 48));
        }
    }
}

TEST_F(Transport, GoldenBytesOfABundleAndOfAnAcknowledgement) {
    host_key_set(VK_BACK, true);
    // Moves the clock off its start so that the expected time is that of the frame begun by the
    // next flush. 100000 + 0x111 is 0x187B1, so the time bytes are B1 87 01 00.
    host_clock_advance(0x111);
    net_flush_send_queue();  // the frame starts: queued messages carry its time
    Msg s{NET_MSG_OBJECT_REMOVED, HOST, 0, 56, 0, 7, B};
    s.payload_length = 8;
    s.fill = 0;
    Bytes m = make(s);
    net_put_i32(m.data() + 48, 0x01000005);
    std::memcpy(net_message_block, m.data(), m.size());
    net_send_message(net_message_block, 56);
    net_flush_send_queue();
    ASSERT_EQ(sent.size(), 1u);
    const u32 t = START_MS + 0x111;
    // The time stays below 2^24 here, which is why the fourth time byte in the expected bytes is
    // written as a plain 0.
    const u8 tl = static_cast<u8>(t), th = static_cast<u8>(t >> 8), tu = static_cast<u8>(t >> 16);
    // clang-format off
    const Bytes golden = {
        0,0,0,0, 22,0,0,0, 0x01,0x10,0,0, 0x03,0x30,0,0, 56,0,0,0, 0,0,0,0,
        0,0,0,0, 0,0,0,0, 0,0,0,0, tl,th,tu,0, 104,0,0,0, 0,0,0,0,
        // the entry: tick 7, type 8, origin host, to B, payload 8, only_to B,
        // sent at the frame time, 56 bytes; then the object id
        7,0,0,0, 8,0,0,0, 0x01,0x10,0,0, 0x03,0x30,0,0, 8,0,0,0, 0x03,0x30,0,0,
        0,0,0,0, 0,0,0,0, 0,0,0,0, tl,th,tu,0, 56,0,0,0, 0,0,0,0,
        5,0,0,1, 0,0,0,0,
    };
    // clang-format on
    EXPECT_EQ(sent[0].bytes, golden);

    // The acknowledgement a client sends for the host's reliable message.
    sent.clear();
    // Turns the same process into A. The tick is set to 12 while the rules message carries 10, so
    // the expected bytes show that an acknowledgement bears its sender's own tick.
    as(A);
    simulation_tick = 12;
    deliver(HOST, rules_message(1, 0x01000009));
    const auto acks = sent_of_type(NET_MSG_ACK);
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].to, HOST);
    // The 36 bytes are the header's first nine words: tick 12, type 15, from A to the host,
    // payload 0, only_to the host as the message's origin, a zero sequence, the acknowledged id at
    // byte 28, and a zero word. Having no sequence id, an acknowledgement asks for none in return.
    const Bytes golden_ack = {12, 0, 0, 0, 15, 0,    0,    0, 0x02, 0x20, 0, 0, 0x01, 0x10, 0, 0, 0, 0,
                              0,  0, 1, 0x10, 0, 0, 0, 0, 0,    0,    9, 0, 0, 1, 0,    0,    0, 0};
    EXPECT_EQ(acks[0].bytes, golden_ack);
}

// --- Sequence ids ----------------------------------------------------------------

TEST_F(Transport, SequenceIdsFromTickFourCarryTheSendersSlot) {
    struct Case {
        i32 own, tick;
        std::vector<i32> ids;
    } cases[] = {
        {A, 3, {0, 0}},
        {A, 4, {0x02000001, 0x02000002}},
        {HOST, 4, {0x01000001, 0x01000002}},
        {C, 900, {0x08000001, 0x08000002}},
    };
    for (const Case& c : cases) {
        net_transport_reset();
        as(c.own);
        simulation_tick = c.tick;
        for (i32 expected : c.ids) {
            u8 m[NET_HEADER_SIZE] = {};
            net_assign_sequence_id(m);
            EXPECT_EQ(net_get_i32(m + NET_AT_SEQUENCE), expected) << c.own << " at tick " << c.tick;
        }
    }
    // The serial wraps past 2^24 - 1 to 1, never 0.
    net_transport_reset();
    as(A);
    u8 m[NET_HEADER_SIZE] = {};
    // The tick is still 900 from the last case, so ids are really given here. After 0xFFFFFF calls
    // the serial stands at its top, and one more must lead to 1; a serial of 0 is not used.
    for (i32 i = 0; i < 0xFFFFFF; ++i) net_assign_sequence_id(m);
    EXPECT_EQ(net_get_i32(m + NET_AT_SEQUENCE), 0x02FFFFFF);
    net_assign_sequence_id(m);
    EXPECT_EQ(net_get_i32(m + NET_AT_SEQUENCE), 0x02000001);
}

// --- Reliable delivery ------------------------------------------------------------

TEST_F(Transport, TheSameReliableMessageTwiceIsAcknowledgedTwiceAndAppliedOnce) {
    as(A);
    deliver(HOST, rules_message(3, 0x01000010));
    EXPECT_EQ(roe_supply_amount, 3);
    // Set back by hand, because the duplicate carries the same amount and a second application
    // would otherwise look like none at all.
    roe_supply_amount = 0;
    deliver(HOST, rules_message(3, 0x01000010));
    EXPECT_EQ(roe_supply_amount, 0) << "the duplicate is not applied again";
    EXPECT_EQ(sent_of_type(NET_MSG_ACK).size(), 2u);

    // A game message: the duplicate never reaches the message block.
    Bytes order = make({NET_MSG_UNIT_ORDER, B, A, 128, 0x04000001, 20});
    deliver(HOST, order);
    EXPECT_EQ(net_get_i32(net_message_block + NET_AT_TYPE), NET_MSG_UNIT_ORDER);
    EXPECT_EQ(net_player_table[2].last_tick, 20);
    // Gives the duplicate a newer tick than the first copy. If it were carried out, the player's
    // last tick would move from 20 to 30.
    net_put_i32(order.data() + NET_AT_TICK, 30);
    deliver(HOST, order);
    // The block is shared with sending. After the first delivery it held the order, copied in once
    // the acknowledgement had gone; now it still holds the acknowledgement, so nothing was copied
    // in after it.
    EXPECT_EQ(net_get_i32(net_message_block + NET_AT_TYPE), NET_MSG_ACK);
    EXPECT_EQ(net_player_table[2].last_tick, 20) << "a duplicate raises nothing";
    const auto acks = sent_of_type(NET_MSG_ACK);
    ASSERT_EQ(acks.size(), 4u);
    // The acknowledgement travels to the host, but only_to names B, the origin, so the host can
    // pass it to the one waiting for it.
    EXPECT_EQ(w(acks[3].bytes, NET_AT_ONLY_TO), B);
    EXPECT_EQ(w(acks[3].bytes, NET_AT_ACKED_SEQUENCE), 0x04000001);
}

TEST_F(Transport, EachSlotHasItsOwnDuplicateRing) {
    // A thousand and more ids of one player do not push out another's.
    EXPECT_FALSE(net_seen_before(1, 0x02000001));
    for (i32 i = 1; i <= 2000; ++i) EXPECT_FALSE(net_seen_before(2, 0x04000000 + i));
    EXPECT_TRUE(net_seen_before(1, 0x02000001));
    // Within one ring the 1024 latest stay, and what the ring let go of is
    // not taken as new again.
    EXPECT_TRUE(net_seen_before(2, 0x04000000 + 2000 - 1023));
    // Id 1 left the ring when the 1025th came, so it can't be looked up there. An id no newer than
    // what the ring has let go of is taken as had, since executing a late resend twice would be
    // worse than refusing it.
    EXPECT_TRUE(net_seen_before(2, 0x04000000 + 1));
}

TEST_F(Transport, ADuplicateRingCannotBeOutrun) {
    // Each case feeds one ring `first`..`last` (serials, wrapping past the
    // top to 1) but for `skipped`, then asks for `asked`.
    struct Case {
        const char* what;
        // A skipped value of 0 means that nothing is skipped, as a serial is never 0. With 1 to
        // 1100 and 1090 left out, the ring holds 76 to 1100 without it; 1090 is newer than 75, the
        // last one let go, so it is new. With 50 left out, 76 was let go and 50 counts as had.
        i32 first, last, skipped, asked;
        bool seen;
    } cases[] = {
        {"an id had 1100 ids ago", 1, 1101, 0, 1, true},
        {"an id had just inside the ring", 1, 1100, 0, 1100 - 1023, true},
        {"a late first copy newer than all the ring let go of", 1, 1100, 1090, 1090, false},
        {"a first copy older than what the ring let go of", 1, 1100, 50, 50, true},
        {"an id had before the serial wrapped", 0xFFFFFF - 1500, 600, 0, 0xFFFFFF - 1400, true},
        {"the next id after the serial wrapped", 0xFFFFFF - 1500, 600, 0, 601, false},
        {"a late first copy after the serial wrapped", 0xFFFFFF - 500, 1000, 990, 990, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net_transport_reset();
        // Steps from 0xFFFFFF to 1 just as the sender's serial does. The end test compares with
        // last + 1, so a case must not use 0xFFFFFF as its last serial, or the loop would not end.
        for (i32 serial = c.first; serial != c.last + 1; serial = serial == 0xFFFFFF ? 1 : serial + 1) {
            if (serial != c.skipped) {
                ASSERT_FALSE(net_seen_before(1, 0x02000000 | serial)) << serial;
            }
        }
        EXPECT_EQ(net_seen_before(1, 0x02000000 | c.asked), c.seen);
        // Whatever it said, the id is had now.
        EXPECT_TRUE(net_seen_before(1, 0x02000000 | c.asked));
    }
}

// The host's message reaches this machine, but every acknowledgement is
// lost; its resends come long after, behind a thousand of the host's later
// messages: still carried out once, and acknowledged each time.
TEST_F(Transport, AMessageResentAfterElevenHundredOthersIsStillTakenOnce) {
    as(A);
    deliver(HOST, rules_message(3, 0x01000001));
    EXPECT_EQ(roe_supply_amount, 3);
    for (i32 i = 2; i <= 1101; ++i) {
        // The later messages carry amount 1 and the first carried 3, so the amount tells at once
        // whether an old resend was carried out again.
        arriving.emplace_back(HOST, rules_message(1, 0x01000000 + i));
        // Delivered in batches of 200 at most, because one receive pass takes no more than 257
        // messages and a larger batch would leave some waiting.
        if (i % 200 == 0 || i == 1101) net_receive_messages();
    }
    ASSERT_EQ(roe_supply_amount, 1);
    for (i32 resend = 1; resend <= 5; ++resend) {
        sent.clear();
        Bytes again = rules_message(3, 0x01000001);
        // Marks the copy as a true resend would be. Only the count differs, and the sequence id
        // alone must be enough to recognise it.
        net_put_i32(again.data() + NET_AT_RESEND_COUNT, resend);
        deliver(HOST, again);
        EXPECT_EQ(roe_supply_amount, 1) << "carried out again by resend " << resend;
        const auto acks = sent_of_type(NET_MSG_ACK);
        ASSERT_EQ(acks.size(), 1u);
        EXPECT_EQ(w(acks[0].bytes, NET_AT_ACKED_SEQUENCE), 0x01000001);
    }
}

// The sent list is not cleared between the two deliveries. The relayed copies must stay at two
// while the acknowledgements go from one to two, since the sender may be resending just because
// the first acknowledgement was lost.
TEST_F(Transport, ADuplicateIsNeitherRelayedNorExecutedAtTheHost) {
    net_packet_budget = 48;
    const Bytes name = make({NET_MSG_PLAYER_NAME, A, HOST, 176, 0x02000005});
    deliver(A, name);
    net_flush_send_queue();
    EXPECT_EQ(sent_of_type(NET_MSG_PLAYER_NAME).size(), 2u) << "relayed to B and C";
    deliver(A, name);
    net_flush_send_queue();
    EXPECT_EQ(sent_of_type(NET_MSG_PLAYER_NAME).size(), 2u);
    EXPECT_EQ(sent_of_type(NET_MSG_ACK).size(), 2u);
}

TEST_F(Transport, AnUnacknowledgedMessageIsResentFiveTimesOnceASecondThenForgotten) {
    as(A);
    // One frame: the flush starts it, the message is sent and goes out with
    // the next flush, the resend pass runs.
    net_flush_send_queue();
    Msg s{NET_MSG_UNIT_ORDER, A, 0, 128, 0x02000001};
    send(s);
    net_flush_send_queue();
    net_resend_unacknowledged();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(net_resend_list_count(), 1);
    std::vector<u32> resent_at;
    // Forty frames of 250 ms cover ten seconds, long enough to show that nothing follows the fifth
    // resend.
    for (i32 ms = 0; ms < 10000; ms += 250) {
        host_clock_advance(250);
        const size_t before = sent.size();
        // The resend pass only puts due copies in the queue and the flush sends them, so both have
        // to run before the datagrams are counted.
        net_resend_unacknowledged();
        net_flush_send_queue();
        if (sent.size() > before) resent_at.push_back(host_tick_ms() - START_MS);
    }
    EXPECT_EQ(resent_at, (std::vector<u32>{1000, 2000, 3000, 4000, 5000}));
    EXPECT_EQ(net_resend_list_count(), 0);
    // Each resent copy carries its count and goes to the host.
    for (size_t i = 1; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].to, HOST);
    }
}

// A client's message whose first copy was lost reaches the host by a resend,
// and the host passes it on to everybody it was for, as it would the first.
TEST_F(Transport, AClientsResentMessageIsRelayedByTheHostLikeTheFirstCopy) {
    net_packet_budget = 48;
    for (const i32 only_to : {0, C}) {
        SCOPED_TRACE(only_to);
        as(A);
        // Empties what the previous round left in the queue, the resend list and the rings. The
        // budget is set again afterwards so that copies go singly whatever value the reset leaves.
        net_transport_reset();
        net_packet_budget = 48;
        sent.clear();
        net_flush_send_queue();
        Msg s{NET_MSG_PLAYER_NAME, A, 0, 176, 0x02000007};
        s.only_to = only_to;
        send(s);
        net_flush_send_queue();
        ASSERT_EQ(sent.size(), 1u);  // lost on its way
        host_clock_advance(1000);
        net_resend_unacknowledged();
        net_flush_send_queue();
        ASSERT_EQ(sent.size(), 2u);
        // A copy, because the list it came from is cleared before the message is handed to the
        // host.
        const Bytes resent = sent.back().bytes;
        // The resend is addressed to the host, but the host chooses whom to relay to by only_to.
        // If the resend put the host's id there, B and C would not get the message.
        EXPECT_EQ(w(resent, NET_AT_ONLY_TO), only_to) << "still for whom it was for";

        as(HOST);
        // From here the process plays the host, as a second machine with empty rings. Without the
        // reset, A's own pending copy would still be on the resend list.
        net_transport_reset();
        net_packet_budget = 48;
        sent.clear();
        deliver(A, resent);
        net_flush_send_queue();
        std::vector<i32> to;
        for (const Sent& x : sent_of_type(NET_MSG_PLAYER_NAME)) to.push_back(x.to);
        EXPECT_EQ(to, only_to == 0 ? (std::vector<i32>{B, C}) : (std::vector<i32>{C}));
    }
}

TEST_F(Transport, AnAcknowledgementClearsOnlyTheCopyThatWentToItsSender) {
    net_packet_budget = 48;
    send({NET_MSG_UNIT_ORDER, HOST, 0, 128, 0x01000001});
    net_flush_send_queue();
    ASSERT_EQ(sent.size(), 3u);
    // One message to three clients is kept as three entries, one for each receiver, so each can be
    // cleared or resent by itself.
    ASSERT_EQ(net_resend_list_count(), 3);
    // B acknowledges; a forged acknowledgement of the same id "from" A but
    // coming from C is refused by the origin check.
    Msg ack{NET_MSG_ACK, B, HOST, 36};
    Bytes m = make(ack);
    net_put_i32(m.data() + NET_AT_ACKED_SEQUENCE, 0x01000001);
    deliver(B, m);
    // The same bytes now claim origin A but arrive from C. A's entry must survive, or A would
    // never be sent a message it has not confirmed.
    net_put_i32(m.data() + NET_AT_ORIGIN, A);
    deliver(C, m);
    sent.clear();
    host_clock_advance(1000);
    net_resend_unacknowledged();
    net_flush_send_queue();
    std::vector<i32> to;
    for (const Sent& x : sent) to.push_back(x.to);
    EXPECT_EQ(to, (std::vector<i32>{A, C}));
    for (const Sent& x : sent) EXPECT_EQ(w(x.bytes, NET_AT_RESEND_COUNT), 1);
}

// The host owes one player a backlog (his link lost everything for a while);
// what the others are owed still goes out in the next pass.
TEST_F(Transport, OnePlayersBacklogDoesNotHoldBackTheResendsOwedToTheOthers) {
    net_packet_budget = 48;
    // Ten messages for B alone and one for all three clients make 13 entries on the resend list.
    for (i32 i = 1; i <= 10; ++i)
        send({NET_MSG_UNIT_ORDER, HOST, 0, 128, 0x01000000 + i, 10, B});
    send({NET_MSG_UNIT_ORDER, HOST, 0, 128, 0x01000011});
    net_flush_send_queue();
    ASSERT_EQ(net_resend_list_count(), 13);
    sent.clear();
    // After one second all thirteen are due at the same moment, so the limit for each player
    // decides what goes in this pass.
    host_clock_advance(1000);
    net_resend_unacknowledged();
    net_flush_send_queue();
    std::vector<std::pair<i32, i32>> resent; // (to, sequence)
    for (const Sent& x : sent)
        resent.emplace_back(x.to, w(x.bytes, NET_AT_SEQUENCE));
    // About 256 bytes a pass to each player: two of B's, and the one A and C
    // are owed; B's others wait their turn, oldest first.
    EXPECT_EQ(resent, (std::vector<std::pair<i32, i32>>{
                          {B, 0x01000001}, {B, 0x01000002}, {A, 0x01000011}, {C, 0x01000011}}));
    sent.clear();
    // B's first two went a second ago and are due again, but the third and fourth have waited
    // longer and go before them. A and C have not acknowledged theirs, so that one is repeated.
    host_clock_advance(1000);
    net_resend_unacknowledged();
    net_flush_send_queue();
    resent.clear();
    for (const Sent& x : sent)
        resent.emplace_back(x.to, w(x.bytes, NET_AT_SEQUENCE));
    EXPECT_EQ(resent, (std::vector<std::pair<i32, i32>>{
                          {B, 0x01000003}, {B, 0x01000004}, {A, 0x01000011}, {C, 0x01000011}}));
}

// A few minutes of the host's play on links that lose one datagram in ten
// each way: an order now and then, and a batch of unit-state corrections to
// every player each tenth step. The corrections are never resent (too old by
// then to be used) and the orders' resends keep to their second.
TEST_F(Transport, AtTenPercentLossOrdersAreResentOnTimeBesideTheCorrections) {
    // The fixed seed makes the losses the same on each run. 4500 frames of 66 ms are about five
    // minutes, with some 450 orders and 450 batches of corrections.
    std::mt19937 rng(4321);
    std::bernoulli_distribution lost(0.10), order_now(0.10);
    constexpr u32 FRAME_MS = 66;
    std::map<std::pair<i32, i32>, u32> last_sent; // (sequence, to) -> when its last copy went
    u32 longest_wait = 0;
    i32 orders = 0, resends = 0, corrections = 0, reliable_corrections = 0;
    i32 longest_list = 0;
    for (i32 frame = 0; frame < 4500; ++frame) {
        host_clock_advance(FRAME_MS);
        ++simulation_tick;
        if (order_now(rng)) {
            net_begin_message(NET_MSG_UNIT_ORDER, NET_UNIT_ORDER_PAYLOAD, simulation_tick);
            net_send_game_message(NET_HEADER_SIZE + NET_UNIT_ORDER_PAYLOAD);
            ++orders;
        }
        if (simulation_tick % 10 == 0) {
            // A full batch at the start's limit of ten units.
            net_unit_state_batch_count = 10;
            net_send_unit_state_batch();
        }
        // The resend pass comes before the flush so that its copies leave in this frame. The list
        // is cleared between them, and what is counted below is just what this flush sent.
        net_resend_unacknowledged();
        sent.clear();
        net_flush_send_queue();
        const u32 now = host_tick_ms();
        for (const Sent& x : sent) {
            std::vector<Bytes> entries;
            const i32 type = w(x.bytes, NET_AT_TYPE);
            if (type == NET_MSG_BUNDLE || type == NET_MSG_COMPRESSED_BUNDLE) {
                u8 payload[NET_MAX_PAYLOAD];
                i32 n = w(x.bytes, NET_AT_PAYLOAD_LENGTH);
                if (type == NET_MSG_COMPRESSED_BUNDLE)
                    n = plat_decompress(x.bytes.data() + 48, static_cast<i32>(x.bytes.size()) - 48, payload,
                                        NET_MAX_PAYLOAD);
                else
                    std::memcpy(payload, x.bytes.data() + 48, static_cast<size_t>(n));
                // Steps from entry to entry by each one's own total length. This relies on the
                // transport writing lengths of at least a header; a zero there would keep the loop
                // in place.
                for (i32 at = 0; at + 48 <= n; at += net_get_i32(payload + at + NET_AT_TOTAL_LENGTH))
                    entries.emplace_back(payload + at,
                                         payload + at + net_get_i32(payload + at + NET_AT_TOTAL_LENGTH));
            } else {
                entries.push_back(x.bytes);
            }
            // One draw for the whole datagram, since a lost bundle loses all its entries together.
            // The acknowledgements are drawn separately for each entry below.
            const bool arrives = !lost(rng);
            for (const Bytes& e : entries) {
                const i32 sequence = w(e, NET_AT_SEQUENCE);
                if (w(e, NET_AT_TYPE) == NET_MSG_UNIT_STATE_BATCH) {
                    ++corrections;
                    // A sequence id of 0 means the correction is neither acknowledged nor resent.
                    // Any other id would be counted here and fail the test.
                    reliable_corrections += sequence != 0 ? 1 : 0;
                    continue;
                }
                const auto key = std::make_pair(sequence, x.to);
                if (w(e, NET_AT_RESEND_COUNT) > 0) {
                    ++resends;
                    longest_wait = std::max(longest_wait, now - last_sent[key]);
                }
                // Recorded before asking whether the copy arrived: the sender measures its second
                // from when a copy went, whether or not it was lost. The wait above needs this
                // entry from the earlier copy.
                last_sent[key] = now;
                if (!arrives || lost(rng)) continue;
                Bytes ack = make({NET_MSG_ACK, x.to, HOST, NET_ACK_SIZE});
                net_put_i32(ack.data() + NET_AT_ACKED_SEQUENCE, sequence);
                // Only queued here. The host takes these in after the whole list has been walked,
                // because receiving may itself add to the sent list.
                arriving.emplace_back(x.to, ack);
            }
        }
        net_receive_messages();
        longest_list = std::max(longest_list, net_resend_list_count());
    }
    ASSERT_GT(orders, 400);
    // 450 batches to three players make 1350, so the bound leaves room without letting a missing
    // player pass.
    EXPECT_GT(corrections, 3 * 400);
    EXPECT_EQ(reliable_corrections, 0);
    EXPECT_GT(resends, 100) << "the links really lose what they carry";
    // A copy is due a second after it went and the pass comes once a second;
    // when a burst of losses leaves one player owed more than a pass takes to
    // him, the rest waits one more pass.
    constexpr u32 PASS_MS = 1000 + FRAME_MS;
    // The bound is 1000 + 2 * 1066 = 3132 ms: the second before a copy is due, then at most two
    // passes, each up to a frame late.
    EXPECT_LE(longest_wait, 1000 + 2 * PASS_MS);
    EXPECT_LE(longest_list, 40);
}

// At tick 3 net_assign_sequence_id gives 0, so the three copies go out but none is kept for a
// resend. On the receiving side a message without an id gets no acknowledgement.
TEST_F(Transport, MessagesBeforeTickFourAreNeitherAcknowledgedNorResent) {
    simulation_tick = 3;
    net_packet_budget = 48;
    Bytes m = make({NET_MSG_UNIT_ORDER, HOST, 0, 128});
    std::memcpy(net_message_block, m.data(), m.size());
    net_assign_sequence_id(net_message_block);
    net_send_message(net_message_block, 128);
    net_flush_send_queue();
    EXPECT_EQ(sent.size(), 3u);
    EXPECT_EQ(net_resend_list_count(), 0);
    sent.clear();
    deliver(A, make({NET_MSG_UNIT_ORDER, A, HOST, 128, 0, 3}));
    EXPECT_TRUE(sent_of_type(NET_MSG_ACK).empty());
}

TEST_F(Transport, BundledReliableMessagesAreKeptAndTheirEntriesAcknowledged) {
    as(A);
    host_key_set(VK_BACK, true);
    send({NET_MSG_UNIT_ORDER, A, 0, 128, 0x02000001});
    send({NET_MSG_UNIT_ORDER, A, 0, 128, 0x02000002});
    net_flush_send_queue();
    ASSERT_EQ(sent.size(), 1u);
    // The bundle is one datagram, but its two entries are kept singly, so one can be acknowledged
    // while the other is still resent.
    EXPECT_EQ(net_resend_list_count(), 2);

    // The host takes the bundle: each entry acknowledged, each executed with
    // its try counter cleared.
    as(HOST);
    sent.clear();
    Bytes e1 = make({NET_MSG_UNIT_ORDER, A, HOST, 128, 0x02000001, 40});
    net_put_i32(e1.data() + NET_AT_RESEND_COUNT, 9);
    // The second entry is 100 bytes and the first 128, so the host finds it only by following the
    // first one's total length. The bundle's payload is 228 bytes in all.
    Bytes e2 = make({NET_MSG_UNIT_ORDER, A, HOST, 100, 0x02000002, 41});
    Bytes bundle = make({NET_MSG_BUNDLE, A, HOST, 48 + 228, 0, 0, 0, 228});
    std::copy(e1.begin(), e1.end(), bundle.begin() + 48);
    std::copy(e2.begin(), e2.end(), bundle.begin() + 48 + 128);
    deliver(A, bundle);
    EXPECT_EQ(sent_of_type(NET_MSG_ACK).size(), 2u);
    EXPECT_EQ(net_player_table[1].last_tick, 41);
    EXPECT_EQ(net_get_i32(net_message_block + NET_AT_RESEND_COUNT), 0);
    // The block holds the entry executed last, and its length of 100 shows that the second
    // followed the first.
    EXPECT_EQ(net_get_i32(net_message_block + NET_AT_TOTAL_LENGTH), 100);
}

// --- The receive loop -------------------------------------------------------------

TEST_F(Transport, APassMakesAtMost257Receives) {
    as(A);
    // The ticks run from 10 to 309, so the last tick shows how far the pass came: 257 messages end
    // at tick 266 and leave 43 waiting for the next one.
    for (i32 i = 0; i < 300; ++i) arriving.emplace_back(HOST, make({NET_MSG_UNIT_ORDER, HOST, A, 128, 0, 10 + i}));
    net_receive_messages();
    EXPECT_EQ(receive_calls, 257);
    EXPECT_EQ(arriving.size(), 43u);
    EXPECT_EQ(net_player_table[0].last_tick, 10 + 256);
}

TEST_F(Transport, ControlMessagesAreRelayedAndKeptByTheirSlot) {
    net_player_table[1].last_tick = 50;
    struct Case {
        const char* what;
        i32 type, tick, expect_tick;
    } cases[] = {
        {"a tick report raises the last tick", NET_MSG_TICK_REPORT, 60, 60},
        {"and never lowers it", NET_MSG_TICK_REPORT, 55, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sent.clear();
        deliver(A, make({c.type, A, HOST, 16, 0, c.tick}));
        EXPECT_EQ(net_player_table[1].last_tick, c.expect_tick);
        // No flush was called, so the relay of a control message goes out during the receive
        // itself. It goes to B and C and not back to A.
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].to, B);
        EXPECT_EQ(sent[1].to, C);
        EXPECT_EQ(sent[0].bytes.size(), 16u);
    }
    EXPECT_EQ(net_last_heard_table[1], START_MS);
    // A leave empties the slot (after it is relayed).
    sent.clear();
    // The two datagrams counted after this show that the others hear of the leave although the
    // slot is empty by then.
    deliver(A, make({NET_MSG_LEAVE, A, HOST, 16}));
    EXPECT_EQ(net_player_id_table[1], 0);
    EXPECT_EQ(sent.size(), 2u);
}

// While a client waits for the host's table, the host's messages count even
// though the client does not know the host's slot yet; once the table is
// here, an origin it does not name is refused (the forged table below).
TEST_F(Transport, BeforeTheHostsTableAClientTakesWhatTheHostSends) {
    as(A);
    // as() has just set this flag, so it is cleared afterwards. The host's slot is emptied too,
    // and the client is left with only net_host_player_id to know the host by.
    net_player_table_received = 0;
    net_player_id_table[0] = 0;
    deliver(HOST, rules_message(2, 0));
    EXPECT_EQ(roe_supply_amount, 2);
}

// The message is received between the two calls but must not change anything while a step is
// running, or machines would apply it at different points of the step. net_end_step carries it out
// itself, without another receive call.
TEST_F(Transport, WhatArrivesDuringAStepWaitsForItsEnd) {
    as(A);
    net_begin_step();
    deliver(HOST, rules_message(2, 0));
    EXPECT_EQ(roe_supply_amount, 0);
    net_end_step();
    EXPECT_EQ(roe_supply_amount, 2);
}

// --- Forged and malformed messages -------------------------------------------------

// Each is refused whole: nothing sent (no acknowledgement, no relay), nothing
// executed, no tick raised, nobody's last-heard time moved.
TEST_F(Transport, ForgedAndMalformedMessagesChangeNothing) {
    // A well-formed order whose tick of 20 is above the last tick of 5 set for each case, so
    // accepting it would be visible. Its sequence id belongs to A's slot.
    auto order = [](i32 origin, i32 dest, i32 length, i32 tick = 20) {
        return make({NET_MSG_UNIT_ORDER, origin, dest, length, 0x02000001, tick});
    };
    // Takes the message by value, so the original stays good for the cases that follow.
    auto with = [](Bytes m, i32 at, i32 v) {
        net_put_i32(m.data() + at, v);
        return m;
    };
    // Packs the entries one after another behind a bundle header. The payload word can be
    // overridden to disagree with what is really there; otherwise it is the sum of the entries.
    auto bundle_of = [&](const std::vector<Bytes>& entries, i32 origin, i32 payload_word = -1) {
        i32 n = 0;
        for (const Bytes& e : entries) n += static_cast<i32>(e.size());
        Bytes b = make({NET_MSG_BUNDLE, origin, HOST, 48 + n, 0, 0, 0, payload_word >= 0 ? payload_word : n});
        i32 at = 48;
        for (const Bytes& e : entries) {
            std::copy(e.begin(), e.end(), b.begin() + at);
            at += static_cast<i32>(e.size());
        }
        return b;
    };
    // The payload really is compressed and `claimed` goes into the length word, so a wrong claim
    // is the only thing wrong with the message. 128 is the honest value for one packed order.
    auto compressed = [](const Bytes& payload, i32 claimed) {
        Bytes out(static_cast<size_t>(plat_compress_bound(static_cast<i32>(payload.size()))));
        const i32 n = plat_compress(payload.data(), out.data(), static_cast<i32>(payload.size()));
        Bytes b = make({NET_MSG_COMPRESSED_BUNDLE, A, HOST, 48 + n, 0, 0, 0, claimed});
        std::copy(out.begin(), out.begin() + n, b.begin() + 48);
        return b;
    };
    const Bytes good = order(A, HOST, 128);
    Bytes short_entry = order(A, HOST, 128);
    net_put_i32(short_entry.data() + NET_AT_TOTAL_LENGTH, 40);
    Bytes long_entry = order(A, HOST, 128);
    net_put_i32(long_entry.data() + NET_AT_TOTAL_LENGTH, 129);
    // 5169 bytes are one more than a header of 48 and the largest payload of 5120. The copied
    // header still states a payload of 80, so the length itself is the only offence.
    Bytes big(5169, 0);
    std::copy(good.begin(), good.begin() + 48, big.begin());
    net_put_i32(big.data() + NET_AT_TOTAL_LENGTH, 5169);

    struct Case {
        const char* what;
        i32 own, sender;
        Bytes m;
        bool heard = false;  // the sender was heard: only what it carried is refused
    } cases[] = {
        {"at the host, origin is not the client that sent it", HOST, B, order(A, HOST, 128)},
        {"at a client, a message not from the host", A, B, order(B, A, 128)},
        {"from the session itself", HOST, 0, order(A, HOST, 128)},
        {"origin nobody in the table", HOST, STRANGER, order(STRANGER, HOST, 128)},
        {"at a client with the host's table, origin nobody in it", A, HOST, order(STRANGER, A, 128)},
        {"for another player", HOST, A, order(A, B, 128)},
        {"our own echo", A, HOST, order(A, A, 128)},
        {"shorter than a header", HOST, A, Bytes(good.begin(), good.begin() + 47)},
        {"total_length below a header", HOST, A, with(good, NET_AT_TOTAL_LENGTH, 47)},
        {"total_length beyond what came", HOST, A, with(good, NET_AT_TOTAL_LENGTH, 129)},
        {"longer than a message block", HOST, A, big},
        {"payload_length beyond 5120", HOST, A, with(good, NET_AT_PAYLOAD_LENGTH, 5121)},
        {"payload_length negative", HOST, A, with(good, NET_AT_PAYLOAD_LENGTH, -1)},
        {"a tick report of 15 bytes", HOST, A, make({NET_MSG_TICK_REPORT, A, HOST, 15, 0, 60})},
        {"an acknowledgement of 35 bytes", HOST, A, make({NET_MSG_ACK, A, HOST, 35})},
        {"type 0", HOST, A, with(good, NET_AT_TYPE, 0)},
        {"type 36", HOST, A, with(good, NET_AT_TYPE, 36)},
        {"a duplicate's mark on the wire", HOST, A, with(good, NET_AT_TYPE, NET_MSG_DUPLICATE)},
        {"a game tick more than 1100 ahead", HOST, A, order(A, HOST, 128, 10 + 1101)},
        {"a tick report more than 1100 ahead", HOST, A, make({NET_MSG_TICK_REPORT, A, HOST, 16, 0, 10 + 1101})},
        {"a bundle whose payload runs past it", HOST, A, bundle_of({good}, A, 129), true},
        {"a bundle entry shorter than a header", HOST, A, bundle_of({short_entry}, A), true},
        {"a bundle entry running past the bundle", HOST, A, bundle_of({long_entry}, A), true},
        {"a bundle of 40 stray bytes", HOST, A, bundle_of({Bytes(40, 0x30)}, A), true},
        {"at the host, a bundled entry of another origin", HOST, A, bundle_of({order(B, HOST, 128)}, A), true},
        {"a bundle inside a bundle", HOST, A, bundle_of({bundle_of({good}, A)}, A), true},
        {"a compressed bundle claiming another length", HOST, A, compressed(good, 127), true},
        {"a compressed bundle claiming more than 5120", HOST, A, compressed(good, 5121)},
        {"a compressed bundle of garbage", HOST, A, with(make({NET_MSG_COMPRESSED_BUNDLE, A, HOST, 60, 0, 0, 0, 128}), 48, 0x7FFFFFFF), true},
        {"a packet budget from a client", HOST, A, make({NET_MSG_PACKET_BUDGET, A, HOST, 56}), true},
        {"rules from a client, alone", HOST, A, with(with(rules_message(2, 0), NET_AT_ORIGIN, A), NET_AT_DESTINATION, HOST), true},
        {"rules from a client, bundled", HOST, A,
         bundle_of({with(with(rules_message(2, 0), NET_AT_ORIGIN, A), NET_AT_DESTINATION, HOST)}, A), true},
        {"at the host, a leave naming another player", HOST, A, make({NET_MSG_LEAVE, B, HOST, 16})},
        {"at a client, a leave not from the host", A, B, make({NET_MSG_LEAVE, B, A, 16})},
        {"a leave longer than a control message", HOST, A, make({NET_MSG_LEAVE, A, HOST, 48}), true},
        {"at the host, a game won of a bare header", HOST, A, make({NET_MSG_GAME_WON, A, HOST, 48}), true},
        {"at the host, a game won naming another player", HOST, A, make({NET_MSG_GAME_WON, B, HOST, 52})},
        {"at a client, a game won not from the host", A, B, make({NET_MSG_GAME_WON, B, A, 52})},
        {"anything while back to the lobby", HOST, A, Bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        as(c.own);
        // Many cases use the same sequence id. Without the reset a later one could be refused as a
        // duplicate instead of for the reason it names.
        net_transport_reset();
        sent.clear();
        for (i32 s = 0; s < 4; ++s) {
            net_player_table[s].last_tick = 5;
            net_last_heard_table[s] = 0;
        }
        // An acknowledgement or an executed message would overwrite this pattern at the front, so
        // the first and last byte are checked for it afterwards.
        std::memset(net_message_block, 0xEE, sizeof net_message_block);
        Bytes m = c.m;
        // An empty message marks the lobby case: a good order is delivered while return_to_lobby
        // is set. The flag is cleared again below so that it does not make the later deliveries
        // fail.
        if (m.empty()) {
            return_to_lobby = 1;
            m = good;
        }
        deliver(c.sender, m);
        // Sends whatever was queued, so that the empty sent list also rules out a relay still
        // waiting in the queue.
        net_flush_send_queue();
        return_to_lobby = 0;
        EXPECT_TRUE(sent.empty());
        for (i32 s = 0; s < 4; ++s) {
            EXPECT_EQ(net_player_table[s].last_tick, 5);
            EXPECT_EQ(net_player_id_table[s] != 0, true);
            // The cases marked as heard all come from A in slot 1. Their outer header passes the
            // checks and counts as a sign of life even though the content is refused; in the
            // others no time moves at all.
            EXPECT_EQ(net_last_heard_table[s], c.heard && s == 1 ? START_MS : 0u);
        }
        EXPECT_EQ(roe_supply_amount, 0);
        EXPECT_EQ(net_winner_slot, 0);
        EXPECT_EQ(net_message_block[0], 0xEE) << "nothing reached the message block";
        EXPECT_EQ(net_message_block[NET_MESSAGE_BLOCK_SIZE - 1], 0xEE);
    }
    // The good message itself is taken, so the table above refuses for the
    // reason it names.
    as(HOST);
    // The last case refused this very message because of the lobby. It must not have entered the
    // duplicate ring then, or it would be refused here.
    deliver(A, good);
    EXPECT_EQ(net_player_table[1].last_tick, 20);
    EXPECT_EQ(sent_of_type(NET_MSG_ACK).size(), 1u);
    // Each accepted message has an id of its own and a higher tick, 20, 30 and 35, so each
    // delivery shows by itself. The id ending in 2 comes after the one ending in 3, and a late
    // first copy is still taken.
    deliver(A, bundle_of({with(order(A, HOST, 128, 30), NET_AT_SEQUENCE, 0x02000003)}, A));
    EXPECT_EQ(net_player_table[1].last_tick, 30);
    Bytes e = order(A, HOST, 128, 35);
    net_put_i32(e.data() + NET_AT_SEQUENCE, 0x02000002);
    deliver(A, compressed(e, 128));
    EXPECT_EQ(net_player_table[1].last_tick, 35);
}

// --- Through the real session -------------------------------------------------------
//
// This machine hosts on 127.0.0.1; two fake machines on 127.0.0.2 and
// 127.0.0.3 join with the session's own datagrams, written by hand, and speak
// game messages over it.

constexpr u8 APPLICATION[16] = {0x44, 0x75, 0x6E, 0x6D, 0x65, 0x72, 0x65, 0x20,
                                0x74, 0x72, 0x61, 0x6E, 0x73, 0x70, 0x6F, 0x72};

// Runs the transport over the real session on loopback while the clock stays fake, so a resend
// falls due only when a test advances the time. Players must join before seat() is called, because
// the session gives out their ids.
class TransportSession : public ::testing::Test {
protected:
    u16 port = 0;
    i32 host_id = 0, id1 = 0, id2 = 0;
    void SetUp() override {
        port = session_free_port();
        host_clock_use_fake(true, START_MS);
        host_keys_reset();
        host_id = session_host_on_loopback(port, APPLICATION, "Transport test", "Host");
        ASSERT_NE(host_id, 0);
        // With no wire set the transport talks through the session, which is already hosting by
        // now.
        net_set_wire(nullptr);
        net_transport_reset();
        simulation_tick = 10;
    }
    void TearDown() override {
        net_transport_reset();
        net_state = NET_STATE_OFF;
        net_local_player_id = net_host_player_id = 0;
        net_reset_player_tables();
        simulation_tick = 0;
        host_session_stop();
        host_clock_use_fake(false);
    }
    // The position in the list is the slot. The host has to be first, so that the first machine
    // sits in slot 1 and its ids start with 0x02.
    void seat(const std::vector<i32>& ids) {
        for (size_t s = 0; s < ids.size(); ++s) net_player_id_table[s] = ids[s];
        net_host_player_id = net_local_player_id = host_id;
        net_state = NET_STATE_HOST;
    }
};

TEST_F(TransportSession, TheHostAcknowledgesRelaysAndRefusesAForgedOrigin) {
    SessionPeer m1("127.0.0.2"), m2("127.0.0.3");
    id1 = m1.join(port, APPLICATION, "Fake");
    id2 = m2.join(port, APPLICATION, "Fake");
    ASSERT_NE(id1, 0);
    ASSERT_NE(id2, 0);
    // Lets the session finish the joins, then empties both machines' inboxes. The counts below
    // would otherwise include the joining traffic.
    host_session_poll();
    m1.messages();
    m2.messages();
    seat({host_id, id1, id2});

    // The first machine's name, reliable; the transport relays it itself
    // (game messages are relayed by their handler).
    const Bytes order = make({NET_MSG_PLAYER_NAME, id1, host_id, 176, 0x02000001, 20});
    m1.send(session_datagram(HOST_SESSION_KIND_DATA, order), port);
    // The acknowledgement leaves during the receive, while the relayed copy waits in the queue for
    // the flush.
    net_receive_messages();
    net_flush_send_queue();
    const auto to1 = m1.messages();
    ASSERT_EQ(to1.size(), 1u) << "the acknowledgement, nothing relayed back";
    EXPECT_EQ(to1[0].size(), 36u);
    EXPECT_EQ(w(to1[0], NET_AT_TYPE), NET_MSG_ACK);
    EXPECT_EQ(w(to1[0], NET_AT_ACKED_SEQUENCE), 0x02000001);
    const auto to2 = m2.messages();
    ASSERT_EQ(to2.size(), 1u);
    const i32 type = w(to2[0], NET_AT_TYPE);
    // The budget is not lowered here, so even a single queued message travels in a bundle, packed
    // or plain, and has to be taken out before it can be read.
    ASSERT_TRUE(type == NET_MSG_BUNDLE || type == NET_MSG_COMPRESSED_BUNDLE);
    u8 payload[NET_MAX_PAYLOAD];
    i32 n = w(to2[0], NET_AT_PAYLOAD_LENGTH);
    if (type == NET_MSG_COMPRESSED_BUNDLE)
        n = plat_decompress(to2[0].data() + 48, static_cast<i32>(to2[0].size()) - 48, payload, NET_MAX_PAYLOAD);
    else
        std::memcpy(payload, to2[0].data() + 48, static_cast<size_t>(n));
    ASSERT_EQ(n, 176);
    EXPECT_EQ(net_get_i32(payload + NET_AT_TYPE), NET_MSG_PLAYER_NAME);
    EXPECT_EQ(net_get_i32(payload + NET_AT_ORIGIN), id1);
    // The relay changes the destination only for the receiver it goes to. Origin and sequence id
    // stay those of the first machine, so the receiver can recognise a duplicate.
    EXPECT_EQ(net_get_i32(payload + NET_AT_DESTINATION), id2);
    EXPECT_EQ(net_get_i32(payload + NET_AT_SEQUENCE), 0x02000001);
    // The one entry is the copy for the second machine, which the host now has to see
    // acknowledged.
    EXPECT_EQ(net_resend_list_count(), 1);

    // The second machine acknowledges its copy: nothing is resent.
    Bytes ack = make({NET_MSG_ACK, id2, host_id, 36});
    net_put_i32(ack.data() + NET_AT_ACKED_SEQUENCE, 0x02000001);
    m2.send(session_datagram(HOST_SESSION_KIND_DATA, ack), port);
    net_receive_messages();
    // A second is enough to make an unacknowledged copy due, so the silence afterwards shows that
    // the entry was cleared.
    host_clock_advance(1000);
    net_resend_unacknowledged();
    net_flush_send_queue();
    EXPECT_EQ(net_resend_list_count(), 0);
    EXPECT_TRUE(m1.messages().empty());
    EXPECT_TRUE(m2.messages().empty());

    // The second machine forges a message in the first one's name.
    const Bytes forged = make({NET_MSG_PLAYER_NAME, id1, host_id, 176, 0x02000002, 30});
    m2.send(session_datagram(HOST_SESSION_KIND_DATA, forged), port);
    net_receive_messages();
    net_flush_send_queue();
    EXPECT_TRUE(m1.messages().empty());
    EXPECT_TRUE(m2.messages().empty());
}

}  // namespace

}  // namespace transport_test_cpp
