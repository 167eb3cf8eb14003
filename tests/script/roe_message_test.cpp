// The rules message between the machines of a network game: the header's
// codec, what the host builds, and which copies a client takes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "net/net_message.h"
#include "net/net_state.h"
#include "script/roe.h"
#include "sim/sim_step.h"

namespace roe_message_test_cpp {

namespace {

constexpr i32 HOST_ID = 7001;
constexpr i32 CLIENT_ID = 7002;
constexpr i32 OTHER_ID = 7003;

TEST(MessageHeader, EveryWordRoundTripsAtItsOffset) {
    NetMessageHeader h = {};
    i32* words = &h.tick;
    for (i32 i = 0; i < 12; ++i) words[i] = static_cast<i32>(0x01020304u * (i + 1)) ^ (i % 2 ? -1 : 0);
    u8 wire[NET_HEADER_SIZE];
    net_encode_header(h, wire);
    // The type word sits at offset 4, little endian; the length of the whole
    // message at 40.
    EXPECT_EQ(wire[4], static_cast<u8>(h.type));
    EXPECT_EQ(wire[7], static_cast<u8>(static_cast<u32>(h.type) >> 24));
    EXPECT_EQ(net_get_i32(wire + 40), h.total_length);
    const NetMessageHeader back = net_decode_header(wire);
    // Every word but the last, a local queue's link, which is never taken
    // off the wire.
    EXPECT_EQ(std::memcmp(&back, &h, offsetof(NetMessageHeader, link)), 0);
    EXPECT_EQ(net_get_i32(wire + 44), 0);
    EXPECT_EQ(back.link, 0);
}

class RulesMessage : public testing::Test {
protected:
    void SetUp() override {
        roe_reset_defaults();
        net_host_player_id = HOST_ID;
    }
    void TearDown() override {
        roe_reset_defaults();
        net_state = NET_STATE_OFF;
        net_local_player_id = 0;
        net_host_player_id = 0;
        simulation_tick = 0;
    }
    // What the host sends for the current table, as the bytes a client gets.
    static std::vector<u8> sent_by_host() {
        net_state = NET_STATE_HOST;
        net_local_player_id = HOST_ID;
        roe_send_rules();
        const i32 length = 80 + 4 * roe_rule_count;
        return std::vector<u8>(net_message_block, net_message_block + length);
    }
    static void become_client() {
        roe_reset_defaults();
        net_state = NET_STATE_CLIENT;
        net_local_player_id = CLIENT_ID;
    }
};

TEST_F(RulesMessage, TheHostsRulesArriveOnAClient) {
    simulation_tick = 42;
    roe_table[1].value = 0;
    roe_table[8].value = 0;
    roe_supply_amount = 3;
    roe_supply_damage = 60;
    const std::vector<u8> wire = sent_by_host();

    const NetMessageHeader h = net_decode_header(wire.data());
    EXPECT_EQ(h.tick, 42);
    EXPECT_EQ(h.type, NET_MSG_RULES);
    EXPECT_EQ(h.origin, HOST_ID);
    EXPECT_EQ(h.payload_length, 4);
    EXPECT_EQ(h.only_to, 0);
    EXPECT_EQ(net_get_i32(wire.data() + 48), 10);
    // The 20 bytes past the values are sent as zeros.
    for (size_t i = 60 + 4 * 10; i < wire.size(); ++i) EXPECT_EQ(wire[i], 0) << "byte " << i;

    become_client();
    ASSERT_EQ(roe_receive_rules(wire.data(), static_cast<i32>(wire.size()), HOST_ID), 1);
    EXPECT_EQ(roe_rule_count, 10);
    EXPECT_EQ(roe_supply_amount, 3);
    EXPECT_EQ(roe_supply_damage, 60);
    for (i32 i = 0; i < 10; ++i) EXPECT_EQ(roe_table[i].value, i == 1 || i == 8 ? 0 : 1) << "row " << i;
    // Names and labels are not sent and stay as they were.
    EXPECT_STREQ(roe_table[1].name, "AllAir");
    EXPECT_STREQ(roe_table[1].label, "Air_Resources.");
}

TEST_F(RulesMessage, NothingIsBuiltOutsideANetworkGame) {
    std::memset(net_message_block, 0xAB, sizeof net_message_block);
    net_state = NET_STATE_OFF;
    roe_send_rules();
    for (u8 b : net_message_block) ASSERT_EQ(b, 0xAB);
}

// Each case changes one thing in a good copy from the host; a refused copy
// leaves the table exactly as it was.
TEST_F(RulesMessage, OnlyAWholeCopyFromTheHostIsTaken) {
    struct Case {
        const char* what;
        i32 sender;
        i32 length_change;  // bytes added to the length received
        i32 count;          // written over the count; 0 keeps it
        i32 amount, damage;
        i32 type;
        i32 taken;
    };
    const i32 keep = 0;
    const Case cases[] = {
        {"the host's copy", HOST_ID, 0, keep, 2, 50, NET_MSG_RULES, 1},
        {"just long enough for its values", HOST_ID, -20, keep, 2, 50, NET_MSG_RULES, 1},
        {"another player's copy", OTHER_ID, 0, keep, 2, 50, NET_MSG_RULES, 0},
        {"no sender", 0, 0, keep, 2, 50, NET_MSG_RULES, 0},
        {"one value short", HOST_ID, -21, keep, 2, 50, NET_MSG_RULES, 0},
        {"cut inside the header", HOST_ID, -(80 + 40 - 20), keep, 2, 50, NET_MSG_RULES, 0},
        {"a count of 311", HOST_ID, 4 * 301, 311, 2, 50, NET_MSG_RULES, 0},
        {"a count of 310", HOST_ID, 4 * 300, 310, 2, 50, NET_MSG_RULES, 1},
        {"a negative count", HOST_ID, 0, -1, 2, 50, NET_MSG_RULES, 0},
        {"a count past the bytes", HOST_ID, 0, 16, 2, 50, NET_MSG_RULES, 0},
        {"a payload multiplier of 5", HOST_ID, 0, keep, 5, 50, NET_MSG_RULES, 0},
        {"a negative armour", HOST_ID, 0, keep, 2, -1, NET_MSG_RULES, 0},
        {"an armour of 101", HOST_ID, 0, keep, 2, 101, NET_MSG_RULES, 0},
        {"another type", HOST_ID, 0, keep, 2, 50, NET_MSG_RULES + 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        roe_reset_defaults();
        roe_table[3].value = 0;
        std::vector<u8> wire = sent_by_host();
        wire.resize(wire.size() + 4 * 310, 0);
        const i32 length = static_cast<i32>(80 + 4 * 10 + c.length_change);
        if (c.count != keep) net_put_i32(wire.data() + 48, c.count);
        net_put_i32(wire.data() + 52, c.amount);
        net_put_i32(wire.data() + 56, c.damage);
        net_put_i32(wire.data() + 4, c.type);

        become_client();
        roe_supply_amount = 1;
        roe_supply_damage = 10;
        RoeEntry before[ROE_MAX_RULES];
        std::memcpy(before, roe_table, sizeof before);
        const i32 count_before = roe_rule_count;

        EXPECT_EQ(roe_receive_rules(wire.data(), length, c.sender), c.taken);
        if (c.taken) {
            EXPECT_EQ(roe_rule_count, c.count != keep ? c.count : 10);
            EXPECT_EQ(roe_table[3].value, 0);
            EXPECT_EQ(roe_supply_amount, c.amount);
            EXPECT_EQ(roe_supply_damage, c.damage);
        } else {
            EXPECT_EQ(roe_rule_count, count_before);
            EXPECT_EQ(std::memcmp(before, roe_table, sizeof before), 0);
            EXPECT_EQ(roe_supply_amount, 1);
            EXPECT_EQ(roe_supply_damage, 10);
        }
    }
}

}  // namespace

}  // namespace roe_message_test_cpp
