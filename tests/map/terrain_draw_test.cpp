// Terrain drawing on small maps built in the store: where tiles land at zoom
// 1 and scaled, what is skipped, the cache layer of masked pixels and the
// water blend modes.
#include <array>
#include <cmath>

#include "draw_fixture.h"

namespace terrain_draw_test_cpp {

namespace {

// Draws small maps from the terrain store into a frame and checks single pixels against what the
// tile, mask, class and view should give there. A test starts the library, adds tiles, adjusts
// their class words, masks or pixels through the tile table, fills the 100 indices of one sector
// and lays the map before it draws. The frame is filled beforehand with a known value, so a pixel
// still holding it was left alone. The draw calls take no frame or result argument: the cache
// layer, view origin and water points come back in globals, read right after the draw they belong
// to.
constexpr u16 SENTINEL = 0x0001;  // never a tile pixel below

// Pixel (r, c) of the pattern tile: distinct everywhere, never the sentinel.
u16 pattern_pixel(i32 r, i32 c) { return static_cast<u16>(0x4000 | r * 32 | c); }

// The values run from 0x4000 to 0x43FF, so bit 15 stays clear and a value names its own place: row
// 5, column 4 is 0x4000 + 164 = 0x40A4. A draw shifted by a single pixel therefore shows up.
TilePicture pattern_tile() {
    TilePicture p{};
    for (i32 r = 0; r < 32; ++r)
        for (i32 c = 0; c < 32; ++c) p[r * 32 + c] = pattern_pixel(r, c);
    return p;
}

using TerrainDraw = DrawTest;

// Rebuilds the expected frame pixel by pixel from the view rectangle and compares the whole of it,
// so drawing outside the rectangle or the map counts as an error too.
TEST_F(TerrainDraw, TilesLandWhereTheViewPutsThem) {
    start_library();
    const TilePicture pic = pattern_tile();
    const i32 t = map_add_tile(pic.data());
    u16 indices[100];
    // With the same tile in all 100 places the picture repeats every 32 units, and a world
    // coordinate modulo 32 is enough to know the expected pixel.
    std::fill(std::begin(indices), std::end(indices), static_cast<u16>(t));
    one_sector_map(1, 1, indices);  // 320 x 320 world units

    // (x, y) is the world point that lands on screen point (sx, sy), and w x h is the size of the
    // rectangle to draw.
    struct Case {
        const char* what;
        i32 x, y, sx, sy, w, h;
    } cases[] = {
        {"aligned", 0, 0, 0, 0, 64, 64},
        {"left of the map by 10", -10, 0, 5, 5, 100, 50},
        {"above the map", 0, -7, 0, 3, 60, 40},
        {"mid-tile", 40, 17, 3, 2, 90, 70},
        {"at the far corner", 300, 290, 0, 0, 64, 64},
        {"wholly left of the map", -500, 0, 0, 0, 100, 100},
        {"wholly past the map", 320, 0, 0, 0, 100, 100},
    };
    for (const Case& c : cases) {
        // A fresh frame keeps one case from hiding behind the pixels of the last. In the cases
        // that draw something it is larger than the rectangle, which leaves a margin where
        // overdraw would show.
        TestFrame frame(128, 96, SENTINEL);
        map_draw_terrain(c.x, c.y, c.sx, c.sy, c.w, c.h);
        i32 wrong = 0;
        for (i32 py = 0; py < frame.height; ++py)
            for (i32 px = 0; px < frame.width; ++px) {
                // Takes a frame pixel back to world units. With x = -10 and sx = 5, px = 15 gives
                // -10 + 15 - 5 = 0, the first column of the map.
                const i32 wx = c.x + px - c.sx, wy = c.y + py - c.sy;
                const bool in_rect = px >= c.sx && py >= c.sy && px < c.sx + c.w && py < c.sy + c.h;
                const bool in_map = wx >= 0 && wy >= 0 && wx < 320 && wy < 320;
                // The map test has to come before the modulo is used, because % of a negative
                // coordinate is negative in C++ and would give a wrong row or column.
                const u16 want = in_rect && in_map ? pattern_pixel(wy % 32, wx % 32) : SENTINEL;
                // Mismatches are counted so that a broken case reports once by name instead of up
                // to 128 * 96 times.
                wrong += frame.at(px, py) != want;
            }
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

// World column 0 lies 10 pixels right of the view's start at screen column 4, so column 13 keeps
// the fill and column 14 holds the first tile pixel.
TEST_F(TerrainDraw, AViewLeftOfTheMapStartsItsFirstColumnThatFarRight) {
    start_library();
    const TilePicture pic = pattern_tile();
    u16 indices[100];
    std::fill(std::begin(indices), std::end(indices), static_cast<u16>(map_add_tile(pic.data())));
    one_sector_map(1, 1, indices);
    TestFrame frame(64, 8, SENTINEL);
    map_draw_terrain(-10, 0, 4, 0, 60, 8);
    EXPECT_EQ(frame.at(13, 0), SENTINEL);
    EXPECT_EQ(frame.at(14, 0), pattern_pixel(0, 0));
    // The recorded origin is the first point on the map, not the requested -10, and the screen
    // position has moved by the same 10 pixels so that the two still belong together.
    EXPECT_EQ(terrain_view_origin.world_x, 0);
    EXPECT_EQ(terrain_view_origin.screen_x, 14);
}

// Puts four undrawable tile indices into a sector and then swaps the right-hand cell through
// undrawable sector values. The left cell keeps its sector throughout and shows that drawing goes
// on past the bad entries.
TEST_F(TerrainDraw, EmptySectorsAndMissingTilesLeaveTheFrame) {
    start_library();
    const TilePicture pic = flat_picture(0x2222);
    const i32 t = map_add_tile(pic.data());
    const i32 bare = map_add_tile_without_pixels();
    // The case needs a real library index whose tile lacks pixels; a failed add or the blank tile
    // would test something else.
    ASSERT_GT(bare, t);
    u16 indices[100];
    std::fill(std::begin(indices), std::end(indices), static_cast<u16>(t));
    indices[1] = 0;                                         // the blank tile
    // Read after both tiles were added, so it is one past the last valid index.
    indices[2] = static_cast<u16>(terrain_tile_count);      // past the library
    indices[3] = static_cast<u16>(bare);                    // no pixels
    indices[4] = 0xFFFF;
    one_sector_map(2, 1, indices);
    const i32 empty_sector = map_add_sector_code(MAP_SECTOR_NO_TILES);

    struct Case {
        const char* what;
        i32 cell_value;
        bool drawn;
    } cells[] = {{"sector 0", 0, false}, {"sector past the table", 77, false},
                 {"negative", -3, false}, {"sector without tile data", empty_sector, false},
                 {"a real sector", 1, true}};
    for (const Case& c : cells) {
        // Cell 1 is the right half of the 2 x 1 map and starts at world x 320, which is why the
        // check below reads x = 325.
        map_cell_grid[1] = c.cell_value;
        TestFrame frame(640, 320, SENTINEL);
        map_draw_terrain(0, 0, 0, 0, 640, 320);
        EXPECT_EQ(frame.at(320 + 5, 5), c.drawn ? 0x2222 : SENTINEL) << c.what;
        EXPECT_EQ(frame.at(5, 5), 0x2222) << c.what;  // the first cell always draws
        // The bad tiles sit in the top row at columns 1 to 4, so the samples fall at x = 37, 69,
        // 101 and 133.
        for (i32 i = 1; i <= 4; ++i) EXPECT_EQ(frame.at(i * 32 + 5, 5), SENTINEL) << "tile " << i;
    }
}

// Follows masked pixels out of the frame and into the cache layer in three draws: plain, clipped
// on the left, and scaled. A mask row is one 32-bit word with column 0 in bit 31, so column c is
// bit 31 - c.
TEST_F(TerrainDraw, MaskedPixelsGoToTheCacheLayer) {
    start_library();
    const TilePicture pic = pattern_tile();
    const i32 t = map_add_tile(pic.data());
    terrain_tile_table[t].class_word = TILE_CLASS_MASKED | 6;
    // Row 5: columns 2 and 3 masked; row 9: column 31.
    map_tile_mask(t)[5] = (1u << (31 - 2)) | (1u << (31 - 3));
    map_tile_mask(t)[9] = 1u;
    u16 indices[100];
    std::fill(std::begin(indices), std::end(indices), static_cast<u16>(t));
    one_sector_map(1, 1, indices);

    TestFrame frame(64, 40, SENTINEL);
    map_draw_terrain(0, 0, 0, 0, 64, 40);
    // The draw itself makes the layer, at the size of the frame. The assert stops the test before
    // the pointer is read.
    ASSERT_NE(terrain_cache_layer, nullptr);
    EXPECT_EQ(terrain_cache_width, 64);
    EXPECT_EQ(terrain_cache_height, 40);
    EXPECT_EQ(frame.at(2, 5), SENTINEL);
    EXPECT_EQ(frame.at(3, 5), SENTINEL);
    EXPECT_EQ(frame.at(4, 5), pattern_pixel(5, 4));
    // The layer is indexed by row * width + column. A held pixel carries bit 15, which tells it
    // from the zero of an empty place, as the check at column 4 shows.
    EXPECT_EQ(terrain_cache_layer[5 * 64 + 2], pattern_pixel(5, 2) | 0x8000);
    EXPECT_EQ(terrain_cache_layer[5 * 64 + 32 + 3], pattern_pixel(5, 3) | 0x8000);
    EXPECT_EQ(terrain_cache_layer[9 * 64 + 31], pattern_pixel(9, 31) | 0x8000);
    EXPECT_EQ(terrain_cache_layer[5 * 64 + 4], 0);
    // The second row of tiles starts at 32: its row 5 is masked too.
    for (i32 row = 0; row < 40; ++row)
        EXPECT_EQ(terrain_cache_dirty_rows[row], row == 5 || row == 9 || row == 37) << row;
    // Each dirty row knows the columns it holds, for a copy that reads no more.
    ASSERT_NE(terrain_cache_row_spans, nullptr);
    // Both ends of a span are inclusive and cover the whole row, not one tile: row 5 holds columns
    // 2, 3, 34 and 35, so its span is 2 to 35.
    for (const auto& [row, first, last] : {std::array<i32, 3>{5, 2, 35}, {9, 31, 63}, {37, 2, 35}}) {
        EXPECT_EQ(terrain_cache_row_spans[2 * row], first) << row;
        EXPECT_EQ(terrain_cache_row_spans[2 * row + 1], last) << row;
    }

    // Clipped by 3 columns on the left, the mask bits come from column 3 on.
    map_free_terrain_cache();
    // The frame is reused, so pixels of the first draw have to go or they could pass for the
    // result of this one.
    frame.fill(SENTINEL);
    map_draw_terrain(3, 0, 0, 0, 64, 40);
    EXPECT_EQ(frame.at(0, 5), SENTINEL);  // column 3
    EXPECT_EQ(frame.at(1, 5), pattern_pixel(5, 4));
    // Source column 3 now lies at layer column 0 and column 31 at 28: the layer follows screen
    // positions while the mask follows the tile.
    EXPECT_EQ(terrain_cache_layer[5 * 64 + 0], pattern_pixel(5, 3) | 0x8000);
    EXPECT_EQ(terrain_cache_layer[9 * 64 + 28], pattern_pixel(9, 31) | 0x8000);

    // Scaled, the mask bit is the source pixel's.
    map_free_terrain_cache();
    frame.fill(SENTINEL);
    map_draw_terrain_zoomed(0, 0, 0, 0, 64, 40, 2.0f);
    // At zoom 2 a source pixel covers a 2 x 2 block. Masked columns 2 and 3 of row 5 become
    // columns 4 to 7 of rows 10 and 11, and column 8 is the first one drawn.
    EXPECT_EQ(frame.at(4, 10), SENTINEL);
    EXPECT_EQ(frame.at(7, 11), SENTINEL);
    EXPECT_EQ(frame.at(8, 10), pattern_pixel(5, 4));
    EXPECT_EQ(terrain_cache_layer[10 * 64 + 5], pattern_pixel(5, 2) | 0x8000);
}

// The whole tile is masked, so a tile pixel in the frame can only mean that the mask was ignored.
// Turning the cache off or being in either editor has that effect, and also drops an existing
// layer.
TEST_F(TerrainDraw, WithoutACacheMaskedPixelsAreDrawn) {
    start_library();
    const TilePicture pic = pattern_tile();
    const i32 t = map_add_tile(pic.data());
    terrain_tile_table[t].class_word = TILE_CLASS_MASKED;
    for (i32 r = 0; r < 32; ++r) map_tile_mask(t)[r] = 0xFFFFFFFFu;
    u16 indices[100];
    std::fill(std::begin(indices), std::end(indices), static_cast<u16>(t));
    one_sector_map(1, 1, indices);

    struct Case {
        const char* what;
        i32 cache_enabled, map_editor, mission_editor;
    } cases[] = {{"cache off (mini-map)", 0, 0, 0}, {"map editor", 1, 1, 0}, {"mission editor", 1, 0, 1}};
    for (const Case& c : cases) {
        TestFrame frame(32, 32, SENTINEL);
        // This draw sends the pixels to the layer and leaves the frame at the sentinel, so the
        // checks after the second draw see only what the changed setting did.
        map_draw_terrain(0, 0, 0, 0, 32, 32);  // a cache from an earlier frame
        ASSERT_NE(terrain_cache_layer, nullptr);
        terrain_cache_enabled = c.cache_enabled;
        map_editor_active = c.map_editor;
        mission_editor_active = c.mission_editor;
        map_draw_terrain(0, 0, 0, 0, 32, 32);
        EXPECT_EQ(terrain_cache_layer, nullptr) << c.what;
        EXPECT_EQ(frame.at(7, 7), pattern_pixel(7, 7)) << c.what;
        // Put back inside the loop because the next case, and the size check after it, begin with
        // a draw that must make a cache.
        terrain_cache_enabled = 1;
        map_editor_active = mission_editor_active = 0;
    }

    // A cache of another target's size is remade for this one.
    TestFrame small(32, 32, SENTINEL);
    map_draw_terrain(0, 0, 0, 0, 32, 32);
    // The 32 x 32 layer still exists at this point and no longer fits the target; the second draw
    // has to replace it with one of 48 x 40.
    TestFrame large(48, 40, SENTINEL);
    map_draw_terrain(0, 0, 0, 0, 48, 40);
    EXPECT_EQ(terrain_cache_width, 48);
    EXPECT_EQ(terrain_cache_height, 40);
    EXPECT_EQ(large.at(7, 7), SENTINEL);
}

// Fills a tile with one pixel value, draws it over a frame of a known colour and looks at the
// result. Class 10 is ocean and 11 is river, in the low or high byte of the class word. Dark water
// shows the ground, brighter water is averaged with it, and land is copied.
TEST_F(TerrainDraw, WaterBlendsByClassTilesetAndThreshold) {
    const u16 under = img_pixel(10, 20, 30);
    const u16 bright = img_pixel(20, 10, 4);  // above every threshold
    const u16 dark = img_pixel(1, 1, 1);      // below every threshold
    const u16 mid = img_pixel(6, 6, 6);       // 6342: above 4228 and 4558, below 8456
    // The mean of bright and under, channel by channel: (20 + 10) / 2, (10 + 20) / 2 and (4 + 30)
    // / 2.
    const u16 average = img_pixel(15, 15, 17);
    // The mean of mid and under: (6 + 10) / 2, (6 + 20) / 2 and (6 + 30) / 2.
    const u16 mid_average = img_pixel(8, 13, 18);
    // Bit 15 picks the half of the class word a pixel belongs to: clear for the low byte, set for
    // the high byte.
    constexpr u16 H = 0x8000;
    // Blending a tile strips bit 15 from its land pixels, while a tile that does not blend is
    // copied whole with the bit still set. The river cases for jungle and for the effect switched
    // off rely on that difference.
    struct Case {
        const char* what;
        u16 class_word;
        i32 tileset, effect;
        u16 pixel, expected;
    } cases[] = {
        {"ocean, bright water averages", 10, 1, 1, bright, average},
        {"ocean, dark water is see-through", 10, 1, 1, dark, under},
        {"ocean, the land half is copied without its bit", 10, 1, 1, static_cast<u16>(dark | H), dark},
        {"ocean in the upper half, bright water", 10 << 8, 1, 1, static_cast<u16>(bright | H), average},
        {"ocean in the upper half, dark water", 10 << 8, 1, 1, static_cast<u16>(dark | H), under},
        {"ocean in the upper half, the land half", 10 << 8, 1, 1, dark, dark},
        {"river, desert threshold", 11, 1, 1, mid, mid_average},
        {"river, snow threshold", 11, 2, 1, mid, under},
        {"river, jungle never blends", 11, 3, 1, dark, dark},
        {"river in the upper half, jungle", 11 << 8, 3, 1, static_cast<u16>(dark | H), static_cast<u16>(dark | H)},
        {"ocean, jungle still blends", 10, 3, 1, mid, mid_average},
        {"ocean with the effect off", 10, 1, 0, dark, dark},
        {"river with the effect off", 11 << 8, 1, 0, static_cast<u16>(dark | H), static_cast<u16>(dark | H)},
        {"not water", 6, 1, 1, dark, dark},
    };
    for (const Case& c : cases) {
        start_library();
        const TilePicture pic = flat_picture(0x1357);
        const i32 t = map_add_tile(pic.data());
        // Written into the stored tile after the add, so the draw meets exactly the value of the
        // case, bit 15 included.
        std::fill(terrain_tile_table[t].pixels, terrain_tile_table[t].pixels + TILE_PIXELS, c.pixel);
        terrain_tile_table[t].class_word = c.class_word;
        u16 indices[100];
        std::fill(std::begin(indices), std::end(indices), static_cast<u16>(t));
        one_sector_map(1, 1, indices);
        mission_tileset = c.tileset;
        water_effect_enabled = c.effect;
        // The fill plays the ground under the water, since blending reads what the frame already
        // holds.
        TestFrame frame(40, 40, under);
        map_draw_terrain(0, 0, 0, 0, 40, 40);
        EXPECT_EQ(frame.at(33, 9), c.expected) << c.what;
        // Scaled drawing blends the same way.
        frame.fill(under);
        // Tiles are 24 pixels wide at 0.75, so x = 30 is in the second column again. Without the
        // refill, averaged water would be mixed with its own earlier result.
        map_draw_terrain_zoomed(0, 0, 0, 0, 40, 40, 0.75f);
        EXPECT_EQ(frame.at(30, 9), c.expected) << c.what << ", scaled";
    }
}

// The draw notes the centre of an ocean tile and of a river tile, and a later tile in drawing
// order replaces an earlier one. View and screen both start at 0 here, so world and screen
// positions agree.
TEST_F(TerrainDraw, TheLastWaterTilesDrawnAreNotedForTheAmbientSounds) {
    start_library();
    const TilePicture land = flat_picture(0x0200), ocean = flat_picture(0x0010), river = flat_picture(0x0011);
    const i32 t_land = map_add_tile(land.data());
    const i32 t_ocean = map_add_tile(ocean.data());
    const i32 t_river = map_add_tile(river.data());
    terrain_tile_table[t_ocean].class_word = 10;
    // The river pixels have bit 15 clear and so belong to the low class, yet the tile is noted:
    // the class word decides, not the pixels.
    terrain_tile_table[t_river].class_word = 11 << 8;
    u16 indices[100];
    std::fill(std::begin(indices), std::end(indices), static_cast<u16>(t_land));
    indices[12] = static_cast<u16>(t_ocean);  // tile (2, 1)
    indices[14] = static_cast<u16>(t_ocean);  // tile (4, 1), drawn later
    indices[31] = static_cast<u16>(t_river);  // tile (1, 3)
    one_sector_map(1, 1, indices);
    TestFrame frame(320, 320, 0);
    map_draw_terrain(0, 0, 0, 0, 320, 320);
    // Index 14 is row 1, column 4. It is drawn after index 12 in the same row and therefore wins.
    EXPECT_EQ(drawn_ocean_point.x, 4 * 32 + 16);
    EXPECT_EQ(drawn_ocean_point.y, 1 * 32 + 16);
    EXPECT_EQ(drawn_river_point.x, 1 * 32 + 16);
    EXPECT_EQ(drawn_river_point.y, 3 * 32 + 16);
    // A view without water clears them.
    map_draw_terrain(160, 160, 0, 0, 100, 100);
    EXPECT_EQ(drawn_ocean_point.x, 0);
    EXPECT_EQ(drawn_river_point.x, 0);
}

// Steps are 16.16 fixed point, with 65536 for one source pixel per drawn pixel. An entry is the
// offset into the tile, source row * 32 + source column.
TEST_F(TerrainDraw, TheScaleTableStepsThroughTheTile) {
    terrain_scale_step_x = 65536 / 2;  // two drawn pixels per source pixel
    terrain_scale_step_y = 65536 * 2;  // every other source row
    map_build_scale_table(8, 8);
    EXPECT_EQ(terrain_scale_table[0][0], 0);
    EXPECT_EQ(terrain_scale_table[0][3], 1);
    // Row 3 at step 2 is source row 6, and column 5 at step 0.5 is 2.5, cut to 2.
    EXPECT_EQ(terrain_scale_table[3][5], 6 * 32 + 2);
    // Steps that would leave the tile stay on its last row and column.
    terrain_scale_step_x = terrain_scale_step_y = 65536 * 40;
    map_build_scale_table(200, -5);  // sizes held to the table
    map_build_scale_table(64, 64);
    EXPECT_EQ(terrain_scale_table[63][63], 31 * 32 + 31);
    // One step is already 40 columns, beyond the tile, and is held at column 31.
    EXPECT_EQ(terrain_scale_table[0][1], 31);
}

// Tiles alternate between two flat colours like a chessboard; a scaled draw
// then shows runs whose lengths are the drawn tile sizes.
std::vector<i32> runs_of_first_row(f32 zoom, i32 width) {
    start_library();
    const TilePicture a = flat_picture(0x001F), b = flat_picture(0x03E0);
    const i32 ta = map_add_tile(a.data()), tb = map_add_tile(b.data());
    u16 indices[100];
    // i / 10 is the tile row. Adding it flips the colours from row to row, which i alone would not
    // do because a row has an even 10 tiles: index 0 is ta and index 10, right below it, is tb.
    for (i32 i = 0; i < 100; ++i) indices[i] = static_cast<u16>((i + i / 10) % 2 ? tb : ta);
    one_sector_map(1, 1, indices);
    TestFrame frame(width, 8, SENTINEL);
    map_draw_terrain_zoomed(0, 0, 0, 0, width, 8, zoom);
    std::vector<i32> runs;
    i32 n = 1;
    for (i32 x = 1; x < width; ++x) {
        if (frame.at(x, 0) == frame.at(x - 1, 0)) {
            ++n;
            continue;
        }
        runs.push_back(n);
        n = 1;
    }
    // The last run ends at the frame's edge with no colour change to record it. A row of a single
    // colour gives one run of the full width.
    runs.push_back(n);
    return runs;
}

TEST_F(TerrainDraw, ScaledTilesAreTheZoomedSizeWithoutGaps) {
    struct Case {
        f32 zoom;
        std::vector<i32> runs;  // over the first 160 pixels
    } cases[] = {
        {1.0f, {32, 32, 32, 32, 32}},
        {0.5f, std::vector<i32>(10, 16)},
        {1.5f, {48, 48, 48, 16}},
        {2.0f, {64, 64, 32}},
        // 30.5-pixel tiles drawn 31 wide from truncated positions 0, 31, 61,
        // 92, 122, 153: each meets the one before or overlaps it by a pixel.
        {0.953125f, {31, 30, 31, 30, 31, 7}},
        {14.0f / 32.0f, std::vector<i32>(10, 14)},
    };
    for (const Case& c : cases) {
        std::vector<i32> runs = runs_of_first_row(c.zoom, 160);
        // 160 pixels hold eleven whole 14-pixel tiles and a cut one, so only the first ten runs
        // are compared.
        if (c.zoom == 14.0f / 32.0f) runs.resize(10);
        EXPECT_EQ(runs, c.runs) << c.zoom;
    }
}

TEST_F(TerrainDraw, ZoomsTheOffsetTableCannotHoldDrawNothing) {
    // NaN fails every ordered comparison, so a test for too small or too large alone would let it
    // through.
    for (f32 zoom : {2.5f, 0.0f, -1.0f, NAN, INFINITY}) {
        const std::vector<i32> runs = runs_of_first_row(zoom, 64);
        EXPECT_EQ(runs, std::vector<i32>{64}) << zoom;
    }
    // A whole map drawn into a few pixels (the mini-map's scale) stays inside them.
    start_library();
    const TilePicture a = flat_picture(0x001F);
    u16 indices[100];
    std::fill(std::begin(indices), std::end(indices), static_cast<u16>(map_add_tile(a.data())));
    one_sector_map(16, 16, indices);
    TestFrame frame(20, 20, SENTINEL);
    // The map is 16 * 320 = 5120 units wide, so one drawn pixel stands for 320 units and a tile is
    // a tenth of a pixel. The result must fill pixels 2 to 17 and nothing beside them.
    map_draw_terrain_zoomed(0, 0, 2, 2, 16, 16, 16.0f / 5120.0f);
    EXPECT_EQ(frame.at(2, 2), 0x001F);
    EXPECT_EQ(frame.at(17, 17), 0x001F);
    EXPECT_EQ(frame.at(18, 18), SENTINEL);
    EXPECT_EQ(frame.at(1, 1), SENTINEL);
}

TEST_F(TerrainDraw, LayeredFogLeavesUnseenTilesUndrawn) {
    start_library();
    const TilePicture pic = flat_picture(0x0F0F);
    u16 indices[100];
    std::fill(std::begin(indices), std::end(indices), static_cast<u16>(map_add_tile(pic.data())));
    one_sector_map(1, 1, indices);
    fog_mode = FOG_MODE_LAYERED;
    fog_init_grids();
    fog_reveal_circle(48, 48, FOG_SEEN_VALUE, 2);  // reaches 35 units: the cells around (1, 1)
    // A tile is left out only when fog is set to draw, its mode is layered and the map editor is
    // closed. The last three cases each break one of these conditions.
    struct Case {
        const char* what;
        i32 setting, mode, editor;
        bool unseen_drawn;
    } cases[] = {{"layered", 1, FOG_MODE_LAYERED, 0, false},
                 {"fog on, not layered", 1, FOG_MODE_ON, 0, true},
                 {"fog not drawn", 0, FOG_MODE_LAYERED, 0, true},
                 {"in the map editor", 1, FOG_MODE_LAYERED, 1, true}};
    for (const Case& c : cases) {
        fog_setting = c.setting;
        fog_mode = c.mode;
        map_editor_active = c.editor;
        TestFrame frame(160, 160, SENTINEL);
        map_draw_terrain(0, 0, 0, 0, 160, 160);
        // Pixel (40, 40) is in the revealed tile (1, 1); (130, 130) is in tile (4, 4), well past
        // the 35 units of the circle.
        EXPECT_EQ(frame.at(40, 40), 0x0F0F) << c.what;
        EXPECT_EQ(frame.at(130, 130), c.unseen_drawn ? 0x0F0F : SENTINEL) << c.what;
        map_editor_active = 0;
    }
}

// With the class view on, a pixel shows the palette colour of its class instead of its own. Bit 15
// selects the high class, 10, and a clear bit the low class, 6.
TEST_F(TerrainDraw, EditorViewsShowClassColoursAndHeights) {
    start_library();
    const TilePicture pic = flat_picture(0x1111);
    const i32 t = map_add_tile(pic.data());
    // The first half-row is of the upper class.
    for (i32 i = 0; i < 16; ++i) terrain_tile_table[t].pixels[i] |= 0x8000;
    terrain_tile_table[t].class_word = TILE_CLASS_MASKED | 10 << 8 | 6;
    map_tile_mask(t)[1] = 0x80000000u;  // pixel (1, 0)
    u16 indices[100];
    std::fill(std::begin(indices), std::end(indices), static_cast<u16>(t));
    one_sector_map(1, 1, indices);
    editor_class_view = 1;
    map_editor_active = 1;
    TestFrame frame(32, 32, SENTINEL);
    map_draw_terrain(0, 0, 0, 0, 32, 32);
    EXPECT_EQ(frame.at(0, 0), terrain_class_palette[10]);
    EXPECT_EQ(frame.at(20, 0), terrain_class_palette[6]);
    // A masked pixel takes its colour from the second 16 palette entries. frame.at wants column
    // before row, so this is the masked pixel at row 1, column 0.
    EXPECT_EQ(frame.at(0, 1), terrain_class_palette[16 + 6]);
    EXPECT_EQ(frame.at(5, 5), terrain_class_palette[6]);
}

}  // namespace

}  // namespace terrain_draw_test_cpp
