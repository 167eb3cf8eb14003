#pragma once
// Lookups the terrain queries share: every index on the way from a world point
// to a tile (cell, sector, tile) is checked against its table before use.
#include "host/types.h"
#include "map/terrain.h"

// 1 when the point lies in [0, W*320) x [0, H*320).
i32 terrain_point_on_map(i32 x, i32 y);
// The word of the sector under the point in `grid` (a cell grid of the map's
// size), or null: off the map, a cell naming no sector with tile data.
u16* terrain_sector_word_at(const i32* grid, i32 x, i32 y);
// The tile a sector word names, or null for an index past the library.
const TerrainTile* terrain_tile_of(u16 index);
// A class word half as the queries report it: ocean beach reads as ocean.
i32 terrain_reported_class(i32 raw);
// Both classes of the tile under the point (a second class of 0 reports the
// first); both `outside` off the map or without a tile.
void terrain_tile_classes_at(i32 x, i32 y, i32 outside, i32* c0, i32* c1);
