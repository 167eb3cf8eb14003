// The path solver works through a long search a slice at a time. In single
// play a slow machine may cut a slice short to keep its frame; in a network
// game every machine must have the answer at the same step, however fast it
// is, or units set off at different steps on different machines.
#include <array>

#include "map/path_fixture.h"
#include "net/net_state.h"
#include "support/path_maps.h"

namespace path_solver_pacing_test_cpp {

namespace {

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

    // Steps until the solver answers the one request across the maze: a long
    // way round even for a well steered search.
    Answer solve() {
        path_free_all();  // nothing stored to reuse
        const i32 slot = path_attach_request(centre(2), centre(2), centre(21), centre(157));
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
    build(path_maps::maze_rows());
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

}  // namespace path_solver_pacing_test_cpp
