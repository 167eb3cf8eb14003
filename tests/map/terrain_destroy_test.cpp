// Chains of destructible tiles: a hit anywhere on a chain replaces every
// connected tile of its link group once, and nothing else.
#include <vector>

#include "map/terrain_classes.h"
#include "project_fixture.h"
#include "terrain_query_fixture.h"

namespace terrain_destroy_test_cpp {

namespace {

class TileChains : public TerrainQueryTest {
protected:
    void SetUp() override {
        TerrainQueryTest::SetUp();
        broken = add_tile(TERRAIN_RIVER);
        bridge = chain_tile(TERRAIN_ROAD, 1, broken);
        terrain_tile_table[broken].link_group = 1;
    }

    // An On Destroy tile of a link group that turns into `next`.
    i32 chain_tile(i32 cls, u16 group, i32 next) {
        const i32 t = add_tile(static_cast<u16>(cls));
        terrain_tile_table[t].level = static_cast<u16>(TILE_ANIMATE_ON_DESTROY << 8 | 60);
        terrain_tile_table[t].next_tile = static_cast<u16>(next);
        terrain_tile_table[t].link_group = group;
        return t;
    }

    i32 broken = 0, bridge = 0;
};

TEST_F(TileChains, AHitReplacesTheWholeConnectedChainOnce) {
    // Tiles 7..12 of row 5 cross from cell 0 into cell 1; (13, 6) joins them
    // diagonally; (3, 15) is another bridge that does not touch them.
    for (i32 tx = 7; tx <= 12; ++tx) paint(tx, 5, bridge);
    paint(13, 6, bridge);
    paint(3, 15, bridge);

    map_destroy_tiles_at(tile_centre(9) + 5, tile_centre(5) - 9);
    for (i32 tx = 7; tx <= 12; ++tx) EXPECT_EQ(tile_word(tx, 5), broken) << tx;
    EXPECT_EQ(tile_word(13, 6), broken);
    EXPECT_EQ(tile_word(3, 15), bridge);
    EXPECT_EQ(tile_word(6, 5), ground);
    EXPECT_EQ(tile_word(9, 4), ground);
    EXPECT_EQ(tile_destroy_group, 1);
    // The damaged tile leaves the group, so it never starts the chain again.
    EXPECT_EQ(terrain_tile_table[broken].link_group, 0);
    EXPECT_EQ(terrain_tile_table[bridge].link_group, 1);
    EXPECT_EQ(tile_destroy_bounds[0], tile_centre(7));
    EXPECT_EQ(tile_destroy_bounds[1], tile_centre(5));
    EXPECT_EQ(tile_destroy_bounds[2], tile_centre(13));
    EXPECT_EQ(tile_destroy_bounds[3], tile_centre(6));
    EXPECT_EQ(map_terrain_class_at(tile_centre(9), tile_centre(5)), TERRAIN_RIVER);

    // The group carries over to a hit that starts no chain of its own: the
    // flood from a ground tile beside the other bridge takes it too.
    map_destroy_tiles_at(tile_centre(4), tile_centre(15));
    EXPECT_EQ(tile_word(3, 15), broken);
    EXPECT_EQ(tile_word(4, 15), ground);
}

// A line test keeps what it read of the last tile while its scope lives:
// the next line, after the bridge fell, reads the river, as a lone point does.
TEST_F(TileChains, ALineAfterTheBridgeFellReadsTheRiver) {
    for (i32 tx = 7; tx <= 12; ++tx) paint(tx, 5, bridge);
    const i32 x = tile_centre(9), y = tile_centre(5);
    auto along_the_bridge = [&] {
        TerrainLineScope line;
        std::vector<i32> classes;
        for (i32 dx = -12; dx <= 12; dx += 4) classes.push_back(map_terrain_class_at(x + dx, y));
        return classes;
    };
    EXPECT_EQ(along_the_bridge(), std::vector<i32>(7, TERRAIN_ROAD));
    map_destroy_tiles_at(x, y);
    EXPECT_EQ(along_the_bridge(), std::vector<i32>(7, TERRAIN_RIVER));
    EXPECT_EQ(map_terrain_class_at(x, y), TERRAIN_RIVER);
}

TEST_F(TileChains, OnlyTilesOfTheGroupWithAValidDamagedTileFall) {
    const i32 other_group = chain_tile(TERRAIN_ROAD, 2, broken);
    const i32 bad_next = chain_tile(TERRAIN_ROAD, 1, 7000);  // past the library
    const i32 no_group = chain_tile(TERRAIN_ROAD, 0, broken);
    const i32 never = add_tile(TERRAIN_ROAD);
    terrain_tile_table[never].link_group = 1;
    terrain_tile_table[never].next_tile = static_cast<u16>(broken);
    paint(5, 5, bridge);
    paint(6, 5, other_group);
    paint(4, 5, bad_next);
    paint(5, 6, no_group);
    paint(5, 4, never);
    map_destroy_tiles_at(tile_centre(5), tile_centre(5));
    EXPECT_EQ(tile_word(5, 5), broken);
    EXPECT_EQ(tile_word(6, 5), other_group);
    EXPECT_EQ(tile_word(4, 5), bad_next);
    EXPECT_EQ(tile_word(5, 6), no_group);
    EXPECT_EQ(tile_word(5, 4), never);
}

TEST_F(TileChains, AGroupAboveTheLimitTakesEveryDestructibleTileItMeets) {
    const i32 wild = chain_tile(TERRAIN_ROAD, 0x8001, broken);
    const i32 other_broken = add_tile(TERRAIN_STREAM);
    terrain_tile_table[other_broken].link_group = 5;
    const i32 other = chain_tile(TERRAIN_ROCKS, 5, other_broken);
    paint(5, 5, wild);
    paint(6, 5, other);
    paint(7, 5, bridge);
    map_destroy_tiles_at(tile_centre(5), tile_centre(5));
    EXPECT_EQ(tile_word(5, 5), broken);
    EXPECT_EQ(tile_word(6, 5), other_broken);
    EXPECT_EQ(tile_word(7, 5), broken);
    EXPECT_EQ(terrain_tile_table[other_broken].link_group, 0);
}

TEST_F(TileChains, HitsOffTheMapOrOnPlainGroundDoNothing) {
    paint(0, 0, bridge);
    for (const auto& [x, y] : {std::pair{-5, 10}, {10, -5}, {640, 10}, {10, 640}}) {
        map_destroy_tiles_at(x, y);
        EXPECT_EQ(tile_word(0, 0), bridge) << x << "," << y;
    }
    map_destroy_tiles_at(tile_centre(15), tile_centre(15));  // no group yet
    EXPECT_EQ(tile_destroy_group, 0);
    EXPECT_EQ(tile_word(0, 0), bridge);
    map_destroy_tiles_at(5, 5);
    EXPECT_EQ(tile_word(0, 0), broken);
}

// A map of 45 x 45 cells, each its own sector, paved with one chain of more
// than 200000 tiles: the flood goes as deep as the chain is long.
TEST_F(TileChains, AChainCoveringTheWholeMapFallsWithoutRunningOutOfStack) {
    obj_grid_free();
    make_map(45, 45);
    broken = add_tile(TERRAIN_RIVER);
    bridge = chain_tile(TERRAIN_ROAD, 3, broken);
    const i32 tiles = 45 * MAP_SECTOR_SIDE;
    for (i32 ty = 0; ty < tiles; ++ty)
        for (i32 tx = 0; tx < tiles; ++tx) paint(tx, ty, bridge);
    map_destroy_tiles_at(7000, 7000);
    i32 left = 0;
    for (i32 ty = 0; ty < tiles; ++ty)
        for (i32 tx = 0; tx < tiles; ++tx) left += tile_word(tx, ty) != broken;
    EXPECT_EQ(left, 0);
    EXPECT_EQ(tile_destroy_bounds[0], tile_centre(0));
    EXPECT_EQ(tile_destroy_bounds[2], tile_centre(tiles - 1));
}

using DemoChain = ProjectTest;

TEST_F(DemoChain, TheDemoBridgeFallsAsOneChain) {
    ASSERT_TRUE(copy_demo_data(folder.root()));
    map_load_project("data\\maps\\demo.prj");
    ASSERT_EQ(map_width_cells, 16);
    // The bridge spans tiles 60..62 across the river on road rows 80 and 81.
    for (i32 ty = 80; ty <= 81; ++ty)
        for (i32 tx = 60; tx <= 62; ++tx) EXPECT_EQ(map_terrain_class_at(tile_centre(tx), tile_centre(ty)), TERRAIN_ROAD);
    map_destroy_tiles_at(tile_centre(60) + 3, tile_centre(81) + 3);
    for (i32 ty = 80; ty <= 81; ++ty)
        for (i32 tx = 60; tx <= 62; ++tx)
            EXPECT_EQ(map_terrain_class_at(tile_centre(tx), tile_centre(ty)), TERRAIN_RIVER) << tx << "," << ty;
    EXPECT_EQ(map_terrain_class_at(tile_centre(59), tile_centre(80)), TERRAIN_ROAD);
    EXPECT_EQ(map_terrain_class_at(tile_centre(63), tile_centre(81)), TERRAIN_ROAD);
    EXPECT_EQ(map_terrain_class_at(tile_centre(61), tile_centre(79)), TERRAIN_RIVER);
    EXPECT_EQ(tile_destroy_bounds[0], tile_centre(60));
    EXPECT_EQ(tile_destroy_bounds[1], tile_centre(80));
    EXPECT_EQ(tile_destroy_bounds[2], tile_centre(62));
    EXPECT_EQ(tile_destroy_bounds[3], tile_centre(81));
    map_reset_terrain_queries();
}

}  // namespace

}  // namespace terrain_destroy_test_cpp
