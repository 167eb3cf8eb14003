// Group orders, the end of a repair and the host's unit-state corrections: a
// small flat world with a host and a client slot, the bytes that go out
// compared word by word, and received messages carried out through the
// game-message executor as the transport hands them on.
#include "net/group_orders.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <utility>
#include <cstring>
#include <vector>

#include "ai/behaviour_wait.h"
#include "ai/orders.h"
#include "ai/state_codes.h"
#include "host/clock.h"
#include "net/game_execute.h"
#include "net/game_messages.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "sim/command_lists.h"
#include "sim/effects.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/order_codes.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "support/scenario.h"
#include "ui/group_orders.h"
#include "ui/patrol_paths.h"
#include "ui/selection.h"

namespace group_orders_test_cpp {

namespace {

// Indexed by slot. The tests name machines by slot, and this table gives the player id that goes
// into headers and the net globals.
constexpr i32 PLAYER_ID[NET_MAX_PLAYERS] = {1000, 1001, 1002, 1003};
constexpr i32 HOST = 0; // slots
constexpr i32 CLIENT = 1;
constexpr i32 OTHER = 2;
constexpr i32 START_MS = 100000;

// What wire_send kept; flushed() takes it away, and the fixture clears it when a unit is made.
std::vector<std::vector<u8>> sent;
// The copies addressed to the client: the host sends one to each player.
i32 wire_send(i32, i32 to, const u8* message, i32 length) {
    // As host, this keeps the client's copy only, so one message counts once however many players
    // there are. When this machine plays another slot, the copy to the host is the one kept.
    if (to == PLAYER_ID[CLIENT] || (to == PLAYER_ID[HOST] && net_local_player_id != PLAYER_ID[HOST]))
        sent.emplace_back(message, message + length);
    return 0;
}
i32 wire_count() {
    return 0;
}
i32 wire_receive(i32*, u8*, i32) {
    return 0;
}
const NetWire capture_wire = {wire_send, wire_count, wire_receive};

i32 bits(f32 v) {
    return std::bit_cast<i32>(v);
}

// What went out since the last call, one entry per message.
std::vector<std::vector<u8>> flushed() {
    net_flush_send_queue_now();
    std::vector<std::vector<u8>> out;
    out.swap(sent);
    return out;
}

std::vector<i32> payload_words(const std::vector<u8>& m) {
    std::vector<i32> w;
    // Reads whole words only, so up to three odd bytes at the end would be left out of the result.
    for (size_t at = NET_HEADER_SIZE; at + 4 <= m.size(); at += 4)
        w.push_back(net_get_i32(m.data() + at));
    return w;
}

// A received message: header written field by field, payload words after it.
std::vector<u8> message(i32 type, i32 origin_slot, i32 tick, const std::vector<i32>& words) {
    // The size follows from the words given, which lets a test build a message that is too short
    // for the count it states.
    std::vector<u8> bytes(NET_HEADER_SIZE + 4 * words.size(), 0);
    NetMessageHeader h{};
    h.tick = tick;
    h.type = type;
    h.origin = PLAYER_ID[origin_slot];
    // Stays 4 whatever the size, as in the group orders that net_send_group_order writes. The true
    // size is in total_length.
    h.payload_length = 4;
    h.total_length = static_cast<i32>(bytes.size());
    net_encode_header(h, bytes.data());
    for (size_t i = 0; i < words.size(); ++i)
        net_put_i32(bytes.data() + NET_HEADER_SIZE + 4 * i, words[i]);
    return bytes;
}

// Back to single play, the wire and the fake clock put away.
void leave_network_game() {
    // The wire goes first, so that nothing later in the clean-up can reach wire_send. run_copy has
    // no fixture and calls this itself at its end.
    net_set_wire(nullptr);
    net_transport_reset();
    net_state = NET_STATE_OFF;
    net_host_player_id = 0;
    mission_started_networked = 0;
    simulation_tick = 0;
    host_clock_use_fake(false);
}

void execute(const std::vector<u8>& bytes) {
    // net_execute_message takes no argument and reads this block. Clearing it first keeps the tail
    // of an earlier, longer message from standing in for words that a cut-short one lacks.
    std::memset(net_message_block, 0, NET_MESSAGE_BLOCK_SIZE);
    std::memcpy(net_message_block, bytes.data(), bytes.size());
    net_execute_message();
}

// The world the group order and correction tests share. Tests make units with unit_of, switch the
// machine's role with become, and compare flushed() or the world's state with what they expect.
// Definition numbers start at 1, so 0 is free to mean the tank.
struct NetGroupOrders : ::testing::Test {
    Scenario world{11};
    i32 tank = 0, hut = 0, smoke = 0;

    void SetUp() override {
        world.flat_map(32, 32, 0);
        tank = world.add_def(1, "Tank", DEF_TYPE_LAND, 2.0f);
        hut = world.add_def(2, "Hut", DEF_TYPE_BUILDING, 0.0f);
        smoke = world.add_def(3, "Smoke", DEF_TYPE_GENERIC, 0.0f);
        host_clock_use_fake(true, START_MS);
        for (i32 s = 0; s < 2; ++s)
            net_player_id_table[s] = PLAYER_ID[s];
        net_player_id_table[OTHER] = PLAYER_ID[OTHER];
        // Needs the player ids written just above it to be of use, since it sets who this machine
        // is and the host id that received messages are checked against.
        become(HOST);
        mission_started_networked = 1;
        // Well past the first ticks, whose messages go out without a sequence, so the reliable
        // ones sent here carry one.
        simulation_tick = 200;
        net_transport_reset();
        net_set_wire(&capture_wire);
        hud_reset_group_orders();
        hud_reset_patrol_paths();
        obj_reset_command_lists();
        // Repairs draw on these supplies, and 100 on both sides is enough for each repair that
        // isn't meant to run short.
        side_supply_table[0] = side_supply_table[1] = 100;
        sent.clear();
    }
    void TearDown() override {
        leave_network_game();
        hud_multi_selection_count = 0;
        hud_reset_group_orders();
    }
    // Changes only the identity and the role. The units stay, with the sides they were given, so a
    // test that plays a client calls this before unit_of.
    static void become(i32 slot) {
        net_local_player_id = PLAYER_ID[slot];
        net_host_player_id = PLAYER_ID[HOST];
        net_state = slot == HOST ? NET_STATE_HOST : NET_STATE_CLIENT;
    }
    // A unit that the machine in `slot` made, as this machine holds it.
    i32 unit_of(i32 slot, f32 x, f32 y, i32 def = 0) {
        // The spawn runs under the maker's player id, so that the unit gets an id of that machine.
        // The saved identity is put back before the side is worked out.
        const i32 local = net_local_player_id, state = net_state;
        net_local_player_id = PLAYER_ID[slot];
        const i32 row = world.spawn(def ? def : tank, x, y, 0, SIDE_OWN);
        net_local_player_id = local;
        net_state = state;
        EXPECT_GT(row, 0);
        // The spawn used SIDE_OWN for every maker. The side is now set as this machine sees it:
        // own if the maker is the local player, other if not.
        placement_table[row].side = PLAYER_ID[slot] == local ? SIDE_OWN : SIDE_OTHER;
        placement_table[row].x = x;
        placement_table[row].y = y;
        // Ten hits make one level of health, the figure behind the repair sums below, and a
        // unit_damage of 10 makes the unit dead.
        object_table[row].unit_health = 10;
        object_table[row].max_speed = 2.0f;
        // The fake clock starts at 100000 ms, so a stamp of 0 means the last order or correction
        // is long past and holds no new one back.
        net_unit_update_ms[row] = 0;
        // A unit made on the host's own slot may be announced by its spawn. Both the bytes already
        // sent and those still queued are dropped, so that tests see only their own messages.
        sent.clear();
        net_clear_send_queue();
        return row;
    }
    static i32 id(i32 row) { return object_table[row].id; }
    // The point of the row's step of this order in the command lists; -1, -1
    // when it has none.
    static std::pair<i32, i32> ordered_point(i32 row, i32 code) {
        // Goes through each list, each step and each entry, and returns the first match. It
        // compares ids and not rows, since that is how the entries name their units.
        for (const CommandList& l : command_list_table)
            for (const auto& step : l.entries)
                for (const CommandListEntry& e : step)
                    if (e.actor_id == id(row) && e.order_code == code) return {e.x, e.y};
        return {-1, -1};
    }
};

// --- Group order on the wire ----------------------------------------------------

TEST_F(NetGroupOrders, AGroupMoveOfTwelveUnitsToOnePointIs264Bytes) {
    std::vector<i32> rows;
    for (i32 i = 0; i < 12; ++i)
        rows.push_back(unit_of(HOST, 100.0f + 10.0f * i, 200.5f + i));
    // The sender takes no arguments: it reads this record and group_order_count, so both must be
    // filled before the call.
    GroupOrderRecord& g = net_group_order_list;
    g.code = ORDER_MOVE;
    g.x = 640;
    g.y = 480;
    g.target_id = 0;
    g.serial = 0x1234567; // only the low 24 bits travel
    group_order_count = 12;
    for (i32 i = 0; i < 12; ++i) {
        g.unit_id[i] = id(rows[static_cast<size_t>(i)]);
        // One unit of twelve has a target of its own. That is enough to send the whole list, with
        // 0 for the other eleven.
        g.unit_target_id[i] = i == 3 ? id(rows[0]) : 0;
    }
    net_send_group_order();
    const auto out = flushed();
    ASSERT_EQ(out.size(), 1u);
    const std::vector<u8>& m = out[0];
    // 48 bytes of header and 54 words: 6 for the order, 12 ids, 24 coordinates and 12 targets. No
    // point per unit is added, because the order has one point for all.
    ASSERT_EQ(m.size(), 264u);
    const NetMessageHeader h = net_decode_header(m.data());
    EXPECT_EQ(h.type, NET_MSG_GROUP_ORDER);
    EXPECT_EQ(h.tick, 200);
    EXPECT_EQ(h.origin, PLAYER_ID[HOST]);
    EXPECT_EQ(h.payload_length, 4);
    EXPECT_EQ(h.total_length, 264);
    EXPECT_NE(h.sequence, 0) << "a group order is reliable";
    // The six leading words are code, x, y, target, unit count and serial. Of 0x1234567 the top
    // digit is cut off, leaving 0x234567.
    std::vector<i32> want = {ORDER_MOVE, 640, 480, 0, 12, 0x234567};
    for (i32 r : rows)
        want.push_back(id(r));
    for (i32 i = 0; i < 12; ++i) {
        want.push_back(bits(100.0f + 10.0f * i));
        want.push_back(bits(200.5f + i));
    }
    for (i32 i = 0; i < 12; ++i)
        want.push_back(i == 3 ? id(rows[0]) : 0);
    EXPECT_EQ(payload_words(m), want);

    // The decoder reads back what the encoder wrote.
    NetGroupOrder back;
    // The length passed is the 216 bytes after the header. The decoder needs it to tell which of
    // the optional lists can be there.
    ASSERT_EQ(net_decode_group_order(m.data() + NET_HEADER_SIZE, 216, back), NetDecode::ok);
    EXPECT_EQ(back.count, 12);
    EXPECT_EQ(back.target_ids[3], id(rows[0]));
    EXPECT_EQ(back.placement_y[11], 211.5f);
}

TEST_F(NetGroupOrders, EachGroupOrderOfThePlayerGoesOutOnceWithWhatItNeeds) {
    const i32 a = unit_of(HOST, 300.0f, 300.0f), b = unit_of(HOST, 340.0f, 300.0f);
    const i32 guarded = unit_of(HOST, 500.0f, 500.0f);
    // Puts both units into group 1, the number the order functions below are given. The guarded
    // unit stays out of it.
    object_table[a].selection = object_table[b].selection = 1;
    const struct {
        const char* what;
        void (*give)(i32 guarded);
        i32 code;
        // Two units take 6 words for ids and places. A formation move adds an x and a y for each,
        // 4 words, and boxed targets add one id for each, 2 words.
        i32 words; // 6 + 3 per unit, then what the order's kind adds
    } cases[] = {
        {"protect: one target and one point", [](i32 g) { hud_order_group_protect(1, g); }, ORDER_PROTECT,
         6 + 6},
        {"return: no point, no target", [](i32) { hud_order_group_return(1); }, ORDER_RETURN_TO_BASE, 6 + 6},
        {"formation move: a point per unit", [](i32) { hud_move_group_in_formation(1, 900, 900, 5); },
         ORDER_MOVE, 6 + 6 + 4},
        {"attack on boxed targets: a target per unit",
         [](i32 g) {
             // One boxed target is shared out to both units. The message still has a target word
             // for each of them, which is where its extra 2 words come from.
             boxed_targets[0] = g;
             boxed_target_count = 1;
             hud_order_group_to_target(1, -1);
         },
         ORDER_ATTACK, 6 + 6 + 2},
    };
    for (const auto& c : cases) {
        c.give(guarded);
        const auto out = flushed();
        ASSERT_EQ(out.size(), 1u) << c.what;
        EXPECT_EQ(net_get_i32(out[0].data() + NET_AT_TYPE), NET_MSG_GROUP_ORDER) << c.what;
        // For the protect order that is 48 + 4 * 12 = 96 bytes, for the formation move 112.
        EXPECT_EQ(static_cast<i32>(out[0].size()), NET_HEADER_SIZE + 4 * c.words) << c.what;
        const std::vector<i32> w = payload_words(out[0]);
        EXPECT_EQ(w[0], c.code) << c.what;
        EXPECT_EQ(w[4], 2) << c.what;
        EXPECT_EQ(w[6], id(a)) << c.what;
        EXPECT_EQ(w[7], id(b)) << c.what;
        // Sending once: nothing more goes out for the same order.
        hud_send_group_order();
        EXPECT_TRUE(flushed().empty()) << c.what;
    }
}

TEST_F(NetGroupOrders, AGroupPatrolGoesOutWithThePathOnceItIsStored) {
    const i32 a = unit_of(HOST, 300.0f, 300.0f), b = unit_of(HOST, 340.0f, 300.0f);
    object_table[a].selection = object_table[b].selection = 1;
    hud_multi_selection_count = 1;
    // The last argument is 1 while more points follow and 0 on the last. Only then is the path
    // stored under a number and the order sent, so three calls give one message.
    hud_lay_patrol_point(400, 400, 1);
    hud_lay_patrol_point(800, 400, 1);
    hud_lay_patrol_point(800, 800, 0);
    const auto out = flushed();
    ASSERT_EQ(out.size(), 1u);
    const std::vector<i32> w = payload_words(out[0]);
    // 6 leading words, 3 for each of the two units, then the whole path as 16 points of two words.
    ASSERT_EQ(w.size(), 6u + 6u + 32u);
    EXPECT_EQ(w[0], ORDER_PATROL);
    // In a patrol the x word is the path's number on the sending machine. The points go along
    // because that number means nothing to a receiver.
    const i32 number = w[1];
    const i32(*stored)[2] = hud_patrol_path(number);
    // Fatal, because the loop below reads through this pointer.
    ASSERT_NE(stored, nullptr);
    for (i32 k = 0; k < PATROL_MARKER_MAX; ++k) {
        EXPECT_EQ(w[static_cast<size_t>(12 + 2 * k)], stored[k][0]) << "point " << k;
        EXPECT_EQ(w[static_cast<size_t>(13 + 2 * k)], stored[k][1]) << "point " << k;
    }
    // Word 12 is the first point's x and word 15 the second point's y; both are 400.
    EXPECT_EQ(w[12], 400);
    EXPECT_EQ(w[15], 400);
}

// --- Group order received -----------------------------------------------------------

TEST_F(NetGroupOrders, AReceivedGroupOrderMovesTheSendersLiveUnitsOnly) {
    const i32 alive = unit_of(CLIENT, 100.0f, 100.0f);
    const i32 dead = unit_of(CLIENT, 120.0f, 100.0f);
    // Damage equal to health is what marks a unit as dead; the row itself stays in use.
    object_table[dead].unit_damage = object_table[dead].unit_health;
    const i32 foreign = unit_of(OTHER, 140.0f, 100.0f);
    const i32 own = unit_of(HOST, 160.0f, 100.0f);
    const i32 second = unit_of(CLIENT, 180.0f, 100.0f);
    // An id that no row holds. It stands in the middle of the list, so that the unit after it
    // shows whether the receiver stays in step with the coordinates.
    const i32 missing = id(second) + 77;
    const i32 far_off = unit_of(CLIENT, 200.0f, 100.0f);
    const std::vector<i32> ids = {id(alive), id(dead),   id(foreign), id(own),
                                  missing,   id(second), id(far_off)};
    // The target word of -1 says that there is neither one target nor a list of them, and the
    // nonzero point that no point per unit follows.
    std::vector<i32> words = {ORDER_MOVE, 1500, 1200, -1, static_cast<i32>(ids.size()), 42};
    words.insert(words.end(), ids.begin(), ids.end());
    for (size_t i = 0; i < ids.size(); ++i) {
        // Unit i is placed at x = 111 + i, so each place can be told from the others. The last
        // unit gets 1e30, a place no map has.
        words.push_back(bits(i + 1 < ids.size() ? 111.0f + static_cast<f32>(i) : 1e30f));
        words.push_back(bits(222.0f));
    }
    const std::vector<u8> m = message(NET_MSG_GROUP_ORDER, CLIENT, simulation_tick, words);
    const std::vector<f32> before = {placement_table[dead].x, placement_table[foreign].x,
                                     placement_table[own].x};

    std::memcpy(net_message_block, m.data(), m.size());
    // The result counts the units that took the order: of the seven named, the first and the
    // sixth.
    EXPECT_EQ(net_apply_group_order(m.data()), 2);

    const struct {
        const char* what;
        i32 row;
        bool obeys;
        f32 x_if_not;
    } cases[] = {
        {"the sender's live unit", alive, true, 0.0f},
        {"a unit that died before the order came", dead, false, before[0]},
        {"another player's unit", foreign, false, before[1]},
        {"this machine's unit", own, false, before[2]},
        {"the unit after a missing one", second, true, 0.0f},
        {"a unit sent far off the map", far_off, false, 200.0f},
    };
    for (const auto& c : cases) {
        const ObjectRecord& o = object_table[c.row];
        // A unit that obeys is first moved to where the sender says it stands, y 222 here, and
        // then ordered. A refused one must show neither the new place nor the order.
        if (c.obeys) {
            EXPECT_EQ(placement_table[c.row].y, 222.0f) << c.what;
            EXPECT_EQ(ordered_point(c.row, ORDER_MOVE), std::make_pair(1500, 1200)) << c.what;
            // The sender's slot + 1 goes above the 24-bit serial: 2 << 24 | 42. Serials from two
            // machines can then never be equal.
            EXPECT_EQ(o.order_serial, (CLIENT + 1) << 24 | 42) << c.what;
            EXPECT_EQ(net_unit_update_ms[c.row], static_cast<u32>(START_MS)) << c.what;
        } else {
            EXPECT_EQ(placement_table[c.row].x, c.x_if_not) << c.what;
            EXPECT_EQ(ordered_point(c.row, ORDER_MOVE), std::make_pair(-1, -1)) << c.what;
        }
    }
    EXPECT_EQ(placement_table[alive].x, 111.0f);
    // It was sixth in the list, index 5, so x is 111 + 5. A receiver that skipped the missing unit
    // without its coordinates would give 115 here.
    EXPECT_EQ(placement_table[second].x, 116.0f);
}

TEST_F(NetGroupOrders, PerUnitTargetsAndPointsAndAnInternedPatrol) {
    const i32 a = unit_of(CLIENT, 100.0f, 100.0f), b = unit_of(CLIENT, 140.0f, 100.0f);
    // The fractions show that the ordered point is cut to whole numbers: 700.9 and 650.2 become
    // 700 and 650.
    const i32 target = unit_of(HOST, 700.9f, 650.2f);
    // Per-unit targets (a has one, b none) and per-unit points.
    std::vector<i32> words = {ORDER_MOVE, 0, 0, 0, 2, 0, id(a), id(b)};
    for (i32 i = 0; i < 2; ++i) {
        words.push_back(bits(100.0f + 40.0f * i));
        words.push_back(bits(100.0f));
    }
    for (i32 t : {id(target), 0})
        words.push_back(t);
    for (i32 v : {300, 310, 400, 410})
        words.push_back(v); // x of each, then y of each
    execute(message(NET_MSG_GROUP_ORDER, CLIENT, simulation_tick, words));
    EXPECT_EQ(ordered_point(a, ORDER_MOVE), std::make_pair(700, 650))
        << "a unit with a target: where it stands";
    EXPECT_EQ(ordered_point(b, ORDER_MOVE), std::make_pair(310, 410)) << "the others to their own points";
    EXPECT_EQ(object_table[a].order_serial, 0) << "serial 0 leaves none";

    // Path number 3 is the sender's. The receiver stores the 16 points that follow and may give
    // them another number, so the loop below looks for the points under each number it has.
    std::vector<i32> patrol = {ORDER_PATROL, 3, 0, -1, 1, 0, id(a), bits(100.0f), bits(100.0f)};
    const i32 path[3][2] = {{200, 200}, {600, 200}, {600, 600}};
    for (i32 k = 0; k < PATROL_MARKER_MAX; ++k) {
        patrol.push_back(k < 3 ? path[k][0] : 0);
        patrol.push_back(k < 3 ? path[k][1] : 0);
    }
    execute(message(NET_MSG_GROUP_ORDER, CLIENT, simulation_tick, patrol));
    i32 interned = 0;
    for (i32 n = 1; n <= PATROL_PATH_COUNT && interned == 0; ++n) {
        const i32(*p)[2] = hud_patrol_path(n);
        // The path pointer may be null for a number, so it is checked before the points are read.
        if (p && p[0][0] == 200 && p[1][0] == 600 && p[2][1] == 600) interned = n;
    }
    EXPECT_GT(interned, 0) << "the sender's path is kept here under a number of this machine";
}

TEST_F(NetGroupOrders, AMalformedGroupOrderIsRefusedAndChangesNothing) {
    const i32 a = unit_of(CLIENT, 100.0f, 100.0f);
    const auto order_of = [&](i32 count, i32 x, i32 code, size_t drop_words) {
        std::vector<i32> w = {code, x, 0, -1, count, 0};
        // A count that is out of range still gets the words of one unit. Those cases are then
        // refused for the count itself and not for a message that is too short.
        const i32 n = count > 0 && count <= 200 ? count : 1;
        for (i32 i = 0; i < n; ++i)
            w.push_back(id(a));
        for (i32 i = 0; i < 2 * n; ++i)
            w.push_back(bits(100.0f));
        // x = 0 makes the order one with a point per unit, so two more words for each follow. For
        // one unit the whole order is 6 + 1 + 2 + 2 = 11 words.
        if (x == 0)
            for (i32 i = 0; i < 2 * n; ++i)
                w.push_back(500);
        if (code == ORDER_PATROL && x > 0) w.insert(w.end(), 32, 0);
        // Cuts words off the end. From 11 words, 1 leaves half a point and 2 leave no point at
        // all; from a patrol of 41, 1 takes the y of the last point.
        w.resize(w.size() - drop_words);
        return w;
    };
    const struct {
        const char* what;
        std::vector<i32> words;
    } cases[] = {
        {"no units", order_of(0, 0, ORDER_MOVE, 0)},
        {"a negative count", order_of(-1, 0, ORDER_MOVE, 0)},
        {"more units than a group holds", order_of(201, 0, ORDER_MOVE, 0)},
        {"a count past the words that came", order_of(1, 0, ORDER_MOVE, 1)},
        {"points called for but missing", order_of(1, 0, ORDER_MOVE, 2)},
        {"a patrol without its whole path", order_of(1, 3, ORDER_PATROL, 1)},
        {"only the header words", std::vector<i32>{ORDER_MOVE, 0, 0, -1, 1}},
    };
    for (const auto& c : cases) {
        // A digest taken before the message and compared after it covers the state of the world as
        // a whole, so a half-applied order shows even in a field that no check names.
        const u64 before = Scenario::digest();
        const std::vector<u8> m = message(NET_MSG_GROUP_ORDER, CLIENT, simulation_tick, c.words);
        // The order must be refused at each entry: by the check on messages, by the apply function
        // called directly, and by the executor.
        EXPECT_EQ(net_game_message_allowed(m.data()), 0) << c.what;
        EXPECT_EQ(net_apply_group_order(m.data()), 0) << c.what;
        execute(m);
        EXPECT_EQ(Scenario::digest(), before) << c.what;
        EXPECT_EQ(ordered_point(a, ORDER_MOVE), std::make_pair(-1, -1)) << c.what;
        // A malformed order isn't put aside for a later tick either, where it would be tried
        // again.
        EXPECT_EQ(net_deferred_message_count(), 0) << c.what;
    }
    // The same order whole is carried out.
    execute(message(NET_MSG_GROUP_ORDER, CLIENT, simulation_tick, order_of(1, 0, ORDER_MOVE, 0)));
    EXPECT_EQ(ordered_point(a, ORDER_MOVE), std::make_pair(500, 500));
}

// --- Repair countdown ---------------------------------------------------------------

TEST_F(NetGroupOrders, ARepairOfTwentyFiveHitsTakesTwentyThreeStepsAndFourSupplies) {
    const i32 row = unit_of(HOST, 300.0f, 300.0f);
    ObjectRecord& o = object_table[row];
    // Two whole levels of ten and 5 hits more make the 25 hits to repair.
    o.units_lost = 2;
    o.unit_damage = 5;
    o.damage_events = 12;
    spawn_context = SpawnContext{};
    const i32 column = world.spawn(smoke, 300.0f, 300.0f, 0, SIDE_NEUTRAL);
    ASSERT_GT(column, 0);
    object_table[column].process = fx_state_smoke_column;
    // A smoke column belongs to a unit through its group_key, which holds the unit's id. The
    // second column gets an id one higher and so belongs to another.
    object_table[column].group_key = o.id;
    const i32 other_column = world.spawn(smoke, 310.0f, 300.0f, 0, SIDE_NEUTRAL);
    object_table[other_column].process = fx_state_smoke_column;
    object_table[other_column].group_key = o.id + 1;
    // Making the smoke may have queued messages. They are dropped here, as the checks below expect
    // silence until the repair ends.
    flushed();

    net_step_unit_countdown(row, 0);
    EXPECT_EQ(o.countdown_1, 76) << "(10 x 2 + 5) x 3 + 1";
    EXPECT_EQ(o.countdown_2, 0);
    EXPECT_EQ(o.unit_damage, 5) << "the first call only starts the repair";

    // After each later call: countdown, steps done, level, partial, supply.
    const struct {
        // Each call takes 6 off the countdown and does up to two steps. A step mends one hit, but
        // going down a level takes one hit more: from 2 levels and 1 hit, two steps lead to 1
        // level and 8. Two levels are crossed, so 25 hits take 23 steps. Every fifth step costs
        // one supply, at steps 5, 10, 15 and 20, which makes four.
        i32 countdown, steps, level, partial, supply;
    } after[] = {
        {70, 2, 2, 3, 100}, {64, 4, 2, 1, 100}, {58, 6, 1, 8, 99},  {52, 8, 1, 6, 99},
        {46, 10, 1, 4, 98}, {40, 12, 1, 2, 98}, {34, 14, 0, 9, 98}, {28, 16, 0, 7, 97},
        {22, 18, 0, 5, 97}, {16, 20, 0, 3, 96}, {10, 22, 0, 1, 96}, {4, 23, 0, 0, 96},
    };
    for (size_t k = 0; k < std::size(after); ++k) {
        net_step_unit_countdown(row, 0);
        EXPECT_EQ(o.countdown_1, after[k].countdown) << "call " << k + 1;
        EXPECT_EQ(o.countdown_2, after[k].steps) << "call " << k + 1;
        EXPECT_EQ(o.units_lost, after[k].level) << "call " << k + 1;
        EXPECT_EQ(o.unit_damage, after[k].partial) << "call " << k + 1;
        EXPECT_EQ(side_supply_table[0], after[k].supply) << "call " << k + 1;
    }
    EXPECT_TRUE(flushed().empty()) << "nothing is announced while the countdown runs";
    EXPECT_EQ(object_table[column].process, fx_state_smoke_column);

    // The damage was gone after the 12th call with 4 left on the countdown. The repair counts as
    // ended only when the countdown reaches 0, and the smoke, the damage events and the message
    // wait for that.
    net_step_unit_countdown(row, 0); // the 13th: nothing left to repair
    EXPECT_EQ(o.countdown_1, 0);
    EXPECT_EQ(o.damage_events, 0);
    EXPECT_NE(object_table[column].process, fx_state_smoke_column) << "its smoke goes with the damage";
    EXPECT_EQ(object_table[other_column].process, fx_state_smoke_column) << "another unit's smoke stays";
    const auto out = flushed();
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].size(), 60u);
    EXPECT_EQ(net_get_i32(out[0].data() + NET_AT_TYPE), NET_MSG_COUNTDOWN_END);
    // The payload is the unit's id twice and then the number of steps done. A receiver checks the
    // second id too before it acts.
    EXPECT_EQ(payload_words(out[0]), (std::vector<i32>{o.id, o.id, 23}));
}

TEST_F(NetGroupOrders, ARepairWaitsForSupplyAndOnlyTheOwnerAnnouncesItsEnd) {
    const struct {
        const char* what;
        i32 slot;    // who made the unit
        i32 supply;  // of the unit's side
        i32 calls;   // later calls
        i32 partial; // left afterwards
        bool announced;
    } cases[] = {
        {"no supply: no progress", HOST, 0, 2, 3, false},
        {"own unit: announced", HOST, 100, 2, 0, true},
        {"another's unit: ends here quietly", CLIENT, 100, 2, 0, false},
    };
    for (const auto& c : cases) {
        const i32 row = unit_of(c.slot, 300.0f, 300.0f);
        ObjectRecord& o = object_table[row];
        // Three hits start the countdown at 3 x 3 + 1 = 10, and two more calls are enough to
        // finish.
        o.units_lost = 0;
        o.unit_damage = 3;
        // Both sides get the same supply, because the client's unit is on the other side here and
        // the case means the supply of the unit's own side.
        side_supply_table[0] = side_supply_table[1] = c.supply;
        net_step_unit_countdown(row, 0);
        EXPECT_EQ(o.countdown_1, 10) << c.what;
        for (i32 k = 0; k < c.calls; ++k)
            net_step_unit_countdown(row, 0);
        EXPECT_EQ(o.unit_damage, c.partial) << c.what;
        // The countdown ends just when the damage does. Without supply it must not run out, or the
        // unit would come out of its repair with the damage left.
        EXPECT_EQ(o.countdown_1 == 0, c.partial == 0) << c.what;
        EXPECT_EQ(flushed().size(), c.announced ? 1u : 0u) << c.what;
    }
    // Rows just outside the table, on both ends, are answered with -1.
    EXPECT_EQ(net_step_unit_countdown(-1, 0), -1);
    EXPECT_EQ(net_step_unit_countdown(OBJ_TABLE_ROWS, 0), -1);
}

TEST_F(NetGroupOrders, TheOwnersAnnouncementEndsTheRepairHere) {
    // Comes before the units are made, so that the host's unit is on the other side here and its
    // repair is not this machine's to announce.
    become(CLIENT);
    const struct {
        const char* what;
        i32 check_offset; // added to the unit's id at +4
        i32 steps;
        bool ends;
    } cases[] = {
        {"the owner's count ends it", 0, 23, true},
        {"a count of 0 ends it too", 0, 0, true},
        {"+4 naming nothing: ignored", 1000, 23, false},
    };
    for (const auto& c : cases) {
        const i32 row = unit_of(HOST, 300.0f, 300.0f);
        ObjectRecord& o = object_table[row];
        // 14 hits start the countdown at 43. One further call leaves it well above 0, so the end
        // can only come from the message.
        o.units_lost = 1;
        o.unit_damage = 4;
        net_step_unit_countdown(row, 0);
        net_step_unit_countdown(row, 0);
        ASSERT_GT(o.countdown_1, 0) << c.what;
        execute(
            message(NET_MSG_COUNTDOWN_END, HOST, simulation_tick, {o.id, o.id + c.check_offset, c.steps}));
        EXPECT_EQ(o.countdown_1 == 0, c.ends) << c.what;
        // The receiver mends whatever damage is left, however far its own countdown had come. The
        // step count in the message may even be 0.
        EXPECT_EQ(o.units_lost == 0 && o.unit_damage == 0, c.ends) << c.what;
        EXPECT_TRUE(flushed().empty()) << c.what << ": a receiver announces nothing";
    }
    // A client may end only its own units' repairs.
    const i32 row = unit_of(OTHER, 300.0f, 300.0f);
    object_table[row].unit_damage = 4;
    net_step_unit_countdown(row, 0);
    // The unit belongs to the third player and the message comes from slot 1, which is neither its
    // owner nor the host.
    execute(message(NET_MSG_COUNTDOWN_END, CLIENT, simulation_tick, {id(row), id(row), 9}));
    EXPECT_GT(object_table[row].countdown_1, 0);
}

// --- Unit-state corrections -----------------------------------------------------------

struct NetUnitStates : NetGroupOrders {
    // A host unit on the move, last ordered long ago.
    i32 mover(f32 x, f32 y, i32 def = 0) {
        // A speed above 0 matters: a moving unit is due for a correction after 500 ms, one that
        // stands still only after 2000. With the stamp of 0 from unit_of it is due at once.
        const i32 row = unit_of(HOST, x, y, def);
        object_table[row].speed = 1.5f;
        object_table[row].process = ai_state_wait_for_orders;
        return row;
    }
    static void collect_all() {
        // Offers the rows in table order, so units enter a batch in the order they were made.
        for (i32 r = 0; r < obj_used_rows(); ++r)
            net_collect_unit_state(r);
    }
    static std::vector<i32> collected_ids() {
        std::vector<i32> ids;
        // Reads the batch still being filled; nothing is sent and nothing is taken out of it.
        const NetUnitStateBatch& b = net_outgoing_unit_states();
        for (i32 i = 0; i < b.count; ++i)
            ids.push_back(b.records[static_cast<size_t>(i)].id);
        return ids;
    }
};

TEST_F(NetUnitStates, TheHostCollectsUnitsItMayCorrect) {
    const struct {
        const char* what;
        // Changes one thing in a unit that would otherwise be taken, so a case that isn't taken
        // has just that one reason.
        void (*spoil)(i32 row);
        bool taken;
    } cases[] = {
        {"a moving unit", [](i32) {}, true},
        {"standing still, corrected 1900 ms ago",
         [](i32 r) {
             object_table[r].speed = 0.0f;
             // The pairs of times lie on both sides of a limit. For a unit standing still 1900 ms
             // is too soon and 2000 is enough; for a moving one the same holds for 400 and 500.
             net_unit_update_ms[r] = START_MS - 1900;
         },
         false},
        {"standing still, corrected 2000 ms ago",
         [](i32 r) {
             object_table[r].speed = 0.0f;
             net_unit_update_ms[r] = START_MS - 2000;
         },
         true},
        {"ordered 400 ms ago", [](i32 r) { net_unit_update_ms[r] = START_MS - 400; }, false},
        {"ordered 500 ms ago", [](i32 r) { net_unit_update_ms[r] = START_MS - 500; }, true},
        {"neutral", [](i32 r) { placement_table[r].side = SIDE_NEUTRAL; }, false},
        {"the other side", [](i32 r) { placement_table[r].side = SIDE_OTHER; }, true},
        {"in a carrier", [](i32 r) { object_table[r].carrier = 1; }, false},
        {"without an id", [](i32 r) { object_table[r].id = 0; }, false},
    };
    for (const auto& c : cases) {
        const i32 row = mover(300.0f, 300.0f);
        c.spoil(row);
        net_reset_unit_state_batch();
        collect_all();
        const std::vector<i32> ids = collected_ids();
        EXPECT_EQ(ids.size(), c.taken ? 1u : 0u) << c.what;
        // Clears the unit away, so that the next case again has a single candidate and its count
        // can only be 0 or 1.
        obj_kill(row);
        obj_state_end(row);
    }
    const i32 building = mover(300.0f, 300.0f, hut);
    net_reset_unit_state_batch();
    collect_all();
    EXPECT_TRUE(collected_ids().empty()) << "a building is never corrected";
    obj_kill(building);
    obj_state_end(building);

    // A client collects nothing.
    mover(300.0f, 300.0f);
    // The unit just made is one that a host would take, and only the role has changed since.
    become(CLIENT);
    net_reset_unit_state_batch();
    collect_all();
    EXPECT_TRUE(collected_ids().empty());
}

TEST_F(NetUnitStates, BatchesStayUnderTheLimitAndTakeTurns) {
    std::vector<i32> rows;
    for (i32 i = 0; i < 5; ++i)
        rows.push_back(mover(100.0f + 50.0f * i, 300.0f));
    // Five units and room for three, so one batch can't hold them all and the scan has to remember
    // where it stopped.
    net_unit_state_batch_limit = 3;
    net_reset_unit_state_batch();
    collect_all();
    EXPECT_EQ(collected_ids(), (std::vector<i32>{id(rows[0]), id(rows[1]), id(rows[2])}));
    net_send_unit_state_batch();
    auto out = flushed();
    ASSERT_EQ(out.size(), 1u);
    // The header, a count word and 44 bytes for each record: 48 + 4 + 132 = 184.
    EXPECT_EQ(out[0].size(), static_cast<size_t>(NET_HEADER_SIZE + 4 + 3 * 44));
    EXPECT_EQ(net_get_i32(out[0].data() + NET_AT_TICK), simulation_tick + 1)
        << "the state the next step starts from";
    EXPECT_EQ(net_unit_state_batch_count, 0);

    // Ten steps later (half a second) the scan goes on after the last unit taken.
    host_clock_advance(500);
    // After 500 ms the first three are due again and there is room for one of them, yet only the
    // last two are taken. Starting from the top each time would keep the later units waiting for
    // as long as the first ones are due.
    collect_all();
    EXPECT_EQ(collected_ids(), (std::vector<i32>{id(rows[3]), id(rows[4])}));
    net_send_unit_state_batch();
    flushed();
    // The next turn starts again from the top, with the units due again.
    host_clock_advance(500);
    collect_all();
    EXPECT_EQ(collected_ids(), (std::vector<i32>{id(rows[0]), id(rows[1]), id(rows[2])}));
    net_send_unit_state_batch();
    flushed();
    // The last two had their correction 500 ms before the first three had their second. Another
    // 100 ms makes 600 for them, so they are due while the first three are not.
    host_clock_advance(100);
    collect_all();
    EXPECT_EQ(collected_ids(), (std::vector<i32>{id(rows[3]), id(rows[4])}));
    net_send_unit_state_batch();
    flushed();
    collect_all();
    EXPECT_TRUE(collected_ids().empty()) << "a unit at most once in 500 ms";
    net_send_unit_state_batch();
    EXPECT_TRUE(flushed().empty()) << "an empty batch is not sent";
}

// Health goes in every other correction of a unit, in the place of its kill
// counters; a receiver takes it unless a hit told since is newer, and a hit
// told late never gives back health a later one took.
TEST_F(NetUnitStates, EveryOtherCorrectionCarriesTheHealthAReceiverKeepsNewest) {
    const i32 row = mover(300.0f, 300.0f);
    object_table[row].unit_damage = 7;
    object_table[row].units_lost = 1;
    object_table[row].kills = 3;
    std::vector<i32> pairs;
    for (i32 turn = 0; turn < 3; ++turn) {
        // Reset once only: sending empties the batch by itself, as the test above shows, and the
        // turns that follow must go on from the ones before.
        if (turn == 0) net_reset_unit_state_batch();
        collect_all();
        const NetUnitStateBatch& b = net_outgoing_unit_states();
        ASSERT_EQ(b.count, 1);
        // Packs the kind of pair and its first value into one number, so that a single comparison
        // shows which pair went out and what it held.
        pairs.push_back(b.records[0].pair_flags << 16 | b.records[0].pair_a);
        net_send_unit_state_batch();
        flushed();
        host_clock_advance(500);
    }
    EXPECT_EQ(pairs, (std::vector<i32>{NET_UNIT_STATE_PAIR_HEALTH << 16 | 7, NET_UNIT_STATE_PAIR_KILLS << 16 | 3,
                                       NET_UNIT_STATE_PAIR_HEALTH << 16 | 7}));

    become(CLIENT);
    const i32 unit = mover(600.0f, 300.0f);
    // High enough that 12, 20 and 30 are damage a living unit can have, while 50 is not.
    object_table[unit].unit_health = 50;
    const auto correction = [&](i32 tick, i32 damage, i32 lost) {
        // The eleven words of a record: id, x, y and speed first, the kind of pair in word 7 and
        // the pair itself in word 8, damage in the high half and levels lost in the low.
        const i32 rec[11] = {id(unit), bits(600.0f), bits(300.0f), bits(0.0f), 0, 0, 0, NET_UNIT_STATE_PAIR_HEALTH,
                             damage << 16 | lost, 0, 0};
        return message(NET_MSG_UNIT_STATE_BATCH, HOST, tick, std::vector<i32>{1, rec[0], rec[1], rec[2], rec[3],
                                                                              rec[4], rec[5], rec[6], rec[7],
                                                                              rec[8], rec[9], rec[10]});
    };
    const auto hit = [&](i32 tick, i32 damage_before) {
        NetDamage m;
        m.unit_id = id(unit);
        m.damage = 4;
        // A damage message also tells the damage the unit had before the hit. The receiver can
        // then catch up with hits it missed: a hit told with 20 leaves it at 20 or more, though it
        // held 12.
        m.partial = damage_before;
        std::vector<u8> bytes(NET_HEADER_SIZE + NET_DAMAGE_PAYLOAD, 0);
        net_encode_damage(m, bytes.data() + NET_HEADER_SIZE);
        std::vector<i32> words;
        // message() takes words, so the encoded bytes are read back four at a time; the layout is
        // still the encoder's own.
        for (i32 at = 0; at < NET_DAMAGE_PAYLOAD; at += 4)
            words.push_back(net_get_i32(bytes.data() + NET_HEADER_SIZE + at));
        return message(NET_MSG_DAMAGE, HOST, tick, words);
    };
    execute(correction(simulation_tick, 12, 1));
    EXPECT_EQ(object_table[unit].unit_damage, 12);
    EXPECT_EQ(object_table[unit].units_lost, 1);
    // A hit of the next step comes, then the correction taken before it.
    simulation_tick += 2;
    execute(hit(simulation_tick, 20));
    const i32 after_hit = object_table[unit].unit_damage;
    EXPECT_GE(after_hit, 20);
    // The correction just before this stamped the unit. Without the reset the next one could be
    // refused for coming too soon, and the check would say nothing about which health is newer.
    net_unit_update_ms[unit] = 0;
    execute(correction(simulation_tick - 1, 12, 1));
    EXPECT_EQ(object_table[unit].unit_damage, after_hit) << "an older correction keeps the newer hit";
    // A hit told late, after a later one: it changes nothing.
    execute(hit(simulation_tick - 1, 15));
    // Told with tick 201 after the hit of tick 202 was taken, so its 15 is old news. Taking it
    // would give health back.
    EXPECT_EQ(object_table[unit].unit_damage, after_hit);
    // A correction past both is taken; damage beyond the health is not.
    simulation_tick += 5;
    net_unit_update_ms[unit] = 0;
    // Stamped 207, later than both hits, so its values replace the ones held.
    execute(correction(simulation_tick, 30, 2));
    EXPECT_EQ(object_table[unit].unit_damage, 30);
    EXPECT_EQ(object_table[unit].units_lost, 2);
    net_unit_update_ms[unit] = 0;
    execute(correction(simulation_tick, 50, 2));
    // 50 equals the unit's health, which would make it dead. A correction can't kill, so the 30
    // taken before stays.
    EXPECT_EQ(object_table[unit].unit_damage, 30);
}

TEST_F(NetUnitStates, TheRecordRoundTripsThroughItsCodec) {
    const i32 target = mover(900.0f, 900.0f);
    const i32 row = mover(123.25f, 456.5f);
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    o.target = target;
    // Negative values are used on purpose: several fields share words in the record, and they come
    // back equal only if the decoder restores the sign.
    o.state_counter = -7;
    o.state_step = 3;
    o.state_data_1 = -2;
    o.countdown_1 = 40;
    o.countdown_2 = 6;
    o.move_flags = 0x81;
    o.turn_delta = -12;
    p.heading = -1024;
    p.altitude = 33;
    p.target_heading = 2047;
    o.saved_process = ai_state_wait_for_orders;
    NetUnitStateBatch b;
    b.count = 1;
    b.records[0] = net_unit_state_of(row);
    std::vector<u8> bytes(4 + 44, 0);
    // A count word and one record of 44 bytes make 48.
    ASSERT_EQ(net_encode_unit_state_batch(b, bytes.data()), 48);
    // Two 16-bit halves: -1024 is 0xFC00 and 33 is 0x21. The altitude must not run over into the
    // heading.
    EXPECT_EQ(net_get_i32(bytes.data() + 4 + 20), static_cast<i32>(0xFC000021u))
        << "heading high, altitude low";
    // The low byte says which kind of pair the record carries, here 1; move_flags, 0x81, is the
    // byte above it.
    EXPECT_EQ(net_get_i32(bytes.data() + 4 + 28) & 0xFFFF, 0x8101) << "flags low, byte above";
    EXPECT_EQ(net_get_i32(bytes.data() + 4 + 32), 40 << 16 | 6);
    // The target goes out as an id. Rows are each machine's own and would point at something else
    // on the receiver.
    EXPECT_EQ(net_get_i32(bytes.data() + 4 + 40), id(target));
    NetUnitStateBatch back;
    ASSERT_EQ(net_decode_unit_state_batch(bytes.data(), 48, back), NetDecode::ok);
    EXPECT_EQ(back, b);
    // One byte less than the count calls for is enough to refuse the batch.
    EXPECT_EQ(net_decode_unit_state_batch(bytes.data(), 47, back), NetDecode::too_short);
}

TEST_F(NetUnitStates, AReceiverTakesOnlyTheHostsYoungWholeBatches) {
    become(CLIENT);
    const i32 row = mover(300.0f, 300.0f);
    object_table[row].process = ai_state_wait_for_orders;
    const auto batch = [&](i32 origin, i32 age, i32 count, i32 length_cut) {
        std::vector<i32> w = {count};
        // As with the group orders, a count out of range gets the words of one record.
        for (i32 i = 0; i < (count > 0 && count <= 50 ? count : 1); ++i) {
            // Puts the unit at 640, 480 and at rest. The unit stands at x = 300 before each case,
            // so a batch that was applied can't be missed.
            const i32 rec[11] = {id(row), bits(640.0f), bits(480.0f), bits(0.0f), 0, 0, 0, 0, 0, 0, 0};
            w.insert(w.end(), rec, rec + 11);
        }
        w.resize(w.size() - static_cast<size_t>(length_cut));
        return message(NET_MSG_UNIT_STATE_BATCH, origin, simulation_tick - age, w);
    };
    const struct {
        const char* what;
        std::vector<u8> m;
        bool applied;
    } cases[] = {
        {"from a client", batch(OTHER, 0, 1, 0), false},
        {"8 ticks old", batch(HOST, 8, 1, 0), false},
        {"51 records", batch(HOST, 0, 51, 0), false},
        {"a negative count", batch(HOST, 0, -1, 0), false},
        {"a record cut short", batch(HOST, 0, 1, 1), false},
        {"7 ticks old", batch(HOST, 7, 1, 0), true},
    };
    // A record that would put the unit far off the map, or speed it there.
    const auto spoiled = [&](i32 word, i32 value) {
        std::vector<u8> m = batch(HOST, 0, 1, 0);
        // `word` counts within the record: 1 is x, 2 is y and 3 the speed. The 4 skips the count
        // word.
        net_put_i32(m.data() + NET_HEADER_SIZE + 4 + 4 * word, value);
        return m;
    };
    for (const auto& [what, m] : {std::pair{"x far off the map", spoiled(1, bits(-3e9f))},
                                  std::pair{"y not a number", spoiled(2, bits(std::nanf("")))},
                                  std::pair{"a speed of 1e9", spoiled(3, bits(1e9f))}}) {
        placement_table[row].x = 300.0f;
        // Cleared before each message, so that a refusal comes from the message and not from a
        // correction taken a moment ago.
        net_unit_update_ms[row] = 0;
        // Taken after x and the stamp have been put back, so that the comparison covers the
        // message alone.
        const u64 before = Scenario::digest();
        execute(m);
        EXPECT_EQ(Scenario::digest(), before) << what;
    }
    for (const auto& c : cases) {
        placement_table[row].x = 300.0f;
        net_unit_update_ms[row] = 0;
        const u64 before = Scenario::digest();
        execute(c.m);
        if (c.applied) {
            // The last case shows that the same batch is taken when it comes from the host at an
            // age of 7 ticks; at 8 it was refused.
            EXPECT_EQ(placement_table[row].x, 640.0f) << c.what;
        } else {
            EXPECT_EQ(Scenario::digest(), before) << c.what;
        }
    }
    // A unit ordered less than 250 ms ago is left be.
    placement_table[row].x = 300.0f;
    net_unit_update_ms[row] = START_MS - 200;
    execute(batch(HOST, 0, 1, 0));
    EXPECT_EQ(placement_table[row].x, 300.0f);
}

// Two copies of one world: the host's, and a client's whose unit went astray.
// The host's late correction brings the client's unit to where the host's is.
// What the correction promises of the unit: where it stands and how it
// moves. (A unit of the other side is also marked seen, and counts the steps
// it was caught up by among its moves.)
struct UnitMotion {
    f32 x, y;
    i32 heading, target_heading, altitude;
    f32 vel_x, vel_y, speed;
    // Held as a state index and not as a function pointer, which gives a plain number to compare
    // between two worlds.
    i32 process;
    // Compares the floats exactly. The catch-up has to repeat the host's own steps, and coming
    // close is not enough.
    bool operator==(const UnitMotion&) const = default;
};
struct WorldCopy {
    std::vector<std::vector<u8>> batches; // what the host sent
    UnitMotion unit{};                    // at the end, after the late message
};

// Steps from tick 100 to `end_tick`; a client copy's unit strays on the way
// and `late` is carried out as the last tick begins.
WorldCopy run_copy(i32 local, i32 end_tick, const std::vector<u8>* late) {
    WorldCopy copy;
    Scenario world{5};
    world.flat_map(32, 32, 0);
    const i32 tank = world.add_def(1, "Tank", DEF_TYPE_LAND, 2.0f);
    host_clock_use_fake(true, START_MS);
    for (i32 s = 0; s < 2; ++s)
        net_player_id_table[s] = PLAYER_ID[s];
    // Both copies start as the host, so that the spawn and the order give the same unit in each.
    // Only afterwards does a client copy change its role and the unit's side.
    net_local_player_id = net_host_player_id = PLAYER_ID[HOST];
    net_state = NET_STATE_HOST;
    mission_started_networked = 1;
    net_transport_reset();
    net_set_wire(&capture_wire);
    simulation_tick = 100;
    const i32 row = world.spawn(tank, 400.0f, 400.0f, 0, SIDE_OWN);
    object_table[row].max_speed = 2.0f;
    {
        // The order is given as one received, and the braces end that before the first step runs.
        OrderScope received(ORDER_FLAG_RECEIVED);
        ai_give_order_unqueued(row, 1400, 900, -1, ORDER_MOVE);
    }
    if (local != HOST) {
        net_local_player_id = PLAYER_ID[local];
        net_state = NET_STATE_CLIENT;
        placement_table[row].side = SIDE_OTHER;
    }
    // Giving the order may have stamped the unit; at 0 it is due from the first batch on.
    net_unit_update_ms[row] = 0;
    flushed();
    while (simulation_tick < end_tick) {
        // The client's unit strays: a message it missed, say.
        if (local != HOST && simulation_tick == 104) placement_table[row].y += 25.0f;
        // 50 ms a step, so the ten steps between batches are the 500 ms after which a moving unit
        // is due again.
        host_clock_advance(50);
        obj_run_tick();
        // Called after the step and before the tick goes up, so the batch of tick 120 is stamped
        // 121, the tick that starts from this state.
        if (simulation_tick % 10 == 0) net_send_unit_state_batch();
        ++simulation_tick;
        for (auto& m : flushed())
            if (net_get_i32(m.data() + NET_AT_TYPE) == NET_MSG_UNIT_STATE_BATCH) copy.batches.push_back(m);
    }
    // simulation_tick equals end_tick here and that step has not run. A batch stamped 121 is
    // therefore 5 ticks old when end_tick is 126.
    if (late) execute(*late);
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    copy.unit = {p.x,
                 p.y,
                 p.heading,
                 p.target_heading,
                 p.altitude,
                 o.vel_x,
                 o.vel_y,
                 o.speed,
                 ai_state_index_of(o.process)};
    // The next copy is built in the same process, and it has to start without this one's role,
    // wire or clock.
    leave_network_game();
    return copy;
}

TEST(NetUnitStateCatchUp, ACorrectedUnitEndsWhereTheHostsIsAfterALateBatch) {
    const WorldCopy host = run_copy(HOST, 126, nullptr);
    std::vector<u8> batch;
    for (const auto& b : host.batches)
        if (net_get_i32(b.data() + NET_AT_TICK) == 121) batch = b;
    // Fatal, since an empty vector would be read and executed below.
    ASSERT_FALSE(batch.empty()) << "the batch taken at tick 120";
    ASSERT_EQ(net_get_i32(batch.data() + NET_HEADER_SIZE), 1);

    const WorldCopy astray = run_copy(CLIENT, 126, nullptr);
    // Makes sure the two copies do differ without the correction; otherwise the equal results
    // below would prove nothing.
    EXPECT_NE(astray.unit.y, host.unit.y) << "the client's unit went astray";
    EXPECT_FALSE(astray.unit == host.unit);
    // Five ticks late: the unit is caught up over ticks 121..125.
    const WorldCopy corrected = run_copy(CLIENT, 126, &batch);
    EXPECT_EQ(corrected.unit.x, host.unit.x);
    EXPECT_EQ(corrected.unit.y, host.unit.y);
    EXPECT_TRUE(corrected.unit == host.unit);
    // A tick later still, six ticks are caught up.
    EXPECT_TRUE(run_copy(CLIENT, 127, &batch).unit == run_copy(HOST, 127, nullptr).unit);
}

} // namespace

}  // namespace group_orders_test_cpp
