#pragma once
// A small world for the path store and path request tests: a map painted
// from rows of letters (path_map_fixture.h: '.' land, '=' road, '~' ocean,
// '#' no-pass), its passability grid and waypoint graph, and ground units
// standing on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/clock.h"
#include "map/passability.h"
#include "map/path_requests.h"
#include "map/path_map_fixture.h"
#include "map/path_search.h"
#include "map/path_store.h"
#include "map/terrain_classes.h"
#include "map/waypoints.h"
#include "sim/object_world.h"
#include "sim/random.h"

extern i32 simulation_tick;

// Rows of `cells_w` * 10 letters, `cells_h` * 10 of them.
inline std::vector<std::string> blank_rows(i32 cells_w, i32 cells_h, char fill = '.') {
    return std::vector<std::string>(static_cast<size_t>(cells_h) * 10, std::string(static_cast<size_t>(cells_w) * 10, fill));
}

// Tiles x0..x1, y0..y1 (inclusive) become c.
inline void fill_tiles(std::vector<std::string>& rows, i32 x0, i32 y0, i32 x1, i32 y1, char c) {
    for (i32 y = y0; y <= y1; ++y)
        for (i32 x = x0; x <= x1; ++x) rows[y][x] = c;
}

// The outermost tile ring as road, so that every cell's edge tiles are open.
inline void ring_of_road(std::vector<std::string>& rows) {
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            if (y == 0 || x == 0 || y + 1 == rows.size() || x + 1 == rows[y].size()) rows[y][x] = '=';
}

// Tests only: the store compares points as bytes.
inline bool operator==(const PathPoint& a, const PathPoint& b) { return a.x == b.x && a.y == b.y; }

class PathWorld : public PathMapTest {
protected:
    void SetUp() override {
        PathMapTest::SetUp();
        reset_object_world();
        path_free_grid();
        path_clear_requests();
        path_apply_host_slot = 0;
        path_smooth_cursor = 0;
        path_plan_skip_line_test = 0;
        path_no_request = 0;
        path_node_budget = PATH_NODE_BUDGET;
        path_node_cap = PATH_NODE_BUDGET - PATH_NODE_CAP_MARGIN;
        working_path_count = 0;
        simulation_tick = 0;
        sim_seed_random(12345);
        host_clock_use_fake(true, 1000);
        land_def = add_def("Tank", DEF_TYPE_LAND, 0, 3.0f);
        set_factors(land_def, 1.0f, 0.0f);
        ship_def = add_def("Boat", DEF_TYPE_SEA, 0, 3.0f);
        set_factors(ship_def, 0.0f, 1.0f);
    }

    void TearDown() override {
        path_free_grid();
        host_clock_use_fake(false);
        reset_object_world();
        PathMapTest::TearDown();
    }

    // Land classes at `land`, water classes at `water`, no-pass and cliff closed.
    static void set_factors(i32 def, f32 land, f32 water) {
        ResourceDef& d = resource_def_table[def];
        for (i32 c = 0; c < DEF_TERRAIN_CLASSES; ++c) {
            const i32 cat = terrain_category_table[c];
            d.terrain_speed[c] = cat == TERRAIN_CAT_LAND ? land : cat == TERRAIN_CAT_WATER ? water : 0.0f;
        }
    }

    void build(const std::vector<std::string>& rows) {
        ASSERT_EQ(rows.size() % 10, 0u);
        ASSERT_EQ(rows[0].size() % 10, 0u);
        paint(static_cast<i32>(rows[0].size() / 10), static_cast<i32>(rows.size() / 10), rows);
    }

    // A ground unit at rest, standing in its own process.
    i32 spawn_unit(i32 def, f32 x, f32 y, ObjectProcess process = nullptr) {
        const i32 row = obj_alloc_row(GFX_IMAGE, x, y);
        EXPECT_LT(row, OBJ_TABLE_ROWS);
        ObjectRecord& o = object_table[row];
        o.def = def;
        o.speed = resource_def_table[def].speed;
        o.max_speed = resource_def_table[def].speed;
        o.target = -1;
        o.process = process;
        o.move_mode = resource_def_table[def].type == DEF_TYPE_SEA ? 2 : 0;
        PlacementRecord& p = placement_table[row];
        p.side = SIDE_OWN;
        p.kind = PLACE_KIND_OBJECT;
        p.altitude = 0;
        return row;
    }

    i32 land_def = 0;
    i32 ship_def = 0;
};
