#pragma once
// A small map for the terrain queries: every cell its own sector of soft dirt,
// a few tiles of other classes to paint with, definitions with collision
// masks, and objects placed into the object grid.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ai/construction.h"
#include "map/res_graphics.h"
#include "map/res_reader.h"
#include "map/terrain_query.h"
#include "net/net_state.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "terrain_fixture.h"

// Centre of tile t along one axis, in world units.
constexpr i32 tile_centre(i32 t) { return t * MAP_TILE_SIZE + MAP_TILE_SIZE / 2; }

// The helpers are public so that tables of cases can call them from lambdas.
class TerrainQueryTest : public TerrainTest {
public:
    // Definition slots the tests fill; cleared again afterwards.
    static constexpr i32 FIRST_DEF = 700;
    static constexpr i32 DEF_SLOTS = 12;

    void SetUp() override {
        TerrainTest::SetUp();
        clear_world();
        make_map(2, 2);
    }

    void TearDown() override {
        clear_world();
        TerrainTest::TearDown();
    }

    // A w x h map of soft dirt, one sector per cell.
    void make_map(i32 w, i32 h) {
        map_set_size(w, h);
        map_reset_tiles(1);
        map_reset_sectors(1);
        ground = add_tile(TERRAIN_SOFT_DIRT);
        for (i32 c = 0; c < w * h; ++c) {
            const i32 s = map_add_sector_code(MAP_SECTOR_ZEROED);
            ASSERT_GE(s, 1);
            for (i32 k = 0; k < MAP_SECTOR_TILES; ++k) map_sector_table[s].tiles[k] = static_cast<u16>(ground);
            map_cell_grid[c] = s;
        }
        obj_grid_allocate();
    }

    // A tile of a class word; pixels at x >= split carry bit 15 (the high half).
    i32 add_tile(u16 class_word, i32 split = MAP_TILE_SIZE) {
        const TilePicture p = tile_picture(static_cast<u16>(++tile_seed));
        const i32 t = map_add_tile(p.data());
        EXPECT_GE(t, 1);
        if (t < 1) return 0;
        terrain_tile_table[t].class_word = class_word;
        for (i32 y = 0; y < MAP_TILE_SIZE; ++y)
            for (i32 x = split; x < MAP_TILE_SIZE; ++x) terrain_tile_table[t].pixels[y * MAP_TILE_SIZE + x] |= TILE_PIXEL_HALF;
        return t;
    }

    static u16 class_word(i32 low, i32 high) { return static_cast<u16>(low | high << TILE_CLASS_HIGH_SHIFT); }

    // Puts tile index t at tile (tx, ty).
    static void paint(i32 tx, i32 ty, i32 t) {
        const i32 cell = (ty / MAP_SECTOR_SIDE) * map_width_cells + tx / MAP_SECTOR_SIDE;
        map_sector_table[map_cell_grid[cell]].tiles[(ty % MAP_SECTOR_SIDE) * MAP_SECTOR_SIDE + tx % MAP_SECTOR_SIDE] =
            static_cast<u16>(t);
    }
    static u16 tile_word(i32 tx, i32 ty) {
        const i32 cell = (ty / MAP_SECTOR_SIDE) * map_width_cells + tx / MAP_SECTOR_SIDE;
        return map_sector_table[map_cell_grid[cell]].tiles[(ty % MAP_SECTOR_SIDE) * MAP_SECTOR_SIDE + tx % MAP_SECTOR_SIDE];
    }

    // A picture of w x h pixels: `solid` left of column split, key 0 right of it.
    const u16* picture(i32 w, i32 h, i32 split, u16 solid) {
        pictures.emplace_back(static_cast<size_t>(w) * h, u16{0});
        std::vector<u16>& p = pictures.back();
        for (i32 y = 0; y < h; ++y)
            for (i32 x = 0; x < split && x < w; ++x) p[static_cast<size_t>(y) * w + x] = solid;
        return p.data();
    }

    // Definition slot n: TYPE, ARMOR and a footprint of w x h whose left half
    // is solid in its collision mask (no mask when w or h is 0).
    i32 make_def(i32 n, i32 type, i32 armour, i32 w = 64, i32 h = 64) {
        const i32 d = FIRST_DEF + n;
        resource_def_table[d] = ResourceDef{};
        def_graphics_table[d] = DefGraphics{};
        resource_def_table[d].type = type;
        resource_def_table[d].armor_class = armour;
        Image& img = resource_def_table[d].link_image[0];
        img.width = w;
        img.height = h;
        img.colour_key = 0;
        if (w > 0 && h > 0) img.pixels = const_cast<u16*>(picture(w, h, w / 2, 0x1234));
        return d;
    }

    // A second mask over the definition: pixels left of split hold value, the rest key 0.
    void second_mask(i32 d, i32 w, i32 h, i32 split, u16 value) {
        Image& img = resource_def_table[d].link_image[1];
        img.width = w;
        img.height = h;
        img.colour_key = 0;
        img.pixels = const_cast<u16*>(picture(w, h, split, value));
    }

    // An object of a definition at a point, on the army's side 1, graphic
    // with the image bit; kept out of the grid until rebuild_grid.
    i32 place(i32 def, f32 x, f32 y) {
        const i32 row = next_row++;
        ObjectRecord& o = object_table[row];
        o = ObjectRecord{};
        o.def = def;
        o.target = o.target_2 = -1;
        o.next_in_cell = -1;
        PlacementRecord& p = placement_table[row];
        p = PlacementRecord{};
        p.graphic = GFX_IMAGE;
        p.x = x;
        p.y = y;
        p.side = SIDE_OWN;
        if (row >= object_count) object_count = row + 1;
        return row;
    }

    // A unit of the definition with its bounding box round (x, y), half side s.
    i32 place_unit(i32 def, f32 x, f32 y, f32 s) {
        const i32 row = place(def, x, y);
        object_table[row].bounds[0] = x - s;
        object_table[row].bounds[1] = y - s;
        object_table[row].bounds[2] = x + s;
        object_table[row].bounds[3] = y + s;
        return row;
    }

    static void rebuild_grid() { obj_grid_rebuild(); }

    // Frees every row and starts placing at row 1 again.
    void clear_objects() {
        obj_reset_tables();
        next_row = 1;
        if (object_grid) obj_grid_rebuild();
    }

    i32 ground = 0;

private:
    void clear_world() {
        obj_grid_free();
        obj_reset_tables();
        next_row = 1;
        for (i32 n = 0; n < DEF_SLOTS; ++n) {
            resource_def_table[FIRST_DEF + n] = ResourceDef{};
            def_graphics_table[FIRST_DEF + n] = DefGraphics{};
        }
        pictures.clear();
        map_reset_terrain_queries();
        mission_tileset = 1;
        net_state = NET_STATE_OFF;
        mission_editor_active = 0;
        tile_seed = 0;
    }

    std::vector<std::vector<u16>> pictures;
    i32 next_row = 1;
    i32 tile_seed = 0;
};
