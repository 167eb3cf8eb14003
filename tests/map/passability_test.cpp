// The passability grid: built from the terrain of the demo map and of small
// painted maps, patched by rectangle, and the segment tests that decide
// whether a unit can go straight.
#include <algorithm>
#include <utility>

#include "path_map_fixture.h"
#include "project_fixture.h"
#include "host/dialog.h"
#include "map/terrain_classes.h"
#include "map/terrain_query.h"
#include "media/blit.h"
#include "media/image.h"

namespace passability_test_cpp {

namespace {

// Bit n belongs to direction n as path_direction_of numbers them, counter-clockwise from east. A
// set bit means a unit may step from the tile to that neighbour.
constexpr u8 BIT_E = 1 << 0, BIT_NE = 1 << 1, BIT_N = 1 << 2, BIT_NW = 1 << 3, BIT_W = 1 << 4, BIT_SW = 1 << 5,
             BIT_S = 1 << 6, BIT_SE = 1 << 7;

class DemoGrid : public ProjectTest {
protected:
    // The grid is released before the project that it was built from is torn down.
    void TearDown() override {
        path_free_grid();
        ProjectTest::TearDown();
    }
};

TEST_F(DemoGrid, BridgesShoresAndCliffs) {
    ASSERT_TRUE(copy_demo_data(folder.root()));
    map_load_project("data\\maps\\demo.prj");
    ASSERT_EQ(path_create_grid(), 1);
    // The probes below use fixed tile positions, so they make sense just for a map of this size.
    ASSERT_EQ(passability_grid_width, 160);
    ASSERT_EQ(passability_grid_rows, 160);

    // Bits named in neither mask are not checked. For the bank beside the bridge, for example,
    // west must be open and east and north-east closed, while the other five may be either.
    struct Probe {
        const char* what;
        i32 tx, ty;
        u8 set, clear;  // bits that must be set, bits that must be clear
    } probes[] = {
        {"open ground", 5, 5, PASSABILITY_ALL, 0},
        {"road", 20, 80, PASSABILITY_ALL, 0},
        {"bridge over the river", 61, 81, PASSABILITY_ALL, 0},
        {"bridge's first plank", 60, 80, PASSABILITY_ALL, 0},
        {"river", 61, 20, 0, PASSABILITY_ALL},
        {"bank west of the river", 59, 20, BIT_W | BIT_N | BIT_S, BIT_E | BIT_NE | BIT_SE},
        {"bank east of the river", 63, 20, BIT_E | BIT_N | BIT_S, BIT_W | BIT_NW | BIT_SW},
        {"river bank beside the bridge", 59, 79, BIT_W, BIT_E | BIT_NE},
        {"sand before the beach", 137, 50, BIT_W | BIT_N | BIT_S, BIT_E | BIT_NE | BIT_SE},
        {"beach, half ocean", 138, 50, 0, PASSABILITY_ALL},
        {"first ocean tile", 140, 50, BIT_E | BIT_N | BIT_S, BIT_W | BIT_NW | BIT_SW},
        {"open ocean", 150, 50, PASSABILITY_ALL, 0},
        {"ocean at the map's edge", 159, 50, BIT_W | BIT_N | BIT_S, BIT_E | BIT_NE | BIT_SE},
        {"cliff", 100, 30, 0, PASSABILITY_ALL},
        {"above the cliff", 100, 29, BIT_N | BIT_E | BIT_W, BIT_S | BIT_SE | BIT_SW},
        {"below the cliff", 100, 32, BIT_S | BIT_E | BIT_W, BIT_N | BIT_NE | BIT_NW},
        {"past the cliff's end", 131, 30, BIT_E | BIT_N | BIT_S, BIT_W},
    };
    for (const Probe& p : probes) {
        const u8 b = path_tile_byte(p.tx, p.ty);
        // Comparing with the whole mask demands every listed bit; a plain nonzero test would
        // accept a single one.
        EXPECT_EQ(b & p.set, p.set) << p.what << " byte " << int(b);
        EXPECT_EQ(b & p.clear, 0) << p.what << " byte " << int(b);
    }
    // The ring of edge tiles is closed whatever the terrain says.
    EXPECT_EQ(path_tile_blocked_at(5 * 32 + 16, 16), 1);
    // The byte of this last column has west, north and south open, yet the tile counts as blocked:
    // the edge rule is in the query and not in the stored bits. Positions are in map units, 32 to
    // a tile, with 16 added for the centre.
    EXPECT_EQ(path_tile_blocked_at(159 * 32 + 16, 50 * 32 + 16), 1);
    EXPECT_EQ(path_tile_blocked_at(5 * 32 + 16, 5 * 32 + 16), 0);
    EXPECT_EQ(path_tile_blocked_at(61 * 32 + 16, 20 * 32 + 16), 1);
}

using Grid = PathMapTest;

TEST_F(Grid, RiversCloseAndRoadsOpenWhateverSurroundsThem) {
    // paint takes the map size in blocks of ten tiles, so 3 by 3 is 30 by 30 tiles, and each
    // character of the rows is one tile.
    paint(3, 3, {
        "..............................",
        "..............................",
        "..###.........................",
        "..#=#...R.....................",
        "..###.........................",
    });
    EXPECT_EQ(path_tile_byte(3, 3), PASSABILITY_ALL) << "road walled in by no-pass";
    EXPECT_EQ(path_tile_byte(8, 3), 0) << "river whose second class is land";
    EXPECT_EQ(path_tile_byte(3, 2), 0) << "no-pass";
    // Land beside the river has no way onto it, and every other way.
    EXPECT_EQ(path_tile_byte(7, 3), static_cast<u8>(PASSABILITY_ALL & ~BIT_E));
    EXPECT_EQ(path_tile_byte(9, 4), static_cast<u8>(PASSABILITY_ALL & ~BIT_NW));
}

TEST_F(Grid, WaterAndLandKeepApart) {
    paint(3, 3, {
        "..............................",
        "..............................",
        "...........~~~~~..............",
        "...........~~~~~..............",
        "...........~~~~~..............",
        "...........~~~~~..............",
    });
    // Land tile west of the water: nothing toward it.
    EXPECT_EQ(path_tile_byte(10, 3) & (BIT_E | BIT_NE | BIT_SE), 0);
    EXPECT_EQ(path_tile_byte(10, 3) & BIT_W, BIT_W);
    // Water inside is open all round; its western column not toward land.
    EXPECT_EQ(path_tile_byte(13, 3), PASSABILITY_ALL);
    // The three western neighbours are land and lose their bits; the other five lead to more
    // water. Closing works from both sides of the shore.
    EXPECT_EQ(path_tile_byte(11, 3), static_cast<u8>(BIT_E | BIT_N | BIT_S | BIT_NE | BIT_SE));
}

TEST_F(Grid, DebugArrowsShowTheTilesOpenDirections) {
    paint(3, 3, {
        "..............................",
        "..............................",
        "...........~~~~~..............",
    });
    // A picture of 8 by 8 pixels is enough: the arrow goes into the 4 by 4 rectangle at (2, 2), so
    // pixel (3, 3) must change and pixel (0, 0) must not.
    std::vector<u16> frame(8 * 8, 0);
    draw_target = DrawTarget{frame.data(), frame.data(), 8, 8, 0, 0, 0, 0};
    img_set_clip_rect(0, 0, 8, 8);
    std::vector<u16> arrow(4 * 4, 0x7FFF);
    Image east{arrow.data(), 4, 4, 0, 0, 0, 0};
    // Index 0 is east, the same numbering as the bits.
    path_arrow_images[0] = &east;  // only the east arrow is loaded
    auto drawn = [&](i32 tx, i32 ty) {
        // The frame is cleared before each drawing, or an arrow from the previous tile would be
        // taken for this one's.
        std::fill(frame.begin(), frame.end(), 0);
        path_draw_tile_bits(centre(tx), centre(ty), 2, 2, 4, 4);
        return frame[3 * 8 + 3] != 0;
    };
    EXPECT_TRUE(drawn(5, 5)) << "open all round";
    EXPECT_EQ(frame[0], 0) << "nothing outside the rectangle";
    EXPECT_FALSE(drawn(10, 2)) << "water to the east";
    EXPECT_FALSE(drawn(-3, 5)) << "off the grid";
    // Besides testing the empty slot, this removes the pointer to a local image before it goes out
    // of scope.
    path_arrow_images[0] = nullptr;
    EXPECT_FALSE(drawn(5, 5)) << "no arrows loaded";
    // The target points into the local frame, so it must not survive the test.
    draw_target = DrawTarget{};
}

TEST_F(Grid, RebuildByRectangleStopsShortOfItsFarEdge) {
    paint(2, 2, {});
    // 0x5A is a marker that the open land here does not produce, so a tile still holding it was
    // not rebuilt.
    for (i32 t = 0; t < 6; ++t)
        for (i32 u = 0; u < 6; ++u) passability_grid[u * passability_grid_width + t] = 0x5A;
    // The far edge 100 lies in tile 3, as 100 / 32 is 3 with a remainder. Tiles 0 to 2 are rebuilt
    // and tile 3 is not.
    path_rebuild_rect(0, 0, 100, 100);
    for (i32 t = 0; t < 6; ++t)
        for (i32 u = 0; u < 6; ++u) {
            const bool inside = t <= 2 && u <= 2;
            EXPECT_EQ(path_tile_byte(t, u) != 0x5A, inside) << t << "," << u;
        }
    // Coordinates off the map are clamped onto it: the last row and column
    // stand at the far edge and are left alone.
    std::memset(passability_grid, 0x5A, static_cast<size_t>(passability_grid_width * passability_grid_rows));
    // On this map of 20 by 20 tiles the far edge is clamped to tile 19, and the rebuild stops
    // before it, at 18.
    path_rebuild_rect(-500, -500, 1 << 20, 1 << 20);
    EXPECT_NE(path_tile_byte(0, 0), 0x5A);
    EXPECT_EQ(path_tile_byte(18, 18), PASSABILITY_ALL);
    EXPECT_EQ(path_tile_byte(19, 5), 0x5A);
    EXPECT_EQ(path_tile_byte(5, 19), 0x5A);
}

TEST_F(Grid, LifetimeFollowsTheMap) {
    EXPECT_EQ(path_tile_blocked_at(100, 100), 0) << "nothing is blocked without a grid";
    path_rebuild_rect(0, 0, 320, 320);  // no grid: nothing happens
    // A map without area gets no grid: the creation reports 0 and the pointer stays null.
    map_set_size(0, 0);
    EXPECT_EQ(path_create_grid(), 0);
    EXPECT_EQ(passability_grid, nullptr);

    paint(2, 2, {});
    EXPECT_EQ(passability_grid_width, 20);
    // A bigger map loaded under an existing grid gets a grid of its own size
    // rather than being walked with the old one's.
    map_set_size(4, 3);
    path_rebuild_grid();
    EXPECT_EQ(passability_grid_width, 40);
    EXPECT_EQ(passability_grid_rows, 30);
    EXPECT_EQ(path_tile_byte(5, 5), PASSABILITY_ALL);
    // One bit a tile plus a spare byte: 40 tiles need 5 bytes, which makes 6.
    EXPECT_EQ(path_bitset_row_bytes, (40 >> 3) + 1);

    // Freeing also clears the pointers of the two bit sets that go with the grid, so nothing keeps
    // pointing at released memory.
    path_free_grid();
    EXPECT_EQ(passability_grid, nullptr);
    EXPECT_EQ(path_visited_bits, nullptr);
    EXPECT_EQ(waypoint_tile_bits, nullptr);
}

TEST_F(Grid, OuterRingIsAlwaysBlocked) {
    paint(2, 2, {});
    // The pairs sit on either side of a tile border: 31 is still in tile 0 and blocked, 32 is in
    // tile 1 and open. On the far side 18 * 32 + 31 is the last open unit and 19 * 32 begins the
    // ring. Points off the map are blocked as well.
    struct Case {
        i32 x, y, blocked;
    } cases[] = {
        {16, 100, 1}, {31, 100, 1}, {32, 100, 0}, {100, 31, 1}, {100, 32, 0},
        {18 * 32 + 31, 100, 0}, {19 * 32, 100, 1}, {100, 19 * 32 + 5, 1}, {-40, 100, 1}, {100, 5000, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(path_tile_blocked_at(c.x, c.y), c.blocked) << c.x << "," << c.y;
}

TEST(PathDirection, SignsPickTheDirection) {
    struct Case {
        i32 dx, dy, d;
    } cases[] = {{0, 0, 0}, {5, 0, 0}, {3, -9, 1}, {0, -1, 2}, {-2, -2, 3}, {-7, 0, 4}, {-1, 4, 5}, {0, 3, 6}, {8, 1, 7}};
    for (const Case& c : cases) EXPECT_EQ(path_direction_of(c.dx, c.dy), c.d) << c.dx << "," << c.dy;
}

TEST_F(Grid, FreeNeighbourTriesTheListedSpotsInOrder) {
    // The point sits on a no-pass tile at (10, 10); each case closes more around it.
    struct Case {
        const char* what;
        std::vector<std::pair<i32, i32>> closed;
        i32 moved, dx, dy;  // tiles
    } cases[] = {
        {"east first", {}, 1, 1, 0},
        {"east needs two open tiles", {{12, 10}}, 1, -1, 0},
        {"then north", {{11, 10}, {9, 10}}, 1, 0, -1},
        {"then two tiles east", {{11, 10}, {9, 10}, {10, 9}, {10, 11}}, 1, 2, 0},
        {"then a diagonal", {{11, 10}, {9, 10}, {10, 9}, {10, 11}, {12, 10}, {8, 10}, {10, 8}, {10, 12}}, 1, 1, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> rows(20, std::string(20, '.'));
        rows[10][10] = '#';
        for (auto [x, y] : c.closed) rows[y][x] = '#';
        paint(2, 2, rows);
        // The point is both input and result, so it is set again for each case.
        i32 x = centre(10), y = centre(10);
        // The first pair is a reference point on open land; a spot is accepted only if it has the
        // same movement category.
        EXPECT_EQ(path_find_free_neighbour(centre(5), centre(5), &x, &y), c.moved) << c.what;
        EXPECT_EQ(x, centre(10 + c.dx)) << c.what;
        EXPECT_EQ(y, centre(10 + c.dy)) << c.what;
    }
    // A spot of another category than the reference is no use.
    std::vector<std::string> rows(20, std::string(20, '.'));
    rows[10][10] = '#';
    rows[2][2] = '~';
    paint(2, 2, rows);
    i32 x = centre(10), y = centre(10);
    EXPECT_EQ(path_find_free_neighbour(centre(2), centre(2), &x, &y), 0);
    // When nothing fits, 0 is returned and the point keeps its old position.
    EXPECT_EQ(x, centre(10));
}

// Land with an ocean column (tiles 15..16), a cliff tile and a no-pass tile.
class Segments : public PathMapTest {
protected:
    void SetUp() override {
        PathMapTest::SetUp();
        std::vector<std::string> rows(30, std::string(30, '.'));
        // The water runs through every row, so a segment from one side to the other cannot go
        // round it. The single tiles are the cliff at (5, 20), the no-pass tile at (8, 20) and the
        // river at (20, 24).
        for (auto& r : rows) r[15] = r[16] = '~';
        rows[20][5] = '^';
        rows[20][8] = '#';
        rows[24][20] = 'r';
        paint(3, 3, rows);
    }
    static f32 at(i32 t) { return static_cast<f32>(centre(t)); }
};

TEST_F(Segments, LineBlockedByMovementCategory) {
    // What counts as blocked depends on the start: from water, more water is open and land is
    // closed. The segments across a cliff or the water have open land at both ends, so looking at
    // the end points alone would miss them.
    struct Case {
        const char* what;
        i32 x0, y0, x1, y1, blocked;  // tiles
    } cases[] = {
        {"open land, short", 2, 2, 4, 2, 0},
        {"open land, long", 2, 2, 12, 9, 0},
        {"onto a cliff", 2, 20, 5, 20, 1},
        {"onto no-pass", 2, 18, 8, 20, 1},
        {"across a cliff, short", 3, 20, 7, 20, 1},
        {"onto water", 12, 5, 15, 5, 1},
        {"across water, short", 14, 5, 17, 5, 1},
        {"across water, long", 4, 5, 27, 5, 1},
        {"water along water", 15, 2, 16, 25, 0},
        {"water onto land", 15, 2, 20, 2, 1},
        {"land beside a point", 3, 3, 3, 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(path_line_blocked(at(c.x0), at(c.y0), at(c.x1), at(c.y1)), c.blocked) << c.what;
}

TEST_F(Segments, LineBlockedForGroundSkipsShortSegments) {
    // The last segment runs from 468 to 492, 24 units, and ends in the water tile that starts at
    // 480. It is under the 32 units of a tile and so is not examined.
    struct Case {
        const char* what;
        f32 x0, y0, x1, y1;
        i32 blocked;
    } cases[] = {
        {"open", at(2), at(2), at(12), at(2), 0},
        {"across water", at(12), at(3), at(19), at(3), 1},
        {"into a river", at(17), at(24), at(22), at(24), 1},
        {"no-pass", at(6), at(20), at(10), at(20), 1},
        {"shorter than a tile reaches into water unseen", 14 * 32 + 20, at(3), 15 * 32 + 12, at(3), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(path_line_blocked_for_ground(c.x0, c.y0, c.x1, c.y1), c.blocked) << c.what;
}

TEST_F(Segments, UnitLineByItsOwnTerrainFactors) {
    // The unit gets factor 0 on water and 0.05 on cliffs, and keeps 1 elsewhere. That is why the
    // no-pass tile does not stop it here although it stops the tests by category.
    const i32 row = unit_at(at(3), at(3), {{10, 0.0f}, {15, 0.05f}});
    struct Case {
        const char* what;
        f32 x0, y0, x1, y1;
        i32 blocked;
    } cases[] = {
        {"open land", at(2), at(3), at(12), at(3), 0},
        {"across water", at(12), at(3), at(19), at(3), 1},
        {"shorter than a tile", 14 * 32 + 4, at(3), 15 * 32 + 4, at(3), 0},
        {"onto a cliff at factor 0.05", at(2), at(20), at(5), at(20), 1},
        {"no-pass has factor 1 for this unit", at(6), at(20), at(10), at(20), 0},
        {"leaving the water it stands in", at(16), at(3), at(22), at(3), 0},
        {"leaving the water diagonally", at(16), at(10), at(25), at(3), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(path_unit_line_blocked(row, c.x0, c.y0, c.x1, c.y1), c.blocked) << c.what;

    // Out of the water, then back into it: blocked once it has been out.
    std::vector<std::string> rows(30, std::string(30, '.'));
    // With water at columns 10 and 20, the way from 10 to 15 just leaves the water and is open.
    // Going on to 25 meets water again after dry land, and that blocks it.
    for (auto& r : rows) r[10] = r[20] = '~';
    paint(3, 3, rows);
    EXPECT_EQ(path_unit_line_blocked(row, at(10), at(5), at(15), at(5)), 0);
    EXPECT_EQ(path_unit_line_blocked(row, at(10), at(5), at(25), at(5)), 1);

    // At this altitude terrain no longer matters, and both tests must let the same crossing
    // through.
    placement_table[row].altitude = 11;
    EXPECT_EQ(path_unit_line_blocked(row, at(10), at(5), at(25), at(5)), 0) << "flying";
    EXPECT_EQ(path_line_too_slow(row, at(10), at(5), at(25), at(5)), 0) << "flying";
}

TEST_F(Segments, TooSlowSamplesEveryUnitEndsIncluded) {
    // Water starts at 15 * 32 = 480. A segment ending on 480 is too slow and one ending on 479 is
    // not, so the end point is sampled and no step may jump over the border. Even a segment
    // without length has its one point tested.
    const i32 row = unit_at(at(3), at(3), {{10, 0.0f}});
    EXPECT_EQ(path_line_too_slow(row, at(2), at(3), at(12), at(3)), 0);
    EXPECT_EQ(path_line_too_slow(row, at(12), at(3), 15 * 32, at(3)), 1) << "the end point is on the water";
    EXPECT_EQ(path_line_too_slow(row, at(12), at(3), 15 * 32 - 1, at(3)), 0);
    EXPECT_EQ(path_line_too_slow(row, 15 * 32 + 1, at(3), 15 * 32 + 1, at(3)), 1) << "a point on the water";
}

TEST_F(Segments, UnitLineIgnoresTheTargetOnlyWhileTesting) {
    const i32 row = unit_at(at(3), at(3), {});
    object_table[row].state_flags = 0x2;
    object_table[row].target = 9;
    // The line test may set terrain_ignored_row for the unit's target while it runs, but has to
    // put the earlier value, 0, back before it returns.
    terrain_ignored_row = 0;
    path_unit_line_blocked(row, at(2), at(3), at(12), at(3));
    EXPECT_EQ(terrain_ignored_row, 0);
}

TEST_F(Grid, DistanceToTerrainChangeCountsRings) {
    std::vector<std::string> rows(90, std::string(90, '.'));
    for (auto& r : rows) r[48] = '~';
    paint(9, 9, rows);
    // 1440 is the start of tile 45 and the water is at 48. The result counts rings rather than
    // tiles, so three tiles away gives 2.
    EXPECT_EQ(path_distance_to_terrain_change(1440, 1440), 2) << "water three tiles east";
    EXPECT_EQ(path_distance_to_terrain_change(100, 2000), 2) << "the map's edge";
    EXPECT_EQ(path_distance_to_terrain_change(centre(48), centre(40)), 1) << "on water, land next door";

    paint(9, 9, {});
    // On open land the rings grow until they leave the map. The western edge is 45 tiles from the
    // point and is met at ring 23.
    EXPECT_EQ(path_distance_to_terrain_change(1440, 1440), 23) << "only the edge stops the rings";
}

}  // namespace

}  // namespace passability_test_cpp
