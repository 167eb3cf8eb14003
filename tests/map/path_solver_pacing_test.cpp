// The path solver works through a long search a slice at a time. In single
// play a slow machine may cut a slice short to keep its frame; in a network
// game every machine must have the answer at the same step, however fast it
// is, or units set off at different steps on different machines.
#include <array>

#include "map/path_fixture.h"
#include "net/net_state.h"

namespace {

// Walls across the map every few rows, their gaps at alternate ends: a long
// way round for the solver.
std::vector<std::string> serpentine_map() {
    constexpr i32 cells = 8, spacing = 5, side = cells * 10;
    auto rows = blank_rows(cells, cells);
    for (i32 y = spacing, wall = 1; y < side - 2; y += spacing, ++wall)
        for (i32 x = 0; x < side; ++x)
            if (wall % 2 == 1 ? x >= 5 : x < side - 5) rows[y][x] = '#';
    return rows;
}

struct Answer {
    i32 steps;
    std::array<i32, 5> request;
};

class PathSolverPacing : public PathWorld {
protected:
    void TearDown() override {
        host_clock_set_speed(1);
        PathWorld::TearDown();
    }

    // Steps until the solver answers the one request across the map.
    Answer solve() {
        path_free_all();  // nothing stored to reuse
        const i32 slot = path_attach_request(centre(20), centre(4), centre(20), centre(76));
        EXPECT_GT(slot, 0);
        Answer a{0, {}};
        while (path_request_queue[slot].state == PATH_REQUEST_QUEUED && a.steps < 1000) {
            path_process_requests();
            ++a.steps;
        }
        const PathRequest& r = path_request_queue[slot];
        a.request = {r.state, r.words[0], r.words[1], r.words[2], r.words[3]};
        return a;
    }
};

TEST_F(PathSolverPacing, ANetworkGameGetsItsAnswerAtTheSameStepOnASlowMachine) {
    build(serpentine_map());
    net_state = NET_STATE_CLIENT;
    // Time standing still: no slice is ever cut short.
    const Answer want = solve();
    ASSERT_GT(want.steps, 2) << "the search should take several slices";
    ASSERT_EQ(want.request[0], PATH_REQUEST_SOLVED);
    // The real clock at its fastest: every few node expansions look like
    // milliseconds gone, as on a machine many times slower.
    host_clock_use_fake(false);
    host_clock_set_speed(HOST_CLOCK_MAX_SPEED);
    const Answer got = solve();
    EXPECT_EQ(got.steps, want.steps);
    EXPECT_EQ(got.request, want.request);
}

}  // namespace
