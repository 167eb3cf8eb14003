#pragma once
// The terrain drawn in 2D under the world objects: every visible cell's
// sector gives 10 x 10 tile indices, and each 32 x 32 tile is copied into the
// current draw target at zoom 1 or stepped through an offset table at other
// zooms. On the way, masked pixels (overhangs) go to the terrain cache layer
// that the object drawing pastes back over the units, water halves blend with
// what lies under them, and the last ocean and river tiles drawn are noted
// for the ambient sounds.
#include "host/types.h"

struct Image;

// --- Terrain cache layer ------------------------------------------------------

// Target-sized; a stored pixel carries bit 15 so that black is not empty (0).
// Kept while the cache is enabled and no editor runs, freed otherwise.
extern u16* terrain_cache_layer;
extern i32 terrain_cache_width;
extern i32 terrain_cache_height;
// One byte per target row: set when the row received a cache pixel; the
// object drawing copies the row and clears the flag.
extern u8* terrain_cache_dirty_rows;
// Two words per target row, the first and last column that received a cache
// pixel since the flag was set: the copy reads only that span of the row.
extern i32* terrain_cache_row_spans;
// 1 normally; the mini-map clears it around its own draw.
extern i32 terrain_cache_enabled;

void map_free_terrain_cache();

// --- Water ----------------------------------------------------------------------

// From the settings; the mini-map draws with it 0.
extern i32 water_effect_enabled;
// Water pixels at or below this 15-bit value are see-through; taken from the
// tileset at every draw.
extern u16 water_blend_threshold;
u16 map_water_threshold_for_tileset(i32 tileset);

// How map_blit_tile and map_blit_tile_scaled write a pixel.
constexpr i32 TERRAIN_BLIT_COPY = 0;
constexpr i32 TERRAIN_BLIT_BLEND_LOW = 1;   // pixels with bit 15 clear are water
constexpr i32 TERRAIN_BLIT_BLEND_HIGH = 2;  // pixels with bit 15 set are water
extern i32 terrain_blit_mode;
// The 32 mask rows of the tile being drawn (bit 31 the leftmost pixel), or null.
extern const u32* terrain_mask_rows;

// --- Scaled tiles -------------------------------------------------------------------

// Scaled tiles are at most this many pixels a side (zoom 2).
constexpr i32 TERRAIN_SCALE_MAX = 64;
// [row][column]: offset of the source pixel in the 32 x 32 tile.
extern i32 terrain_scale_table[TERRAIN_SCALE_MAX][TERRAIN_SCALE_MAX];
// Source pixels per drawn pixel, 16.16.
extern i32 terrain_scale_step_x;
extern i32 terrain_scale_step_y;

// Fills w x h entries (each held to 0..64) from the two steps; source
// coordinates are held inside the tile.
void map_build_scale_table(i32 w, i32 h);

// --- Where the view lies ---------------------------------------------------------------

struct TerrainViewOrigin {
    i32 world_x, world_y;    // corner of the first visible tile
    i32 screen_x, screen_y;  // where that corner is drawn
    i32 tile_x, tile_y;      // world corner of the tile being drawn
};
// Left by the last draw; the fog drawing lines its cells up with it.
extern TerrainViewOrigin terrain_view_origin;

// --- Drawing ------------------------------------------------------------------------

// Draws the world rectangle starting at (x, y) into the screen rectangle
// (sx, sy, w, h), one pixel per world unit.
void map_draw_terrain(i32 x, i32 y, i32 sx, i32 sy, i32 w, i32 h);
// The same scaled by zoom screen pixels per world unit, 0 < zoom <= 2 (tiles
// larger than the offset table are not drawn).
void map_draw_terrain_zoomed(i32 x, i32 y, i32 sx, i32 sy, i32 w, i32 h, f32 zoom);

// One 32 x 32 tile image at (sx, sy), clipped to the clip rectangle, by the
// current mode and mask rows.
void map_blit_tile(const Image* image, i32 sx, i32 sy);
// One tile of 1024 pixels through the offset table into a w x h square.
void map_blit_tile_scaled(const u16* pixels, i32 sx, i32 sy, i32 w, i32 h);
