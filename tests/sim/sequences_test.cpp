#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "map/terrain.h"
#include "object_world.h"
#include "sim/particles.h"
#include "sim/sequences.h"

namespace {

// A map of 4 x 3 cells: the grid is 10 x 8 cells of 160 units.
struct ObjectGrid : ObjectWorld {
    i32 def = 0;
    void SetUp() override {
        ObjectWorld::SetUp();
        map_set_size(4, 3);
        obj_grid_allocate();
        def = add_def("Jeep", DEF_TYPE_LAND);
    }
    void TearDown() override {
        obj_grid_free();
        map_reset_terrain_store();
        ObjectWorld::TearDown();
    }
    // A live object at (x, y) in the next row.
    i32 place(f32 x, f32 y) {
        i32 row = object_count == 0 ? 1 : object_count;
        object_table[row].def = def;
        placement_table[row].graphic = GFX_IMAGE;
        placement_table[row].x = x;
        placement_table[row].y = y;
        object_count = row + 1;
        return row;
    }
    // Rows chained in the cell whose head is `head`, in chain order.
    static std::vector<i32> chain(i32 head) {
        std::vector<i32> rows;
        for (i32 r = head; r != -1 && rows.size() < 16; r = object_table[r].next_in_cell) rows.push_back(r);
        return rows;
    }
    static std::vector<i32> chain_at(i32 x, i32 y) { return chain(obj_grid_head_at(x, y)); }
};

TEST(ObjectGridSize, CoversTheMapPlusOneCell) {
    struct Case {
        i32 w, h, columns, rows;
    };
    const Case cases[] = {{4, 3, 10, 8}, {1, 1, 4, 4}, {0, 0, 2, 2}, {64, 2, 130, 6}};
    for (const Case& c : cases) {
        map_set_size(c.w, c.h);
        obj_grid_allocate();
        ASSERT_NE(object_grid, nullptr) << c.w << "x" << c.h;
        EXPECT_EQ(object_grid_columns, c.columns) << c.w << "x" << c.h;
        EXPECT_EQ(object_grid_rows, c.rows) << c.w << "x" << c.h;
        for (i32 i = 0; i < c.columns * c.rows; ++i) ASSERT_EQ(object_grid[i], OBJ_GRID_EMPTY) << i;
        obj_grid_free();
        EXPECT_EQ(object_grid, nullptr);
        EXPECT_EQ(object_grid_columns, 0);
        map_reset_terrain_store();
    }
}

TEST_F(ObjectGrid, InsertPutsEachPositionIntoItsCell) {
    struct Case {
        f32 x, y;
        i32 cell;
    };
    const Case cases[] = {
        {5, 5, 0},
        {165, 5, 1},
        {5, 165, 10},
        {1599, 1279, 79},      // the last cell
        {-5, 500, 30},         // truncation toward zero: still column 0
        {500, -5, 3},
        {-200, 500, 0},        // left of the grid
        {1600, 500, 0},        // right of it
        {500, 1280, 0},        // below it
        {1e30f, 5, 0},         // far too large to convert
        {NAN, 5, 0},
        {5, -INFINITY, 0},
    };
    for (const Case& c : cases) {
        i32 row = place(c.x, c.y);
        obj_grid_insert(row);
        EXPECT_EQ(object_grid[c.cell], row) << c.x << "," << c.y;
    }
}

TEST_F(ObjectGrid, ACellChainsItsRowsNewestFirst) {
    i32 a = place(10, 10), b = place(100, 150), c = place(170, 10);
    obj_grid_insert(a);
    obj_grid_insert(b);
    obj_grid_insert(c);
    EXPECT_EQ(chain_at(0, 0), (std::vector<i32>{b, a}));
    EXPECT_EQ(chain_at(160, 0), (std::vector<i32>{c}));
    EXPECT_EQ(object_table[a].next_in_cell, -1);
}

TEST_F(ObjectGrid, RebuildTakesOnlyObjectsThatStandOnTheMap) {
    i32 unit = place(50, 50);
    i32 part = place(60, 50);
    object_table[part].def = DEF_NONE;
    i32 script = place(70, 50);
    object_table[script].process = fx_run_script;
    i32 passenger = place(80, 50);
    object_table[passenger].carrier = unit + 1;
    i32 set_down = place(90, 50);
    object_table[set_down].carrier = unit + 1;
    object_table[set_down].ground_level = 2.0f;
    i32 beyond = place(100, 50);
    object_count = beyond;  // the row above the used count is not looked at

    // Stale chains from an earlier step must go.
    object_grid[5] = static_cast<u16>(unit);
    obj_grid_rebuild();
    EXPECT_EQ(chain_at(50, 50), (std::vector<i32>{set_down, unit}));
    EXPECT_EQ(obj_grid_head_at(5 * 160, 0), -1);
}

TEST_F(ObjectGrid, MovedObjectsStayInTheirCellUntilTheNextRebuild) {
    i32 row = place(50, 50);
    obj_grid_rebuild();
    placement_table[row].x = 700;
    placement_table[row].y = 900;
    EXPECT_EQ(obj_grid_head_at(50, 50), row);
    EXPECT_EQ(obj_grid_head_at(700, 900), -1);
    obj_grid_rebuild();
    EXPECT_EQ(obj_grid_head_at(50, 50), -1);
    EXPECT_EQ(obj_grid_head_at(700, 900), row);
}

TEST_F(ObjectGrid, CellOfAPoint) {
    i32 corner = place(10, 10);
    i32 inner = place(500, 500);
    obj_grid_rebuild();
    struct Case {
        i32 x, y, cell, head;
    };
    const Case cases[] = {
        {10, 10, 0, corner},
        {159, 159, 0, corner},
        {500, 500, 3 + 3 * 10, inner},
        {480, 480, 33, inner},
        {479, 480, 32, -1},  // an empty cell
        {1599, 1279, 79, -1},
        // Outside the grid: cell 0 and head 0, whatever cell 0 holds.
        {-5, 10, 0, 0},
        {10, -5, 0, 0},
        {-159, -159, 0, 0},
        {1600, 10, 0, 0},
        {10, 1280, 0, 0},
        {-2147483647 - 1, 0, 0, 0},
        {2147483647, 2147483647, 0, 0},
    };
    for (const Case& c : cases) {
        i32 head = 12345;
        EXPECT_EQ(obj_grid_cell_of(c.x, c.y, &head), c.cell) << c.x << "," << c.y;
        EXPECT_EQ(head, c.head) << c.x << "," << c.y;
    }
}

TEST_F(ObjectGrid, HeadAtAPoint) {
    i32 row = place(10, 10);
    obj_grid_rebuild();
    EXPECT_EQ(obj_grid_head_at(0, 0), row);
    EXPECT_EQ(obj_grid_head_at(159, 159), row);
    EXPECT_EQ(obj_grid_head_at(160, 0), -1);
    EXPECT_EQ(obj_grid_head_at(-5, 10), -1);
    EXPECT_EQ(obj_grid_head_at(10, -1), -1);
    EXPECT_EQ(obj_grid_head_at(1600, 10), -1);
}

// How the readers of the grid find neighbours: the cells under the nine points
// a cell apart around a spot, each chain walked in order.
TEST_F(ObjectGrid, NeighbourhoodIsFoundThroughTheNineCellsAround) {
    std::set<i32> near;
    near.insert(place(480, 480));  // the centre cell
    near.insert(place(330, 330));  // up and left
    near.insert(place(639, 639));  // down and right
    near.insert(place(500, 330));
    near.insert(place(790, 790));
    near.insert(place(795, 795));  // chained behind the one before
    i32 far_left = place(300, 500);
    i32 far_down = place(500, 800);
    obj_grid_rebuild();

    std::set<i32> found;
    for (i32 j = -1; j <= 1; ++j)
        for (i32 i = -1; i <= 1; ++i)
            for (i32 r : chain_at(500 + i * OBJ_GRID_CELL_SIZE, 500 + j * OBJ_GRID_CELL_SIZE)) found.insert(r);
    EXPECT_EQ(found, near);
    EXPECT_FALSE(found.count(far_left));
    EXPECT_FALSE(found.count(far_down));
}

TEST_F(ObjectGrid, WithoutAGridNothingHappens) {
    i32 row = place(10, 10);
    obj_grid_free();
    obj_grid_rebuild();
    obj_grid_insert(row);
    i32 head = 7;
    EXPECT_EQ(obj_grid_cell_of(10, 10, &head), 0);
    EXPECT_EQ(head, -1);
    EXPECT_EQ(obj_grid_head_at(10, 10), -1);
    obj_grid_free();  // twice is harmless
}

TEST_F(ObjectGrid, InsertIgnoresRowsOutsideTheTable) {
    obj_grid_insert(-1);
    obj_grid_insert(OBJ_TABLE_ROWS);
    for (i32 i = 0; i < object_grid_columns * object_grid_rows; ++i) ASSERT_EQ(object_grid[i], OBJ_GRID_EMPTY);
}

}  // namespace
