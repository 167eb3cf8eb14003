// Machines in one network game reach a tick by different frames: one steps
// once a frame, another catches up several steps at a time, a third waits
// at a sync tick for the slowest. What the world does between its steps must
// not follow the frames, or the copies of the world drift apart.
#include <gtest/gtest.h>

#include "host/clock.h"
#include "map/path_store.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "sim/mission_state.h"
#include "sim/sim_step.h"
#include "support/net_fake_wire.h"

namespace step_pacing_test_cpp {

namespace {

constexpr i32 IDS[2] = {0x1001, 0x2002};
constexpr i32 FROM_TICK = SIM_SYNC_INTERVAL - 40;
constexpr i32 TO_TICK = SIM_SYNC_INTERVAL + 70;

class StepPacing : public ::testing::Test {
protected:
    void SetUp() override {
        net_set_wire(&fake_wire);
        fake_wire_clear();
        host_clock_use_fake(true, 100000);
        net_reset_player_tables();
        for (i32 s = 0; s < 2; ++s) {
            net_player_id_table[s] = IDS[s];
            net_player_table[s].state = NET_PLAYER_JOINED;
        }
        net_host_player_id = net_local_player_id = IDS[0];
        net_state = NET_STATE_HOST;
        net_player_table_received = 1;
        net_transport_reset();
        enabled_before_ = simulation_enabled;
        simulation_enabled = 0;
        sim_wait_frames = 0;
    }
    void TearDown() override {
        simulation_enabled = enabled_before_;
        net_state = NET_STATE_OFF;
        net_transport_reset();
        net_reset_player_tables();
        net_local_player_id = net_host_player_id = 0;
        net_set_wire(nullptr);
        fake_wire_clear();
        host_clock_use_fake(false);
        obj_reset_step_state();
        path_smooth_cursor = 0;
    }

    // The other player's tick as this machine has it before each frame.
    struct Pacing {
        const char* what;
        i32 (*other_tick)(i32 own, i32 frame);
    };

    // Plays frames until this machine has run every step to TO_TICK; the
    // slow count and where the path trimming stands then.
    static std::pair<i32, i32> play(const Pacing& pacing) {
        simulation_tick = FROM_TICK;
        frame_count = slow_count = slow_count_seen = 0;
        path_smooth_cursor = 0;
        sim_wait_frames = 0;
        for (i32 frame = 0; simulation_tick < TO_TICK && frame < 10000; ++frame) {
            net_player_table[1].last_tick = pacing.other_tick(simulation_tick, frame);
            obj_run_frame_ticks();
            host_clock_advance(50);
        }
        EXPECT_EQ(simulation_tick, TO_TICK) << pacing.what;
        return {slow_count, path_smooth_cursor};
    }

    i32 enabled_before_ = 0;
};

TEST_F(StepPacing, TheSlowCountAndPathTrimmingGoByStepsWhateverTheFrames) {
    const Pacing pacings[] = {
        {"one step a frame", [](i32 own, i32) { return own; }},
        {"catching up with a machine far ahead", [](i32, i32) { return TO_TICK + 1; }},
        {"now one step, now a catch-up", [](i32 own, i32 frame) { return frame % 3 == 0 ? own + 4 : own; }},
        {"waiting at the sync tick for a slow machine",
         [](i32 own, i32 frame) { return own == SIM_SYNC_INTERVAL && frame % 40 < 30 ? own - 20 : own; }},
    };
    const std::pair<i32, i32> want = play(pacings[0]);
    EXPECT_GT(want.first, 0);
    for (const Pacing& p : pacings) {
        const std::pair<i32, i32> got = play(p);
        EXPECT_EQ(got.first, want.first) << p.what << ": slow count";
        EXPECT_EQ(got.second, want.second) << p.what << ": path trimming";
    }
}

}  // namespace

}  // namespace step_pacing_test_cpp
