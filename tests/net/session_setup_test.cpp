// The session's player table: the record as it travels and is saved, the
// table and name messages, the version check, and hosting and joining.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "net/net_state.h"

namespace {

// --- The record -------------------------------------------------------------------------

TEST(PlayerRecord, EightLittleEndianWordsAtTheirOffsets) {
    NetPlayerRecord r;
    r.state = NET_PLAYER_READY;
    r.last_tick = 0x01020304;
    r.mission = 51;
    r.side = 1;
    r.camouflage = 17;
    r.colour = 4;
    r.barrier_phase = 3;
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
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
}

TEST(PlayerRecord, NegativeWordsSurviveTheTrip) {
    NetPlayerRecord r;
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

TEST(PlayerRecord, OwnColourIsTheStartSiteAndNeverOutsideTheFour) {
    struct Case {
        i32 colour, expected;
    };
    net_reset_player_tables();
    net_player_id_table[2] = 77;
    net_local_player_id = 77;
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

}  // namespace
