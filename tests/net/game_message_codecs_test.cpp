// Each game message's payload survives the trip through its bytes, takes the
// bytes the type defines, and a payload cut short is refused whole.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "net/game_messages.h"
#include "net/net_message.h"
#include "sim/order_codes.h"

namespace game_message_codecs_test_cpp {

namespace {

// Encodes m, checks the byte count, decodes it back, and refuses every
// shorter length without touching what it decodes into.
template <class M, class Enc, class Dec>
void round_trip(const M& m, Enc encode, Dec decode, i32 bytes) {
    // The 0xEE fill is a sentinel. The extra 256 bytes keep the byte just past the payload inside
    // the vector, even for a payload of NET_MAX_PAYLOAD bytes.
    std::vector<u8> buffer(NET_MAX_PAYLOAD + 256, 0xEE);
    // A failed ASSERT leaves only this helper, not the calling test, so the round trips after it
    // still run.
    ASSERT_EQ(encode(m, buffer.data()), bytes);
    EXPECT_EQ(buffer[static_cast<size_t>(bytes)], 0xEE) << "wrote past its payload";
    M back{};
    ASSERT_EQ(decode(buffer.data(), bytes, back), NetDecode::ok);
    EXPECT_TRUE(back == m);
    // One byte short, one 32-bit word short and empty. For an 8-byte payload the lengths are 7, 4
    // and 0.
    for (i32 cut : {bytes - 1, bytes - 4, 0}) {
        // A fresh target for each cut, so a decoder that fills some fields before it notices the
        // missing bytes fails the comparison below.
        M untouched{};
        EXPECT_EQ(decode(buffer.data(), cut, untouched), NetDecode::too_short) << cut << " bytes";
        EXPECT_TRUE(untouched == M{});
    }
    // A null buffer is reported as too_short even though the length given is the full one.
    EXPECT_EQ(decode(nullptr, bytes, back), NetDecode::too_short);
}

TEST(GameMessageCodecs, EveryPayloadRoundTripsAtItsLength) {
    // The expected lengths are written out as numbers instead of taken from the payload constants,
    // so a changed layout fails here even if encoder and decoder change together.
    round_trip(NetObjectRemoved{0x01000005, 17}, net_encode_object_removed, net_decode_object_removed, 8);
    round_trip(NetObjectCreated{12, 1000, 2000, -90, 300, 0x01000007, 2, 5, 1, 0x01000002, 77, 0, 0x5A5A, 300, 9},
               net_encode_object_created, net_decode_object_created, 60);
    // ORDER_MOVE carries no patrol path, so this order takes just the 80 bytes of the fixed part.
    NetUnitOrder order{0x01000005, 640, 480, 0x02000003, ORDER_MOVE, 6, 7, 250, 640.25f, -3.5f, 128, 64, 12, 1,
                       0x00030002, 0x0100000A, 600, 400};
    round_trip(order, net_encode_unit_order, net_decode_unit_order, 80);
    round_trip(NetDamage{0x01000005, 40, 3, 0x02000001, 0x02000001, 500, 520, 60, 2, 7}, net_encode_damage,
               net_decode_damage, 36);
    round_trip(NetPackageSpawned{4, 100, 200, 0x01000009, {1, 2, 3, 4}, {300, 301, 302, 303}},
               net_encode_package_spawned, net_decode_package_spawned, 48);
    round_trip(NetObjectState{0x01000005, 0x02000003, 14, 100, 200, 45, 90, 12, 110, 210, 120, 220, 0x01000001, 0,
                              3, 180},
               net_encode_object_state, net_decode_object_state, 76);
    round_trip(NetAimedFire{0x01000005, 0x02000003, 700, 710, {1, -2, 3}, 100, 200, 45, 90, 0, 0x00010002},
               net_encode_aimed_fire, net_decode_aimed_fire, 80);
    round_trip(NetObjectCounter{0x01000005, -2}, net_encode_object_counter, net_decode_object_counter, 16);
    round_trip(NetAreaRemoval{33, 32, 100, 100}, net_encode_area_removal, net_decode_area_removal, 16);
    round_trip(NetAttackPair{0x01000010, 0x01000011}, net_encode_attack_pair, net_decode_attack_pair, 16);
    round_trip(NetRekeyObject{0x01000010, 0x01000020}, net_encode_rekey_object, net_decode_rekey_object, 12);
    round_trip(NetObjectMode{0x01000010}, net_encode_object_mode, net_decode_object_mode, 8);
    round_trip(NetWeaponFired{0x01000005, 0x02000003, 700, 710, 0x01000040}, net_encode_weapon_fired,
               net_decode_weapon_fired, 24);
}

TEST(GameMessageCodecs, APatrolOrderCarriesItsPathOnlyWithAPositiveX) {
    NetUnitOrder patrol;
    patrol.unit_id = 0x01000005;
    patrol.code = ORDER_PATROL;
    patrol.x = 3;  // the path's number on the sender
    // Each point differs from the others and y goes negative, as in {20, -2} for i = 2, so swapped
    // coordinates or a lost sign would show.
    for (i32 i = 0; i < NET_PATROL_PATH_POINTS; ++i) patrol.patrol_path[static_cast<size_t>(i)] = {i * 10, -i};
    // 80 fixed bytes plus 128 of path. The cuts to 207 and 204 bytes still hold the whole fixed
    // part, so they are refused only if the decoder also demands the full path.
    round_trip(patrol, net_encode_unit_order, net_decode_unit_order, 208);

    // Without a path number (or as another order) the path neither goes nor
    // is read, whatever the struct holds.
    for (auto [code, x] : {std::pair{ORDER_PATROL, 0}, std::pair{ORDER_MOVE, 3}}) {
        // The copy keeps its filled path; only code and x change.
        NetUnitOrder o = patrol;
        o.code = code;
        o.x = x;
        // Room for the path as well, so an encoder that appended it by mistake would fail the
        // length check instead of overrunning the array.
        u8 bytes[NET_UNIT_ORDER_PAYLOAD + NET_PATROL_PATH_BYTES] = {};
        // round_trip does not fit here: the path stays behind, so the decoded order differs from
        // the one encoded.
        ASSERT_EQ(net_encode_unit_order(o, bytes), 80);
        NetUnitOrder back;
        ASSERT_EQ(net_decode_unit_order(bytes, 80, back), NetDecode::ok);
        EXPECT_EQ(back.patrol_path, NetUnitOrder{}.patrol_path);
    }
}

TEST(GameMessageCodecs, DamageLevelAndPartialShareTheLastWord) {
    u8 bytes[NET_DAMAGE_PAYLOAD];
    NetDamage d;
    d.level = 3;
    d.partial = 0x1234;
    net_encode_damage(d, bytes);
    // The word at offset 32 is the last of the 36 bytes. level fills its low half and partial its
    // high half: 0x1234 shifted left by 16, plus 3, gives 0x12340003.
    EXPECT_EQ(net_get_i32(bytes + 32), 0x12340003);
}

TEST(GameMessageCodecs, FloatPositionsTravelAsTheirBits) {
    NetObjectEvents events;
    events.count = 1;
    events.records[0].x = 131.9f;
    // Negative zero compares equal to 0.0f, so only its bit pattern, 0x80000000, shows whether the
    // sign survived.
    events.records[0].y = -0.0f;
    u8 bytes[net_object_events_payload_length(1)];
    ASSERT_EQ(net_encode_object_events(events, bytes), 40);
    // Skip the 4-byte count, then 20 bytes into the first record for x; y follows 4 bytes later. A
    // conversion to integer would have sent 131.
    EXPECT_EQ(static_cast<u32>(net_get_i32(bytes + 4 + 20)), std::bit_cast<u32>(131.9f));
    EXPECT_EQ(static_cast<u32>(net_get_i32(bytes + 4 + 24)), 0x80000000u);
}

TEST(GameMessageCodecs, EventBatchesAndPathsHoldTheirCounts) {
    NetObjectEvents events;
    // The counts rise, so records past the current count still hold their defaults in the reused
    // batch, just as they do in the freshly decoded one.
    for (i32 n : {1, 7, NET_OBJECT_EVENTS_MAX}) {
        SCOPED_TRACE(n);
        events.count = n;
        for (i32 i = 0; i < n; ++i)
            events.records[static_cast<size_t>(i)] = {0x01000000 + i, i, 2, 3, 4, 1.5f * static_cast<f32>(i), 2.0f, 5,
                                                       6};
        round_trip(events, net_encode_object_events, net_decode_object_events, 4 + 36 * n);
    }
    NetPath path;
    for (i32 n : {0, 1, NET_PATH_MAX_POINTS}) {
        SCOPED_TRACE(n);
        path.count = n;
        path.slot = 17;
        for (i32 i = 0; i < n; ++i) path.points[static_cast<size_t>(i)] = {i, 2 * i + 1};
        // Count and slot take 8 bytes and each point 8 more. An empty path is valid and takes 8
        // bytes, whereas an empty event batch is refused below.
        round_trip(path, net_encode_path, net_decode_path, 8 * n + 8);
    }

    // Counts a peer cannot have sent are refused, however long the payload.
    std::vector<u8> bytes(NET_MAX_PAYLOAD, 0);
    const struct {
        const char* name;
        i32 count;
        bool events;
    } bad[] = {
        {"no event records", 0, true},
        {"21 event records", 21, true},
        {"negative event count", -1, true},
        {"639 path points", 639, false},
        {"negative point count", -5, false},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        // Both payloads start with their count, so the same write serves either decoder. The full
        // length is passed so that bad_count, not too_short, must be the answer.
        net_put_i32(bytes.data(), c.count);
        NetObjectEvents e;
        NetPath p;
        EXPECT_EQ(c.events ? net_decode_object_events(bytes.data(), NET_MAX_PAYLOAD, e)
                           : net_decode_path(bytes.data(), NET_MAX_PAYLOAD, p),
                  NetDecode::bad_count);
    }
    // A count that promises more records than arrived.
    net_put_i32(bytes.data(), 3);
    // Three records need 4 + 36 * 3 = 112 bytes and only 76 are offered. The count itself is
    // valid, so the answer is too_short, not bad_count.
    EXPECT_EQ(net_decode_object_events(bytes.data(), 4 + 36 * 2, events), NetDecode::too_short);
    // The same leading 3 now reads as a point count: 32 bytes needed, 24 offered.
    EXPECT_EQ(net_decode_path(bytes.data(), 8 + 8 * 2, path), NetDecode::too_short);
}

}  // namespace

}  // namespace game_message_codecs_test_cpp
