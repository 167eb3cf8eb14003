// Received game messages: when they take effect, what waits for its tick or
// its object, and what a machine may tell the others at all. Messages are
// built with their codecs; forged fields are written at their offsets.
#include "net/game_execute.h"

#include <cmath>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ai/damage.h"
#include "ai/launchers.h"
#include "ai/pad_claims.h"
#include "ai/sight.h"
#include "ai/state_codes.h"
#include "map/path_store.h"
#include "net/game_messages.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "support/net_peer.h"
#include "support/scenario.h"
#include "sim/armour_classes.h"
#include "sim/blast.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/order_codes.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "sim/weapons.h"
#include "ui/package_table.h"
#include "ui/packages.h"

namespace game_execute_test_cpp {

namespace {

// Slot s has player id 1000 + s, so a slot passed where an id belongs shows up as a wrong value.
// The origin, destination and creator fields hold these ids; the owner field of a creation holds
// slot + 1 instead.
constexpr i32 PLAYER_ID[NET_MAX_PLAYERS] = {1000, 1001, 1002, 1003};
constexpr i32 HOST = 0;  // slots
constexpr i32 CLIENT = 1;
constexpr i32 OTHER = 2;
// Written over a message's origin once it is built, to show that a sender missing from
// net_player_id_table is not obeyed.
constexpr i32 STRANGER_ID = 5555;  // a player with no slot

// An id as the machine in `slot` gives it out.
i32 id_of(i32 slot, i32 serial) { return static_cast<i32>(OBJ_ID_BASE | (1u << (24 + slot)) | static_cast<u32>(serial)); }

// One raw message: an encoded header followed by a payload of zeros. The setters return the
// message itself, so a test can chain them and end with execute(), or pass the result on to be
// copied. They alter bytes after encoding, which lets a test put in values that the codec's caller
// would not normally send.
struct Message {
    std::vector<u8> bytes;
    // Both lengths in the header agree with the buffer at first, and the sequence id stays 0,
    // which marks the message as unreliable. The destination is the host's id even in tests where
    // a client executes the message.
    Message(i32 type, i32 origin, i32 tick, i32 payload_bytes) : bytes(NET_HEADER_SIZE + payload_bytes, 0) {
        NetMessageHeader h{};
        h.tick = tick;
        h.type = type;
        h.origin = origin;
        h.destination = PLAYER_ID[HOST];
        h.payload_length = payload_bytes;
        h.total_length = NET_HEADER_SIZE + payload_bytes;
        net_encode_header(h, bytes.data());
    }
    // The offset counts from the start of the payload, not of the message: at(0, v) writes at byte
    // NET_HEADER_SIZE. The buffer does not grow, so offset + 4 must lie within the payload size
    // given to the constructor.
    Message& at(i32 offset, i32 value) {
        net_put_i32(bytes.data() + NET_HEADER_SIZE + offset, value);
        return *this;
    }
    // The float travels as its bit pattern in an integer field. memcpy takes the bits unchanged,
    // where a cast would convert 250.0f to the integer 250.
    Message& at_float(i32 offset, f32 value) {
        u32 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return at(offset, static_cast<i32>(bits));
    }
    // Changes the claimed length alone. The buffer and the header's payload length stay as they
    // were, so the message can claim more or less than it holds.
    Message& total_length(i32 length) {
        net_put_i32(bytes.data() + 40, length);
        return *this;
    }
    // Plays the message as if it had just been received into the shared block, skipping the
    // transport layer. The block is zeroed first, so a short message is followed by zeros and not
    // by the tail of the one before it; the copy is capped, since a test may build a message
    // larger than the block.
    void execute() const {
        std::memset(net_message_block, 0, NET_MESSAGE_BLOCK_SIZE);
        std::memcpy(net_message_block, bytes.data(), bytes.size() < NET_MESSAGE_BLOCK_SIZE ? bytes.size() : NET_MESSAGE_BLOCK_SIZE);
        net_execute_message();
    }
};

// A message built with its type's codec, from a player, at a tick.
template <class T>
Message encoded_at(i32 tick, i32 type, i32 origin_slot, const T& payload, i32 (*encode)(const T&, u8*)) {
    // The encoder writes into a buffer with room for the largest payload and returns the number of
    // bytes it used. Just those n bytes go into the message, so the header's payload length is the
    // true encoded size of the type.
    std::vector<u8> scratch(NET_MAX_PAYLOAD, 0);
    const i32 n = encode(payload, scratch.data());
    Message m(type, PLAYER_ID[origin_slot], tick, n);
    std::memcpy(m.bytes.data() + NET_HEADER_SIZE, scratch.data(), static_cast<size_t>(n));
    return m;
}
// Stamps the message with the tick at the moment of building, so it is due at once when executed
// straight away. A message that is to wait for a later tick needs encoded_at.
template <class T>
Message encoded(i32 type, i32 origin_slot, const T& payload, i32 (*encode)(const T&, u8*)) {
    return encoded_at(simulation_tick, type, origin_slot, payload, encode);
}

// A well-formed creation: origin, creator and owner all name the same slot. The id is passed
// separately, so a caller can give one that belongs to a different slot. A row_hint of 0 names no
// particular row.
Message creation(i32 slot, i32 def, i32 x, i32 y, i32 id, i32 row_hint = 0) {
    NetObjectCreated c;
    c.def = def;
    c.x = x;
    c.y = y;
    c.id = id;
    c.owner = slot + 1;
    c.creator_player_id = PLAYER_ID[slot];
    c.creator_row = row_hint;
    return encoded(NET_MSG_OBJECT_CREATED, slot, c, net_encode_object_created);
}

// The move target is the same in all these orders; what the tests watch is placed_x. Carrying out
// an order puts the unit at its placement, so a value used once, such as 333, shows whether that
// very order ran.
Message order(i32 origin_slot, i32 tick, i32 unit_id, f32 placed_x) {
    NetUnitOrder o;
    o.unit_id = unit_id;
    o.x = o.y = 400;
    o.code = ORDER_MOVE;
    o.placement_x = placed_x;
    o.placement_y = 200.0f;
    o.side = SIDE_OTHER;
    o.second_x = o.second_y = 400;
    return encoded_at(tick, NET_MSG_UNIT_ORDER, origin_slot, o, net_encode_unit_order);
}

// Everything a message could change: both tables, the pad claims and the
// stored paths, besides the digest the scenario tests use.
struct WorldSnapshot {
    u64 digest;
    i32 count;
    std::vector<u8> objects, placements, claims;
    std::vector<i32> paths;
    i32 deferred;
    // Copies the raw bytes of the used rows, so even a change to a field the digest might not
    // cover is noticed. The deferred count is part of the snapshot: a message that was put aside
    // to wait, though it has touched no object yet, also counts as a change.
    static WorldSnapshot take() {
        WorldSnapshot s;
        s.digest = Scenario::digest();
        s.count = object_count;
        const u8* o = reinterpret_cast<const u8*>(object_table);
        const u8* p = reinterpret_cast<const u8*>(placement_table);
        s.objects.assign(o, o + sizeof(ObjectRecord) * obj_used_rows());
        s.placements.assign(p, p + sizeof(PlacementRecord) * obj_used_rows());
        const u8* c = reinterpret_cast<const u8*>(&pad_claim_table);
        s.claims.assign(c, c + sizeof pad_claim_table);
        // An empty slot is noted as -1, which sets it apart from a stored path whatever its
        // length. The points are not recorded, so a path replaced by another of equal length would
        // compare equal.
        for (const StoredPath* sp : stored_path_table) s.paths.push_back(sp ? sp->count : -1);
        s.deferred = net_deferred_message_count();
        return s;
    }
    // Comparing the vectors also compares their sizes, so a snapshot with one more used row
    // differs before any byte is looked at.
    bool operator==(const WorldSnapshot& o) const {
        return digest == o.digest && count == o.count && objects == o.objects && placements == o.placements &&
               claims == o.claims && paths == o.paths && deferred == o.deferred;
    }
};

// Runs received messages against a small real world on one machine that can take any player's
// part. A test makes the other machines' units with remote_unit, picks its own role with become,
// executes a message, and steps the waiting ones with replay_frames. Tables, tick and role are
// globals, which is why SetUp and TearDown set and clear them by hand.
struct NetGameExecute : ::testing::Test {
    Scenario world{7};
    // Definition indexes, as add_def returns them; they go straight into the def field of
    // creations and area removals.
    i32 tank = 0, mine = 0, barrier = 0, park = 0;

    // Four players are seated and this machine starts as the host. Tick 200 is well past the first
    // five steps, in which messages do not wait for their tick, so the waiting rules hold from the
    // start. The deferred queue is emptied because the tests compare its exact count.
    void SetUp() override {
        world.flat_map(16, 16, 0);
        tank = world.add_def(1, "Tank", DEF_TYPE_LAND, 2.0f);
        mine = world.add_def(2, "Mine", DEF_TYPE_MORALE, 0.0f, ARMOR_HIDDEN_MINE);
        barrier = world.add_def(3, "Wire", DEF_TYPE_BARRIER, 0.0f);
        park = world.add_def(4, "Park", DEF_TYPE_BUILDING, 0.0f, ARMOR_AIR_PARK);
        for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) net_player_id_table[s] = PLAYER_ID[s];
        become(HOST);
        mission_started_networked = 1;
        simulation_tick = 200;
        net_free_deferred_messages();
    }
    // What the tests put into globals would otherwise reach the next one: packages added by
    // tank_package, messages still waiting, and stored paths.
    void TearDown() override {
        hud_reset_package_tables();
        net_free_deferred_messages();
        simulation_tick = 0;
        net_host_player_id = 0;
        mission_started_networked = 0;
        path_free_all();
    }
    // Changes who this machine is and leaves the world alone. A test can therefore create units as
    // the host and then go on as a client with the same rows. Slot 0 is the host throughout; any
    // other slot makes a client.
    static void become(i32 slot) {
        net_local_player_id = PLAYER_ID[slot];
        net_host_player_id = PLAYER_ID[HOST];
        net_state = slot == HOST ? NET_STATE_HOST : NET_STATE_CLIENT;
    }
    // A unit of another machine, made here as its creation message makes it.
    i32 remote_unit(i32 slot, i32 def, i32 x, i32 y, i32 serial) {
        // The serial must be new for its slot, since a creation with a known id makes nothing and
        // the old row would be returned. The slot must also differ from the machine's present
        // role, because a machine does not execute its own creation. For slot 1 and serial 1 the
        // id has bit 25 set over the base, with 1 in the low bits.
        const i32 id = id_of(slot, serial);
        creation(slot, def, x, y, id).execute();
        const i32 row = obj_find_by_id(id);
        EXPECT_GT(row, 0) << "unit " << serial << " of slot " << slot;
        return row;
    }
    // Each pass gives the waiting messages another try, as one frame would. The simulation tick
    // does not move, so a test decides for itself when a stamped message falls due.
    static void replay_frames(i32 n) {
        for (i32 i = 0; i < n; ++i) net_run_local_command_queue();
    }
    // A package of a leading tank and `members` tanks behind it.
    static i32 tank_package(i32 members) {
        // The new package takes the next free index. The leader counts as a unit of its own:
        // tank_package(2) makes three units and tank_package(5) makes six.
        const i32 index = package_count++;
        Package& p = package_table[index];
        p = Package{};
        std::snprintf(p.name, sizeof p.name, "Column");
        p.entry_count = 2;
        const i32 counts[2] = {1, members};
        const i32 roles[2] = {PACKAGE_ROLE_PRIMARY, PACKAGE_ROLE_SUBORDINATE};
        for (i32 e = 0; e < 2; ++e) {
            PackageEntry& pe = p.entries[e];
            std::snprintf(pe.unit, sizeof pe.unit, "Tank");
            pe.count = counts[e];
            pe.role = roles[e];
            pe.order = ORDER_ATTACK;
            // The entry names its unit by text and starts with no definition; the resolve call
            // after the loop must run before the package can be spawned.
            pe.def = -1;
        }
        hud_resolve_package_entries();
        return index;
    }
};

// One order stamped 120 is tried from both sides of its tick: at 118 it has to wait, at 125 it
// runs on arrival. Each order carries its own placement, so the x that is read tells which of them
// ran last.
TEST_F(NetGameExecute, AnOrderWaitsForItsTickAndRunsAtOnceWhenItIsPast) {
    const i32 row = remote_unit(CLIENT, tank, 200, 200, 1);
    const i32 id = object_table[row].id;
    simulation_tick = 118;
    order(CLIENT, 120, id, 333.0f).execute();
    EXPECT_EQ(placement_table[row].x, 200.0f) << "not before its tick";
    EXPECT_EQ(net_deferred_message_count(), 1);
    // Waiting for a tick never uses up the tries.
    for (i32 frame = 0; frame < 15; ++frame) replay_frames(1);
    // Fifteen frames are more than the ten tries an order gets while its unit is missing, so an
    // order that is still queued here was not counted down.
    EXPECT_EQ(net_deferred_message_count(), 1);
    EXPECT_EQ(placement_table[row].x, 200.0f);
    simulation_tick = 120;
    replay_frames(1);
    EXPECT_EQ(placement_table[row].x, 333.0f) << "carried out when the tick is reached";
    EXPECT_EQ(net_deferred_message_count(), 0);

    simulation_tick = 125;
    order(CLIENT, 120, id, 444.0f).execute();
    EXPECT_EQ(placement_table[row].x, 444.0f) << "a machine already past the tick runs it on arrival";
    EXPECT_EQ(net_deferred_message_count(), 0);

    // Before the mission's fifth step nothing waits for its tick.
    simulation_tick = 3;
    order(CLIENT, 9, id, 555.0f).execute();
    EXPECT_EQ(placement_table[row].x, 555.0f);
}

// With four players, a message from slot 1 that reaches the host goes on to slots 2 and 3, hence
// two copies. Relaying happens on arrival and not when the order is carried out, so the other
// clients get it in time for the same tick.
TEST_F(NetGameExecute, TheHostRelaysAtOnceWhatWaitsHereButNothingItRefuses) {
    const i32 row = remote_unit(CLIENT, tank, 200, 200, 1);
    // Executing the creation in remote_unit can queue relays of its own; they are dropped so that
    // the counts below belong to the orders.
    net_clear_send_queue();
    order(CLIENT, simulation_tick + 10, object_table[row].id, 333.0f).execute();
    EXPECT_EQ(net_send_queue_count(), 2) << "one copy for each other client, while it waits here";
    EXPECT_EQ(net_deferred_message_count(), 1);
    replay_frames(3);
    EXPECT_EQ(net_send_queue_count(), 2) << "a waiting message is relayed once";
    // The sender is CLIENT while the id carries OTHER's bit. The permission check comes before the
    // relay, so the count stays at 2.
    order(CLIENT, simulation_tick, id_of(OTHER, 3), 333.0f).execute();
    EXPECT_EQ(net_send_queue_count(), 2) << "an order for another's unit goes nowhere";
    net_clear_send_queue();
}

// Arrival is the first of ten tries and each replayed frame is one more. With 8 frames before the
// creation, nine tries are spent and the tenth finds the unit. With 9 frames all ten are gone, and
// the order has been dropped by the time the unit exists.
TEST_F(NetGameExecute, AnOrderBeforeItsUnitWaitsTenFrames) {
    const struct {
        const char* what;
        i32 frames_before_creation;
        bool carried_out;
    } cases[] = {
        {"the unit comes after 5 frames", 5, true},
        {"the unit comes after 8 frames", 8, true},
        {"the unit comes after 9 frames: the order's last try is gone", 9, false},
        {"the unit comes after 12 frames", 12, false},
    };
    // A fresh id per case keeps the unit made in an earlier case from answering the next order.
    i32 serial = 10;
    for (const auto& c : cases) {
        const i32 id = id_of(CLIENT, ++serial);
        order(CLIENT, simulation_tick, id, 321.0f).execute();
        EXPECT_EQ(net_deferred_message_count(), 1) << c.what;
        replay_frames(c.frames_before_creation);
        creation(CLIENT, tank, 200, 200, id).execute();
        replay_frames(1);
        const i32 row = obj_find_by_id(id);
        ASSERT_GT(row, 0) << c.what;
        // The creation places the unit at x 200, so 321 can have come from the order alone. The
        // queue must be empty in both outcomes, either because the order ran or because it was
        // given up.
        EXPECT_EQ(placement_table[row].x == 321.0f, c.carried_out) << c.what;
        EXPECT_EQ(net_deferred_message_count(), 0) << c.what;
    }
}

TEST_F(NetGameExecute, CreationTakesTheSendersIdAndRowOnce) {
    const i32 id = id_of(OTHER, 5);
    // A row 44 places into the block of OTHER's owner number. Landing there by picking the first
    // free row is unlikely, so a match means the hint was followed.
    const i32 hint = obj_block_first_row(OTHER + 1) + 44;
    creation(OTHER, tank, 300, 320, id, hint).execute();
    EXPECT_EQ(obj_find_by_id(id), hint) << "the client's row, free here";
    EXPECT_EQ(object_table[hint].owner, OTHER + 1);
    EXPECT_EQ(placement_table[hint].side, SIDE_OTHER);
    EXPECT_EQ(placement_table[hint].x, 300.0f);

    // A resent or relayed copy makes nothing more.
    const WorldSnapshot before = WorldSnapshot::take();
    // The copy names the next row on purpose. If the id were not recognised first, a second unit
    // would appear there and the snapshots would differ.
    creation(OTHER, tank, 300, 320, id, hint + 1).execute();
    EXPECT_TRUE(before == WorldSnapshot::take());


    // A client sees the host's creation as another side's, its own as its own.
    become(CLIENT);
    const i32 mine_id = id_of(CLIENT, 9);
    creation(HOST, tank, 100, 100, id_of(HOST, 9)).execute();
    Message own = creation(CLIENT, tank, 120, 100, mine_id);
    // A copy of the client's own creation coming back is never executed.
    own.execute();
    EXPECT_EQ(obj_find_by_id(mine_id), 0);
    // A side is relative to the machine that looks: the host's unit is SIDE_OTHER on this client,
    // just as the client's unit was SIDE_OTHER on the host above.
    EXPECT_EQ(placement_table[obj_find_by_id(id_of(HOST, 9))].side, SIDE_OTHER);
}

// The removal is stamped 204 while the tick is 200. It must still be waiting at 203 and take
// effect at 204, so that the machines drop the object at the same step.
TEST_F(NetGameExecute, RemovalStampedFourTicksOnWaitsForThatTick) {
    const i32 row = remote_unit(CLIENT, tank, 200, 200, 1);
    const i32 id = object_table[row].id;
    placement_table[row].side = SIDE_NEUTRAL;  // the sender's dead object
    Message m(NET_MSG_OBJECT_REMOVED, PLAYER_ID[CLIENT], simulation_tick + 4, 8);
    m.at(0, id).execute();
    EXPECT_NE(object_table[row].process, obj_state_end);
    simulation_tick += 3;
    replay_frames(1);
    EXPECT_NE(object_table[row].process, obj_state_end);
    simulation_tick += 1;
    replay_frames(1);
    // Either outcome counts as removed: the row has already been freed, or it is still live but
    // has been put into its end state.
    EXPECT_FALSE(obj_live_row(row) && object_table[row].process != obj_state_end) << "killed at the fourth tick";
}

// The payload is definition, range, x and y: tanks within 32 of (100, 100). An object has to pass
// on both axes separately, so the area is a square and not a circle.
TEST_F(NetGameExecute, AreaRemovalTakesWhatLiesStrictlyWithinTheRangeOnBothAxes) {
    const i32 inside = remote_unit(CLIENT, tank, 131, 68, 1);
    // The distance is cut to a whole number, not the position. 131.9 - 100 and 100 - 68.1 are both
    // 31.9 and become 31, which is below 32. Cutting the position first would turn 68.1 into 68
    // and give a distance of 32, leaving the unit out.
    placement_table[inside].x = 131.9f;
    placement_table[inside].y = 68.1f;
    const i32 edge = remote_unit(CLIENT, tank, 132, 100, 2);
    // A mine at the very centre of the area: it is spared for its definition, whatever its
    // distance.
    const i32 other_kind = remote_unit(CLIENT, mine, 100, 100, 3);
    Message m(NET_MSG_AREA_REMOVAL, PLAYER_ID[CLIENT], simulation_tick, 16);
    m.at(0, tank).at(4, 32).at(8, 100).at(12, 100).execute();
    EXPECT_EQ(object_table[inside].process, obj_state_end) << "31 and 31 after truncation";
    EXPECT_NE(object_table[edge].process, obj_state_end) << "32 is not within 32";
    EXPECT_NE(object_table[other_kind].process, obj_state_end) << "another definition";
}

// The snapshot includes the waiting messages, so the first half also shows that id 0 is dropped at
// once and not kept in the hope that such an object will appear.
TEST_F(NetGameExecute, ModeMessageStartsTheCountdownUnlessItNamesNoObject) {
    const i32 row = remote_unit(CLIENT, tank, 200, 200, 1);
    const WorldSnapshot before = WorldSnapshot::take();
    Message none(NET_MSG_OBJECT_MODE, PLAYER_ID[CLIENT], simulation_tick, 8);
    none.at(0, 0).execute();
    EXPECT_TRUE(before == WorldSnapshot::take()) << "id 0 does nothing";
    Message some(NET_MSG_OBJECT_MODE, PLAYER_ID[CLIENT], simulation_tick, 8);
    some.at(0, object_table[row].id).execute();
    EXPECT_EQ(object_table[row].self_destruct, DESIGNATION_STEPS);
}

// The order of the cases matters, since both use the same unit. The client's message comes first
// and must leave x at 200; the host's then moves it to 250.
TEST_F(NetGameExecute, OnlyTheHostsEventsMoveUnits) {
    const i32 row = remote_unit(CLIENT, tank, 200, 200, 1);
    const struct {
        const char* what;
        i32 origin_slot;
        f32 expected_x;
    } cases[] = {
        {"from the unit's own client", CLIENT, 200.0f},
        {"from the host", HOST, 250.0f},
    };
    // As slot 2 this machine is neither of the two senders, so both messages reach it as coming
    // from someone else.
    become(OTHER);
    for (const auto& c : cases) {
        Message m(NET_MSG_OBJECT_EVENTS, PLAYER_ID[c.origin_slot], simulation_tick, 4 + 36);
        // One record, starting at payload offset 4 after the count: the unit's id at 4, the
        // reaction at 12, the state counter at 20, and x and y as floats at 24 and 28.
        m.at(0, 1).at(4, object_table[row].id).at(12, REACTION_NONE).at(16, 7).at(20, 3);
        m.at_float(24, 250.0f).at_float(28, 260.0f);
        m.execute();
        EXPECT_EQ(placement_table[row].x, c.expected_x) << c.what;
        EXPECT_EQ(object_table[row].state_counter, 3) << c.what << ": the counters follow either way";
    }
}

// Each message a machine may not send: refused whole, the world as it was.
TEST_F(NetGameExecute, ForgedOrMalformedMessagesChangeNothing) {
    // Spawned directly and not by message, so it gets an id of the machine that runs the test,
    // here the host. The assertion below makes sure of that, because the cases about the host's
    // unit depend on it.
    const i32 host_unit = world.spawn(tank, 150.0f, 150.0f);
    const i32 host_id = object_table[host_unit].id;
    ASSERT_TRUE(obj_id_belongs_to(host_id, HOST + 1));
    const i32 client_unit = remote_unit(CLIENT, tank, 200, 200, 1);
    const i32 client_id = object_table[client_unit].id;
    const i32 other_unit = remote_unit(OTHER, tank, 260, 200, 1);
    const i32 other_id = object_table[other_unit].id;
    const i32 client_tank_as_attacker = remote_unit(CLIENT, tank, 205, 200, 2);
    // The one mine in this world belongs to OTHER. A client's claim of mine damage or of a mine's
    // counter therefore has no mine of its own to rest on, although a mine does lie close to its
    // tank.
    const i32 other_mine = remote_unit(OTHER, mine, 202, 200, 3);
    ASSERT_GT(other_mine, 0);
    const i32 t = simulation_tick;
    const i32 c = PLAYER_ID[CLIENT], h = PLAYER_ID[HOST];

    std::vector<std::pair<std::string, Message>> cases;
    // Stores a copy, so the messages built in the short scopes below, and the temporaries that
    // at() returns references to, may go away afterwards.
    auto add = [&](const char* what, const Message& m) { cases.emplace_back(what, m); };
    {
        Message m(NET_MSG_OBJECT_REMOVED, c, t, 8);
        add("a client removes the host's unit", m.at(0, host_id));
    }
    // Payload offset 48 holds the creator's player id. The origin still says CLIENT, so the two
    // disagree.
    add("a client creates for another player", creation(CLIENT, tank, 10, 10, id_of(CLIENT, 50)).at(48, PLAYER_ID[OTHER]));
    add("a client creates under another's id", creation(CLIENT, tank, 10, 10, id_of(OTHER, 50)));
    // Valid definitions run from 0 to resource_def_count - 1, so this is the first index past the
    // end; the next case takes the other side with -1.
    add("a creation past the definitions", creation(CLIENT, tank, 10, 10, id_of(CLIENT, 51)).at(0, resource_def_count));
    add("a creation of a negative definition", creation(CLIENT, tank, 10, 10, id_of(CLIENT, 52)).at(0, -1));
    // Payload offset 56 names an object that the new one is to replace, and here that object is
    // OTHER's.
    add("a client replaces another's object",
        creation(CLIENT, tank, 10, 10, id_of(CLIENT, 53)).at(56, other_id));
    add("a client orders another's unit", order(CLIENT, t, other_id, 999.0f));
    add("a client orders the host's unit", order(CLIENT, t, host_id, 999.0f));
    add("an order that puts the unit out in the void", order(HOST, t, client_id, 1e14f));
    // NaN compares false with any bound, so it needs a case apart from 1e14, which an ordinary
    // range comparison catches.
    add("an order that puts the unit nowhere", order(HOST, t, client_id, std::nanf("")));
    // The code at offset 16 is turned into a patrol, and offset 4 names path 5, which has not been
    // stored.
    add("a patrol order without its path", order(HOST, t, client_id, 999.0f).at(16, ORDER_PATROL).at(4, 5));
    {
        Message m(NET_MSG_DAMAGE, c, t, 36);
        // The attacker's id is at offset 16. Here the victim is named as its own attacker, and it
        // is a tank; the next case names the client's own tank instead.
        add("a client's damage without a mine", m.at(0, other_id).at(4, 50).at(16, other_id));
    }
    {
        Message m(NET_MSG_DAMAGE, c, t, 36);
        add("a client's damage by its own tank", m.at(0, other_id).at(4, 50).at(16, object_table[client_tank_as_attacker].id));
    }
    {
        Message m(NET_MSG_PACKAGE_SPAWNED, c, t, 48);
        add("a client's package under another's ids", m.at(0, 0).at(16, id_of(OTHER, 70)));
    }
    {
        Message m(NET_MSG_PACKAGE_SPAWNED, h, t, 48);
        // PACKAGE_MAX is the first index past the table. The permission check is also asked
        // directly here, so the refusal is seen before any spawning code could run.
        add("a package past the package table", m.at(0, PACKAGE_MAX).at(16, id_of(HOST, 71)));
        EXPECT_EQ(net_game_message_allowed(m.bytes.data()), 0);
    }
    {
        Message m(NET_MSG_OBJECT_STATE, c, t, 76);
        add("a client sets another's state", m.at(0, other_id).at(24, 5).at(28, 5));
    }
    {
        Message m(NET_MSG_AIMED_FIRE, c, t, 80);
        add("a client fires another's unit", m.at(0, other_id).at(32, 5).at(36, 5));
    }
    {
        Message m(NET_MSG_OBJECT_COUNTER, c, t, 16);
        add("a client's counter other than a mine's", m.at(0, client_id).at(4, -5));
    }
    {
        Message m(NET_MSG_OBJECT_COUNTER, c, t, 16);
        add("a client's mine counter with no mine of its own near", m.at(0, other_id).at(4, MORALE_MINE_COUNTER));
    }
    // The payload has room for all 21 records in both runs, so the length is in order and the
    // count alone is out of bounds, once too low and once too high.
    for (const i32 n : {0, 21}) {
        Message m(NET_MSG_OBJECT_EVENTS, h, t, 4 + 36 * 21);
        m.at(0, n);
        for (i32 k = 0; k < 21; ++k) m.at(4 + 36 * k, client_id).at_float(24 + 36 * k, 9.0f);
        add(n == 0 ? "events with no record" : "events with 21 records", m);
    }
    {
        Message m(NET_MSG_OBJECT_EVENTS, h, t, 4 + 36);
        // The count says 2, which would take 4 + 72 bytes, but just one record of 36 came. Its
        // state field is filled with 99, so a partial execution would show.
        add("events shorter than their count", m.at(0, 2).at(4, client_id).at(16, 99));
    }
    {
        Message m(NET_MSG_OBJECT_EVENTS, c, t, 4 + 72);
        // Records are 36 bytes long, so the second begins at offset 40 with its id, and its x is
        // at 60. The first record names the client's own unit; the one foreign record is enough to
        // have the whole message turned down.
        add("a client's events naming another's unit",
            m.at(0, 2).at(4, client_id).at(12, REACTION_NONE).at(40, other_id).at(48, REACTION_NONE).at_float(60, 9.0f));
    }
    {
        Message m(NET_MSG_OBJECT_EVENTS, h, t, 4 + 36);
        add("events that put a unit out in the void", m.at(0, 1).at(4, client_id).at_float(24, -1e14f));
    }
    {
        Message m(NET_MSG_AREA_REMOVAL, h, t, 16);
        add("an area removal of definition 0", m.at(0, 0).at(4, 1000).at(8, 200).at(12, 200));
    }
    {
        Message m(NET_MSG_AREA_REMOVAL, h, t, 16);
        add("an area removal past the definitions", m.at(0, resource_def_count).at(4, 1000));
    }
    {
        Message m(NET_MSG_UNIT_STATE_BATCH, c, t, 4);
        add("a client's unit-state batch", m.at(0, 1));
    }
    {
        Message m(NET_MSG_COUNTDOWN_END, c, t, 12);
        add("a client ends another's repair", m.at(0, other_id).at(4, other_id).at(8, 3));
    }
    {
        Message m(NET_MSG_ATTACK_PAIR, c, t, 16);
        // Offset 0 is the site and offset 4 the claimer. Owning the site does not help: the
        // claimer belongs to OTHER, and the claimer is what counts.
        add("a client claims for another's aircraft", m.at(0, client_id).at(4, other_id));
    }
    {
        Message m(NET_MSG_REKEY_OBJECT, c, t, 12);
        add("a client re-keys another's id", m.at(0, other_id).at(4, id_of(CLIENT, 77)));
    }
    {
        Message m(NET_MSG_PATH, c, t, 16);
        add("a client's path", m.at(0, 1).at(4, 3).at(8, 2).at(12, 2));
    }
    {
        Message m(NET_MSG_PATH, h, t, 8 + 8 * 639);
        // All 639 points are really there, 8 bytes each after the 8 bytes of count and slot, so
        // the number of points is what is tested and not a missing tail.
        add("a path of 639 points", m.at(0, 639).at(4, 3));
    }
    {
        Message m(NET_MSG_PATH, h, t, 16);
        add("a path under a slot past the store", m.at(0, 1).at(4, PATH_STORE_SLOTS).at(8, 2).at(12, 2));
    }
    {
        Message m(NET_MSG_PATH, h, t, 16);
        add("a path of 0 points", m.at(0, 0).at(4, 3));
    }
    {
        Message m(NET_MSG_PATH, h, t, 16);
        // Two points need 8 + 16 = 24 payload bytes and the message has 16. The second point would
        // have to be read from beyond its end.
        add("a path longer than the bytes that came", m.at(0, 2).at(4, 3).at(8, 2).at(12, 2));
    }
    {
        Message m(NET_MSG_WEAPON_FIRED, c, t, 24);
        add("a client fires another's unit", m.at(0, other_id).at(4, client_id));
    }
    {
        Message m(NET_MSG_WEAPON_FIRED, c, t, 24);
        // The shooter is the client's own, so this differs from the case before it: here the id
        // for the launched object, at offset 16, carries OTHER's bit.
        add("a client launches under another's id", m.at(0, client_id).at(4, other_id).at(16, id_of(OTHER, 80)));
    }
    add("an order from a player with no slot", order(CLIENT, t, client_id, 999.0f));
    // Header offset 8 is the origin. This edits the case added just above, so the two lines must
    // stay together with no other add between them.
    net_put_i32(cases.back().second.bytes.data() + 8, STRANGER_ID);
    add("a tick more than 1100 ahead", order(CLIENT, t + NET_TICK_LEAD_LIMIT + 1, client_id, 999.0f));
    // An order's payload takes 80 bytes; the claimed total leaves it 79. The next two cases try
    // the outer limits, one byte more than the block holds and one less than a header.
    add("an order shorter than its payload", order(CLIENT, t, client_id, 999.0f).total_length(NET_HEADER_SIZE + 79));
    add("a length past the message block", order(CLIENT, t, client_id, 999.0f).total_length(NET_MESSAGE_BLOCK_SIZE + 1));
    add("a length shorter than a header", order(CLIENT, t, client_id, 999.0f).total_length(47));
    {
        Message m(11, c, t, 80);
        add("a type never sent", m.at(0, client_id));
    }
    {
        Message m = order(CLIENT, t, client_id, 999.0f);
        // Header offset 4 set to -1 is how a message already seen is marked; the rest of the order
        // is valid and would otherwise move the unit to 999.
        net_put_i32(m.bytes.data() + 4, -1);
        add("a duplicate", m);
    }

    // Each case is compared with the world just before it. The replayed frame gives a message that
    // was put aside instead of refused its chance to act. Whatever still waits is then freed, so
    // one failing case does not make the following ones fail too.
    for (const auto& [what, m] : cases) {
        const WorldSnapshot before = WorldSnapshot::take();
        m.execute();
        replay_frames(1);
        EXPECT_TRUE(before == WorldSnapshot::take()) << what;
        net_free_deferred_messages();
    }

    // The same kinds of message from whoever may send them do take effect.
    order(CLIENT, t, client_id, 321.0f).execute();
    EXPECT_EQ(placement_table[client_unit].x, 321.0f) << "a client orders its own unit";
    // From here the machine is slot 2, so that the orders and the path of the host come from
    // another machine.
    become(OTHER);
    order(HOST, t, client_id, 322.0f).execute();
    EXPECT_EQ(placement_table[client_unit].x, 322.0f) << "the host orders anyone's";
    {
        Message m(NET_MSG_PATH, h, t, 16);
        m.at(0, 1).at(4, 3).at(8, 2).at(12, 2).execute();
        ASSERT_NE(stored_path_table[3], nullptr) << "the host's path under its slot";
        EXPECT_EQ(stored_path_table[3]->count, 1);
    }
}

// Carrier links hold the row plus one, with 0 for none, so that row 0 is not mistaken for an empty
// link. The cases build on each other: the second puts the unit aboard, and the third has to take
// it off again.
TEST_F(NetGameExecute, StateBoardsOrLeavesOnlyCarriersThatExistHere) {
    become(OTHER);
    const i32 unit = remote_unit(CLIENT, tank, 200, 200, 1);
    const i32 carrier = remote_unit(CLIENT, tank, 210, 200, 2);
    NetObjectState st;
    st.id = object_table[unit].id;
    // Sends the state the unit is already in, so that the carrier fields are what changes.
    st.state_code = ai_state_index_of(object_table[unit].process);
    st.x = 200;
    st.y = 200;
    const struct {
        const char* what;
        i32 carrier_id, boarding_id;
        i32 carrier_link, boarding_link;
    } cases[] = {
        {"a carrier id with no row here", id_of(CLIENT, 77), id_of(CLIENT, 78), 0, 0},
        {"the carrier that exists", object_table[carrier].id, object_table[carrier].id, carrier + 1, carrier + 1},
        {"out of its carrier", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        st.carrier_id = c.carrier_id;
        st.boarding_id = c.boarding_id;
        encoded(NET_MSG_OBJECT_STATE, CLIENT, st, net_encode_object_state).execute();
        EXPECT_EQ(object_table[unit].carrier, c.carrier_link) << c.what;
        EXPECT_EQ(object_table[unit].boarding_carrier, c.boarding_link) << c.what;
    }
}

// The unit is a plain tank definition switched to plane mode at altitude 50. Carrying out the
// order parks it: the site's parked field holds the plane's row itself, without the plus one used
// for carriers, and the altitude drops to 0 although the order said 50.
TEST_F(NetGameExecute, APlaneSentToItsRallyPointWaitsOnTheAirPark) {
    const i32 plane = remote_unit(CLIENT, tank, 200, 200, 1);
    object_table[plane].mode_byte = MODE_PLANE;
    placement_table[plane].altitude = 50;
    const i32 site = remote_unit(CLIENT, park, 300, 320, 2);
    NetUnitOrder o;
    o.unit_id = object_table[plane].id;
    o.x = 300;
    o.y = 320;
    o.target_id = object_table[site].id;
    o.code = ORDER_TO_RALLY_POINT;
    o.placement_x = 200.0f;
    o.placement_y = 200.0f;
    o.altitude = 50;
    encoded(NET_MSG_UNIT_ORDER, CLIENT, o, net_encode_unit_order).execute();
    EXPECT_EQ(object_table[site].parked, plane);
    EXPECT_EQ(object_table[plane].aim_x, 300);
    EXPECT_EQ(object_table[plane].aim_y, 320);
    EXPECT_EQ(placement_table[plane].altitude, 0);
}

// One path message fills two slots: the host's slot 5 with the points as sent, and another with
// the same points backwards.
TEST_F(NetGameExecute, TheHostsPathIsStoredUnderItsSlotAndReversed) {
    become(CLIENT);
    NetPath path;
    path.count = 3;
    path.slot = 5;
    path.points[0] = {1, 2};
    path.points[1] = {3, 4};
    path.points[2] = {5, 6};
    encoded(NET_MSG_PATH, HOST, path, net_encode_path).execute();
    ASSERT_NE(stored_path_table[5], nullptr);
    const PathPoint* forward = stored_path_points(stored_path_table[5]);
    EXPECT_EQ(forward[0].x, 1);
    EXPECT_EQ(forward[2].y, 6);
    // The slot of the reversed copy is not fixed by the message, so the whole store is searched.
    // Reversed, the points are (5,6), (3,4), (1,2): the first x is 5 and the last y is 2. Exactly
    // one such copy may exist.
    i32 reversed_slots = 0;
    for (i32 s = 0; s < PATH_STORE_SLOTS; ++s) {
        const StoredPath* sp = stored_path_table[s];
        if (s != 5 && sp && sp->count == 3 && stored_path_points(sp)[0].x == 5 && stored_path_points(sp)[2].y == 2)
            ++reversed_slots;
    }
    EXPECT_EQ(reversed_slots, 1);
    // The working path and the host slot are shared globals used while storing; both must be back
    // at 0, or the next path built on this machine would start from leftovers.
    EXPECT_EQ(working_path_count, 0);
    EXPECT_EQ(path_apply_host_slot, 0);
}

// The client sends three removals. Two of the objects belong to the host, a barrier and a tank,
// and the kind decides between them: the barrier goes, the tank stays.
TEST_F(NetGameExecute, AClientRemovesItsOwnObjectsAndBarriersOnly) {
    become(OTHER);
    const i32 wire = remote_unit(HOST, barrier, 300, 300, 1);
    const i32 own = remote_unit(CLIENT, tank, 200, 200, 2);
    const i32 hosts = remote_unit(HOST, tank, 250, 200, 3);
    for (const i32 row : {wire, own, hosts})
        encoded(NET_MSG_OBJECT_REMOVED, CLIENT, NetObjectRemoved{object_table[row].id, 0}, net_encode_object_removed)
            .execute();
    EXPECT_EQ(object_table[wire].process, obj_state_end) << "a barrier, whoever laid it";
    EXPECT_EQ(object_table[own].process, obj_state_end) << "its own unit";
    EXPECT_NE(object_table[hosts].process, obj_state_end) << "the host's unit";
}

// The site is the host's and the plane the client's, and the client is the sender. This is the
// permitted counterpart of the refused claim for another's aircraft: the right to claim goes with
// the plane and not with the site.
TEST_F(NetGameExecute, APadClaimIsTakenForTheClaimersOwner) {
    become(OTHER);
    const i32 site = remote_unit(HOST, park, 300, 300, 1);
    const i32 plane = remote_unit(CLIENT, tank, 200, 200, 2);
    encoded(NET_MSG_ATTACK_PAIR, CLIENT, NetAttackPair{object_table[site].id, object_table[plane].id},
            net_encode_attack_pair)
        .execute();
    EXPECT_EQ(pad_claim_table.site[0], site);
    EXPECT_EQ(pad_claim_table.claimer[0], plane);
}

// The message supplies an id for the object it launches, which is held in pending_launch_id
// meanwhile. When no object comes of the shot, the id has to be cleared all the same, or it would
// still be pending at a later launch.
TEST_F(NetGameExecute, AShotThatLaunchesNothingLeavesNoLaunchIdBehind) {
    const i32 shooter = remote_unit(CLIENT, tank, 200, 200, 1);
    NetWeaponFired shot;
    shot.shooter_id = object_table[shooter].id;
    shot.launch_id = id_of(CLIENT, 60);
    encoded(NET_MSG_WEAPON_FIRED, CLIENT, shot, net_encode_weapon_fired).execute();
    EXPECT_EQ(pending_launch_id, 0);
}

TEST_F(NetGameExecute, MineDamageAndCountersComeFromTheMinesOwner) {
    // Slot 2 owns the mine: its ids carry bit 26, not the number 3.
    const i32 victim = remote_unit(CLIENT, tank, 200, 200, 1);
    const i32 mine_row = remote_unit(OTHER, mine, 205, 200, 2);
    // An owner number is found from the position of the id's bit: bit 26 is 24 + 2, so slot 2 and
    // owner 3.
    EXPECT_EQ(ai_owner_of_id(object_table[mine_row].id), OTHER + 1);
    const i32 before = object_table[victim].countdown_step;
    Message counter(NET_MSG_OBJECT_COUNTER, PLAYER_ID[OTHER], simulation_tick, 16);
    // The counter is added to the victim's countdown and does not replace it. It is accepted
    // although the victim is the client's, because the sender has a mine 5 units away.
    counter.at(0, object_table[victim].id).at(4, MORALE_MINE_COUNTER).execute();
    EXPECT_EQ(object_table[victim].countdown_step, before + MORALE_MINE_COUNTER);

    const i32 damage_before = object_table[victim].unit_damage;
    Message hit(NET_MSG_DAMAGE, PLAYER_ID[OTHER], simulation_tick, 36);
    // Offsets 0, 4 and 16 are victim, damage and attacker; offset 28 carries the damage the victim
    // already had. The check asks just that the damage grew, so it does not depend on how armour
    // changes the 3.
    hit.at(0, object_table[victim].id).at(4, 3).at(16, object_table[mine_row].id).at(28, damage_before).execute();
    EXPECT_GT(object_table[victim].unit_damage, damage_before) << "the mine's owner tells of its damage";
}

// The first two orders wait for different reasons, one for its tick and one for a unit that does
// not exist, and freeing the queue must drop both.
TEST_F(NetGameExecute, TheDeferredQueueIsFreedAndKeepsOnlyWholeMessages) {
    const i32 row = remote_unit(CLIENT, tank, 200, 200, 1);
    order(CLIENT, simulation_tick + 3, object_table[row].id, 333.0f).execute();
    order(CLIENT, simulation_tick, id_of(CLIENT, 44), 333.0f).execute();
    EXPECT_EQ(net_deferred_message_count(), 2);
    net_free_deferred_messages();
    EXPECT_EQ(net_deferred_message_count(), 0);

    Message spent = order(CLIENT, simulation_tick, id_of(CLIENT, 45), 1.0f);
    net_put_i32(spent.bytes.data() + 24, 1024);
    // Three calls that must add nothing: a message marked as spent at header offset 24, one with a
    // total length of 0, and a null pointer.
    net_defer_message(spent.bytes.data());
    net_defer_message(order(CLIENT, simulation_tick, id_of(CLIENT, 46), 1.0f).total_length(0).bytes.data());
    net_defer_message(nullptr);
    EXPECT_EQ(net_deferred_message_count(), 0);

    // Off, nothing is carried out and nothing waits.
    net_state = NET_STATE_OFF;
    order(CLIENT, simulation_tick + 3, object_table[row].id, 333.0f).execute();
    EXPECT_EQ(net_deferred_message_count(), 0);
}

// What the execution observer hears: each message once, when it runs.
std::vector<NetPeerExecution> heard;
// The observer gets no context of its own, so it reports into a list at namespace scope. That list
// outlives a test and must be cleared before use.
void hear(i32 origin, i32 sequence, i32 type) { heard.push_back({origin, sequence, type}); }

TEST_F(NetGameExecute, TheObserverHearsOfEachMessageOnceWhenItRuns) {
    // Clears what earlier tests left in the transport, because the reliable message further down
    // is told from its copy by its sequence id.
    net_transport_reset();
    net_execution_observer = hear;
    heard.clear();
    const i32 row = remote_unit(CLIENT, tank, 200, 200, 1);
    const i32 id = object_table[row].id;
    const std::vector<NetPeerExecution> creation_heard = {{PLAYER_ID[CLIENT], 0, NET_MSG_OBJECT_CREATED}};
    EXPECT_EQ(heard, creation_heard);
    heard.clear();

    // Refused: an order for another machine's unit, and a stranger's.
    order(CLIENT, simulation_tick, id_of(OTHER, 3), 1.0f).execute();
    Message stranger = order(CLIENT, simulation_tick, id, 1.0f);
    net_put_i32(stranger.bytes.data() + NET_AT_ORIGIN, STRANGER_ID);
    stranger.execute();
    EXPECT_TRUE(heard.empty());

    // Waiting for its tick, then run: heard once, when it runs.
    Message later = order(CLIENT, simulation_tick + 2, id, 333.0f);
    // A recognisable sequence id, to show that the observer is given the one the message arrived
    // with, even after it has waited in the queue.
    net_put_i32(later.bytes.data() + NET_AT_SEQUENCE, 0x2000007);
    later.execute();
    replay_frames(3);
    EXPECT_TRUE(heard.empty());
    simulation_tick += 2;
    replay_frames(1);
    const std::vector<NetPeerExecution> later_heard = {{PLAYER_ID[CLIENT], 0x2000007, NET_MSG_UNIT_ORDER}};
    EXPECT_EQ(heard, later_heard);
    replay_frames(3);
    EXPECT_EQ(heard, later_heard);
    heard.clear();

    // Before its unit: put off by its handler, then run once the unit is made;
    // one whose unit never comes is never heard of.
    const i32 unborn = id_of(CLIENT, 2);
    order(CLIENT, simulation_tick, unborn, 321.0f).execute();
    order(CLIENT, simulation_tick, id_of(CLIENT, 3), 321.0f).execute();
    replay_frames(2);
    EXPECT_TRUE(heard.empty());
    creation(CLIENT, tank, 200, 200, unborn).execute();
    // More frames than there are tries: the order for the new unit runs in one of them, and the
    // order for serial 3 uses up all of its tries, so its silence is final and not just a longer
    // wait.
    replay_frames(NET_DEFERRED_TRIES + 2);
    const std::vector<NetPeerExecution> unborn_heard = {{PLAYER_ID[CLIENT], 0, NET_MSG_OBJECT_CREATED},
                                                   {PLAYER_ID[CLIENT], 0, NET_MSG_UNIT_ORDER}};
    EXPECT_EQ(heard, unborn_heard);
    heard.clear();

    // A reliable message that arrives twice runs once; an unreliable one has
    // no id to tell a second copy by.
    Message twice = order(CLIENT, simulation_tick, id, 444.0f);
    net_put_i32(twice.bytes.data() + NET_AT_SEQUENCE, 0x2000009);
    // Goes in through net_apply_message and not execute(), because arriving bytes are checked
    // there for a sequence id already seen.
    for (i32 copy = 0; copy < 2; ++copy)
        net_apply_message(twice.bytes.data(), static_cast<i32>(twice.bytes.size()), PLAYER_ID[CLIENT]);
    const std::vector<NetPeerExecution> twice_heard = {{PLAYER_ID[CLIENT], 0x2000009, NET_MSG_UNIT_ORDER}};
    EXPECT_EQ(heard, twice_heard);

    // The observer is a global pointer and must be taken off before the test ends, or later tests
    // would go on filling the list.
    net_execution_observer = nullptr;
    heard.clear();
    order(CLIENT, simulation_tick, id, 555.0f).execute();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(placement_table[row].x, 555.0f) << "nobody listening changes nothing";
    net_transport_reset();
}

// Three units travel in one message with their ids and rows, and the receiver has to rebuild the
// same group, in the same rows and aboard the same carrier.
TEST_F(NetGameExecute, AReceivedPackageTakesTheSendersIdsAndRowsOnce) {
    const i32 p = tank_package(2);
    const i32 carrier = remote_unit(CLIENT, tank, 600, 600, 39);
    // Thirty rows into the client's block, so that the rows found below come from the message and
    // not from a search for the first free one.
    const i32 first_row = obj_block_first_row(CLIENT + 1) + 30;
    NetPackageSpawned pk;
    pk.package = p;
    pk.x = 600;
    pk.y = 640;
    pk.carrier_id = object_table[carrier].id;
    // A package message has four places for members; with three units the last id and row are 0.
    pk.ids = {id_of(CLIENT, 40), id_of(CLIENT, 41), id_of(CLIENT, 42), 0};
    pk.rows = {first_row, first_row + 1, first_row + 2, 0};
    const Message m = encoded(NET_MSG_PACKAGE_SPAWNED, CLIENT, pk, net_encode_package_spawned);
    net_clear_send_queue();
    m.execute();
    EXPECT_EQ(net_send_queue_count(), 2) << "relayed to the other clients, and nothing announced here";
    for (i32 k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const i32 row = pk.rows[static_cast<size_t>(k)];
        ASSERT_EQ(obj_find_by_id(pk.ids[static_cast<size_t>(k)]), row) << "the sender's id in the sender's row";
        EXPECT_EQ(object_table[row].owner, CLIENT + 1);
        EXPECT_EQ(placement_table[row].side, SIDE_OTHER);
        EXPECT_EQ(group_leader_row(object_table[row]), first_row) << "one group, led by the first unit";
        EXPECT_EQ(group_package(object_table[row]), p);
        EXPECT_EQ(object_table[row].carrier, carrier + 1) << "aboard the carrier the sender named";
    }
    // The members form a chain in the order they were made, each pointing to the next.
    EXPECT_EQ(group_next_row(object_table[first_row]), first_row + 1);
    EXPECT_EQ(group_next_row(object_table[first_row + 1]), first_row + 2);
    EXPECT_EQ(placement_table[first_row + 2].x, 600.0f) << "the last unit made stands on the package's point";
    EXPECT_EQ(placement_table[first_row + 2].y, 640.0f);
    // The ids and rows are laid out in a received list before spawning and used up one by one.
    // Anything left in it would be handed to units of a later spawn.
    EXPECT_EQ(spawn_received_list.count, 0) << "the replay lists are spent";

    const WorldSnapshot before = WorldSnapshot::take();
    m.execute();
    EXPECT_TRUE(before == WorldSnapshot::take()) << "a resent copy spawns nothing";
    net_clear_send_queue();
}

// Plays both ends of one message in a single process: the client spawns and tells, its units are
// then erased, and the host rebuilds them from the bytes alone.
TEST_F(NetGameExecute, AClientsOwnPackageIsToldOnceAndReplayedAlikeAtTheHost) {
    const i32 p = tank_package(2);
    become(CLIENT);
    net_clear_send_queue();
    hud_spawn_package(p, 700, 720, SIDE_OWN, 0);
    EXPECT_EQ(net_send_queue_count(), 1) << "one package message to the host, no creation per unit";
    // The message just sent is still in the shared block. It has to be decoded and copied out
    // before anything else is built or executed there.
    const NetMessageHeader h = net_decode_header(net_message_block);
    ASSERT_EQ(h.type, NET_MSG_PACKAGE_SPAWNED);
    NetPackageSpawned told;
    ASSERT_EQ(net_decode_package_spawned(net_message_block + NET_HEADER_SIZE, h.payload_length, told), NetDecode::ok);
    EXPECT_EQ(told.package, p);
    EXPECT_EQ(told.carrier_id, 0) << "no carrier";
    std::vector<i32> made_rows;
    for (i32 k = 0; k < 3; ++k) {
        const i32 row = told.rows[static_cast<size_t>(k)];
        ASSERT_GT(row, 0) << k;
        EXPECT_TRUE(obj_row_in_block(row, CLIENT + 1)) << k;
        EXPECT_EQ(object_table[row].id, told.ids[static_cast<size_t>(k)]) << k;
        made_rows.push_back(row);
    }
    EXPECT_EQ(told.ids[3], 0);
    const std::vector<u8> bytes(net_message_block, net_message_block + h.total_length);

    // The host's world has none of it yet: the same message there makes the
    // same units in the same rows.
    for (const i32 row : made_rows) obj_free_slot(row);
    become(HOST);
    net_clear_send_queue();
    std::memcpy(net_message_block, bytes.data(), bytes.size());
    net_execute_message();
    for (i32 k = 0; k < 3; ++k) {
        const i32 row = made_rows[static_cast<size_t>(k)];
        EXPECT_EQ(object_table[row].id, told.ids[static_cast<size_t>(k)]) << k;
        EXPECT_EQ(placement_table[row].side, SIDE_OTHER) << k;
    }
    EXPECT_EQ(net_send_queue_count(), 2) << "the host relays it and announces nothing of its own";
    net_clear_send_queue();
}

// Only four members travel with a package; the others follow from the
// fourth's id, as the sender gave them, unless one of those ids is taken here.
TEST_F(NetGameExecute, AReceivedPackageOfMoreThanFourMakesTheRestUnderTheSendersIds) {
    // Six units, two more than the message can list.
    const i32 p = tank_package(5);
    become(CLIENT);
    net_clear_send_queue();
    hud_spawn_package(p, 700, 720, SIDE_OWN, 0);
    ASSERT_EQ(net_send_queue_count(), 1);
    const NetMessageHeader h = net_decode_header(net_message_block);
    NetPackageSpawned told;
    ASSERT_EQ(net_decode_package_spawned(net_message_block + NET_HEADER_SIZE, h.payload_length, told),
              NetDecode::ok);
    const std::vector<u8> bytes(net_message_block, net_message_block + h.total_length);
    // What the sender made, in the order it made them.
    std::vector<i32> sender_ids;
    for (i32 r = 0; r < object_count; ++r)
        if (!obj_row_is_free(r) && object_table[r].owner == CLIENT + 1 && group_package(object_table[r]) == p)
            sender_ids.push_back(object_table[r].id);
    // Rows need not follow the order of creation, but the ids rise with it, so sorting restores
    // it. The first four are then checked against those the message carries.
    std::sort(sender_ids.begin(), sender_ids.end());
    ASSERT_EQ(sender_ids.size(), 6u);
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(told.ids[k], sender_ids[k]) << k;
    for (const i32 id : sender_ids) obj_free_slot(obj_find_by_id(id));
    become(HOST);

    // For each case, made is the number of members expected: six when nothing is in the way, four
    // when the id of index 4, the fifth member, is already held here.
    struct Case {
        const char* what;
        i32 taken;  // index of a member whose id something here holds; -1 none
        size_t made;
    };
    const Case cases[] = {
        {"every member, under the sender's ids", -1, 6},
        {"a taken id ends the replay before that member", 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        i32 holder = 0;
        if (c.taken >= 0) {
            // The mask keeps the low bits of the id, the serial, and drops the base and slot bits.
            // remote_unit puts those back, which yields exactly the sender's id; the assertion
            // below confirms it.
            holder = remote_unit(CLIENT, tank, 300, 300, sender_ids[static_cast<size_t>(c.taken)] & 0x7FFFFF);
            ASSERT_EQ(object_table[holder].id, sender_ids[static_cast<size_t>(c.taken)]);
        }
        std::memcpy(net_message_block, bytes.data(), bytes.size());
        net_execute_message();
        net_clear_send_queue();
        std::vector<i32> rows;
        // Finds the units by owner and package. The holder has the same owner but is not part of
        // the package, so it does not enter the count.
        for (i32 r = 0; r < object_count; ++r)
            if (!obj_row_is_free(r) && object_table[r].owner == CLIENT + 1 &&
                group_package(object_table[r]) == p)
                rows.push_back(r);
        ASSERT_EQ(rows.size(), c.made);
        const i32 leader = obj_find_by_id(sender_ids[0]);
        for (size_t k = 0; k < c.made; ++k) {
            const i32 row = obj_find_by_id(sender_ids[k]);
            ASSERT_GT(row, 0) << k;
            EXPECT_EQ(placement_table[row].side, SIDE_OTHER) << k;
            EXPECT_EQ(group_leader_row(object_table[row]), leader) << k;
            // Just the first four members bring a row with them. The others are placed by the
            // receiver and must stay out of the block that belongs to the sender.
            if (k >= 4) EXPECT_FALSE(obj_row_in_block(row, CLIENT + 1)) << "outside the sender's rows " << k;
        }
        if (holder > 0) {
            EXPECT_EQ(obj_find_by_id(sender_ids[static_cast<size_t>(c.taken)]), holder) << "no second holder";
            EXPECT_NE(group_package(object_table[holder]), p) << "the holder is left as it was";
        }
        EXPECT_EQ(spawn_received_list.count, 0);
        // Gives back the rows and ids, so that the next case starts from a world without them.
        for (const i32 row : rows) obj_free_slot(row);
        if (holder > 0) obj_free_slot(holder);
    }
}

// A creation also carries a state code and spawn words, and the receiver derives further fields
// from them together with the definition. The table pairs alike messages with different
// definitions to show which of the two decides.
TEST_F(NetGameExecute, ACreationKeepsWhatItsProcessAndSpawnWordsMeanHere) {
    const i32 depot = world.add_def(5, "Depot", DEF_TYPE_BUILDING, 0.0f);
    // The 6 comes back as the expected build_state of the first case: a site under construction
    // takes it from its definition, since the message does not mention it.
    resource_def_table[depot].object_mask = 6;
    const i32 tanker = world.add_def(6, "Tanker", DEF_TYPE_SEA, 2.0f, ARMOR_SEA_SUPPLY_CARRIER);
    const i32 lorry = world.add_def(7, "Lorry", DEF_TYPE_LAND, 2.0f);
    const struct {
        const char* what;
        i32 def;
        i32 state_code;
        i32 word_b;
        i32 build_state, move_mode, alias_id;
        bool process_kept;
    } cases[] = {
        {"a site being raised shows what it builds", depot, STATE_BUILD_BUILDING, 0, 6, 0, 0, false},
        {"a sea supply carrier sails", tanker, STATE_SEA_SUPPLY, 0, 0, MOVE_MODE_NAVAL, 0, true},
        {"a land supply carrier does not", lorry, STATE_LAND_SUPPLY, 0, 0, 0, 0, true},
        {"spawn word B is kept as the alias", lorry, STATE_WAIT_FOR_ORDERS, id_of(CLIENT, 99), 0, 0, id_of(CLIENT, 99), true},
    };
    i32 serial = 80;
    for (const auto& c : cases) {
        NetObjectCreated m;
        m.def = c.def;
        m.x = m.y = 300;
        m.id = id_of(CLIENT, ++serial);
        m.owner = CLIENT + 1;
        m.state_code = c.state_code;
        m.spawn_word_b = c.word_b;
        m.creator_player_id = PLAYER_ID[CLIENT];
        encoded(NET_MSG_OBJECT_CREATED, CLIENT, m, net_encode_object_created).execute();
        const i32 row = obj_find_by_id(m.id);
        ASSERT_GT(row, 0) << c.what;
        const ObjectRecord& o = object_table[row];
        EXPECT_EQ(o.build_state, c.build_state) << c.what;
        EXPECT_EQ(o.move_mode, c.move_mode) << c.what;
        EXPECT_EQ(o.alias_id, c.alias_id) << c.what;
        // For the construction site the process must differ from the handler of the code that was
        // sent; in the other cases that handler is installed as it is.
        EXPECT_EQ(o.process == ai_state_handler_of(c.state_code), c.process_kept) << c.what;
    }
}

// The damage is 1 in all three cases and the context alone changes. Contexts 1 and 2 make the same
// hit fatal, because the blast kind is set while the damage is worked out.
TEST_F(NetGameExecute, AnAreaBlastsDamageIsOverwhelmingWhileItIsApplied) {
    become(CLIENT);
    const struct {
        const char* what;
        i32 context;
        bool destroyed;
    } cases[] = {
        {"an ordinary hit of 1", 0, false},
        {"a hit of 1 by a nuclear blast", 1, true},
        {"a hit of 1 by a particle cloud", 2, true},
    };
    i32 serial = 20;
    for (const auto& c : cases) {
        // A new unit for each case, so that neither damage nor destruction carries over.
        const i32 row = remote_unit(OTHER, tank, 200, 200, ++serial);
        NetDamage d;
        d.unit_id = object_table[row].id;
        d.damage = 1;
        d.context = c.context;
        encoded(NET_MSG_DAMAGE, HOST, d, net_encode_damage).execute();
        // Destruction is read from the side, which turns neutral when a unit dies.
        EXPECT_EQ(placement_table[row].side == SIDE_NEUTRAL, c.destroyed) << c.what;
        if (!c.destroyed) EXPECT_EQ(object_table[row].unit_damage, 1) << c.what;
        // If the kind stayed set after the message, the next ordinary hit would be fatal as well.
        EXPECT_EQ(area_blast_kind, 0) << c.what << ": held only while applied";
    }
}

}  // namespace

}  // namespace game_execute_test_cpp
