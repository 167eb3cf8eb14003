// The map editor's operations on tiles, sectors, overlays, the crop and the
// height map, on the tables alone.
#include <algorithm>
#include <cstring>
#include <vector>

#include "editor_fixture.h"
#include "map/terrain_classes.h"
#include "platform/memory.h"

namespace editor_tiles_test_cpp {

using namespace editor_test;

namespace {

using EditorTiles = EditorTables;

// The map file's crop rectangle, which the crop lines share.
void set_crop(i32 x0, i32 y0, i32 x1, i32 y1) {
    map_crop_rect[0] = x0;
    map_crop_rect[1] = y0;
    map_crop_rect[2] = x1;
    map_crop_rect[3] = y1;
}

// Removing tile 5 drops it from the sectors, moves every later tile (and its
// picture) down one, and a tile whose next tile was 5 takes 5's own next tile
// in its new number; the mark stays where it was.
TEST_F(EditorTiles, RemovingATileRenumbersEveryReference) {
    const std::vector<i32> t = add_tiles({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    ASSERT_EQ(t.front(), 1);
    ASSERT_EQ(t.back(), 10);
    terrain_tile_table[5].next_tile = 7;
    terrain_tile_table[9].next_tile = 5 | TILE_MARKED;
    terrain_tile_table[8].next_tile = 10;
    terrain_tile_table[2].next_tile = 4;
    terrain_tile_table[3].special_anim = 5;
    terrain_tile_table[4].special_anim = 6;
    Numbers n = filled(3);
    n[0] = 5;
    n[1] = 7;
    n[2] = 10;
    const i32 s = add_sector_of(n);
    editor_current_tile = 10;

    ed_delete_tile(5);

    ASSERT_EQ(terrain_tile_count, 10);
    EXPECT_EQ(terrain_tile_table[8].next_tile, 6 | TILE_MARKED) << "tile 9, now 8, takes 5's next tile (7, now 6)";
    EXPECT_EQ(terrain_tile_table[7].next_tile, 9) << "tile 8, now 7, names tile 10, now 9";
    EXPECT_EQ(terrain_tile_table[2].next_tile, 4) << "a link below the removed tile stays";
    EXPECT_EQ(terrain_tile_table[3].special_anim, 0) << "a special tile that went is dropped";
    EXPECT_EQ(terrain_tile_table[4].special_anim, 5);
    const Numbers after = sector_numbers(s);
    EXPECT_EQ(after[0], 0);
    EXPECT_EQ(after[1], 6);
    EXPECT_EQ(after[2], 9);
    EXPECT_EQ(after[3], 3);
    for (i32 old = 6; old <= 10; ++old) {
        const Picture p = tile_picture(static_cast<u16>(old));
        ASSERT_EQ(std::memcmp(terrain_tile_table[old - 1].pixels, p.data(), sizeof p), 0) << old;
        EXPECT_EQ(terrain_tile_table[old - 1].pixels, terrain_tile_pixel_pool + (old - 1) * TILE_PIXELS);
        EXPECT_EQ(terrain_tile_checksum_table[old - 1], map_tile_checksum(p.data()));
    }
    EXPECT_EQ(editor_current_tile, 9) << "clamped to the last tile";
    EXPECT_EQ(map_file_saved_flags[MAP_FILE_SECTORS], 0);

    // The blank tile and numbers outside the library are refused.
    for (i32 refused : {0, -1, 10, 500}) {
        ed_delete_tile(refused);
        EXPECT_EQ(terrain_tile_count, 10) << refused;
    }
}

// Unused tiles go in one sweep: a tile is in use when a sector holds it (on
// the map or not yet placed) or a tile in use names it as its next tile.
// Unused sectors go from the top down.
TEST_F(EditorTiles, UnusedTilesAndSectorsAreDeleted) {
    add_tiles({1, 2, 3, 4, 5, 6, 7});
    terrain_tile_table[2].next_tile = 5;
    terrain_tile_table[4].next_tile = 7;
    const i32 shown = add_sector_of(filled(2));
    const i32 hidden = add_sector_of(filled(4));
    const i32 shown_too = add_sector_of(filled(6));
    map_set_size(2, 1);
    map_cell_grid[0] = shown;
    map_cell_grid[1] = shown_too;

    ed_delete_unused_tiles();
    // Tiles 1 and 3 went.
    ASSERT_EQ(terrain_tile_count, 6);
    EXPECT_EQ(sector_numbers(shown)[0], 1);
    EXPECT_EQ(terrain_tile_table[1].next_tile, 3) << "tile 2, now 1, still names tile 5, now 3";
    EXPECT_EQ(sector_numbers(hidden)[0], 2);
    EXPECT_EQ(terrain_tile_table[2].next_tile, 5) << "tile 4, now 2, still names tile 7, now 5";
    EXPECT_EQ(sector_numbers(shown_too)[0], 4);

    map_editor.current_sector = shown_too;
    ed_delete_unused_sectors();
    EXPECT_EQ(map_sector_count, 3);
    EXPECT_EQ(map_cell_grid[0], shown);
    EXPECT_EQ(map_cell_grid[1], shown_too - 1);
    EXPECT_EQ(map_editor.current_sector, shown_too - 1) << "the current sector follows its sector";
    EXPECT_EQ(sector_numbers(2)[0], 4);

    // With the hidden sector gone, its tiles are unused too.
    ed_delete_unused_tiles();
    ASSERT_EQ(terrain_tile_count, 4);
    EXPECT_EQ(sector_numbers(2)[0], 3);
}

TEST_F(EditorTiles, RemovingASectorRenumbersTheCells) {
    add_tiles({1, 2, 3});
    const i32 a = add_sector_of(filled(1)), b = add_sector_of(filled(2)), c = add_sector_of(filled(3));
    map_sector_table[c].attributes[2] = 77;
    map_set_size(3, 1);
    map_cell_grid[0] = a;
    map_cell_grid[1] = b;
    map_cell_grid[2] = c;
    map_editor.current_sector = b;
    EXPECT_EQ(ed_count_sector_uses(), 1);

    ed_remove_sector(b);
    EXPECT_EQ(map_sector_count, 3);
    EXPECT_EQ(map_cell_grid[0], a);
    EXPECT_EQ(map_cell_grid[1], 0);
    EXPECT_EQ(map_cell_grid[2], 2);
    EXPECT_EQ(sector_numbers(2)[0], 3);
    EXPECT_EQ(map_sector_table[2].tiles, sector_tile_pool[2]);
    EXPECT_EQ(map_sector_table[2].attributes[2], 77);

    ed_remove_sector(0);  // the empty sector stays
    EXPECT_EQ(map_sector_count, 3);
    map_editor.current_sector = 0;
    EXPECT_EQ(ed_count_sector_uses(), 0);
}

// Deleting overlay 3: shadow references (counted from 1) to it drop, later
// ones move down; its lodgements and their static rows go, later overlays'
// lodgements follow their overlay.
TEST_F(EditorTiles, DeletingAnOverlayRenumbersShadowsNextObjectsAndLodgements) {
    for (i32 i = 0; i < 8; ++i) {
        MapOverlay o{};
        o.width = o.height = 2;
        map_add_overlay(&o);
    }
    map_overlay_table[0].shadow_object = 4;
    map_overlay_table[1].shadow_object = 7;
    map_overlay_table[2].shadow_object = 3;
    map_overlay_table[3].next_overlay = 6;
    map_overlay_table[5].next_overlay = 3;
    map_overlay_table[6].next_overlay = 7;
    map_overlay_table[7].next_overlay = 2;
    map_overlay_table[7].height_byte = 99;
    add_lodgement(1, 10, 10);
    add_lodgement(3, 20, 20);
    add_lodgement(5, 30, 30);
    add_lodgement(3, 40, 40);
    map_editor.carried_overlay = 4;
    editor_current_overlay = 3;

    ed_delete_overlay();

    ASSERT_EQ(map_overlay_count, 7);
    EXPECT_EQ(map_overlay_table[0].shadow_object, 0);
    EXPECT_EQ(map_overlay_table[1].shadow_object, 6);
    EXPECT_EQ(map_overlay_table[2].shadow_object, 3);
    EXPECT_EQ(map_overlay_table[4].next_overlay, 5) << "one that named 3 takes 3's next (6, now 5)";
    EXPECT_EQ(map_overlay_table[5].next_overlay, 6);
    EXPECT_EQ(map_overlay_table[6].next_overlay, 2);
    EXPECT_EQ(map_overlay_table[6].height_byte, 99);
    ASSERT_EQ(static_object_count, 2);
    ASSERT_EQ(object_count, 2);
    EXPECT_EQ(lodgement_table[0].graphic, 1u);
    EXPECT_EQ(lodgement_table[1].graphic, 4u);
    EXPECT_EQ(placement_table[1].graphic, 4u);
    EXPECT_EQ(placement_table[1].x, 30.0f);
    EXPECT_EQ(map_editor.carried_overlay, 0);
    EXPECT_EQ(editor_current_overlay, 3);
    EXPECT_EQ(map_file_saved_flags[MAP_FILE_OVERLAYS], 0);
    EXPECT_EQ(map_file_saved_flags[MAP_FILE_LODGEMENTS], 0);

    editor_current_overlay = 6;
    ed_delete_overlay();
    EXPECT_EQ(editor_current_overlay, 5) << "the last one gone, the current overlay is clamped";
}

// A block picked from the sector's corner is moved to the brush's middle, so
// the stamp puts it around the cell under the mouse.
TEST_F(EditorTiles, ACornerBrushStampsCentredOnTheMouseCell) {
    add_tiles({1, 2, 3, 4, 5, 6, 7, 8, 9});
    Numbers source{};
    for (i32 i = 0; i < MAP_SECTOR_TILES; ++i) source[i] = static_cast<u16>(1 + i % 9);
    const i32 from = add_sector_of(source);
    const i32 to = add_sector_of(filled(0));
    ASSERT_NE(from, to);
    struct Case {
        i32 size;         // a size x size block from the top-left corner
        i32 column, row;  // stamped at
    } cases[] = {
        {3, 6, 6},  // odd: the block's middle on the mouse
        {2, 6, 6},  // even: the cell right of and below the middle on the mouse
        {1, 0, 9},
        {3, 0, 0},  // cut at the sector's edge
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.size);
        std::memset(map_sector_table[to].tiles, 0, sizeof(u16) * MAP_SECTOR_TILES);
        map_editor.current_sector = from;
        for (i32 r = 0; r < k.size; ++r)
            for (i32 c = 0; c < k.size; ++c) ed_brush_pick_cell(c, r);
        ed_brush_finish_pick();
        ASSERT_EQ(ed_tile_brush_count, k.size * k.size);
        map_editor.current_sector = to;
        ed_stamp_brush_in_sector(k.column, k.row);
        EXPECT_EQ(ed_brush_active(), 0);
        const Numbers out = sector_numbers(to);
        // The stamped block's top-left cell in the source's top-left corner.
        const i32 top = k.row - k.size / 2, left = k.column - k.size / 2;
        for (i32 r = 0; r < 10; ++r)
            for (i32 c = 0; c < 10; ++c) {
                const bool in = r >= top && r < top + k.size && c >= left && c < left + k.size;
                const u16 want = in ? source[(r - top) * 10 + (c - left)] : 0;
                ASSERT_EQ(out[r * 10 + c], want) << c << "," << r;
            }
    }
}

// F2 takes the marked tiles where they stand; a second F2 only cancels; the
// brush becomes a sector of its own with its empty entries.
TEST_F(EditorTiles, MarkedTilesMakeABrushAndANewSector) {
    add_tiles({1, 2, 3});
    Numbers n = filled(1);
    n[12] = 2;
    n[47] = 3;
    map_editor.current_sector = add_sector_of(n);
    terrain_tile_table[2].next_tile |= TILE_MARKED;
    terrain_tile_table[3].next_tile |= TILE_MARKED;
    ed_build_tile_brush();
    EXPECT_EQ(ed_tile_brush_count, 2);
    EXPECT_EQ(ed_tile_brush[12], 2);
    EXPECT_EQ(ed_tile_brush[47], 3);
    EXPECT_EQ(ed_tile_brush[0], ED_BRUSH_EMPTY);
    ed_build_tile_brush();
    EXPECT_EQ(ed_brush_active(), 0);

    ed_build_tile_brush();
    const i32 before = map_sector_count;
    ed_brush_to_new_sector();
    ASSERT_EQ(map_sector_count, before + 1);
    const Numbers made = sector_numbers(before);
    EXPECT_EQ(made[12], 2);
    EXPECT_EQ(made[0], ED_BRUSH_EMPTY);
    EXPECT_EQ(ed_brush_active(), 0);
}

// Stamping into the map goes through one grid of tiles; the final stamp cuts
// it into sectors, reusing equal ones, and drops a replaced sector no cell
// shows any more. The current sector stays on its sector.
TEST_F(EditorTiles, MapStampsMakeSectorsAndDropTheReplacedOnes) {
    add_tiles({1, 2, 3});
    const i32 ones = add_sector_of(filled(1));
    const i32 twos = add_sector_of(filled(2));
    const i32 extra = add_sector_of(filled(3));
    map_set_size(2, 1);
    map_cell_grid[0] = ones;
    map_cell_grid[1] = twos;
    map_editor.current_sector = extra;

    ed_stamp_map_tile(3, 10, 0, 0);          // column 10 is cell 1's first column
    ed_stamp_map_tile(ED_BRUSH_EMPTY, 0, 0, 0);  // nothing
    ed_stamp_map_tile(3, 11, 9, 1);

    EXPECT_EQ(map_cell_grid[0], ones);
    const i32 made = map_cell_grid[1];
    ASSERT_GE(made, 1);
    Numbers want = filled(2);
    want[0] = 3;
    want[91] = 3;
    EXPECT_EQ(sector_numbers(made), want);
    EXPECT_EQ(map_sector_count, 4) << "the replaced sector of twos, shown nowhere, went";
    EXPECT_EQ(map_sector_table[made].attributes[5], 1);
    EXPECT_EQ(sector_numbers(map_editor.current_sector), filled(3));

    // Stamping the same tiles back reuses the sector that holds them.
    ed_stamp_map_tile(1, 0, 0, 1);
    EXPECT_EQ(map_cell_grid[0], ones);

    map_editor_animating = 1;
    ed_stamp_map_tile(2, 0, 0, 1);
    EXPECT_EQ(map_cell_grid[0], ones) << "nothing while the tiles animate";
    EXPECT_EQ(host_dialog_last_text(), std::string(ED_NOT_WHILE_ANIMATING));
}

TEST_F(EditorTiles, BlockCopyReadsTilesAndStampsThemCentred) {
    add_tiles({1, 2, 3, 4});
    Numbers n = filled(1);
    n[0] = 2;
    n[1] = 3;
    n[10] = 4;
    map_set_size(2, 1);
    map_cell_grid[0] = add_sector_of(n);
    map_cell_grid[1] = add_sector_of(filled(1));
    // Snapped outward: (5, 5)..(40, 40) covers tiles (0, 0)..(1, 1).
    ed_copy_map_block(40, 40, 5, 5);
    ASSERT_EQ(ed_map_block_held(), 1);
    // Centred on (480, 32): the 2 x 2 block's corner at (448, 0), tile (14, 0).
    ed_paste_map_block(480, 32);
    const Numbers out = sector_numbers(map_cell_grid[1]);
    EXPECT_EQ(out[4], 2);
    EXPECT_EQ(out[5], 3);
    EXPECT_EQ(out[14], 4);
    EXPECT_EQ(out[15], 1);
    EXPECT_EQ(out[3], 1);
}

// Points outside the map read the nearest tile inside it.
TEST_F(EditorTiles, TileAtAMapPointIsClampedIntoTheMap) {
    add_tiles({1, 2});
    Numbers n = filled(1);
    n[0] = 2;
    n[99] = 2;
    map_set_size(1, 1);
    map_cell_grid[0] = add_sector_of(n);
    struct Case {
        i32 x, y, tile;
    } cases[] = {{0, 0, 2}, {-50, -50, 2}, {31, 31, 2}, {32, 0, 1}, {319, 319, 2}, {5000, 9000, 2}, {300, 0, 1}};
    for (const Case& k : cases) EXPECT_EQ(ed_tile_at_map_point(k.x, k.y), k.tile) << k.x << "," << k.y;
    map_sector_table[map_cell_grid[0]].tiles = nullptr;
    EXPECT_EQ(ed_tile_at_map_point(0, 0), 0);
}

TEST_F(EditorTiles, MarksAssociationsAndLinks) {
    add_tiles({1, 2, 3, 4});
    Numbers a = filled(0), b = filled(0);
    a[0] = 1;
    a[1] = 2;
    a[2] = 3;
    b[0] = 4;
    b[1] = 4;
    const i32 current = add_sector_of(a), remembered = add_sector_of(b);
    terrain_tile_table[1].next_tile = TILE_MARKED;
    terrain_tile_table[1].level = 0x0105;

    map_editor.current_sector = remembered;
    ed_remember_sector();
    map_editor.current_sector = current;
    ed_link_tiles_from_remembered();
    EXPECT_EQ(terrain_tile_table[1].next_tile, 4 | TILE_MARKED);
    EXPECT_EQ(terrain_tile_table[1].level, 0x0305) << "On Destroy, the level kept";
    EXPECT_EQ(terrain_tile_table[2].next_tile, 4);
    EXPECT_EQ(terrain_tile_table[3].next_tile, 0) << "nothing where the remembered sector holds 0";

    ed_clear_tile_links();
    EXPECT_EQ(terrain_tile_table[1].next_tile, TILE_MARKED);
    EXPECT_EQ(terrain_tile_table[1].level, 0x0005);

    ed_mark_sector_tiles();
    terrain_tile_table[4].link_group = 1;
    EXPECT_EQ(ed_next_free_association(), 2);
    ed_associate_marked_tiles();
    EXPECT_EQ(host_dialog_last_text(), std::string("Tile Association 2"));
    for (i32 t : {0, 1, 2, 3}) EXPECT_EQ(terrain_tile_table[t].link_group, 2) << t;
    EXPECT_EQ(terrain_tile_table[4].link_group, 1);
    ed_clear_all_marks();
    for (i32 t = 0; t < terrain_tile_count; ++t) EXPECT_EQ(terrain_tile_table[t].next_tile & TILE_MARKED, 0);

    for (i32 t = 0; t < terrain_tile_count; ++t) terrain_tile_table[t].link_group = static_cast<u16>(t + 1);
    EXPECT_EQ(ed_next_free_association(), 6);
    map_reset_tiles(0);
    EXPECT_EQ(ed_next_free_association(), 0);
}

// Crop lines: a point below the middle of two lines moves the first, one
// above it the second; a point beyond the map puts the far line on its edge.
TEST_F(EditorTiles, CropLinesMoveTheNearerSide) {
    map_set_size(3, 2);
    set_crop(0, 0, 959, 639);
    ed_set_crop_lines(100, 600);
    EXPECT_EQ(ed_crop_lines[0], 100);
    EXPECT_EQ(ed_crop_lines[1], 959);
    EXPECT_EQ(ed_crop_lines[2], 0);
    EXPECT_EQ(ed_crop_lines[3], 600);
    ed_set_crop_lines(5000, 100);
    EXPECT_EQ(ed_crop_lines[1], 959);
    EXPECT_EQ(ed_crop_lines[2], 100);
    ed_set_crop_lines(700, 5000);
    EXPECT_EQ(ed_crop_lines[1], 700);
    EXPECT_EQ(ed_crop_lines[3], 639);
    // The map file's crop rectangle is the same rectangle.
    EXPECT_EQ(map_crop_rect[0], 100);
    EXPECT_EQ(map_crop_rect[1], 100);
    EXPECT_EQ(map_crop_rect[2], 700);
    EXPECT_EQ(map_crop_rect[3], 639);
}

// A 3 x 2 map cropped to its right 2 x 2 cells: the cells and the heights
// under them move together, lodgements move with the map, and the one left
// outside goes with its static row.
TEST_F(EditorTiles, ACropKeepsHeightsUnderTheirCellsAndDropsLodgementsOutside) {
    map_set_size(3, 2);
    for (i32 c = 0; c < 6; ++c) map_cell_grid[c] = 10 + c;
    const i32 old_columns = 30;
    for (i32 r = 0; r < 20; ++r)
        for (i32 c = 0; c < old_columns; ++c) height_map[r * old_columns + c] = static_cast<i8>((r * 7 + c * 3) % 120);
    add_lodgement(0, 100, 100);  // cell (0, 0): outside
    add_lodgement(1, 400, 50);   // cell (1, 0)
    add_lodgement(2, 950, 630);  // cell (2, 1)
    set_crop(330, 10, 900, 600);

    ed_crop_map();

    ASSERT_EQ(map_width_cells, 2);
    ASSERT_EQ(map_height_cells, 2);
    EXPECT_EQ(map_cell_grid[0], 11);
    EXPECT_EQ(map_cell_grid[1], 12);
    EXPECT_EQ(map_cell_grid[2], 14);
    EXPECT_EQ(map_cell_grid[3], 15);
    for (i32 r = 0; r < 20; ++r)
        for (i32 c = 0; c < 20; ++c)
            ASSERT_EQ(height_map[r * 20 + c], static_cast<i8>((r * 7 + (c + 10) * 3) % 120)) << c << "," << r;
    ASSERT_EQ(static_object_count, 2);
    ASSERT_EQ(object_count, 2);
    EXPECT_EQ(lodgement_table[0].graphic, 1u);
    EXPECT_EQ(lodgement_table[0].x, 80.0f);
    EXPECT_EQ(lodgement_table[0].y, 50.0f);
    EXPECT_EQ(placement_table[0].x, 80.0f);
    EXPECT_EQ(lodgement_table[1].graphic, 2u);
    EXPECT_EQ(placement_table[1].x, 630.0f);
    EXPECT_EQ(placement_table[1].y, 630.0f);
    EXPECT_EQ(ed_crop_lines[0], 0);
    EXPECT_EQ(ed_crop_lines[1], 639);
    EXPECT_EQ(ed_crop_lines[3], 639);
    EXPECT_EQ(map_crop_rect[2], 639);
}

// The height tools and the crop keep the word that says the map is flat
// equal to a fresh reading of the heights.
TEST_F(EditorTiles, HeightToolsAndTheCropKeepTheFlatGroundWordCurrent) {
    map_set_size(3, 2);
    ASSERT_TRUE(map_heights_flat_current());
    ed_change_height(4, 4, 1);
    EXPECT_TRUE(map_heights_flat_current());
    EXPECT_EQ(map_height_at(4 * MAP_TILE_SIZE, 4 * MAP_TILE_SIZE), 1);
    ed_change_height(4, 4, -1);
    EXPECT_TRUE(map_heights_flat_current());
    EXPECT_EQ(map_height_at(4 * MAP_TILE_SIZE, 4 * MAP_TILE_SIZE), 0);
    ed_change_height(12, 2, 5);
    set_crop(320, 0, 959, 639);  // keeps the raised square
    ed_crop_map();
    EXPECT_TRUE(map_heights_flat_current());
    EXPECT_EQ(map_height_at(2 * MAP_TILE_SIZE, 2 * MAP_TILE_SIZE), 5);
    set_crop(320, 0, 639, 639);  // leaves it out
    ed_crop_map();
    EXPECT_TRUE(map_heights_flat_current());
    EXPECT_EQ(map_height_at(2 * MAP_TILE_SIZE, 2 * MAP_TILE_SIZE), 0);
}

// An empty rectangle, or one that starts off the map, leaves everything.
TEST_F(EditorTiles, ACropOfAnEmptyOrOffMapRectangleIsRefused) {
    struct Case {
        i32 x0, y0, x1, y1;
    } cases[] = {{500, 0, 400, 600}, {0, 300, 600, 200}, {960, 0, 1500, 600}, {0, 640, 600, 900}, {-320, 0, 300, 300}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x0 << "," << k.y0 << " " << k.x1 << "," << k.y1);
        map_set_size(3, 2);
        for (i32 c = 0; c < 6; ++c) map_cell_grid[c] = c;
        height_map[0] = 9;
        set_crop(k.x0, k.y0, k.x1, k.y1);
        ed_crop_map();
        EXPECT_EQ(map_width_cells, 3);
        EXPECT_EQ(map_height_cells, 2);
        EXPECT_EQ(map_cell_grid[4], 4);
        EXPECT_EQ(height_map[0], 9);
    }
    // A rectangle running past the map's edge is cut at it.
    set_crop(640, 320, 5000, 5000);
    ed_crop_map();
    EXPECT_EQ(map_width_cells, 1);
    EXPECT_EQ(map_height_cells, 1);
    EXPECT_EQ(map_cell_grid[0], 5);
}

// Raising spreads to a neighbour more than 16 below; that neighbour (at
// distance 1 from the first square) spreads on only at a height of 32 or
// more, and one whose new height is below 16 never does.
TEST_F(EditorTiles, HeightChangesSpreadByHeightAndDistance) {
    struct Case {
        i8 first, east;  // heights before, the rest 0
        i32 step;
        i8 first_after, east_after, east_of_east_after, west_after;
    } cases[] = {
        {49, 31, 1, 50, 32, 1, 1},        // east reaches 32: its own neighbours rise
        {49, 30, 1, 50, 31, 0, 1},        // east reaches 31: it stops there
        {49, 34, 1, 50, 34, 0, 1},        // 16 apart is not more than 16
        {15, 0, 1, 16, 0, 0, 0},          // the same for the first square
        {17, 0, 1, 18, 1, 0, 1},          // its neighbours rise to 1 and stop
        {127, 0, 1, 127, 1, 0, 1},        // held at the top
        {-40, -10, -1, -41, -11, 0, -1},  // lowering: neighbours below 16 never spread
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.first) << " " << int(k.east) << " step " << k.step);
        map_set_size(0, 0);
        map_set_size(1, 1);
        std::memset(height_map, 0, 100);
        auto at = [](i32 c, i32 r) -> i8& { return height_map[r * 10 + c]; };
        at(4, 4) = k.first;
        at(5, 4) = k.east;
        ed_change_height(4, 4, k.step);
        EXPECT_EQ(at(4, 4), k.first_after);
        EXPECT_EQ(at(5, 4), k.east_after);
        EXPECT_EQ(at(6, 4), k.east_of_east_after);
        EXPECT_EQ(at(3, 4), k.west_after);
        EXPECT_EQ(at(2, 4), 0) << "two squares west of the first never change";
    }
    ed_change_height(-1, 0, 1);
    ed_change_height(10, 0, 1);  // off the map: nothing
}

// The sector view: the empty colour black, marked tiles redder, a sector
// without tiles in its own colour, the class colours with F1, grid lines with F5.
TEST_F(EditorTiles, SectorsDrawAsTheEditorShowsThem) {
    Picture p = tile_picture(3);
    p[0] = TILE_PLACEHOLDER_PIXEL;
    p[1] = img_pixel(10, 10, 10);
    const i32 t = map_add_tile(p.data());
    // The library keeps the colours; the class halves are set afterwards.
    terrain_tile_table[t].pixels[0] |= TILE_PIXEL_HALF;
    terrain_tile_table[t].pixels[1] |= TILE_PIXEL_HALF;
    Numbers n = filled(0);
    n[0] = static_cast<u16>(t);
    n[1] = static_cast<u16>(t);
    const i32 s = add_sector_of(n);
    const i32 bare = map_add_sector_code(MAP_SECTOR_NO_TILES);
    terrain_tile_table[t].class_word = 2 | (5 << TILE_CLASS_HIGH_SHIFT);

    std::vector<u16> frame(400 * 400, 0x1234);
    draw_target = DrawTarget{frame.data(), frame.data(), 400, 400, 0, 0, 400, 400};
    ed_draw_sector(s, 10, 20);
    auto px = [&](i32 x, i32 y) { return frame[y * 400 + x]; };
    EXPECT_EQ(px(10, 20), 0);
    EXPECT_EQ(px(11, 20), img_pixel(10, 10, 10));
    EXPECT_EQ(px(9, 20), 0x1234);
    EXPECT_EQ(px(10 + 32 + 2, 20), p[2]);

    terrain_tile_table[t].next_tile = TILE_MARKED;
    ed_draw_sector(s, 10, 20);
    EXPECT_EQ(px(11, 20), img_pixel(18, 6, 6));

    terrain_tile_table[t].next_tile = 0;
    editor_class_view = 1;
    ed_draw_sector(s, 10, 20);
    EXPECT_EQ(px(11, 20), terrain_class_palette[5]);
    EXPECT_EQ(px(12, 21), terrain_class_palette[2]);
    // With mask rows in use, a masked pixel takes the darker set.
    terrain_tile_table[t].class_word |= TILE_CLASS_MASKED;
    map_tile_mask(t)[1] = 1u << (31 - 2);
    ed_draw_sector(s, 10, 20);
    EXPECT_EQ(px(12, 21), terrain_class_palette[16 + 2]);
    EXPECT_EQ(px(11, 20), terrain_class_palette[5]);
    editor_class_view = 0;

    map_editor.tile_grid = 1;
    ed_draw_sector(s, 10, 20);
    EXPECT_EQ(px(10 + 32, 20 + 5), img_pixel(img_red(p[5 * 32]) - 3 < 0 ? 0 : img_red(p[5 * 32]) - 3,
                                               img_green(p[5 * 32]) - 3 < 0 ? 0 : img_green(p[5 * 32]) - 3,
                                               img_blue(p[5 * 32]) - 3 < 0 ? 0 : img_blue(p[5 * 32]) - 3));
    map_editor.tile_grid = 0;

    ed_draw_sector(bare, 0, 0);
    EXPECT_EQ(px(0, 0), 0x0C0C);
    EXPECT_EQ(px(319, 319), 0x0C0C);

    // Tiles past the library draw nothing.
    std::fill(frame.begin(), frame.end(), 0x1234);
    ed_draw_tile(terrain_tile_count, 0, 0);
    ed_draw_tile(-1, 0, 0);
    EXPECT_EQ(px(0, 0), 0x1234);
    ed_draw_tile_tinted(t, 0, 0);
    EXPECT_EQ(px(1, 0), img_pixel(2, 12, 2));
}

}  // namespace

namespace {

// The map view's red lines: the crop rectangle dashed (the second half of
// every ten pixels), lines clipped to the view and scaled by the zoom, and
// the highlight tint.
TEST_F(EditorTiles, RedLinesStayInTheMapViewAndFollowTheZoom) {
    std::vector<u16> frame(800 * 600, 0);
    draw_target = DrawTarget{frame.data(), frame.data(), 800, 600, 0, 0, 800, 600};
    auto px = [&](i32 x, i32 y) { return frame[y * 800 + x]; };
    map_set_size(2, 2);
    set_crop(0, 0, 100, 50);
    map_editor.zoom = 1.0f;
    ed_draw_crop_rectangle();
    for (i32 i = 0; i < 20; ++i) {
        EXPECT_EQ(px(17 + i, 25), i % 10 >= 5 ? 0x7C00 : 0) << i;
        EXPECT_EQ(px(17 + 100, 25 + i), i % 10 >= 5 ? 0x7C00 : 0) << i;
    }

    std::fill(frame.begin(), frame.end(), 0);
    map_editor.zoom = 0.5f;
    editor_view_x = 100;
    ed_draw_map_line(100, 0, 300, 0);  // 100 screen pixels at half zoom
    EXPECT_EQ(px(17, 25), 0x7C00);
    EXPECT_EQ(px(117, 25), 0x7C00);
    EXPECT_EQ(px(118, 26), 0x7C00) << "the end point is two pixels thick";
    EXPECT_EQ(px(119, 25), 0);
    ed_draw_map_line(0, 0, 2000, 2000);  // clipped to the view
    i32 outside = 0;
    for (i32 y = 0; y < 600; ++y)
        for (i32 x = 0; x < 800; ++x)
            if (px(x, y) && (x < 17 || x >= 436 || y < 25 || y >= 482)) ++outside;
    EXPECT_EQ(outside, 0);

    std::fill(frame.begin(), frame.end(), img_pixel(10, 10, 10));
    ed_tint_rect(5, 5, 2, 2);
    EXPECT_EQ(px(5, 5), img_pixel(12, 2, 2));
    EXPECT_EQ(px(7, 5), img_pixel(10, 10, 10));

    // An overlay scaled into its box, its key colour left out.
    MapOverlay o{};
    o.pixels = static_cast<u16*>(plat_alloc(4 * 2));
    o.pixels[0] = 0x0001;
    o.pixels[1] = 0x0002;
    o.pixels[2] = 0x0003;
    o.pixels[3] = 0x0001;
    o.width = o.height = 2;
    o.colour_key = 0x0001;
    map_add_overlay(&o);
    ed_draw_overlay_object(0, 100, 100, 4, 4);
    EXPECT_EQ(px(100, 100), img_pixel(10, 10, 10));
    EXPECT_EQ(px(102, 100), 0x0002);
    EXPECT_EQ(px(100, 102), 0x0003);
    EXPECT_EQ(px(103, 103), img_pixel(10, 10, 10));
}

}  // namespace

}  // namespace editor_tiles_test_cpp
