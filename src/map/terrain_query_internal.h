#pragma once
// Lookups the terrain queries share: every index on the way from a world point
// to a tile (cell, sector, tile) is checked against its table before use.
// They sit here whole, so that the queries that ask them for every point of a
// line pay for no calls on the way.
#include "host/types.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"

// 1 when the point lies in [0, W*320) x [0, H*320).
inline i32 terrain_point_on_map(i32 x, i32 y) {
    if (!map_cell_grid || map_width_cells <= 0 || map_height_cells <= 0) return 0;
    const i64 w = static_cast<i64>(map_width_cells) * MAP_CELL_SIZE;
    const i64 h = static_cast<i64>(map_height_cells) * MAP_CELL_SIZE;
    return x >= 0 && y >= 0 && x < w && y < h;
}

// The word of the sector under the point in `grid` (a cell grid of the map's
// size), or null: off the map, a cell naming no sector with tile data.
inline u16* terrain_sector_word_at(const i32* grid, i32 x, i32 y) {
    if (!grid || !map_sector_table || !terrain_point_on_map(x, y)) return nullptr;
    const i64 cell = static_cast<i64>(y / MAP_CELL_SIZE) * map_width_cells + x / MAP_CELL_SIZE;
    const i32 sector = grid[cell];
    const i32 sectors = map_sector_count < MAP_SECTOR_MAX ? map_sector_count : MAP_SECTOR_MAX;
    if (sector < 0 || sector >= sectors) return nullptr;
    u16* tiles = map_sector_table[sector].tiles;
    if (!tiles) return nullptr;
    const i32 tx = (x / MAP_TILE_SIZE) % MAP_SECTOR_SIDE;
    const i32 ty = (y / MAP_TILE_SIZE) % MAP_SECTOR_SIDE;
    return &tiles[ty * MAP_SECTOR_SIDE + tx];
}

// The tile a sector word names, or null for an index past the library.
inline const TerrainTile* terrain_tile_of(u16 index) {
    const i32 count = terrain_tile_count < tile_library_capacity ? terrain_tile_count : tile_library_capacity;
    if (!terrain_tile_table || index >= count) return nullptr;
    return &terrain_tile_table[index];
}

// A class word half as the queries report it: ocean beach reads as ocean.
inline i32 terrain_reported_class(i32 raw) { return raw == TERRAIN_OCEAN_BEACH ? TERRAIN_OCEAN : raw; }

// Both classes of the tile under the point (a second class of 0 reports the
// first); both `outside` off the map or without a tile.
void terrain_tile_classes_at(i32 x, i32 y, i32 outside, i32* c0, i32* c1);
