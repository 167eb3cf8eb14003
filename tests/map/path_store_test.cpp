#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "map/path_fixture.h"

namespace path_store_test_cpp {

namespace {

void set_working_path(const std::vector<PathPoint>& points) {
    working_path_count = static_cast<i32>(points.size());
    for (size_t i = 0; i < points.size(); ++i) working_path[i] = points[i];
}

std::vector<PathPoint> points_of(i32 slot) {
    const StoredPath* p = stored_path_table[slot];
    if (!p) return {};
    return std::vector<PathPoint>(stored_path_points(p), stored_path_points(p) + p->count);
}

i32 checksum_by_hand(const std::vector<PathPoint>& points) {
    u32 sum = 0;
    for (const PathPoint& p : points) sum += static_cast<u32>(p.x + p.y);
    return static_cast<i32>(~sum);
}

// Distinct paths: path k runs from (k, 1) to (k, 2) and (k + 1, 3).
std::vector<PathPoint> nth_path(i32 k) { return {{k, 1}, {k, 2}, {k + 1, 3}}; }

class PathStore : public PathWorld {};

TEST_F(PathStore, StoringTheSamePathTwiceSharesOneSlot) {
    const std::vector<PathPoint> path = {{3, 4}, {4, 5}, {6, 5}};
    set_working_path(path);
    const i32 first = path_store();
    ASSERT_EQ(first, 0);
    const StoredPath* stored = stored_path_table[first];
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->count, 3);
    EXPECT_EQ(stored->refcount, 1);
    EXPECT_EQ(stored->checksum, checksum_by_hand(path));
    EXPECT_EQ(stored->reserved, 0);
    EXPECT_TRUE(points_of(first) == path);

    EXPECT_EQ(path_store(), first);
    EXPECT_EQ(stored_path_table[first], stored);
    EXPECT_EQ(stored->refcount, 2);
    EXPECT_EQ(stored_path_table[1], nullptr);
}

TEST_F(PathStore, APathAndItsReverseHaveOneChecksumAndTwoSlots) {
    const std::vector<PathPoint> path = {{3, 4}, {4, 5}, {6, 5}};
    set_working_path(path);
    const i32 back = path_store_reversed();
    const i32 forth = path_store();
    ASSERT_EQ(back, 0);
    ASSERT_EQ(forth, 1);
    EXPECT_EQ(stored_path_table[back]->checksum, stored_path_table[forth]->checksum);
    EXPECT_TRUE(points_of(back) == (std::vector<PathPoint>{{6, 5}, {4, 5}, {3, 4}}));
    // The working path itself is untouched by storing it backward.
    EXPECT_TRUE(points_of(forth) == path);
    // The same reverse again is found, not stored anew.
    EXPECT_EQ(path_store_reversed(), back);
    EXPECT_EQ(stored_path_table[back]->refcount, 2);
}

TEST_F(PathStore, SameChecksumDifferentPointsAreTwoPaths) {
    set_working_path({{1, 4}, {2, 2}});
    const i32 a = path_store();
    set_working_path({{2, 3}, {1, 3}});  // the same sum of x + y
    const i32 b = path_store();
    EXPECT_NE(a, b);
    EXPECT_EQ(stored_path_table[a]->checksum, stored_path_table[b]->checksum);
}

TEST_F(PathStore, EmptyOrOversizedWorkingPathsAreNotStored) {
    for (i32 count : {0, -1, PATH_WORKING_POINTS + 1}) {
        working_path_count = count;
        EXPECT_EQ(path_store(), -1) << count;
        EXPECT_EQ(path_store_reversed(), -1) << count;
    }
    for (const StoredPath* p : stored_path_table) EXPECT_EQ(p, nullptr);
}

TEST_F(PathStore, ReferenceCountsAreRebuiltFromTheFollowers) {
    for (i32 k = 0; k < 3; ++k) {
        set_working_path(nth_path(k));
        ASSERT_EQ(path_store(), k);
    }
    path_clear_refcounts();
    for (i32 k = 0; k < 3; ++k) EXPECT_EQ(stored_path_table[k]->refcount, 0);

    const i32 a = spawn_unit(land_def, 100, 100, path_follow_handler);
    const i32 b = spawn_unit(land_def, 120, 100, path_follow_handler);
    const i32 idle = spawn_unit(land_def, 140, 100);
    object_table[a].path_id = 2;  // slot 1
    object_table[b].path_id = 2;
    object_table[idle].path_id = 1;  // not following: counts nothing
    for (i32 row = 0; row < object_count; ++row) path_add_reference(row);
    EXPECT_EQ(stored_path_table[0]->refcount, 0);
    EXPECT_EQ(stored_path_table[1]->refcount, 2);
    EXPECT_EQ(stored_path_table[2]->refcount, 0);

    // Path ids and rows from outside the store are ignored.
    struct Case {
        i32 path_id;
    } cases[] = {{0}, {-5}, {PATH_STORE_SLOTS + 1}, {4}};
    for (const Case& c : cases) {
        object_table[a].path_id = c.path_id;
        path_add_reference(a);
    }
    path_add_reference(-1);
    path_add_reference(OBJ_TABLE_ROWS);
    EXPECT_EQ(stored_path_table[1]->refcount, 2);
}

TEST_F(PathStore, AFullStoreReusesTheFirstPathNobodyFollows) {
    for (i32 k = 0; k < PATH_STORE_SLOTS; ++k) {
        set_working_path(nth_path(k));
        ASSERT_EQ(path_store(), k);
    }
    EXPECT_EQ(path_free_slot(), -1);
    path_clear_refcounts();
    // Everything unreferenced: the first slot goes.
    EXPECT_EQ(path_free_slot(), 0);
    for (i32 k = 0; k < 10; ++k) stored_path_table[k]->refcount = 1;
    EXPECT_EQ(path_free_slot(), 10);

    set_working_path(nth_path(5000));
    EXPECT_EQ(path_store(), 10);
    EXPECT_TRUE(points_of(10) == nth_path(5000));
    EXPECT_EQ(stored_path_table[10]->refcount, 1);
}

TEST_F(PathStore, AStoreFullOfFollowedPathsRefusesANewOne) {
    for (i32 k = 0; k < PATH_STORE_SLOTS; ++k) {
        set_working_path(nth_path(k));
        ASSERT_EQ(path_store(), k);
    }
    std::vector<StoredPath*> before(stored_path_table, stored_path_table + PATH_STORE_SLOTS);
    set_working_path(nth_path(PATH_STORE_SLOTS));
    EXPECT_EQ(path_store(), -1);
    EXPECT_EQ(path_store_reversed(), -1);
    for (i32 k = 0; k < PATH_STORE_SLOTS; ++k) {
        ASSERT_EQ(stored_path_table[k], before[k]) << k;
        EXPECT_TRUE(points_of(k) == nth_path(k)) << k;
    }
    // A path already stored is still shared.
    set_working_path(nth_path(7));
    EXPECT_EQ(path_store(), 7);
}

TEST_F(PathStore, AHostPathIsStoredUnderTheHostsSlot) {
    set_working_path(nth_path(1));
    ASSERT_EQ(path_store(), 0);

    const std::vector<PathPoint> sent = {{9, 9}, {10, 9}, {11, 10}, {12, 12}};
    for (size_t i = 0; i < sent.size(); ++i) path_copy_buffer[i] = sent[i];
    working_path_count = static_cast<i32>(sent.size());
    path_apply_host_slot = 0 + 1;  // over a path already there
    EXPECT_EQ(path_store(), 0);
    path_apply_host_slot = 0;
    EXPECT_TRUE(points_of(0) == sent);
    EXPECT_EQ(stored_path_table[0]->checksum, checksum_by_hand(sent));
    EXPECT_EQ(stored_path_table[0]->refcount, 1);

    path_apply_host_slot = 799 + 1;
    EXPECT_EQ(path_store(), 799);
    // Its reverse goes to a free slot of this machine's choosing.
    working_path[0] = {1, 1};  // the working path holds something else

    const i32 back = path_store_reversed();
    path_apply_host_slot = 0;
    EXPECT_TRUE(points_of(799) == sent);
    ASSERT_EQ(back, 1);
    EXPECT_TRUE(points_of(back) == (std::vector<PathPoint>(sent.rbegin(), sent.rend())));
}

TEST_F(PathStore, AHostPathWithASlotOrCountOutOfRangeIsRefused) {
    struct Case {
        i32 apply_slot;
        i32 count;
    } cases[] = {
        {PATH_STORE_SLOTS + 1, 2},  // slot 800
        {-3, 2},
        {1, 0},
        {1, -7},
        {1, PATH_WORKING_POINTS + 1},
        {1, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        path_apply_host_slot = c.apply_slot;
        working_path_count = c.count;
        EXPECT_EQ(path_store(), -1) << c.apply_slot << " " << c.count;
    }
    path_apply_host_slot = 0;
    for (const StoredPath* p : stored_path_table) EXPECT_EQ(p, nullptr);
}

TEST_F(PathStore, FreeAllEmptiesTheStoreAndForgetsEveryPath) {
    set_working_path(nth_path(1));
    path_store();
    const i32 row = spawn_unit(land_def, 100, 100, path_follow_handler);
    object_table[row].path_id = 1;
    const i32 waiting = spawn_unit(land_def, 150, 100, path_follow_handler);
    object_table[waiting].path_id = -3;
    object_table[waiting].path_data = -3;
    path_request_queue[3].state = PATH_REQUEST_QUEUED;
    path_free_all();
    for (const StoredPath* p : stored_path_table) EXPECT_EQ(p, nullptr);
    EXPECT_EQ(object_table[row].path_id, 0);
    EXPECT_EQ(object_table[waiting].path_id, 0);
    EXPECT_EQ(object_table[waiting].path_data, 0);
    EXPECT_EQ(path_request_queue[3].state, PATH_REQUEST_FREE);
}

// Trimming: a wall down column 10 with a gap at row 2.
class PathTrim : public PathWorld {
protected:
    void SetUp() override {
        PathWorld::SetUp();
        auto rows = blank_rows(2, 2);
        for (i32 y = 4; y < 20; ++y) rows[y][10] = '#';
        build(rows);
    }
};

TEST_F(PathTrim, DropsThePointsBeforeTheLastStretchInSight) {
    // (5, 10) cannot see (12, 10) through the wall; from there on every point
    // sees the next, walking back from the goal.
    const std::vector<PathPoint> path = {{5, 10}, {12, 10}, {12, 14}, {15, 15}};
    set_working_path(path);
    ASSERT_EQ(path_store(), 0);
    path_smooth_cursor = 0;
    path_smooth_next();
    EXPECT_EQ(path_smooth_cursor, 1);
    const std::vector<PathPoint> kept = {{12, 10}, {12, 14}, {15, 15}};
    EXPECT_TRUE(points_of(0) == kept);
    EXPECT_EQ(stored_path_table[0]->checksum, checksum_by_hand(kept));
    EXPECT_EQ(terrain_query_mode, 0);
}

TEST_F(PathTrim, LeavesAPathInSightAllAlongAndVisitsOneSlotAFrame) {
    const std::vector<PathPoint> clear = {{2, 2}, {5, 3}, {8, 2}};
    const std::vector<PathPoint> walled = {{5, 10}, {12, 10}, {15, 15}};
    set_working_path(clear);
    ASSERT_EQ(path_store(), 0);
    set_working_path(walled);
    ASSERT_EQ(path_store(), 1);
    set_working_path({{3, 3}});  // a single point is left alone
    ASSERT_EQ(path_store(), 2);

    path_smooth_cursor = 0;
    path_smooth_next();  // slot 0 only
    EXPECT_TRUE(points_of(0) == clear);
    EXPECT_TRUE(points_of(1) == walled);
    path_smooth_next();  // slot 1
    EXPECT_TRUE(points_of(1) == (std::vector<PathPoint>{{12, 10}, {15, 15}}));
    path_smooth_next();
    EXPECT_EQ(stored_path_table[2]->count, 1);
    // The cursor goes round the whole store, empty slots included.
    for (i32 k = 3; k < PATH_STORE_SLOTS; ++k) path_smooth_next();
    EXPECT_EQ(path_smooth_cursor % PATH_STORE_SLOTS, 0);
    // A cursor from outside the store's range still names a slot.
    for (i32 cursor : {-1, -801, 0x7FFFFFFF}) {
        path_smooth_cursor = cursor;
        path_smooth_next();
        EXPECT_GE(path_smooth_cursor, 0);
        EXPECT_LT(path_smooth_cursor, PATH_STORE_SLOTS);
    }
}

// A new world smooths from the first slot again: otherwise a mission played
// after another (or by a peer that played one before) smooths other paths at
// other steps than a fresh program does, and the games part.
TEST_F(PathTrim, AfterFreeAllTheNextSmoothingStartsAtTheFirstSlot) {
    const std::vector<PathPoint> walled = {{5, 10}, {12, 10}, {15, 15}};
    for (i32 k = 0; k < 7; ++k) path_smooth_next();  // the last world's turns
    path_free_all();
    set_working_path(walled);
    ASSERT_EQ(path_store(), 0);
    path_smooth_next();
    EXPECT_TRUE(points_of(0) == (std::vector<PathPoint>{{12, 10}, {15, 15}}));
}

// --- Waypoint graph ---------------------------------------------------------------

std::vector<i32> links_of(i32 i) {
    const Waypoint& w = waypoint_table[i];
    return std::vector<i32>(w.links, w.links + w.link_count);
}

i32 waypoint_index_at(i32 tx, i32 ty) {
    for (i32 i = 0; i < waypoint_count; ++i)
        if (waypoint_table[i].tx == tx && waypoint_table[i].ty == ty) return i;
    return -1;
}

std::vector<i32> waypoints_of_kind(i32 kind) {
    std::vector<i32> found;
    for (i32 i = 0; i < waypoint_count; ++i)
        if (waypoint_table[i].kind == kind) found.push_back(i);
    return found;
}

class Waypoints : public PathWorld {};

TEST_F(Waypoints, EveryOpenCellGetsALandWaypointLinkedToItsNeighbours) {
    auto rows = blank_rows(4, 3);
    ring_of_road(rows);
    build(rows);
    ASSERT_EQ(waypoint_count, 12);
    for (i32 cy = 0; cy < 3; ++cy)
        for (i32 cx = 0; cx < 4; ++cx) {
            const Waypoint& w = waypoint_table[cy * 4 + cx];
            EXPECT_EQ(w.tx, cx * 10 + 5);
            EXPECT_EQ(w.ty, cy * 10 + 5);
            EXPECT_EQ(w.kind, WAYPOINT_LAND);
            EXPECT_TRUE(path_bit_test(waypoint_tile_bits, w.tx, w.ty));
        }
    // Neighbours 10 tiles away and diagonal ones (14.1, truncated to 14) are
    // linked; two cells away is too far.
    EXPECT_EQ(links_of(0), (std::vector<i32>{1, 4, 5}));
    EXPECT_EQ(links_of(1), (std::vector<i32>{0, 2, 4, 5, 6}));
    EXPECT_EQ(links_of(5), (std::vector<i32>{0, 1, 2, 4, 6, 8, 9, 10}));
}

TEST_F(Waypoints, AnOpenWaterCellGetsAWaterWaypoint) {
    // The map's edge is no water, so only the middle cell is open all round.
    build(blank_rows(3, 3, '~'));
    ASSERT_EQ(waypoint_count, 1);
    EXPECT_EQ(waypoint_table[0].tx, 15);
    EXPECT_EQ(waypoint_table[0].ty, 15);
    EXPECT_EQ(waypoint_table[0].kind, WAYPOINT_WATER);
}

TEST_F(Waypoints, RoadWaypointsKeepThreeTilesApartAndLinkWithinFive) {
    auto rows = blank_rows(3, 1);
    fill_tiles(rows, 0, 4, 29, 6, '=');
    build(rows);
    const std::vector<i32> road = waypoints_of_kind(WAYPOINT_ROAD);
    // A tile's nine samples reach the edges of the tiles right of and below
    // it, so the top row of the band already passes. From the first tile the
    // pass tests, every third tile up to the last one it tests.
    ASSERT_EQ(road.size(), 10u);
    for (size_t k = 0; k < road.size(); ++k) {
        EXPECT_EQ(waypoint_table[road[k]].tx, 1 + 3 * static_cast<i32>(k));
        EXPECT_EQ(waypoint_table[road[k]].ty, 4);
    }
    EXPECT_EQ(links_of(road[0]), (std::vector<i32>{road[1]}));
    EXPECT_EQ(links_of(road[4]), (std::vector<i32>{road[3], road[5]}));
    // No waypoint lies in the outermost ring.
    for (i32 i = 0; i < waypoint_count; ++i) {
        EXPECT_GT(waypoint_table[i].tx, 0);
        EXPECT_LT(waypoint_table[i].tx, 29);
    }
}

TEST_F(Waypoints, ALandWaypointLinksToRoadsWithinTwoTilesAfterItsOwnKind) {
    auto rows = blank_rows(2, 1);
    ring_of_road(rows);
    fill_tiles(rows, 0, 4, 19, 6, '=');
    build(rows);
    const i32 land = waypoint_index_at(5, 5);
    ASSERT_GE(land, 0);
    ASSERT_EQ(waypoint_table[land].kind, WAYPOINT_LAND);
    const i32 other_land = waypoint_index_at(15, 5);
    ASSERT_GE(other_land, 0);
    std::vector<i32> expected = {other_land};
    // Road waypoints stand on row 4, at columns 1, 4, 7, ...: (4, 4) and
    // (7, 4) lie within two tiles.
    for (i32 tx : {4, 7})
        if (waypoint_index_at(tx, 4) >= 0 && waypoint_table[waypoint_index_at(tx, 4)].kind == WAYPOINT_ROAD)
            expected.push_back(waypoint_index_at(tx, 4));
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(links_of(land), expected);
}

TEST_F(Waypoints, ACausewayAcrossWaterGetsARoadWaypointAtEachEnd) {
    // A strip of road one tile high across a band of water, from column 10
    // to column 20: too thin for the road pass.
    auto rows = blank_rows(3, 2);
    fill_tiles(rows, 0, 2, 29, 8, '~');
    fill_tiles(rows, 10, 5, 20, 5, '=');
    build(rows);
    const std::vector<i32> road = waypoints_of_kind(WAYPOINT_ROAD);
    ASSERT_EQ(road.size(), 2u);
    EXPECT_EQ(waypoint_table[road[0]].tx, 10);
    EXPECT_EQ(waypoint_table[road[0]].ty, 5);
    EXPECT_EQ(waypoint_table[road[1]].tx, 20);
    EXPECT_EQ(waypoint_table[road[1]].ty, 5);
    EXPECT_TRUE(path_bit_test(waypoint_tile_bits, 10, 5));
    EXPECT_TRUE(path_bit_test(waypoint_tile_bits, 20, 5));
}

TEST_F(Waypoints, RemovingDisablesTheFirstOnTheTileAndKeepsItsLinks) {
    auto rows = blank_rows(2, 1);
    ring_of_road(rows);
    build(rows);
    ASSERT_EQ(waypoint_count, 2);
    path_remove_waypoint_at(15, 5);
    EXPECT_EQ(waypoint_table[1].kind, WAYPOINT_DISABLED);
    EXPECT_EQ(waypoint_table[0].kind, WAYPOINT_LAND);
    EXPECT_EQ(links_of(1), (std::vector<i32>{0}));
    path_remove_waypoint_at(7, 7);  // no waypoint there
    EXPECT_EQ(waypoint_table[0].kind, WAYPOINT_LAND);
}

TEST_F(Waypoints, ARandomWaypointTakesExactlyOneDraw) {
    auto rows = blank_rows(3, 1);
    ring_of_road(rows);
    fill_tiles(rows, 0, 4, 29, 6, '=');
    build(rows);
    ASSERT_GT(waypoint_count, 3);
    struct Case {
        i32 kind;
    } cases[] = {{-1}, {WAYPOINT_ROAD}, {WAYPOINT_LAND}, {WAYPOINT_WATER}};
    for (const Case& c : cases)
        for (u32 seed = 1; seed <= 40; ++seed) {
            sim_seed_random(seed);
            const i32 drawn = sim_random() % waypoint_count;
            const i32 second = sim_random();
            sim_seed_random(seed);
            i32 x = -7, y = -7;
            const i32 got = path_random_waypoint(c.kind, &x, &y);
            EXPECT_EQ(sim_random(), second);
            if (c.kind == -1 || waypoint_table[drawn].kind == c.kind) {
                EXPECT_EQ(got, drawn);
                EXPECT_EQ(x, centre(waypoint_table[drawn].tx));
                EXPECT_EQ(y, centre(waypoint_table[drawn].ty));
            } else {
                EXPECT_EQ(got, -1);
                EXPECT_EQ(x, -7);
            }
        }
}

TEST_F(Waypoints, NoWaypointsMeansNoDraw) {
    build(blank_rows(1, 1, '#'));
    ASSERT_EQ(waypoint_count, 0);
    sim_seed_random(9);
    const i32 first = sim_random();
    sim_seed_random(9);
    i32 x = 0, y = 0;
    EXPECT_EQ(path_random_waypoint(-1, &x, &y), -1);
    EXPECT_EQ(sim_random(), first);
}

}  // namespace

}  // namespace path_store_test_cpp
