#pragma once
// The terrain queries: the class questions (terrain_classes.h), the
// destruction of chains of destructible tiles, and the terrain's ambient
// sounds.
#include "host/types.h"
#include "map/terrain_classes.h"

// --- Tile chains ---------------------------------------------------------------

// The link group being destroyed; kept from one destruction to the next, so
// a hit on a tile that starts no chain carries on the last group.
extern i32 tile_destroy_group;
// Min x, min y, max x, max y of the tile centres replaced by the last destruction.
extern i32 tile_destroy_bounds[4];

// Destroys the chain of On Destroy tiles at a world point: every connected
// tile of the link group turns into its damaged tile with a small blast, and
// the passability grid is rebuilt over the area (not in the editors).
void map_destroy_tiles_at(i32 x, i32 y);
// The flood from one tile centre over its eight neighbours, as far as the
// chain reaches. `grid` is the cell grid to read (map_cell_grid).
void map_flood_destroy_tiles(i32 x, i32 y, const i32* grid);

// --- Ambient sounds ----------------------------------------------------------------

struct TerrainPoint {
    i32 x, y;
};

// Centre of the last ocean and of the last river tile the terrain drawing
// drew this frame; (0, 0) when none was drawn. The drawing clears both at its
// start; the ambient sounds play there.
extern TerrainPoint drawn_ocean_point;
extern TerrainPoint drawn_river_point;
extern i32 ambient_sound_counter;

// Once a frame from the mission loop: every 30th frame maybe a sound of the
// water drawn and of the tileset's wildlife.
void map_play_ambient_sounds();

// Everything here and the query state back to the start of a mission.
void map_reset_terrain_queries();
