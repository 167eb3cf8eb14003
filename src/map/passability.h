#pragma once
// The passability grid ground movement is planned on: one byte per 32-unit
// tile whose bits say in which of the eight directions a unit may step from
// it, the three tile bitsets of the path finder, and the segment tests that
// decide whether a unit can go straight between two points.
#include "host/types.h"

struct Image;

// Directions 0..7: east, north-east, north, north-west, west, south-west,
// south, south-east, with y growing downward.
constexpr i32 PATH_DIRECTIONS = 8;
extern const i32 direction_dx_table[PATH_DIRECTIONS];
extern const i32 direction_dy_table[PATH_DIRECTIONS];

// A road tile: open in every direction whatever lies around it.
constexpr u8 PASSABILITY_ALL = 255;

// W*10 x H*10 bytes, row-major; null while there is no grid. 0 = the tile
// itself is impassable.
extern u8* passability_grid;
extern i32 passability_grid_width;
extern i32 passability_grid_rows;

// Tile bitsets of the grid's size, bit (tx & 7) of byte (tx >> 3) of row ty.
// They live and die with the grid.
extern i32 path_bitset_row_bytes;
extern u8* path_visited_bits;          // the immediate search's marks
extern u8* path_request_visited_bits;  // the request solver's marks
extern u8* waypoint_tile_bits;         // tiles holding a waypoint

// Set by the movement step so that planning skips the unit's own line test.
extern i32 path_plan_skip_line_test;

// The debug overlay's arrows, one per direction; loaded by the mission loop
// (null = not drawn).
extern Image* path_arrow_images[PATH_DIRECTIONS];

// --- Grid lifetime ------------------------------------------------------------

// Frees any grid, then builds one for the current map: every tile, then the
// waypoint graph. 0 when the map has no size.
i32 path_create_grid();
// At mission start: creates the grid when missing (or when the map changed
// size under it), otherwise recomputes every tile and drops pending requests.
void path_rebuild_grid();
// Recomputes the tiles whose centres are x0, x0 + 32, ... below x1 and
// likewise in y (world units; callers pass tile centres).
void path_rebuild_area(i32 x0, i32 y0, i32 x1, i32 y1);
// Recomputes the tiles of a world rectangle after footprints or tiles changed;
// the tiles of x1 and y1 themselves are left alone.
void path_rebuild_rect(i32 x0, i32 y0, i32 x1, i32 y1);
// Frees the stored paths, the requests, the grid and the bitsets.
void path_free_grid();
// Computes the byte of the tile whose centre is (x, y).
void path_compute_tile_bits(i32 x, i32 y);

// --- Tile questions -------------------------------------------------------------

// The byte of tile (tx, ty); 0 outside the grid or without one. (Inline: the
// path search asks it at every tile its rays cross.)
inline u8 path_tile_byte(i32 tx, i32 ty) {
    if (!passability_grid || tx < 0 || ty < 0 || tx >= passability_grid_width || ty >= passability_grid_rows) return 0;
    return passability_grid[ty * passability_grid_width + tx];
}
// The direction whose signs match (dx, dy); 0 for (0, 0).
inline i32 path_direction_of(i32 dx, i32 dy) {
    if (dy < 0) return dx > 0 ? 1 : dx == 0 ? 2 : 3;
    if (dy > 0) return dx < 0 ? 5 : dx == 0 ? 6 : 7;
    return dx < 0 ? 4 : 0;
}
// 1 for a world point in the outermost tile ring or on a closed tile; 0
// without a grid.
i32 path_tile_blocked_at(i32 x, i32 y);
// Moves (*x, *y), a point on a blocked tile, to a nearby open one whose
// category matches that of the reference point. 1 when moved.
i32 path_find_free_neighbour(i32 rx, i32 ry, i32* x, i32* y);
// Debug overlay: the arrows of the tile at world (x, y) into a screen rectangle.
void path_draw_tile_bits(i32 x, i32 y, i32 sx, i32 sy, i32 w, i32 h);

// Bitset access; tiles outside the grid read 0 and are never written.
inline i32 path_bit_test(const u8* bits, i32 tx, i32 ty) {
    if (!bits || tx < 0 || ty < 0 || tx >= passability_grid_width || ty >= passability_grid_rows) return 0;
    return bits[ty * path_bitset_row_bytes + (tx >> 3)] >> (tx & 7) & 1;
}
inline void path_bit_set(u8* bits, i32 tx, i32 ty) {
    if (!bits || tx < 0 || ty < 0 || tx >= passability_grid_width || ty >= passability_grid_rows) return;
    bits[ty * path_bitset_row_bytes + (tx >> 3)] |= static_cast<u8>(1u << (tx & 7));
}
void path_bits_clear(u8* bits);

// --- Segment tests (world units; 1 = blocked) ---------------------------------------

// By the unit's own terrain speed factors. A unit standing on ground it cannot
// enter is let off that ground.
i32 path_unit_line_blocked(i32 row, f32 x0, f32 y0, f32 x1, f32 y1);
// Every unit of the segment, ends included, by the unit's factors.
i32 path_line_too_slow(i32 row, f32 x0, f32 y0, f32 x1, f32 y1);
// For ground units in general: no class, no-pass or any water.
i32 path_line_blocked_for_ground(f32 x0, f32 y0, f32 x1, f32 y1);
// By movement category: land units keep to land, water units to water.
i32 path_line_blocked(f32 x0, f32 y0, f32 x1, f32 y1);

// Rings of 64 units around a point until the terrain changes kind (1..32).
i32 path_distance_to_terrain_change(i32 x, i32 y);
