// The host's unit-state corrections on the wire: sent once, without a
// sequence id and never kept for resending; and since nothing then catches a
// datagram the network delivers twice, the second copy of a batch must leave
// the units it corrected be.
#include <gtest/gtest.h>

#include <vector>

#include "ai/behaviour_wait.h"
#include "host/clock.h"
#include "net/group_orders.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/type_codes.h"
#include "support/net_fake_wire.h"
#include "support/scenario.h"

namespace correction_delivery_test_cpp {

namespace {

constexpr i32 HOST = 0x1001;
constexpr i32 CLIENT = 0x2002;
constexpr u32 START_MS = 100000;

struct CorrectionDelivery : ::testing::Test {
    Scenario world{17};
    i32 tank = 0;

    void SetUp() override {
        world.flat_map(32, 32, 0);
        tank = world.add_def(1, "Tank", DEF_TYPE_LAND, 2.0f);
        host_clock_use_fake(true, START_MS);
        net_player_id_table[0] = HOST;
        net_player_id_table[1] = CLIENT;
        net_host_player_id = HOST;
        play_as(HOST);
        mission_started_networked = 1;
        simulation_tick = 200;
        net_transport_reset();
        net_set_wire(&fake_wire);
        fake_wire_clear();
    }
    void TearDown() override {
        net_set_wire(nullptr);
        net_transport_reset();
        net_state = NET_STATE_OFF;
        net_local_player_id = net_host_player_id = 0;
        net_reset_player_tables();
        mission_started_networked = 0;
        simulation_tick = 0;
        host_clock_use_fake(false);
        fake_wire_clear();
    }
    static void play_as(i32 id) {
        net_local_player_id = id;
        net_state = id == HOST ? NET_STATE_HOST : NET_STATE_CLIENT;
        net_player_table_received = 1;
    }
    // The host's unit on the move, last ordered long ago.
    i32 mover(f32 x, f32 y) {
        const i32 row = world.spawn(tank, x, y, 0, SIDE_OWN);
        EXPECT_GT(row, 0);
        placement_table[row].x = x;
        placement_table[row].y = y;
        object_table[row].unit_health = 10;
        object_table[row].speed = 1.5f;
        object_table[row].process = ai_state_wait_for_orders;
        net_unit_update_ms[row] = 0;
        // Not its announcement, only the corrections.
        net_clear_send_queue();
        return row;
    }
};

TEST_F(CorrectionDelivery, ABatchGoesOutOnceAndItsDuplicateChangesNothing) {
    const i32 row = mover(300.0f, 300.0f);
    for (i32 r = 0; r < obj_used_rows(); ++r)
        net_collect_unit_state(r);
    net_send_unit_state_batch();
    // Singly, as the waiting loops send, to see the message itself.
    net_flush_send_queue_now();
    ASSERT_EQ(fake_wire_sent.size(), 1u);
    const std::vector<u8> batch = fake_wire_sent[0].bytes;
    ASSERT_EQ(net_get_i32(batch.data() + NET_AT_TYPE), NET_MSG_UNIT_STATE_BATCH);
    EXPECT_EQ(net_get_i32(batch.data() + NET_AT_SEQUENCE), 0);
    EXPECT_EQ(net_resend_list_count(), 0);
    host_clock_advance(5000);
    net_resend_unacknowledged();
    net_flush_send_queue_now();
    EXPECT_EQ(fake_wire_sent.size(), 1u) << "nothing is resent";

    // The client's copy of the unit has strayed; the batch arrives twice in
    // one frame, the unit moving on between the two.
    play_as(CLIENT);
    placement_table[row].side = SIDE_OTHER;
    placement_table[row].x = 340.0f;
    fake_wire_clear();
    simulation_tick = net_get_i32(batch.data() + NET_AT_TICK);
    fake_wire_arriving.emplace_back(HOST, batch);
    net_receive_messages();
    EXPECT_EQ(placement_table[row].x, 300.0f) << "corrected to where the host has it";
    placement_table[row].x = 301.5f;
    fake_wire_arriving.emplace_back(HOST, batch);
    net_receive_messages();
    EXPECT_EQ(placement_table[row].x, 301.5f) << "the duplicate leaves the unit be";
    EXPECT_TRUE(fake_wire_sent.empty()) << "nothing to acknowledge";
}

} // namespace

}  // namespace correction_delivery_test_cpp
