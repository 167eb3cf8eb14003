// What each game message sender puts on the wire: a small world, the sender
// called, and the bytes the transport hands to the session compared word by
// word with the message written out by hand.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <vector>

#include "ai/orders.h"
#include "ai/state_codes.h"
#include "host/clock.h"
#include "net/game_messages.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "sim/armour_classes.h"
#include "sim/command_lists.h"
#include "sim/object_world.h"
#include "sim/order_codes.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "sim/weapons.h"
#include "ui/group_orders.h"
#include "ui/patrol_paths.h"

namespace game_senders_test_cpp {

namespace {

constexpr i32 OWN = 1000;   // this machine, the host, slot 0
constexpr i32 PEER = 1001;  // the one other player
// A, C and the park stand on this machine's side and B on the other. The top byte of each id
// follows that: 1 for this machine, 2 for the peer.
constexpr i32 A_ID = 0x01000005;
constexpr i32 B_ID = 0x02000003;
constexpr i32 C_ID = 0x01000009;
constexpr i32 PARK_ID = 0x0100000B;
constexpr i32 TICK = 120;
constexpr i32 SUPPLY = 250;

// Written by wire_send, which is a free function with no fixture to write to, and emptied by
// flushed() and by SetUp.
std::vector<std::vector<u8>> sent;

i32 wire_send(i32 from, i32 to, const u8* message, i32 length) {
    // SetUp leaves one other player, so one message means one call here. A copy addressed to
    // anybody else fails these two checks in whichever test sent it.
    EXPECT_EQ(from, OWN);
    EXPECT_EQ(to, PEER);
    sent.emplace_back(message, message + length);
    return 0;
}
i32 wire_count() { return 0; }
i32 wire_receive(i32*, u8*, i32) { return 0; }
const NetWire fake_wire = {wire_send, wire_count, wire_receive};

// Floats travel as their raw 32 bits, so a golden payload of i32 words can hold them: bits(100.5f)
// is compared as an integer, with no rounding allowed.
i32 bits(f32 v) { return std::bit_cast<i32>(v); }

struct GameSenders : ObjectWorld {
    // tank, missile and park_def are definition numbers; a, b and c are rows of object_table. Rows
    // are local, so most senders turn them into the ids A_ID, B_ID and C_ID before they reach the
    // wire.
    i32 tank = 0, missile = 0, park_def = 0;
    i32 a = 0, b = 0, c = 0;

    // The golden tests also call this by hand between cases, so it must rebuild the same rows and
    // definition numbers each time. The units are made before the network game starts and the
    // transport is reset before the wire is set.
    void SetUp() override {
        ObjectWorld::SetUp();
        host_clock_use_fake(true, 5000);
        obj_reset_command_lists();
        net_transport_reset();
        net_set_wire(&fake_wire);
        sent.clear();
        tank = add_def("Tank", DEF_TYPE_LAND, 3, 2.0f);
        missile = add_def("Missile", DEF_TYPE_LARGEMISSILE);
        park_def = add_def("Park", DEF_TYPE_LAND, ARMOR_AIR_PARK);
        obj_spawn(tank, 0, 0, 0, nullptr, 0, SIDE_OWN);  // row 0 stands for none
        static_object_count = 1;
        a = unit(A_ID, 100.5f, 200.25f, SIDE_OWN);
        b = unit(B_ID, 300.75f, 400.5f, SIDE_OTHER);
        c = unit(C_ID, 50.0f, 60.0f, SIDE_OWN);

        // The values below are mostly different from one another, so that a sender which swaps two
        // fields or reads the wrong one gives a wrong word in the golden payload.
        ObjectRecord& o = object_table[a];
        PlacementRecord& p = placement_table[a];
        p.heading = 1024;
        p.target_heading = 2048;
        p.altitude = 12;
        o.process = ai_state_nearest_object_probe;
        o.state_byte = 4;
        o.target = b;
        o.aim_x = 110;
        o.aim_y = 210;
        o.dest_x = 120;
        o.dest_y = 220;
        // A carrier is held as row + 1, so that 0 can mean "not aboard". The object state message
        // turns c + 1 back into C_ID.
        o.carrier = c + 1;
        o.kills = 3;
        o.vehicle_kills = 2;
        o.order_serial = 10;
        o.patrol_2_x = 600;
        o.patrol_2_y = 400;
        o.group_order = 6;
        o.jam_count = 180;
        o.dropping = 1;
        o.weapon_def = 4;
        o.weapon_shots = 7;
        o.weapon_slot = 1;
        o.damage_events = 60;
        o.units_lost = 2;
        o.unit_damage = 7;
        o.state_step = 5;
        o.state_counter = 9;

        simulation_tick = TICK;
        // The two sides hold different supplies, so a removal message that read the wrong side
        // would carry 99 in place of 250.
        side_supply_table[0] = SUPPLY;
        side_supply_table[1] = 99;
        start_network_game(0);
        // Emptying slots 2 and 3 leaves PEER as the one recipient. With more players the host
        // would send more copies and the counts of one message per call would no longer hold.
        net_player_id_table[2] = net_player_id_table[3] = 0;
        net_host_player_id = OWN;
        net_recording_group_order = 0;
    }
    void TearDown() override {
        // The state goes off before the flush, so that events still queued are dropped and not
        // sent. The wire is taken away only after that.
        net_state = NET_STATE_OFF;
        net_flush_object_events();  // empties the batch
        net_set_wire(nullptr);
        net_transport_reset();
        host_clock_use_fake(false);
        obj_reset_command_lists();
        // The creation and weapon cases leave values in spawn_context and pending_launch_id.
        // Without these resets the next case run in the same process would put them in its own
        // message.
        spawn_context = SpawnContext{};
        pending_launch_id = 0;
        simulation_tick = 0;
        ObjectWorld::TearDown();
    }
    // Made as in single play, so that nothing announces it.
    i32 unit(i32 id, f32 x, f32 y, u8 side, i32 def = 0) {
        const i32 state = net_state;
        net_state = NET_STATE_OFF;
        // A def of 0 picks the tank. The spawn takes whole coordinates, so 100.5 goes in as 100
        // and the exact value is written to the placement row below.
        const i32 row = obj_spawn(def ? def : tank, static_cast<i32>(x), static_cast<i32>(y), 0, nullptr, 0, side);
        EXPECT_GT(row, 0);
        // The id the spawn gave is replaced by a fixed one in both tables. They must agree, and
        // the golden payloads name these constants.
        object_table[row].id = id;
        placement_table[row].object_id = id;
        placement_table[row].x = x;
        placement_table[row].y = y;
        object_table[row].max_speed = 2.0f;
        net_state = state;
        return row;
    }
    // What the transport sends this frame.
    static std::vector<std::vector<u8>> flushed() {
        net_flush_send_queue_now();
        std::vector<std::vector<u8>> out;
        // The swap leaves `sent` empty, so the next call returns only what went out after this
        // one.
        out.swap(sent);
        return out;
    }
};

// One sender call with the message it must give. payload_length and total are kept apart because
// the header states them separately, and they need not differ by just the header size: a patrol
// order states 80 in a message of 256 bytes.
struct Golden {
    const char* name;
    std::function<void(GameSenders&)> send;
    i32 type;
    i32 tick;
    i32 payload_length;
    i32 total;                  // bytes sent
    std::vector<i32> payload;   // the words after the header (all of them)
};

void expect_message(const std::vector<u8>& m, const Golden& g, i32 sequence) {
    // A fatal check, since the reads below go by the expected length and would run past the end of
    // a shorter message.
    ASSERT_EQ(static_cast<i32>(m.size()), g.total);
    // The header is twelve words: tick, type, sender, recipient and payload length come first, the
    // sequence is word 8 and the total length word 10. The other words must be zero.
    const i32 header[12] = {g.tick, g.type, OWN, PEER, g.payload_length, 0, 0, 0, sequence, 0, g.total, 0};
    for (i32 w = 0; w < 12; ++w) EXPECT_EQ(net_get_i32(m.data() + 4 * w), header[w]) << "header word " << w;
    // Guards the golden case itself: a payload list that leaves words out fails here instead of
    // passing with part of the message unchecked.
    ASSERT_EQ(static_cast<i32>(g.payload.size()) * 4, g.total - NET_HEADER_SIZE);
    for (size_t w = 0; w < g.payload.size(); ++w)
        EXPECT_EQ(net_get_i32(m.data() + NET_HEADER_SIZE + 4 * w), g.payload[w]) << "payload word " << w;
}

// Two counters share one word, kills in the high half and vehicle_kills in the low: 3 and 2 give
// 196610.
constexpr i32 KILLS = 3 << 16 | 2;
// The low 24 bits count messages and the byte above is the sender's slot + 1, so slot 0 still
// gives a nonzero sequence, 0x01000001.
constexpr i32 FIRST_SEQUENCE = 1 | 1 << 24;  // serial 1 from slot 0

// The expected rows and definition numbers are read from `w` when the list is built, before the
// loops rebuild the fixture. They stay right only because SetUp hands out the same numbers each
// time. The senders take the fixture as an argument and see its current state.
std::vector<Golden> golden_cases(const GameSenders& w) {
    return {
        {"removal of a live object", [](GameSenders&) { net_send_object_removed(A_ID); }, NET_MSG_OBJECT_REMOVED,
         TICK, 8, 56, {A_ID, SUPPLY}},
        {"removal of a dead object goes 4 ticks late",
         [](GameSenders& w) {
             // Turning the object neutral is how this case makes it dead. Its message is stamped
             // tick 124 instead of 120, but still carries this side's supply.
             placement_table[w.b].side = SIDE_NEUTRAL;
             net_send_object_removed(B_ID);
         },
         NET_MSG_OBJECT_REMOVED, TICK + 4, 8, 56, {B_ID, SUPPLY}},
        {"creation",
         [](GameSenders& w) {
             // These two fields are not arguments of the sender. It takes them from spawn_context,
             // and they come out as payload words 10 and 9.
             spawn_context.group_key = 77;
             spawn_context.word_a = 0x01000002;
             net_send_object_created(w.tank, 100, 200, 1024, 12, w.a, 1);
         },
         NET_MSG_OBJECT_CREATED, TICK, 60, 108,
         {w.tank, 100, 200, 1024, 12, A_ID, 1, ai_state_index_of(ai_state_nearest_object_probe), 4, 0x01000002, 77, 0,
          OWN, w.a, 0}},
        {"order", [](GameSenders& w) { net_send_unit_order(w.a, 640, 480, w.b, ORDER_MOVE); }, NET_MSG_UNIT_ORDER,
         TICK, 80, 128,
         {A_ID, 640, 480, B_ID, ORDER_MOVE, 6, 0, SUPPLY, bits(100.5f), bits(200.25f), 1024, 2048, 12, SIDE_OWN, KILLS,
          10, 600, 400, 0, 0}},
        {"damage", [](GameSenders& w) { net_send_damage_event(w.a, 40, 3, B_ID, w.b, 500, 520); }, NET_MSG_DAMAGE,
         TICK, 36, 84, {A_ID, 40, 3, B_ID, B_ID, 500, 520, 60, 7 << 16 | 2}},
        {"object state", [](GameSenders& w) { net_send_object_state(w.a); }, NET_MSG_OBJECT_STATE, TICK, 76, 124,
         {A_ID, 0, B_ID, 0, 0, ai_state_index_of(ai_state_nearest_object_probe), 100, 200, 1024, 2048, 12, 110, 210,
          120, 220, C_ID, 0, 1, 180}},
        {"aimed fire", [](GameSenders& w) { net_send_aimed_fire(w.a); }, NET_MSG_AIMED_FIRE, TICK, 80, 128,
         {A_ID, B_ID, 300, 400, 4, 7, 1, 0, 100, 200, 1024, 2048, 12, 0, KILLS, 0, 0, 0, 0, 0}},
        {"counter", [](GameSenders& w) { net_send_object_counter(w.a, -2); }, NET_MSG_OBJECT_COUNTER, TICK, 16, 64,
         {A_ID, -2, 0, 0}},
        {"one event, flushed",
         [](GameSenders& w) {
             // The event reaches the transport only through the flush that follows. Its payload is
             // a count and then nine words per event, so one event makes 4 + 36 = 40 bytes.
             net_queue_object_event(w.a, w.b, 1);
             net_flush_object_events();
         },
         NET_MSG_OBJECT_EVENTS, TICK, 40, 88,
         {1, A_ID, B_ID, 1, 5, 9, bits(100.5f), bits(200.25f), 1024, 2048}},
        {"area removal", [](GameSenders& w) { net_send_area_removal(w.a, 100, 200, 8); }, NET_MSG_AREA_REMOVAL, TICK,
         16, 64, {w.tank, 8, 100, 200}},
        {"pad claim: the pad first, then its claimer", [](GameSenders& w) { net_send_attack_pair(w.a, w.c); },
         NET_MSG_ATTACK_PAIR, TICK, 16, 64, {C_ID, A_ID, 0, 0}},
        {"re-key", [](GameSenders&) { net_send_rekey_object(A_ID, 0x01000020); }, NET_MSG_REKEY_OBJECT, TICK, 12, 60,
         {A_ID, 0x01000020, 0}},
        {"mode", [](GameSenders& w) { net_send_object_mode(w.b); }, NET_MSG_OBJECT_MODE, TICK, 8, 56, {B_ID, 0}},
        {"path",
         [](GameSenders&) {
             const i32 points[] = {3, 4, 5, 6};
             net_send_path(points, 2, 17);
         },
         NET_MSG_PATH, TICK, 24, 72, {2, 17, 3, 4, 5, 6}},
        {"weapon fired carries the projectile's id",
         [](GameSenders& w) {
             // The sender takes the projectile's id from this global, not from an argument; it
             // lands in the fifth payload word.
             pending_launch_id = 0x01000040;
             net_send_weapon_fired(w.a);
         },
         NET_MSG_WEAPON_FIRED, TICK, 24, 72, {A_ID, B_ID, 300, 400, 0x01000040, 0}},
        {"package",
         [](GameSenders& w) {
             // The message has four places for ids and four for rows whatever the count. Two
             // members fill the first two of each, and the rest go out as zeros.
             spawn_package_list = SpawnList{};
             spawn_package_list.count = 2;
             spawn_package_list.ids[0] = 0x01000030;
             spawn_package_list.ids[1] = 0x01000031;
             spawn_package_list.rows[0] = 300;
             spawn_package_list.rows[1] = 301;
             net_send_package_spawned(5, 700, 800, w.a);
         },
         NET_MSG_PACKAGE_SPAWNED, TICK, 48, 96, {5, 700, 800, A_ID, 0x01000030, 0x01000031, 0, 0, 300, 301, 0, 0}},
    };
}

TEST_F(GameSenders, EachSenderPutsItsGoldenBytesOnTheWire) {
    for (const Golden& g : golden_cases(*this)) {
        SCOPED_TRACE(g.name);
        // A fresh world and transport for each case. The transport reset restarts the serial,
        // which is why each case can expect FIRST_SEQUENCE.
        TearDown();
        SetUp();
        g.send(*this);
        const auto messages = flushed();
        ASSERT_EQ(messages.size(), 1u);
        expect_message(messages[0], g, FIRST_SEQUENCE);
    }
}

TEST_F(GameSenders, NothingIsSentWithTheNetworkOff) {
    for (const Golden& g : golden_cases(*this)) {
        SCOPED_TRACE(g.name);
        TearDown();
        SetUp();
        net_state = NET_STATE_OFF;
        g.send(*this);
        // The state goes back to host before the flush. With the network still off, a message
        // wrongly left in the queue might stay there unseen.
        net_state = NET_STATE_HOST;
        EXPECT_TRUE(flushed().empty());
        EXPECT_EQ(net_resend_list_count(), 0);
    }
    // Events queued while it was off do not leave later either.
    net_state = NET_STATE_OFF;
    net_queue_object_event(a, b, 1);
    net_state = NET_STATE_HOST;
    net_flush_object_events();
    EXPECT_TRUE(flushed().empty());
}

TEST_F(GameSenders, SequenceIdsOnlyFromTickFour) {
    const struct {
        i32 tick;
        bool reliable;
    } cases[] = {{0, false}, {3, false}, {4, true}, {TICK, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tick);
        // Restarts the serial, so that both reliable cases expect the same first sequence. Ticks 0
        // and 3 give sequence 0, ticks 4 and 120 a real one.
        net_transport_reset();
        simulation_tick = c.tick;
        net_send_object_mode(a);
        const auto messages = flushed();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(net_get_i32(messages[0].data() + NET_AT_SEQUENCE), c.reliable ? FIRST_SEQUENCE : 0);
        EXPECT_EQ(net_get_i32(messages[0].data() + NET_AT_TICK), c.tick);
    }
}

TEST_F(GameSenders, APatrolOrderCarriesItsPathZeroedPastItsEnd) {
    std::memset(hud_patrol_path_table[0], 0, sizeof hud_patrol_path_table[0]);
    const i32 path[][2] = {{10, 20}, {30, 40}, {50, 60}};
    std::memcpy(hud_patrol_path_table[0], path, sizeof path);
    hud_patrol_path_table[0][5][0] = 999;  // past the (0, 0) that ends it
    // For a patrol the x argument is a path number counted from 1, so 1 names row 0 of the path
    // table filled above.
    net_send_unit_order(a, 1, 0, 0, ORDER_PATROL);
    const auto messages = flushed();
    ASSERT_EQ(messages.size(), 1u);
    const std::vector<u8>& m = messages[0];
    // 48 bytes of header, 80 of order and 128 of path, which is 16 points of two words. The stated
    // payload length leaves the path out; only the total counts it.
    ASSERT_EQ(m.size(), 256u);
    EXPECT_EQ(net_get_i32(m.data() + NET_AT_PAYLOAD_LENGTH), 80);
    EXPECT_EQ(net_get_i32(m.data() + NET_AT_TOTAL_LENGTH), 256);
    const u8* p = m.data() + NET_HEADER_SIZE + NET_UNIT_ORDER_PAYLOAD;
    for (i32 i = 0; i < NET_PATROL_PATH_POINTS; ++i) {
        const i32 x = i < 3 ? path[i][0] : 0, y = i < 3 ? path[i][1] : 0;
        EXPECT_EQ(net_get_i32(p + 8 * i), x) << i;
        EXPECT_EQ(net_get_i32(p + 8 * i + 4), y) << i;
    }
    // A patrol without a path number sends no path.
    net_send_unit_order(a, 0, 0, 0, ORDER_PATROL);
    const auto plain = flushed();
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].size(), 128u);
}

TEST_F(GameSenders, ARallyOrderForAPlaneNamesItsAirPark) {
    const i32 park = unit(PARK_ID, 700.0f, 500.0f, SIDE_OWN, park_def);
    // The case depends on the park's altitude being below zero, so it is checked before the order
    // is given.
    ASSERT_LT(placement_table[park].altitude, 0);
    object_table[a].mode_byte = MODE_PLANE;
    // No target is passed and the point is 10 units off the park on each axis, so the id in the
    // message must come from a search near the point.
    net_send_unit_order(a, 690, 510, 0, ORDER_TO_RALLY_POINT);
    const auto messages = flushed();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(net_get_i32(messages[0].data() + NET_HEADER_SIZE + 12), PARK_ID);
    // The second point goes with it, set to the order point first.
    EXPECT_EQ(net_get_i32(messages[0].data() + NET_HEADER_SIZE + 64), 690);
    EXPECT_EQ(net_get_i32(messages[0].data() + NET_HEADER_SIZE + 68), 510);
    EXPECT_EQ(object_table[a].dest_x, 690);
    EXPECT_EQ(object_table[a].aim_y, 510);

    // Anything but a plane names its target.
    object_table[a].mode_byte = 0;
    net_send_unit_order(a, 690, 510, b, ORDER_TO_RALLY_POINT);
    const auto other = flushed();
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(net_get_i32(other[0].data() + NET_HEADER_SIZE + 12), B_ID);
}

TEST_F(GameSenders, AnOrderRunsHereWhetherOrNotItIsSent) {
    const struct {
        const char* name;
        i32 state;
        i32 recording;
        size_t messages;
    } cases[] = {
        {"network game", NET_STATE_HOST, 0, 1},
        {"network off", NET_STATE_OFF, 0, 0},
        {"group order being recorded", NET_STATE_HOST, 1, 0},
    };
    // Neither dropping by parachute nor aboard, so the order is not queued.
    object_table[a].dropping = 0;
    object_table[a].carrier = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        obj_reset_command_lists();
        // Set to a value no list has, so that the check after the order shows that this order
        // started one.
        order_started_list = -1;
        net_state = c.state;
        net_recording_group_order = c.recording;
        // The fake clock stands at 5000, so a stamp of 12345 can't be mistaken for a new one. The
        // stamp changes only in the case that sends.
        const u32 stamped = net_unit_update_ms[a] = 12345;
        net_send_unit_order(a, 640, 480, 0, ORDER_MOVE);
        net_state = NET_STATE_HOST;
        net_recording_group_order = 0;
        EXPECT_EQ(flushed().size(), c.messages);
        ASSERT_GE(order_started_list, 0);
        EXPECT_EQ(command_list_table[order_started_list].entries[0][0].x, 640);
        EXPECT_EQ(net_unit_update_ms[a] != stamped, c.messages == 1);
    }
}

TEST_F(GameSenders, OnlyOwnNewObjectsAreAnnouncedOnCreation) {
    const struct {
        const char* name;
        i32 effect;
        i32 mode;
        u8 side;
        size_t messages;
    } cases[] = {
        {"own unit", 0, SPAWN_NORMAL, SIDE_OWN, 1},
        {"effect", SPAWN_EFFECT, SPAWN_NORMAL, SIDE_OWN, 0},
        {"package member", 0, SPAWN_PACKAGE, SIDE_OWN, 0},
        {"another machine's unit", 0, SPAWN_NORMAL, SIDE_OTHER, 0},
        {"neutral object", 0, SPAWN_NORMAL, SIDE_NEUTRAL, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        spawn_context = SpawnContext{};
        spawn_context.effect_flag = c.effect;
        spawn_context.net_mode = c.mode;
        // Nothing calls the sender here: obj_spawn announces the object itself, or keeps quiet, by
        // the side and the spawn context.
        const i32 row = obj_spawn(tank, 900, 900, 0, nullptr, 0, c.side);
        ASSERT_GT(row, 0);
        const auto messages = flushed();
        ASSERT_EQ(messages.size(), c.messages);
        if (c.messages == 0) continue;
        const u8* p = messages[0].data() + NET_HEADER_SIZE;
        // Byte offsets into the creation payload: word 5 is the new object's id, word 6 its owner
        // and word 13 its row on this machine.
        EXPECT_EQ(net_get_i32(p + 20), object_table[row].id);
        EXPECT_NE(object_table[row].id, 0);
        EXPECT_EQ(net_get_i32(p + 24), 1);  // owner slot + 1
        EXPECT_EQ(net_get_i32(p + 52), row);
    }
    // A replayed creation of a message received is never announced again,
    // nor is a package's member spawned for one.
    for (i32 mode : {SPAWN_REMOTE, SPAWN_REMOTE_PACKAGE}) {
        spawn_context = SpawnContext{};
        spawn_context.net_mode = mode;
        net_send_object_created(tank, 1, 2, 0, 0, a, 1);
        EXPECT_TRUE(flushed().empty()) << mode;
    }
}

TEST_F(GameSenders, RemovalOfAnIdNoRowHoldsSendsNothing) {
    net_send_object_removed(0x01000777);
    net_send_object_removed(0);
    EXPECT_TRUE(flushed().empty());
}

TEST_F(GameSenders, EventsGoInBatchesOfTwentyAndTheirTargetsAreNamed) {
    for (i32 i = 0; i < NET_OBJECT_EVENTS_MAX; ++i) net_queue_object_event(a, b, 2);
    // flushed() empties the transport's queue, not the event batch, so a full batch of twenty
    // still waits for net_flush_object_events.
    EXPECT_TRUE(flushed().empty()) << "twenty wait for the frame's flush";
    net_queue_object_event(a, b, 4);  // the 21st sends the twenty first
    auto messages = flushed();
    ASSERT_EQ(messages.size(), 1u);
    // 48 bytes of header, 4 of count and 36 per event, 772 in all.
    EXPECT_EQ(messages[0].size(), 36u * 20 + 52);
    EXPECT_EQ(net_get_i32(messages[0].data() + NET_HEADER_SIZE), 20);
    EXPECT_EQ(net_get_i32(messages[0].data() + NET_AT_PAYLOAD_LENGTH), 36 * 20 + 4);

    const i32 m = unit(0x02000044, 10.0f, 10.0f, SIDE_OTHER, missile);
    net_queue_object_event(a, m, 1);   // a missile is named as no target
    net_queue_object_event(a, 0, 5);   // no target
    net_flush_object_events();
    messages = flushed();
    ASSERT_EQ(messages.size(), 1u);
    const u8* p = messages[0].data() + NET_HEADER_SIZE;
    // The three are the 21st event from above and the two just queued. Event i starts at 4 + 36 *
    // i, with its target 4 bytes in and its kind 8 bytes in.
    ASSERT_EQ(net_get_i32(p), 3);
    EXPECT_EQ(net_get_i32(p + 4 + 4), B_ID);
    EXPECT_EQ(net_get_i32(p + 4 + 8), 4);
    EXPECT_EQ(net_get_i32(p + 4 + 36 + 4), 0);
    EXPECT_EQ(net_get_i32(p + 4 + 72 + 4), 0);
    EXPECT_EQ(net_get_i32(p + 4 + 72 + 8), 5);
    // An empty batch sends nothing.
    net_flush_object_events();
    EXPECT_TRUE(flushed().empty());
}

TEST_F(GameSenders, APathGoesOnlyWhenItFitsAMessage) {
    // Sized for one point more than the limit, two words each, so the refused call has real memory
    // behind it as well.
    std::vector<i32> points(2 * (NET_PATH_MAX_POINTS + 1), 7);
    net_send_path(points.data(), NET_PATH_MAX_POINTS + 1, 3);
    EXPECT_TRUE(flushed().empty());
    net_send_path(points.data(), NET_PATH_MAX_POINTS, 3);
    const auto messages = flushed();
    ASSERT_EQ(messages.size(), 1u);
    // The 56 bytes are the header plus two words, the point count and the path number; each point
    // adds 8.
    EXPECT_EQ(messages[0].size(), static_cast<size_t>(8 * NET_PATH_MAX_POINTS + 56));
    EXPECT_EQ(net_get_i32(messages[0].data() + NET_HEADER_SIZE + 4), 3);
}

}  // namespace

}  // namespace game_senders_test_cpp
