// Lock-step play on buffers and the fake clock: who waits for whom, who
// becomes host, who is dropped and who takes over, what the links are worth,
// and how a game ends.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "ai/unit_statistics.h"
#include "host/clock.h"
#include "host/session.h"
#include "host/session_wire.h"
#include "net/chat.h"
#include "net/game_execute.h"
#include "net/game_messages.h"
#include "net/lockstep.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "net/session.h"
#include "platform/startup.h"
#include "script/popup.h"
#include "sim/mission_state.h"
#include "sim/sim_step.h"
#include "support/net_fake_wire.h"
#include "support/scenario.h"
#include "support/session_peer.h"
#include "map/terrain_classes.h"
#include "sim/objects.h"
#include "sim/type_codes.h"
#include "ui/alert.h"

namespace lockstep_test_cpp {

namespace {

using Bytes = std::vector<u8>;

// Player ids by slot. None is zero, because a zero in net_player_id_table marks a free slot, and
// none equals a slot number, so an id passed where a slot belongs does not match by chance.
constexpr i32 IDS[NET_MAX_PLAYERS] = {0x1001, 0x2002, 0x3003, 0x4004};
// Where the fake clock starts after SetUp. Tests that measure a wait subtract it from
// host_tick_ms(), so they must not call SetUp between the start of the wait and the reading.
constexpr u32 START_MS = 100000;
constexpr const char* CONNECTION_LOST = "Connection Lost.\nReleasing Network Connections:";

using Sent = FakeWireSent;
// These name the fake wire's own process-wide lists, not copies. What a test leaves in them would
// reach the next one, which is why SetUp empties both.
std::vector<Sent>& sent = fake_wire_sent;
std::deque<std::pair<i32, Bytes>>& arriving = fake_wire_arriving;
const NetWire& test_wire = fake_wire;

// Reads one 32-bit word at a byte offset and checks no bounds, so a message's size has to be
// established first; the tests do that with an ASSERT or through sent_of_type.
i32 w(const Bytes& m, i32 at) { return net_get_i32(m.data() + at); }

// Copies the matching messages in the order they were sent. A `to` of 0 means whoever the
// recipient is, which works because no player id is 0. Messages under eight bytes are skipped
// before their type word is read.
std::vector<Sent> sent_of_type(i32 type, i32 to = 0) {
    std::vector<Sent> out;
    for (const Sent& s : sent)
        if (s.bytes.size() >= 8 && w(s.bytes, NET_AT_TYPE) == type && (to == 0 || s.to == to))
            out.push_back(s);
    return out;
}

// The version goes in the top byte and the rating in the 24 bits below, since the shift binds
// tighter than the or. A rating of 1 << 24 or more would spill into the version.
i32 rated(i32 rating) { return NET_GAME_VERSION << 24 | rating; }

// Four players in four slots, with this machine as the host in slot 0, on a wire that records what
// is sent and a clock that moves only when told. Tests change the globals from there: as() picks
// another slot to play, players() frees the upper slots, and deliver() runs one message through
// the receiver.
class Lockstep : public ::testing::Test {
protected:
    // Tests also call this in mid-body to start a case afresh, so it has to set again whatever an
    // earlier case may have changed and cannot count on a TearDown in between.
    void SetUp() override {
        net_set_wire(&test_wire);
        host_clock_use_fake(true, START_MS);
        return_to_lobby = 0;
        simulation_tick = 10;
        net_reset_player_tables();
        // Slot s gets the name "Player" plus s but an address ending in s + 1, so slot 2 is
        // Player2 at 127.0.0.3. Equal ratings of 300 leave no machine faster than another until a
        // test says so.
        for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) {
            net_player_id_table[s] = IDS[s];
            net_player_table[s].state = NET_PLAYER_JOINED;
            net_player_table[s].version_rating = rated(300);
            std::snprintf(net_player_name_table[s], NET_PLAYER_NAME_SIZE, "Player%d", s);
            std::snprintf(net_player_address_table[s], NET_PLAYER_ADDRESS_SIZE, "127.0.0.%d", s + 1);
            net_last_heard_table[s] = 0;
            net_statistics_received[s] = 0;
        }
        // Must come before as(0), which compares the slot's id with the host's id to choose
        // between the host and the client state.
        net_host_player_id = IDS[0];
        as(0);
        net_transport_reset();
        net_reset_link_rates();
        net_role_switch = 0;
        network_role = 1;
        net_winner_slot = 0;
        net_tick_throttle = 0;
        net_drop_reason = NET_DROP_NORMAL;
        hud_clear_alert_notice();
        hud_alert_text[0] = '\0';
        popup_message_state = POPUP_MESSAGE_NONE;
        popup_last_text[0] = '\0';
        // Emptied after the resets above, so a test counts its own traffic and nothing from the
        // set-up.
        sent.clear();
        arriving.clear();
    }
    // The network state lives in globals shared by the whole test program. The session goes off
    // first, and the wire and the real clock are put back last, once nothing here needs the fakes.
    void TearDown() override {
        net_state = NET_STATE_OFF;
        net_transport_reset();
        net_reset_player_tables();
        net_local_player_id = net_host_player_id = 0;
        net_winner_slot = 0;
        popup_message_state = POPUP_MESSAGE_NONE;
        net_set_wire(nullptr);
        host_clock_use_fake(false);
    }
    // This machine is the player of the slot.
    static void as(i32 slot) {
        // The role follows from net_host_player_id as it stands now, so a test that wants another
        // host sets that id first. Messages built earlier keep the destination they were given
        // then.
        net_local_player_id = IDS[slot];
        net_state = IDS[slot] == net_host_player_id ? NET_STATE_HOST : NET_STATE_CLIENT;
        net_player_table_received = 1;
    }
    // Only the first n slots are taken.
    static void players(i32 n) {
        // Raising n again brings back a slot's id but not its record or address, which stay
        // cleared until SetUp runs. A loop whose cases need ratings or addresses therefore calls
        // SetUp before this.
        for (i32 s = 0; s < n; ++s) net_player_id_table[s] = IDS[s];
        for (i32 s = n; s < NET_MAX_PLAYERS; ++s) {
            net_player_id_table[s] = 0;
            net_player_table[s] = NetPlayerRecord{};
            net_player_address_table[s][0] = '\0';
        }
    }
    // A message of the slot's player for this machine: a 16-byte control
    // message, or a header and payload.
    static Bytes control(i32 type, i32 from_slot, i32 tick) {
        // Zero-filled, so words not set below read as 0. The tick word has a second use: in a
        // NET_MSG_PHASE message it carries the phase, so control(NET_MSG_PHASE, 1, 2) says that
        // slot 1 has reached phase 2.
        Bytes m(NET_CONTROL_MESSAGE_SIZE, 0);
        net_put_i32(m.data() + NET_AT_TICK, tick);
        net_put_i32(m.data() + NET_AT_TYPE, type);
        net_put_i32(m.data() + NET_AT_ORIGIN, IDS[from_slot]);
        net_put_i32(m.data() + NET_AT_DESTINATION, net_local_player_id);
        return m;
    }
    // The origin is a player id here, not a slot as in control(), and it may differ from the
    // sender given to deliver(), as it does when the host passes on another player's message.
    static Bytes message(i32 type, i32 origin, const Bytes& payload, i32 tick = 10) {
        Bytes m(NET_HEADER_SIZE, 0);
        m.insert(m.end(), payload.begin(), payload.end());
        NetMessageHeader h = {};
        h.tick = tick;
        h.type = type;
        h.origin = origin;
        h.destination = net_local_player_id;
        h.payload_length = static_cast<i32>(payload.size());
        // Taken after the payload is appended, so it covers both parts: a 500-byte payload behind
        // the 48-byte header gives 548. The header is encoded last, over the zeros reserved at the
        // front.
        h.total_length = static_cast<i32>(m.size());
        net_encode_header(h, m.data());
        return m;
    }
    // The size is a minimum in bytes, not a count of words: words({12345, 0}, 500) gives 500 bytes
    // with two words set and zeros after them.
    static Bytes words(std::initializer_list<i32> values, size_t size = 0) {
        Bytes b(std::max(size, values.size() * 4), 0);
        i32 at = 0;
        for (i32 v : values) net_put_i32(b.data() + 4 * at++, v);
        return b;
    }
    // The session hands the message over as coming from `sender_slot`.
    static void deliver(i32 sender_slot, const Bytes& m) {
        // Queues and receives in one go. A test pushes to `arriving` itself when the message has
        // to be picked up inside the call it examines, such as net_barrier or a frame.
        arriving.emplace_back(IDS[sender_slot], m);
        net_receive_messages();
    }
};

// --- Ticks ----------------------------------------------------------------------------------

TEST_F(Lockstep, SlowestAndFastestStartFromTheOwnTickAndOnlyStrictlyBetterReplacesIt) {
    // This machine plays slot 1. In the second row slots 0 and 2 both stand at 9, below its own
    // 10, and the lower slot is named. In the third the free slot 3 has tick 0, which would win if
    // it counted.
    const struct {
        const char* what;
        i32 ticks[NET_MAX_PLAYERS];
        i32 players;
        i32 slowest, slowest_slot, fastest;
    } cases[] = {
        {"a tie with the own tick keeps the own slot", {10, 10, 12, 0}, 3, 10, 1, 12},
        {"the first of two equally slow others", {9, 10, 9, 11}, 4, 9, 0, 11},
        {"an empty slot's tick counts for nothing", {20, 20, 25, 0}, 3, 20, 1, 25},
        {"alone", {0, 30, 0, 0}, 2, 0, 0, 30},
    };
    as(1);
    for (const auto& c : cases) {
        players(c.players);
        for (i32 s = 0; s < c.players; ++s) net_player_table[s].last_tick = c.ticks[s];
        // The slot is a side result of net_slowest_player_tick(), so it is read after that call.
        // Starting from -1 shows that the call wrote it even when the answer is the own slot.
        net_slowest_slot = -1;
        EXPECT_EQ(net_slowest_player_tick(), c.slowest) << c.what;
        EXPECT_EQ(net_slowest_slot, c.slowest_slot) << c.what;
        EXPECT_EQ(net_fastest_player_tick(), c.fastest) << c.what;
    }
    // The players' ticks are still in the table; with the network off both functions answer 0
    // regardless.
    net_state = NET_STATE_OFF;
    EXPECT_EQ(net_slowest_player_tick(), 0);
    EXPECT_EQ(net_fastest_player_tick(), 0);
}

// The stored tick is a maximum over what has been heard: 50, then a late 40, then 60, then a late
// 55 leave 50, 50, 60 and 60.
TEST_F(Lockstep, APlayersTickRisesWithReportsAndGameMessagesAndNeverFalls) {
    deliver(1, control(NET_MSG_TICK_REPORT, 1, 50));
    EXPECT_EQ(net_player_table[1].last_tick, 50);
    deliver(1, control(NET_MSG_TICK_REPORT, 1, 40));
    EXPECT_EQ(net_player_table[1].last_tick, 50) << "a late report does not lower it";
    deliver(1, message(NET_MSG_UNIT_ORDER, IDS[1], Bytes(40, 0), 60));
    EXPECT_EQ(net_player_table[1].last_tick, 60) << "any game message raises it";
    deliver(1, message(NET_MSG_UNIT_ORDER, IDS[1], Bytes(40, 0), 55));
    EXPECT_EQ(net_player_table[1].last_tick, 60);
    // The report is relayed to the others, never back.
    EXPECT_EQ(sent_of_type(NET_MSG_TICK_REPORT, IDS[2]).size(), 2u);
    // The two copies counted above are the reports of 50 and of 40: one that comes too late to
    // raise the tick is still passed on.
    EXPECT_TRUE(sent_of_type(NET_MSG_TICK_REPORT, IDS[1]).empty());

    sent.clear();
    // Sending a report also raises the own record to 77, so the own slot takes part in the slowest
    // and fastest search with the tick the others are told.
    net_send_tick_report(77);
    EXPECT_EQ(net_player_table[0].last_tick, 77);
    const std::vector<Sent> reports = sent_of_type(NET_MSG_TICK_REPORT);
    ASSERT_EQ(reports.size(), 3u) << "to each other player";
    EXPECT_EQ(reports[0].bytes.size(), static_cast<size_t>(NET_CONTROL_MESSAGE_SIZE));
    EXPECT_EQ(w(reports[0].bytes, NET_AT_TICK), 77);
    EXPECT_EQ(w(reports[0].bytes, NET_AT_ORIGIN), IDS[0]);
}

// The driver's network step with the simulation off: only the network
// services and the tick run.
class LockstepFrames : public Lockstep {
protected:
    // The base SetUp comes first because it fills all four slots; players(2) then frees the upper
    // two, leaving one other player to wait for.
    void SetUp() override {
        Lockstep::SetUp();
        players(2);
        enabled_before = simulation_enabled;
        simulation_enabled = 0;
        // Starting the wait count from zero makes the periodic reports fall on frames 6 and 12 of
        // a test, not on frames shifted by an earlier wait.
        sim_wait_frames = 0;
    }
    // The switch is put back to what it was before the test, since other tests in the same program
    // may run with the simulation on.
    void TearDown() override {
        simulation_enabled = enabled_before;
        Lockstep::TearDown();
    }
    i32 enabled_before = 0;
};

// The other player is 2000 - 1850 = 150 ticks behind, far enough for the banner. Twelve frames
// leave the own tick at 2000, and the two reports say 1999, one less than the barrier it is held
// at.
TEST_F(LockstepFrames, AWaitingMachineShowsTheSlowestAndReportsEverySixthFrame) {
    simulation_tick = 2000;
    net_player_table[1].last_tick = 1850;
    for (i32 frame = 0; frame < 12; ++frame) obj_run_frame_ticks();
    EXPECT_EQ(simulation_tick, 2000);
    EXPECT_STREQ(hud_alert_text, "Waiting for\nPlayer1");
    const std::vector<Sent> reports = sent_of_type(NET_MSG_TICK_REPORT);
    ASSERT_EQ(reports.size(), 2u) << "frames 6 and 12";
    // The host passes the others' messages on: it says it stands at the
    // barrier only once every other player says so.
    EXPECT_EQ(w(reports[0].bytes, NET_AT_TICK), 1999);

    // Within 101 ticks it waits without the banner.
    hud_alert_text[0] = '\0';
    // The gap is now 2000 - 1899 = 101, the widest that still shows no banner. The machine is held
    // all the same, because the other player has not reached 2000.
    net_player_table[1].last_tick = 1899;
    obj_run_frame_ticks();
    EXPECT_EQ(simulation_tick, 2000);
    EXPECT_STREQ(hud_alert_text, "");
}

// A reliable message of this machine's stamped at `tick`, kept for its
// acknowledgement by the player of `to_slot`; its sequence id.
i32 keep_unacknowledged(i32 tick, i32 to_slot) {
    // The payload is eight zero bytes whose content does not matter. What counts is the stamped
    // tick, which puts the message before the barrier, and the player whose acknowledgement is
    // awaited.
    Bytes m(NET_HEADER_SIZE + 8, 0);
    NetMessageHeader h = {};
    h.tick = tick;
    h.type = NET_MSG_UNIT_ORDER;
    h.origin = net_local_player_id;
    h.destination = IDS[to_slot];
    h.payload_length = 8;
    h.total_length = static_cast<i32>(m.size());
    net_encode_header(h, m.data());
    // The id is the same on each call, so two such messages cannot be told apart. A caller resets
    // the transport before keeping another.
    const i32 sequence = 1 << 25 | 7;
    net_put_i32(m.data() + NET_AT_SEQUENCE, sequence);
    // The call gets a bare pointer with no size, so the lengths in the header have to be right by
    // now, and so does the sequence id, which the later acknowledgement is matched against.
    net_keep_for_resend(m.data());
    return sequence;
}

// Written by the barrier observer. It stands outside the test so that a lambda without captures
// can reach it; 0 means no barrier was passed, as the barriers tested have ticks above 1000.
i32 passed_barrier = 0;

// At a barrier nobody goes on before all that anybody sent before it has
// landed everywhere: each machine says it stands there (its tick report
// with the barrier's tick) only once what it sent before it is
// acknowledged, the host only once every other player says so too, and
// each goes on only once every other one says so.
TEST_F(LockstepFrames, AtABarrierEachSaysItStandsThereOnceItsMessagesLandedAndGoesOnOnceAllHave) {
    // Saying and passing are separate conditions. A joiner says he is there as soon as his own
    // messages are acknowledged, even with the host absent, but passes only with the host there
    // too. An unacknowledged message stops both, for joiner and host alike.
    const struct {
        const char* what;
        i32 self;                // the slot this machine plays
        bool other_there;        // the other player said he stands at the barrier
        bool kept;               // a message stamped before the barrier is not yet acknowledged
        bool says;               // the first frame's report says the barrier's tick
        bool passes;
    } cases[] = {
        {"a joiner with all acknowledged says so at once and waits for the host", 1, false, false, true, false},
        {"a joiner with a message unacknowledged says nothing yet", 1, false, true, false, false},
        {"nor does he go on while it is, whoever else is there", 1, true, true, false, false},
        {"a joiner goes on once the host is there", 1, true, false, true, true},
        {"the host goes on once the joiner is there and all is acknowledged", 0, true, false, true, true},
        {"but not while its own or a passed-on message is unacknowledged", 0, true, true, false, false},
    };
    net_barrier_pass_observer = [](i32 tick) { passed_barrier = tick; };
    i32 barrier = 1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Moving on by whole sync intervals gives each case its own barrier, so a tick remembered
        // from the case before cannot satisfy this one.
        barrier += SIM_SYNC_INTERVAL;
        // Drops whatever the previous case kept for resending, so that the fixed sequence id of
        // keep_unacknowledged() can be used again.
        net_transport_reset();
        net_host_player_id = IDS[0];
        as(c.self);
        sim_wait_frames = 0;
        simulation_tick = barrier;
        passed_barrier = 0;
        const i32 other = 1 - c.self;
        // One tick short is the nearest a player can be without having said that he stands at the
        // barrier.
        net_player_table[other].last_tick = c.other_there ? barrier : barrier - 1;
        // Stamped ten ticks before the barrier, so the message belongs to what must land before
        // anyone goes on.
        const i32 sequence = c.kept ? keep_unacknowledged(barrier - 10, other) : 0;
        sent.clear();
        obj_run_frame_ticks();
        const std::vector<Sent> reports = sent_of_type(NET_MSG_TICK_REPORT);
        if (c.says) {
            ASSERT_FALSE(reports.empty());
            EXPECT_EQ(w(reports[0].bytes, NET_AT_TICK), barrier);
        } else {
            // In the first frame silence is the whole answer: the report of the tick before does
            // not come until the sixth waiting frame.
            EXPECT_TRUE(reports.empty());
        }
        EXPECT_EQ(simulation_tick > barrier, c.passes);
        EXPECT_EQ(passed_barrier, c.passes ? barrier : 0);
        if (!c.kept) continue;
        // Held, it says the tick before every sixth frame; acknowledged, it
        // says the barrier's tick at once, and goes on if the other is there.
        for (i32 frame = 1; frame < 6; ++frame) obj_run_frame_ticks();
        // The frame run before the branch and the five in the loop make six, so the periodic
        // report has gone out by now, and it is the last one in the list.
        ASSERT_FALSE(sent_of_type(NET_MSG_TICK_REPORT).empty());
        EXPECT_EQ(w(sent_of_type(NET_MSG_TICK_REPORT).back().bytes, NET_AT_TICK), barrier - 1);
        // So does a screen over the game that keeps the network going.
        sent.clear();
        // The caller asks for the barrier's tick and the tick before goes out. The lowering is
        // done in the sending itself, so callers other than the frame step cannot announce the
        // barrier too early either.
        net_send_tick_report(barrier);
        ASSERT_FALSE(sent_of_type(NET_MSG_TICK_REPORT).empty());
        EXPECT_EQ(w(sent_of_type(NET_MSG_TICK_REPORT)[0].bytes, NET_AT_TICK), barrier - 1);
        // The acknowledgement is matched by sequence id and by player, so it has to name the one
        // the message was kept for.
        net_mark_acknowledged(sequence, IDS[other]);
        sent.clear();
        obj_run_frame_ticks();
        ASSERT_FALSE(sent_of_type(NET_MSG_TICK_REPORT).empty());
        EXPECT_EQ(w(sent_of_type(NET_MSG_TICK_REPORT)[0].bytes, NET_AT_TICK), barrier);
        // With the own messages landed, what is left to decide is the other player: the joiner
        // whose host is still absent has now spoken but stays at the barrier.
        EXPECT_EQ(simulation_tick > barrier, c.other_there);
    }
    // The observer is process-wide and TearDown does not touch it, so the test takes its own
    // lambda out again.
    net_barrier_pass_observer = nullptr;
}

// While this machine waits at a barrier, what comes stamped with the
// barrier's tick waits until it has passed (the world at the barrier holds
// what came before it, nothing after), and what it sends (a player's
// order) is stamped with the tick before: it tells nobody that this machine
// stands at the barrier.
TEST_F(LockstepFrames, WhileWaitingAtABarrierWhatComesForItWaitsAndWhatGoesIsStampedBefore) {
    // As a joiner in slot 1 this machine waits for the host, whose last tick of 1999 is one short
    // of the barrier. The single frame below is what puts it into the waiting state.
    as(1);
    simulation_tick = 2000;
    net_player_table[0].last_tick = 1999;
    obj_run_frame_ticks();
    ASSERT_EQ(simulation_tick, 2000);
    ASSERT_EQ(net_waiting_at_barrier(), 1);
    Bytes mode = message(NET_MSG_OBJECT_MODE, IDS[0], Bytes(NET_OBJECT_MODE_PAYLOAD, 0), 2000);
    // The sequence id is written into the finished bytes, since message() leaves that field of the
    // header at zero.
    net_put_i32(mode.data() + NET_AT_SEQUENCE, 1 << 24 | 3);
    deliver(0, mode);
    EXPECT_EQ(net_deferred_message_count(), 1) << "kept for after the barrier";

    sent.clear();
    net_send_object_mode(OBJ_BLOCK_FIRST);
    // Sends what is queued at once, so that the order can be looked for on the wire without
    // running another frame.
    net_flush_send_queue_now();
    const std::vector<Sent> said = sent_of_type(NET_MSG_OBJECT_MODE);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(w(said[0].bytes, NET_AT_TICK), 1999);

    // The host's word that it is there: the barrier is passed, and what
    // waited for it is carried out in the barrier's step.
    net_pass_barrier(2000);
    EXPECT_EQ(net_waiting_at_barrier(), 0);
    net_run_local_command_queue();
    EXPECT_EQ(net_deferred_message_count(), 0);
}

TEST_F(LockstepFrames, AStepReportsItsTickOnlyWhenNothingWentOutSinceTheNetworkStepBegan) {
    const struct {
        const char* what;
        bool sent_before_frame, message_in_frame;
        size_t reports;
    } cases[] = {
        {"a quiet frame", false, false, 1},
        {"what went out before the frame does not count", true, false, 1},
        {"an acknowledgement sent while receiving does", false, true, 0},
    };
    for (const auto& c : cases) {
        // Both players stand at tick 12, so nobody has to be waited for and the frame ends at 13
        // in all three cases. What differs is whether the tick report is still needed.
        simulation_tick = 12;
        net_player_table[1].last_tick = 12;
        if (c.sent_before_frame) net_send_phase(1);
        if (c.message_in_frame) {
            Bytes m = message(NET_MSG_UNIT_ORDER, IDS[1], Bytes(40, 0), 12);
            // With a sequence id the message is one that gets acknowledged. That acknowledgement
            // goes out during the frame and takes the place of the tick report, so none is
            // counted.
            net_put_i32(m.data() + NET_AT_SEQUENCE, 1 << 25 | static_cast<i32>(sent.size() + 1));
            arriving.emplace_back(IDS[1], m);
        }
        // Emptied just before the frame, so the phase message sent ahead of it is not in the
        // count.
        sent.clear();
        obj_run_frame_ticks();
        EXPECT_EQ(simulation_tick, 13) << c.what;
        EXPECT_EQ(sent_of_type(NET_MSG_TICK_REPORT).size(), c.reports) << c.what;
    }
}

// --- Barriers -------------------------------------------------------------------------------

TEST_F(Lockstep, ABarrierPassesWhenEveryoneHasReachedThePhase) {
    // The third client's record is empty: nobody waits for him.
    net_player_table[3].state = NET_PLAYER_EMPTY;
    // Queued before the call because net_barrier returns only when the wait is over and receives
    // messages itself meanwhile. Slot 2 is already at phase 3, and being further than asked counts
    // as having reached phase 2.
    arriving.emplace_back(IDS[1], control(NET_MSG_PHASE, 1, 2));
    arriving.emplace_back(IDS[2], control(NET_MSG_PHASE, 2, 3));
    net_barrier(2);
    EXPECT_LT(host_tick_ms() - START_MS, 100u);
    EXPECT_EQ(net_player_table[0].barrier_phase, 2);
    EXPECT_EQ(net_player_table[1].barrier_phase, 2);
    EXPECT_EQ(net_player_table[2].barrier_phase, 3);
    // The table before and after, and the phase.
    EXPECT_EQ(sent_of_type(NET_MSG_PLAYER_TABLE, IDS[1]).size(), 2u);
    // Slot 3 still has a player id, so the phase is sent to him too, although his empty record
    // means that nobody waits for him.
    const std::vector<Sent> phases = sent_of_type(NET_MSG_PHASE, IDS[3]);
    ASSERT_FALSE(phases.empty());
    EXPECT_EQ(w(phases[0].bytes, NET_AT_TICK), 2);
}

TEST_F(Lockstep, ABarrierNobodyReachesEndsAfterAMinuteSayingThePhaseAgainAndAgain) {
    // Nothing arrives, so only the time limit ends the wait. The minute passes on the fake clock,
    // which the wait itself moves forward.
    net_barrier(3);
    const u32 waited = host_tick_ms() - START_MS;
    EXPECT_GE(waited, 60000u);
    EXPECT_LT(waited, 60000u + 100u);
    // Once at the start and on every 32nd pass of about 32 ms.
    const size_t phases = sent_of_type(NET_MSG_PHASE, IDS[1]).size();
    // 32 passes of 32 ms are 1024 ms, and 60000 / 1024 is about 58 repeats, plus the one at the
    // start. The bounds leave room for passes that take slightly longer.
    EXPECT_GE(phases, 50u);
    EXPECT_LE(phases, 60u);
    EXPECT_EQ(net_state, NET_STATE_HOST) << "the game goes on";
}

// --- Mission start --------------------------------------------------------------------------

TEST_F(Lockstep, TheFastestMachineBecomesHostUnlessAnSSwitchHoldsMoreThanTwo) {
    // The expected host is the highest rating, and the lower slot on a tie: with 300, 450 and 450
    // slot 1 wins over slot 2. Each machine works this out for itself from the same table, so all
    // three views must name the same slot.
    const struct {
        const char* what;
        i32 role_switch, players, own_slot, host_slot;
        bool moved;
    } cases[] = {
        {"the host hands over", 0, 3, 0, 1, true},
        {"the first of the two fastest takes over", 0, 3, 1, 1, true},
        {"a third machine follows", 0, 3, 2, 1, true},
        {"an S switch keeps three as they are", 1, 3, 0, 0, false},
        {"an S switch keeps three as they are, at a client", 1, 3, 2, 0, false},
        {"an S switch with two still elects", 1, 2, 0, 1, true},
    };
    for (const auto& c : cases) {
        // An election changes the host, the role, the alert and the throttle, so each case needs
        // the starting state back before its own values go in.
        SetUp();
        players(c.players);
        const i32 ratings[] = {300, 450, 450};
        for (i32 s = 0; s < c.players; ++s) net_player_table[s].version_rating = rated(ratings[s]);
        net_role_switch = c.role_switch;
        as(c.own_slot);
        // A value the election would not choose by itself: it becomes 0 when the host moves and
        // stays 9 when the election is held off.
        net_tick_throttle = 9;
        net_elect_fastest_host();
        EXPECT_EQ(net_host_player_id, IDS[c.host_slot]) << c.what;
        const bool own = c.host_slot == c.own_slot;
        EXPECT_EQ(net_state, own ? NET_STATE_HOST : NET_STATE_CLIENT) << c.what;
        if (c.moved) {
            EXPECT_EQ(network_role, own ? 1 : 0) << c.what;
            EXPECT_STREQ(hud_alert_text, "Server has\nChanged To\nPlayer1") << c.what;
            EXPECT_EQ(net_tick_throttle, 0) << c.what;
        } else {
            EXPECT_STREQ(hud_alert_text, "") << c.what;
            EXPECT_EQ(net_tick_throttle, 9) << c.what;
        }
    }
}

// One call returns the slot of the slowest machine and sets this machine's throttle. A lead of 40
// points brings no throttle and one of 51 does; on equal ratings the own slot 0 is returned, also
// without a throttle.
TEST_F(Lockstep, AMuchFasterMachineIsThrottledToTheSlowest) {
    const struct {
        const char* what;
        i32 own, other, throttle, slowest;
    } cases[] = {
        {"400 against 300", 400, 300, 23, 1},
        {"340 against 300: within the margin", 340, 300, 0, 1},
        {"351 against 300", 351, 300, 20, 1},
        {"the slowest itself", 300, 400, 0, 0},
        {"equal ratings", 300, 300, 0, 0},
        {"an unrated other counts as 1", 400, 0, 7142, 1},
        {"an unrated own machine is the slowest", 0, 300, 0, 0},
    };
    players(2);
    for (const auto& c : cases) {
        net_player_table[0].version_rating = rated(c.own);
        net_player_table[1].version_rating = rated(c.other);
        // No row expects -1, so rows expecting 0 prove that the throttle is written and not merely
        // left alone.
        net_tick_throttle = -1;
        EXPECT_EQ(net_find_slowest_machine(), c.slowest) << c.what;
        EXPECT_EQ(net_tick_throttle, c.throttle) << c.what;
    }
}

TEST_F(Lockstep, TimeOutsStartASecondFromNow) {
    // The stamps lie a second ahead of the clock, so silence starts to count only then. The tests
    // below add these 1000 ms to the silence limit.
    net_reset_player_timeouts();
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) EXPECT_EQ(net_last_heard_table[s], START_MS + 1000) << s;
}

// --- Time-outs and the host moving on -------------------------------------------------------

TEST_F(Lockstep, ASilentHostIsDroppedAndTheNextPlayerWithAnAddressTakesOver) {
    // The successor is the first remaining slot with a known address, and he needs somebody else
    // to serve. In the last row slot 1 has an address but slot 2 does not, so the session ends
    // instead of moving.
    const struct {
        const char* what;
        i32 players, own_slot;
        const char* missing_address;  // slots whose address is unknown, as digits
        i32 new_host_slot;            // -1: the session ends
    } cases[] = {
        {"this machine is next and a third is there", 3, 1, "", 1},
        {"another machine is next", 3, 2, "", 1},
        {"a slot without an address is passed over", 4, 3, "1", 2},
        {"this machine would be alone", 2, 1, "", -1},
        {"nobody else has an address", 3, 1, "2", -1},
    };
    for (const auto& c : cases) {
        SetUp();
        players(c.players);
        // Each digit names a slot: "1" empties the address of slot 1, and an empty string leaves
        // them all in place.
        for (const char* d = c.missing_address; *d; ++d) net_player_address_table[*d - '0'][0] = '\0';
        // The two numbers differ on purpose of the check below: a new host has to take the 52 from
        // the old host's record and not keep the 51 it held itself.
        net_host_mission = 51;
        net_player_table[0].mission = 52;
        as(c.own_slot);
        net_chat_start();
        net_reset_player_timeouts();
        // The stamps are 1000 ms ahead, so after this step the silence is exactly the limit, which
        // is still allowed. The single millisecond added later is what crosses it.
        host_clock_advance(1000 + NET_SILENCE_LIMIT_MS);
        net_check_player_timeouts();
        EXPECT_EQ(net_player_id_table[0], IDS[0]) << c.what << ": 20 s of silence are allowed";
        host_clock_advance(1);
        net_check_player_timeouts();
        if (c.new_host_slot < 0) {
            EXPECT_EQ(net_state, NET_STATE_OFF) << c.what;
            EXPECT_STREQ(popup_last_text, CONNECTION_LOST) << c.what;
            // When the session has ended there is no successor, so the checks below do not apply.
            // The next case begins with SetUp, which restores the slots and the state.
            continue;
        }
        EXPECT_EQ(net_player_id_table[0], 0) << c.what;
        EXPECT_EQ(net_host_player_id, IDS[c.new_host_slot]) << c.what;
        const bool own = c.new_host_slot == c.own_slot;
        // What the players read: the old host has gone, and who serves now.
        const NetChatLineList& ring = net_chat_line_list;
        // Exactly two lines since net_chat_start(): the departure first, then the news of the
        // server. A repeated drop or a second announcement would raise the count.
        ASSERT_EQ(ring.next, 2) << c.what;
        EXPECT_STREQ(ring.text[0], "Player0 has left the game.") << c.what;
        const std::string news = own ? "You are the new server." : "Player" + std::to_string(c.new_host_slot) +
                                                                      " is the new server.";
        EXPECT_EQ(ring.text[1], news) << c.what;
        // Notices, said by nobody: no speaker's name before them.
        EXPECT_EQ(ring.sender_id[0], 0) << c.what;
        EXPECT_EQ(ring.sender_id[1], 0) << c.what;
        EXPECT_EQ(net_state, own ? NET_STATE_HOST : NET_STATE_CLIENT) << c.what;
        for (i32 s = 0; s < NET_MAX_PLAYERS; ++s)
            EXPECT_EQ(net_last_heard_table[s], host_tick_ms() + 5000) << c.what << " slot " << s;
        // Only the machine that takes over sends the addresses and the player table. The others
        // reach the same result from their own tables and must stay silent, or there would be
        // several voices claiming to speak for the host.
        if (own) {
            EXPECT_EQ(network_role, 1) << c.what;
            EXPECT_EQ(net_host_mission, 52) << c.what << ": the old host's mission";
            EXPECT_EQ(net_player_table[c.own_slot].mission, 52) << c.what;
            EXPECT_FALSE(sent_of_type(NET_MSG_PLAYER_ADDRESSES).empty()) << c.what;
            EXPECT_FALSE(sent_of_type(NET_MSG_PLAYER_TABLE).empty()) << c.what;
        } else {
            EXPECT_TRUE(sent.empty()) << c.what;
        }
    }
}

TEST_F(Lockstep, TheHostDropsASilentPlayerAndTellsTheOthers) {
    // The ordinary and the quiet check must drop the same player and tell the same others, so both
    // run through the same expectations.
    for (const bool quiet : {false, true}) {
        SetUp();
        net_reset_player_timeouts();
        // Players 1 and 3 speak up; player 2 stays silent.
        host_clock_advance(15000);
        deliver(1, control(NET_MSG_TICK_REPORT, 1, 10));
        deliver(3, control(NET_MSG_TICK_REPORT, 3, 10));
        sent.clear();
        // The clock is now 21002 ms past the start. Player 2's stamp was at 1000, so he has been
        // silent for 20002 ms, just over 20 s; players 1 and 3 spoke at 15000 and are at 6002.
        host_clock_advance(6002);
        if (quiet) net_check_player_timeouts_quiet();
        else net_check_player_timeouts();
        EXPECT_EQ(net_player_id_table[2], 0) << quiet;
        EXPECT_EQ(net_player_id_table[1], IDS[1]) << quiet;
        EXPECT_EQ(net_player_id_table[3], IDS[3]) << quiet;
        const std::vector<Sent> leaves = sent_of_type(NET_MSG_LEAVE);
        ASSERT_EQ(leaves.size(), 2u) << quiet;
        // The origin names the player who is gone, not the host that sends the message, and he is
        // not among the recipients.
        for (const Sent& s : leaves) {
            EXPECT_NE(s.to, IDS[2]) << quiet;
            EXPECT_EQ(w(s.bytes, NET_AT_ORIGIN), IDS[2]) << quiet;
        }
        EXPECT_EQ(net_state, NET_STATE_HOST);
    }
}

TEST_F(Lockstep, ALeaveNamingThisMachineEndsItsSession) {
    as(2);
    // A leave message is about its origin, whoever hands it over: here the host delivers it and
    // slot 1 is the one who goes.
    deliver(0, control(NET_MSG_LEAVE, 1, 10));
    EXPECT_EQ(net_player_id_table[1], 0) << "another player leaves";
    EXPECT_EQ(net_state, NET_STATE_CLIENT);
    deliver(0, control(NET_MSG_LEAVE, 2, 10));
    EXPECT_EQ(net_state, NET_STATE_OFF);
    EXPECT_STREQ(popup_last_text, CONNECTION_LOST);
    EXPECT_EQ(net_player_id_table[2], 0);
    EXPECT_EQ(net_drop_reason, NET_DROP_NORMAL);

    // At the host a client cannot name another player, nor the host.
    SetUp();
    Bytes m = control(NET_MSG_LEAVE, 2, 10);
    deliver(1, m);
    // The same bytes with the origin changed, so that the client now names the host. Both attempts
    // must leave the tables and the session as they were.
    net_put_i32(m.data() + NET_AT_ORIGIN, IDS[0]);
    deliver(1, m);
    EXPECT_EQ(net_player_id_table[2], IDS[2]);
    EXPECT_EQ(net_state, NET_STATE_HOST);
}

// --- Addresses ------------------------------------------------------------------------------

TEST_F(Lockstep, AddressesComeFromTheHostOrFromThePlayerThatWouldTakeOver) {
    auto table = [](const char* text) {
        Bytes b(NET_MAX_PLAYERS * NET_PLAYER_ADDRESS_SIZE, 0);
        for (i32 s = 0; s < NET_MAX_PLAYERS; ++s)
            std::snprintf(reinterpret_cast<char*>(b.data()) + s * NET_PLAYER_ADDRESS_SIZE,
                          NET_PLAYER_ADDRESS_SIZE, "%s.%d", text, s);
        return b;
    };
    // Played from slot 2, so the host in slot 0, the next in line in slot 1 and a bystander in
    // slot 3 are all other machines.
    as(2);
    // Not the next in line (slot 1 is): refused.
    deliver(3, message(NET_MSG_PLAYER_ADDRESSES, IDS[3], table("10.0.0")));
    EXPECT_EQ(net_host_player_id, IDS[0]);
    EXPECT_STREQ(net_player_address_table[1], "127.0.0.2");
    // From the host: taken, cleaned of codes.
    deliver(0, message(NET_MSG_PLAYER_ADDRESSES, IDS[0], table("10.0~0")));
    // The tilde arrives as a space: "10.0~0.1" is stored as "10.0 0.1".
    EXPECT_STREQ(net_player_address_table[1], "10.0 0.1");
    EXPECT_EQ(net_host_player_id, IDS[0]);
    // From the next in line: the old host is dropped and the sender takes over.
    deliver(1, message(NET_MSG_PLAYER_ADDRESSES, IDS[1], table("10.1.0")));
    // A table from the next in line doubles as the news that he has taken over. This machine has
    // not timed the old host out itself; the message alone frees slot 0 and moves the host.
    EXPECT_EQ(net_host_player_id, IDS[1]);
    EXPECT_EQ(net_player_id_table[0], 0);
    EXPECT_EQ(net_state, NET_STATE_CLIENT);
    EXPECT_STREQ(net_player_address_table[3], "10.1.0.3");
    // Built by another than its sender: refused.
    deliver(3, message(NET_MSG_PLAYER_ADDRESSES, IDS[1], table("10.2.0")));
    EXPECT_STREQ(net_player_address_table[3], "10.1.0.3");

    // The host takes nobody's table.
    SetUp();
    deliver(1, message(NET_MSG_PLAYER_ADDRESSES, IDS[1], table("10.3.0")));
    EXPECT_STREQ(net_player_address_table[2], "127.0.0.3");
    EXPECT_EQ(net_host_player_id, IDS[0]);

    // What the host sends: four texts of 256 bytes.
    sent.clear();
    net_send_player_addresses();
    const std::vector<Sent> out = sent_of_type(NET_MSG_PLAYER_ADDRESSES, IDS[1]);
    ASSERT_EQ(out.size(), 1u);
    // 48 bytes of header and 4 * 256 of addresses make 1072. The text of slot 3 therefore starts
    // 768 bytes into the payload.
    ASSERT_EQ(out[0].bytes.size(), 1072u);
    EXPECT_EQ(w(out[0].bytes, NET_AT_TOTAL_LENGTH), 1072);
    EXPECT_STREQ(reinterpret_cast<const char*>(out[0].bytes.data()) + NET_HEADER_SIZE + 3 * 256, "127.0.0.4");
}

// --- Links ----------------------------------------------------------------------------------

TEST_F(Lockstep, AClientEchoesProbesAndTheHostAveragesTheRates) {
    as(1);
    // A probe holds the sender's time in its first word and an echoed time in its second. The echo
    // carries the client's own time first and returns the 12345 second, so the first sender can
    // measure the round trip on its own clock.
    deliver(0, message(NET_MSG_LINK_PROBE, IDS[0], words({12345, 0}, 500)));
    const std::vector<Sent> echo = sent_of_type(NET_MSG_LINK_PROBE);
    ASSERT_EQ(echo.size(), 1u);
    EXPECT_EQ(echo[0].to, IDS[0]);
    ASSERT_EQ(echo[0].bytes.size(), 548u);
    EXPECT_EQ(w(echo[0].bytes, NET_AT_ONLY_TO), IDS[0]);
    EXPECT_EQ(w(echo[0].bytes, NET_HEADER_SIZE), static_cast<i32>(host_tick_ms()));
    EXPECT_EQ(w(echo[0].bytes, NET_HEADER_SIZE + 4), 12345);

    SetUp();
    const i32 now = static_cast<i32>(host_tick_ms());
    // The echoed time is 500 ms old, so 548 bytes took half a second: 1096 bytes a second. The
    // first measurement is taken as it is, not averaged with the zero in the table.
    deliver(1, message(NET_MSG_LINK_PROBE, IDS[1], words({1, now - 500}, 500)));
    EXPECT_FLOAT_EQ(net_link_rate_table[1], 548.0f / 0.5f);
    // The same 548 bytes in 250 ms give 2192, and the mean with the 1096 held so far is 1644.
    deliver(1, message(NET_MSG_LINK_PROBE, IDS[1], words({1, now - 250}, 500)));
    EXPECT_FLOAT_EQ(net_link_rate_table[1], (1096.0f + 2192.0f) / 2.0f);
    // Zero elapsed time would mean dividing by zero, so the probe is passed over and the rate
    // stays at 1644.
    deliver(1, message(NET_MSG_LINK_PROBE, IDS[1], words({1, now}, 500)));
    EXPECT_FLOAT_EQ(net_link_rate_table[1], 1644.0f) << "no time passed: no measurement";
    EXPECT_TRUE(sent_of_type(NET_MSG_LINK_PROBE).empty()) << "the host does not echo";
}

TEST_F(Lockstep, ThePacketBudgetFollowsTheSlowestMeasuredLink) {
    // The steps lie at 500, 1024, 2048 and 3072, and each bound belongs to the higher step. Zero
    // rates do not pull the result down where other links are measured; with none measured the
    // lowest step applies. In the last row slot 2's rate of 100 is ignored because only two slots
    // are taken.
    const struct {
        f32 rates[NET_MAX_PLAYERS];
        i32 players, batch_limit, budget;
    } cases[] = {
        {{0, 0, 0, 0}, 4, 10, 500},
        {{0, 499.9f, 4000, 4000}, 4, 10, 500},
        {{0, 500, 4000, 4000}, 4, 30, 1024},
        {{0, 1023.9f, 4000, 4000}, 4, 30, 1024},
        {{0, 1024, 4000, 4000}, 4, 40, 1698},
        {{0, 2047, 4000, 4000}, 4, 40, 1698},
        {{0, 4000, 2048, 4000}, 4, 50, 2048},
        {{0, 4000, 4000, 3071}, 4, 50, 2048},
        {{0, 3072, 100000, 4000}, 4, 50, 5120},
        {{0, 3072, 100, 0}, 2, 50, 5120},
    };
    for (const auto& c : cases) {
        SetUp();
        players(c.players);
        for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) net_link_rate_table[s] = c.rates[s];
        net_tune_packet_budget();
        const std::string rates = std::to_string(c.rates[1]) + " " + std::to_string(c.rates[2]) + " " +
                                  std::to_string(c.rates[3]);
        EXPECT_EQ(net_unit_state_batch_limit, c.batch_limit) << rates;
        EXPECT_EQ(net_packet_budget, c.budget) << rates;
    }
    // Sends what the last row left in place, a batch limit of 50 and a budget of 5120. Two words
    // behind the 48-byte header make 56 bytes.
    net_send_packet_budget();
    const std::vector<Sent> out = sent_of_type(NET_MSG_PACKET_BUDGET, IDS[1]);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].bytes.size(), 56u);
    EXPECT_EQ(w(out[0].bytes, NET_HEADER_SIZE), 50);
    EXPECT_EQ(w(out[0].bytes, NET_HEADER_SIZE + 4), 5120);
}

TEST_F(Lockstep, AClientTakesOnlyBudgetsTheTuningCouldChoose) {
    // The two values are judged as a pair. 10 and 5120 are each a possible choice, but they belong
    // to different steps, so together they are refused.
    const struct {
        i32 batch_limit, budget;
        bool taken;
    } cases[] = {
        {30, 1024, true}, {50, 5120, true}, {10, 500, true},
        {50, 6000, false}, {10, 5120, false}, {-1, 500, false}, {40, 0, false},
    };
    as(1);
    for (const auto& c : cases) {
        // 7 is in none of the rows, so finding it afterwards shows that a refused message changed
        // neither value.
        net_unit_state_batch_limit = 7;
        net_packet_budget = 7;
        deliver(0, message(NET_MSG_PACKET_BUDGET, IDS[0], words({c.batch_limit, c.budget})));
        const std::string sent_values = std::to_string(c.batch_limit) + " " + std::to_string(c.budget);
        EXPECT_EQ(net_unit_state_batch_limit, c.taken ? c.batch_limit : 7) << sent_values;
        EXPECT_EQ(net_packet_budget, c.taken ? c.budget : 7) << sent_values;
    }
}

// --- End of a game --------------------------------------------------------------------------

TEST_F(Lockstep, TheGameWonMessageGoesFourTimesAndTheFirstWinnerStands) {
    // Returns only after about a second of fake time, having sent the copies itself at 0, 250, 500
    // and 750 ms.
    net_send_game_won();
    EXPECT_GE(host_tick_ms() - START_MS, 1000u);
    const std::vector<Sent> won = sent_of_type(NET_MSG_GAME_WON, IDS[1]);
    ASSERT_EQ(won.size(), 4u) << "at once and every 250 ms of the second";
    EXPECT_EQ(won[0].bytes.size(), 52u);

    as(3);
    deliver(0, message(NET_MSG_GAME_WON, IDS[1], Bytes(4, 0)));
    // The winner is stored as slot plus one, so that 0 can mean nobody yet: slot 1 gives 2. The
    // later claim for slot 2 would give 3.
    EXPECT_EQ(net_winner_slot, 2);
    EXPECT_EQ(ai_poll_game_end(), 2) << "the others have lost";
    deliver(0, message(NET_MSG_GAME_WON, IDS[1], Bytes(4, 0)));
    deliver(0, message(NET_MSG_GAME_WON, IDS[2], Bytes(4, 0)));
    EXPECT_EQ(net_winner_slot, 2);
}

// Only the host says the game is over. A player's claim to have won is
// passed on once the host's own world shows none of the other players' units
// left (at once, or when the host's world catches up); a claim shorter than
// the message is dropped; and a client hears the end from nobody but the
// host.
TEST_F(Lockstep, OnlyTheHostEndsTheGameAndOnlyWhenItsWorldAgrees) {
    Scenario world(7);
    world.flat_map(8, 8, TERRAIN_HARD_DIRT);
    const i32 tank = world.add_def(1, "Tank", DEF_TYPE_LAND, 2.0f);
    const i32 left = world.spawn(tank, 1000.0f, 1000.0f, 0, SIDE_OTHER);
    ASSERT_GT(left, 0);
    // Owners count from 1 like net_winner_slot does, so 3 belongs to the player in slot 2, a rival
    // of the claimant in slot 1.
    object_table[left].owner = 3;  // slot 2's
    // Run again after the world is built, so that the network state and the clock start from the
    // known values whatever building the world did to them.
    SetUp();
    simulation_tick = 500;
    const Bytes claim = message(NET_MSG_GAME_WON, IDS[1], Bytes(4, 0));
    // The header alone, without the four payload bytes of a full claim. It must be dropped at the
    // host, and further down also at a client, even when the host sends it.
    const Bytes bare = message(NET_MSG_GAME_WON, IDS[1], Bytes());

    deliver(1, bare);
    deliver(1, claim);
    EXPECT_EQ(net_winner_slot, 0) << "slot 2's tank still stands here";
    EXPECT_TRUE(sent_of_type(NET_MSG_GAME_WON, IDS[2]).empty());
    EXPECT_EQ(ai_poll_game_end(), 0);

    // The tank falls in the host's world a few steps later.
    obj_clear_row(left);
    // Nothing new has arrived. The host kept the earlier claim and tests it again on each receive,
    // so the winner is found without the claimant repeating himself.
    net_receive_messages();
    EXPECT_EQ(net_winner_slot, 2);
    for (const i32 to : {IDS[2], IDS[3]}) {
        const std::vector<Sent> passed = sent_of_type(NET_MSG_GAME_WON, to);
        ASSERT_EQ(passed.size(), 1u) << to;
        // The passed-on copy still names the claimant as its origin, because that is how a client
        // learns who has won.
        EXPECT_EQ(w(passed[0].bytes, NET_AT_ORIGIN), IDS[1]);
        EXPECT_EQ(passed[0].bytes.size(), 52u);
    }
    EXPECT_TRUE(sent_of_type(NET_MSG_GAME_WON, IDS[1]).empty());
    // Never resent: it goes again every 250 ms of the next second.
    for (i32 k = 0; k < 8; ++k) {
        // Eight steps of 125 ms cover the second. With the copy already sent, three more bring the
        // total for each recipient to four.
        host_clock_advance(125);
        net_receive_messages();
    }
    EXPECT_EQ(sent_of_type(NET_MSG_GAME_WON, IDS[2]).size(), 4u);

    // Another claim after the first changes nothing.
    deliver(2, message(NET_MSG_GAME_WON, IDS[2], Bytes(4, 0)));
    EXPECT_EQ(net_winner_slot, 2);

    // At a client: the host's word stands, anybody else's goes unheard.
    net_winner_slot = 0;
    // The winner is set back to 0 first, since a winner already recorded would hide whether the
    // following messages are heard.
    as(3);
    deliver(2, message(NET_MSG_GAME_WON, IDS[2], Bytes(4, 0)));
    EXPECT_EQ(net_winner_slot, 0);
    deliver(0, message(NET_MSG_GAME_WON, IDS[1], Bytes()));
    EXPECT_EQ(net_winner_slot, 0);
    deliver(0, message(NET_MSG_GAME_WON, IDS[1], Bytes(4, 0)));
    EXPECT_EQ(net_winner_slot, 2);
}

TEST_F(Lockstep, StatisticsAreTakenOnceIntoTheSendersWords) {
    ai_reset_unit_statistics();
    Bytes pairs;
    // Twenty words make ten pairs, and word k holds 100 + k so that each can be found again: pair
    // p is 100 + 2p and 101 + 2p.
    for (i32 k = 0; k < 20; ++k) {
        const Bytes one = words({100 + k});
        pairs.insert(pairs.end(), one.begin(), one.end());
    }
    deliver(2, message(NET_MSG_STATISTICS, IDS[2], pairs));
    EXPECT_EQ(net_statistics_received[2], 1);
    // Pair 0 is the first lost table's, pair 5 the first built table's.
    EXPECT_EQ(mission_statistics[STATS_LOST_FIRST][6], 100);
    EXPECT_EQ(mission_statistics[STATS_LOST_FIRST][7], 101);
    EXPECT_EQ(mission_statistics[STATS_BUILT_FIRST][6], 110);
    // Pair 9 is the last one, words 18 and 19, so the second column of the fifth built table holds
    // 119.
    EXPECT_EQ(mission_statistics[STATS_BUILT_FIRST + 4][7], 119);
    // Repeated with other counts: the first copy stands.
    for (u8& b : pairs) b = 0;
    // The second copy leaves the figures alone but is still passed on, which is why two relayed
    // messages are counted below.
    deliver(2, message(NET_MSG_STATISTICS, IDS[2], pairs));
    EXPECT_EQ(mission_statistics[STATS_LOST_FIRST][6], 100);
    // Relayed by the host to the others.
    EXPECT_EQ(sent_of_type(NET_MSG_STATISTICS, IDS[1]).size(), 2u);

    // What goes out: the lost tables' pairs first.
    sent.clear();
    stats_lost(ASSET_AIR, 1) = 7;
    stats_built(ASSET_AIR, 1) = 9;
    net_send_statistics();
    const std::vector<Sent> out = sent_of_type(NET_MSG_STATISTICS, IDS[1]);
    ASSERT_EQ(out.size(), 1u);
    // 48 bytes of header and 20 words of 4 bytes make 128.
    ASSERT_EQ(out[0].bytes.size(), 128u);
    EXPECT_EQ(w(out[0].bytes, NET_HEADER_SIZE + 4), 7);
    EXPECT_EQ(w(out[0].bytes, NET_HEADER_SIZE + 40), 9);
    // The statistics are globals that the fixture does not reset, so the test clears them both
    // before and after.
    ai_reset_unit_statistics();
}

TEST_F(Lockstep, TheStatisticsWaitSendsEveryPassAndEndsWhenAllHaveArrivedOrAfterTwentySeconds) {
    players(3);
    sent.clear();
    // 0 means the time ran out with somebody's figures still missing. Twenty sends in twenty
    // seconds come to one pass a second.
    EXPECT_EQ(net_wait_for_statistics(), 0);
    EXPECT_GE(host_tick_ms() - START_MS, 20000u);
    EXPECT_EQ(sent_of_type(NET_MSG_STATISTICS, IDS[1]).size(), 20u) << "once a pass";

    SetUp();
    players(3);
    // Queued beforehand because the wait receives for itself. The 80 bytes are the twenty words of
    // a full set, and both other players must be in before the answer is 1.
    arriving.emplace_back(IDS[1], message(NET_MSG_STATISTICS, IDS[1], Bytes(80, 0)));
    arriving.emplace_back(IDS[2], message(NET_MSG_STATISTICS, IDS[2], Bytes(80, 0)));
    EXPECT_EQ(net_wait_for_statistics(), 1);
    EXPECT_LE(host_tick_ms() - START_MS, 2000u);
}

// --- On the real session ------------------------------------------------------------------

constexpr u8 APP[16] = {0x44, 0x75, 0x6E, 0x6D, 0x65, 0x72, 0x65, 0x2D,
                        0x6C, 0x6F, 0x63, 0x6B, 0x05, 0x06, 0x07, 0x08};

TEST_F(Lockstep, ANewcomerGetsTheRulesAndThreeProbesAndTheReleaseSaysWhy) {
    // The popup depends on the reason: a version mismatch puts its warning before the usual text,
    // and a lost connection leaves standing what is already shown.
    const struct {
        i32 reason;
        const char* popup;
    } releases[] = {
        {NET_DROP_NORMAL, "Releasing Network Connections:"},
        {NET_DROP_VERSION, "Warning: Game versions are not compatible.\nReleasing Network Connections:"},
        {NET_DROP_CONNECTION_LOST, "(up already)"},
    };
    for (const auto& r : releases) {
        // The session's joins wait on the real clock.
        SetUp();
        host_clock_use_fake(false);
        // Taking the fake wire away sends the traffic over the real session, so `sent` and
        // `arriving` play no part in this test.
        net_set_wire(nullptr);
        players(1);
        const u16 port = session_free_port();
        // The session chooses the host's id, and it must stand in all three places: as this
        // machine, as the host and in slot 0. The newcomer then falls into slot 1.
        net_local_player_id = net_host_player_id = net_player_id_table[0] =
            session_host_on_loopback(port, APP, "Dunmere With Host: Harbour", "Harbour");
        ASSERT_NE(net_local_player_id, 0);

        SessionPeer joiner("127.0.0.2");
        const i32 joiner_id = joiner.join(port, APP, "Ridge");
        ASSERT_NE(joiner_id, 0);
        // Loopback hands datagrams over at once: nothing more is waited for.
        joiner.drain(0);
        // This is the step that finds the newcomer, gives him a slot and sends him the table, the
        // rules and the probes counted below.
        net_refresh_player_list();
        ASSERT_EQ(net_player_slot_of(joiner_id), 1);
        i32 tables = 0, rules = 0, probes = 0;
        for (const Bytes& b : joiner.messages()) {
            // Control messages are 16 bytes, shorter than a header, and the fields read below
            // would lie beyond their end.
            if (b.size() < NET_HEADER_SIZE) continue;
            const i32 type = net_get_i32(b.data() + NET_AT_TYPE);
            tables += type == NET_MSG_PLAYER_TABLE ? 1 : 0;
            rules += type == NET_MSG_RULES ? 1 : 0;
            if (type != NET_MSG_LINK_PROBE) continue;
            ++probes;
            EXPECT_EQ(b.size(), 548u);
            EXPECT_EQ(net_get_i32(b.data() + NET_AT_ONLY_TO), joiner_id);
            EXPECT_EQ(net_get_i32(b.data() + NET_HEADER_SIZE + 4), 0) << "a first probe echoes nothing";
        }
        EXPECT_EQ(tables, 1);
        EXPECT_EQ(rules, 1);
        EXPECT_EQ(probes, 3);
        // The release runs on the fake clock, so any time it lets pass costs the test none.
        host_clock_use_fake(true, 5000);
        net_drop_reason = r.reason;
        // A marker that no release writes. It is still there afterwards only if the release left
        // the popup's text alone.
        std::strcpy(popup_last_text, "(up already)");
        net_release();
        host_clock_use_fake(false);
        EXPECT_STREQ(popup_last_text, r.popup);
        EXPECT_EQ(popup_message_state, POPUP_MESSAGE_NONE) << "closed at the end";
        // A version mismatch is reported once and then forgotten, while the other reasons stay as
        // they were set.
        EXPECT_EQ(net_drop_reason, r.reason == NET_DROP_VERSION ? NET_DROP_NORMAL : r.reason);
        EXPECT_EQ(net_state, NET_STATE_OFF);
        // Set back by hand, since the lost-connection reason survives the release and TearDown
        // does not reset it.
        net_drop_reason = NET_DROP_NORMAL;
    }
}

}  // namespace

}  // namespace lockstep_test_cpp
