/*
 * Checks the patrol path table directly, without any clicks: path numbers run from 1 to
 * PATROL_PATH_COUNT and others give null, and a world reset rewinds the history and the laid
 * points but leaves stored paths readable.
 */
#include "ui/patrol_paths.h"

#include <gtest/gtest.h>

#include "sim/world_reset.h"

namespace patrol_paths_test_cpp {

namespace {

TEST(PatrolPathTable, NumbersNameHistoryIndicesAndNothingElse) {
    // Marks the two ends of the table, so that an index off by one shows up as a wrong x for
    // number 1 or for the last number.
    hud_patrol_path_table[0][0][0] = 11;
    hud_patrol_path_table[PATROL_PATH_COUNT - 1][0][0] = 22;
    struct Case {
        i32 number;
        i32 first_x;  // -1: no path
    } const cases[] = {{1, 11}, {PATROL_PATH_COUNT, 22}, {0, -1}, {-1, -1}, {PATROL_PATH_COUNT + 1, -1}, {5000, -1}};
    for (const Case& c : cases) {
        const i32(*path)[2] = hud_patrol_path(c.number);
        if (c.first_x < 0) {
            EXPECT_EQ(path, nullptr) << c.number;
        } else {
            ASSERT_NE(path, nullptr) << c.number;
            EXPECT_EQ(path[0][0], c.first_x) << c.number;
        }
    }
}

TEST(PatrolPathTable, WorldResetStartsTheHistoryOverAndKeepsThePaths) {
    patrol_history_next = 700;
    patrol_marker_count = 5;
    hud_patrol_path_table[3][2][1] = 99;
    sim_reset_world();
    EXPECT_EQ(patrol_history_next, 0);
    EXPECT_EQ(patrol_marker_count, 0);
    EXPECT_EQ(hud_patrol_path_table[3][2][1], 99);
}

}  // namespace

}  // namespace patrol_paths_test_cpp
