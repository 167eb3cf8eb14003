#pragma once
// Small maps for the passability grid and the path finder, painted tile by
// tile from rows of letters, with a clean grid, path store and unit table
// around every test.
#include <cstring>
#include <string>
#include <vector>

#include "map/passability.h"
#include "map/path_search.h"
#include "net/net_state.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "terrain_fixture.h"

// Terrain classes the letters stand for.
inline u16 class_word_of(char c) {
    switch (c) {
    case '#': return 1;    // no-pass
    case '=': return 3;    // road
    case '~': return 10;   // ocean
    case 'r': return 11;   // river
    case 'R': return 0x060B;  // river whose second class is hard dirt
    case 's': return 12;   // stream
    case '^': return 15;   // cliff
    case 'b': return 0x0A08;  // beach: sand with ocean in the second half
    default: return 6;     // hard dirt
    }
}

class PathMapTest : public TerrainTest {
protected:
    void SetUp() override {
        TerrainTest::SetUp();
        net_state = NET_STATE_OFF;
        reset_search_state();
    }
    void TearDown() override {
        path_free_grid();
        net_state = NET_STATE_OFF;
        reset_search_state();
        obj_reset_tables();
        if (unit_def_index) resource_def_table[unit_def_index] = ResourceDef{};
        TerrainTest::TearDown();
    }

    static void reset_search_state() {
        path_node_budget = PATH_NODE_BUDGET;
        path_node_cap = PATH_NODE_BUDGET - PATH_NODE_CAP_MARGIN;
        path_call_kind = PATH_CALL_GROUND;
        path_wide_reuse = 0;
        path_no_request = 0;
        path_request_result = 0;
        path_result_slot = -1;
    }

    // Paints a map of wc x hc cells; rows[ty][tx] names the tile's class and
    // tiles beyond the rows are `fill`. Builds the grid.
    void paint(i32 wc, i32 hc, const std::vector<std::string>& rows, char fill = '.') {
        map_set_size(wc, hc);
        map_reset_tiles(1);
        map_reset_sectors(1);
        i32 tile_of[128] = {};
        auto tile_for = [&](char c) {
            const unsigned char u = static_cast<unsigned char>(c) & 127;
            if (!tile_of[u]) {
                // Pictures differ per letter so the library keeps them apart; the
                // beach's right half takes the second class.
                TilePicture p = flat_picture(static_cast<u16>(u * 97));
                if (c == 'b')
                    for (i32 y = 0; y < 32; ++y)
                        for (i32 x = 16; x < 32; ++x) p[y * 32 + x] |= TILE_PIXEL_HALF;
                tile_of[u] = map_add_tile(p.data());
                terrain_tile_table[tile_of[u]].class_word = class_word_of(c);
            }
            return tile_of[u];
        };
        for (i32 cy = 0; cy < hc; ++cy)
            for (i32 cx = 0; cx < wc; ++cx) {
                u16 tiles[MAP_SECTOR_TILES];
                for (i32 y = 0; y < MAP_SECTOR_SIDE; ++y)
                    for (i32 x = 0; x < MAP_SECTOR_SIDE; ++x) {
                        const i32 tx = cx * MAP_SECTOR_SIDE + x, ty = cy * MAP_SECTOR_SIDE + y;
                        const char c = ty < static_cast<i32>(rows.size()) && tx < static_cast<i32>(rows[ty].size())
                                           ? rows[ty][tx]
                                           : fill;
                        tiles[y * MAP_SECTOR_SIDE + x] = static_cast<u16>(tile_for(c));
                    }
                map_cell_grid[cy * wc + cx] = map_add_sector(tiles);
            }
        ASSERT_EQ(path_create_grid(), 1);
    }

    // A ground unit at a point whose definition gives each class a speed factor.
    i32 unit_at(f32 x, f32 y, std::initializer_list<std::pair<i32, f32>> factors, f32 size = 8.0f) {
        unit_def_index = 1;
        ResourceDef& d = resource_def_table[unit_def_index];
        d = ResourceDef{};
        for (f32& f : d.terrain_speed) f = 1.0f;
        for (auto [c, f] : factors) d.terrain_speed[c] = f;
        const i32 row = 5;
        object_table[row].def = unit_def_index;
        object_table[row].size = size;
        object_table[row].target = -1;
        placement_table[row].x = x;
        placement_table[row].y = y;
        placement_table[row].altitude = 0;
        return row;
    }

    static i32 centre(i32 t) { return t * 32 + 16; }

    i32 unit_def_index = 0;
};
