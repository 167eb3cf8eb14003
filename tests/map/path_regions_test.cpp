// The regions that steer the path search: how they split and link the map,
// how they follow tiles that change, and what the search does with a goal
// they say no walk can reach; and, on the maze, that the search finds the
// ways that exist.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "map/path_fixture.h"
#include "map/path_regions.h"
#include "support/path_maps.h"

namespace path_regions_test_cpp {

namespace {

class PathRegions : public PathWorld {
protected:
    // Three cells in a row, a wall down column 15 from the top to row `wall_end`.
    void wall_map(i32 wall_end) {
        auto rows = blank_rows(3, 1);
        fill_tiles(rows, 15, 0, 15, wall_end, '#');
        build(rows);
    }
    // The tile of the library that paints a letter.
    static i32 tile_of_letter(char c) {
        for (i32 t = 1; t < terrain_tile_count; ++t)
            if (terrain_tile_table[t].class_word == class_word_of(c)) return t;
        return 0;
    }
};

TEST_F(PathRegions, AWallPartsACellAndTheEstimateGoesRoundIt) {
    struct Case {
        const char* what;
        i32 wall_end;   // last row of the wall (9: the whole cell)
        bool reaches;
    } cases[] = {{"a gap at the foot", 7, true}, {"no gap", 9, false}};
    for (const Case& c : cases) {
        wall_map(c.wall_end);
        // Both sides of the wall lie in the middle cell.
        const i32 west = path_region_of(14, 2), east = path_region_of(16, 2);
        ASSERT_GE(west, 0) << c.what;
        ASSERT_GE(east, 0) << c.what;
        EXPECT_EQ(west != east, !c.reaches) << c.what;
        EXPECT_EQ(path_region_of(15, 2), -1) << c.what << ": the wall is closed";
        PathGuide guide;
        guide.aim({5, 2}, {25, 2});
        EXPECT_EQ(guide.may_reach(5, 2), c.reaches) << c.what;
        const i32 estimate = guide.estimate(5, 2);
        if (c.reaches) {
            // Down to the gap and back up: well beyond the straight 20 tiles.
            EXPECT_GT(estimate, 24) << c.what;
            EXPECT_LT(estimate, 40) << c.what;
        } else {
            EXPECT_GE(estimate, 1 << 20) << c.what << ": ranks behind every tile that reaches";
        }
        EXPECT_EQ(guide.estimate(24, 2), 1) << c.what << ": near the goal, the straight distance";
    }
}

TEST_F(PathRegions, TilesRecomputedInPlayReshapeTheRegions) {
    wall_map(9);
    PathGuide guide;
    guide.aim({5, 2}, {25, 2});
    ASSERT_FALSE(guide.may_reach(5, 2));
    // A gap opens in the wall (a building gone, a bridge built): the sector's
    // tile changes and the grid is patched round it, as in play.
    const i32 open = tile_of_letter('.');
    ASSERT_GT(open, 0);
    const i32 sector = map_cell_grid[1];
    map_sector_table[sector].tiles[8 * MAP_SECTOR_SIDE + 5] = static_cast<u16>(open);
    map_sector_table[sector].tiles[9 * MAP_SECTOR_SIDE + 5] = static_cast<u16>(open);
    path_rebuild_rect(14 * 32, 7 * 32, 17 * 32, 10 * 32);
    EXPECT_EQ(path_region_of(14, 2), path_region_of(16, 2));
    guide.aim({5, 2}, {25, 2});
    EXPECT_TRUE(guide.may_reach(5, 2)) << "the guide follows the patched grid";
    // And the search finds the way through the new gap.
    path_call_kind = PATH_CALL_GROUND;
    EXPECT_GT(path_find_best(centre(5), centre(2), centre(25), centre(2)), 0);
    EXPECT_EQ(path_result_incomplete, 0);
}

TEST_F(PathRegions, AGoalNoWalkReachesIsGivenUpAtOnce) {
    // The goal stands at the end of a slot one tile wide in a block of rock:
    // open, but a walk needs the tiles beside each step open as well.
    auto rows = blank_rows(3, 2);
    fill_tiles(rows, 20, 8, 24, 12, '#');
    fill_tiles(rows, 22, 10, 22, 12, '.');
    build(rows);
    ASSERT_NE(path_tile_byte(22, 10), 0);
    path_call_kind = PATH_CALL_GROUND;
    path_find_best(centre(3), centre(10), centre(22), centre(10));
    EXPECT_EQ(path_result_incomplete, 1);
    PathSearch s{};
    path_search_immediate(&s, {centre(3), centre(10)}, {centre(22), centre(10)}, {22, 10}, TERRAIN_CAT_LAND);
    // (The expansion that reaches the limit still casts its rays.)
    EXPECT_LE(s.count, HOPELESS_SEARCH_NODES + PATH_DIRECTIONS) << "the budget is not spent on a way that does not exist";
    EXPECT_GT(s.count, 2) << "but enough is looked at to get near";
    // Its request fails in the first step instead of searching for many.
    const i32 slot = path_attach_request(centre(3), centre(10), centre(22), centre(10));
    ASSERT_GT(slot, 0);
    path_process_requests();
    EXPECT_EQ(path_request_queue[slot].state, PATH_REQUEST_REUSED_OR_FAILED);
    EXPECT_EQ(path_request_queue[slot].words[0], -1);
}

TEST_F(PathRegions, EveryPairOfTheMazeGetsItsWay) {
    // The network budget is far too small for most ways through the maze: the
    // solver finishes them, a slice a step, and every one ends at its goal.
    build(path_maps::maze_rows());
    net_state = NET_STATE_HOST;
    path_call_kind = PATH_CALL_GROUND;
    path_maps::Lcg r{31};
    auto pick = [&](i32* x, i32* y) {
        do {
            *x = 2 + r.next(path_maps::TILES - 4);
            *y = 2 + r.next(path_maps::TILES - 4);
        } while (path_tile_byte(*x, *y) == 0);
    };
    for (i32 k = 0; k < 12; ++k) {
        i32 sx, sy, gx, gy;
        pick(&sx, &sy);
        pick(&gx, &gy);
        if (path_walk_straight(sx, sy, gx, gy) == 0) continue;
        path_free_all();
        path_clear_requests();
        ASSERT_GT(path_find_best(centre(sx), centre(sy), centre(gx), centre(gy)), 0) << k;
        const StoredPath* found = nullptr;
        if (!path_result_incomplete) {
            found = stored_path_table[path_result_slot];
        } else {
            const i32 slot = path_request_result;
            ASSERT_GT(slot, 0) << k;
            for (i32 step = 0; step < 50 && path_request_queue[slot].state == PATH_REQUEST_QUEUED; ++step) {
                path_age_requests();
                path_process_requests();
            }
            ASSERT_EQ(path_request_queue[slot].state, PATH_REQUEST_SOLVED) << k;
            found = stored_path_table[path_request_queue[slot].words[0]];
        }
        ASSERT_NE(found, nullptr) << k;
        // Each point sees the next, and the last is the goal.
        PathPoint at = stored_path_points(found)[0];
        for (i32 i = 1; i < found->count; ++i) {
            const PathPoint p = stored_path_points(found)[i];
            EXPECT_EQ(path_line_blocked(static_cast<f32>(centre(at.x)), static_cast<f32>(centre(at.y)),
                                        static_cast<f32>(centre(p.x)), static_cast<f32>(centre(p.y))),
                      0)
                << k << " leg " << i;
            at = p;
        }
        EXPECT_EQ(at.x, gx) << k;
        EXPECT_EQ(at.y, gy) << k;
    }
    net_state = NET_STATE_OFF;
}

}  // namespace

}  // namespace path_regions_test_cpp
