#pragma once
// The map in memory: a grid of 320-unit cells, each naming a sector of 10 x 10
// tile indices; the library of 32 x 32 terrain tiles with their class words,
// checksums and cache masks; one signed height per tile; and the overlays
// (static map art) that lodgements show. The file readers and writers fill and
// read these tables through the operations below; the records here are the
// in-memory ones (pointers included), never the file images.
#include "host/types.h"

// --- World geometry ------------------------------------------------------------

constexpr i32 MAP_TILE_SIZE = 32;     // world units (and pixels) to a tile side
constexpr i32 MAP_CELL_SIZE = 320;    // world units to a cell side
constexpr i32 MAP_SECTOR_SIDE = 10;   // tiles to a sector side
constexpr i32 MAP_SECTOR_TILES = 100; // tile indices in a sector
constexpr i32 TILE_PIXELS = MAP_TILE_SIZE * MAP_TILE_SIZE;

// --- Cell grid and height map ------------------------------------------------------

// One sector index per cell, row-major (cx + cy * W). A value outside
// 0..sector count - 1 means no terrain there.
extern i32* map_cell_grid;
extern i32 map_width_cells;
extern i32 map_height_cells;
extern i32 map_cell_grid_allocated;
// One signed height per tile, (W * 10) x (H * 10), row-major.
extern i8* height_map;

// Builds the class palette, then sizes the map to w x h cells (a 0 on one side
// only becomes 1). A first allocation, or 0 x 0, starts afresh; resizing keeps
// the cells at their coordinates and zeroes the heights.
void map_set_size(i32 w, i32 h);

// --- Sectors -----------------------------------------------------------------

constexpr i32 MAP_SECTOR_MAX = 2048;

struct MapSector {
    u16* tiles;  // 100 tile indices (row-major), block i of sector_tile_pool; null: no tile data
    u16 attributes[6];  // kept for the sector file, not read otherwise
};

extern u16 sector_tile_pool[MAP_SECTOR_MAX][MAP_SECTOR_TILES];
extern MapSector* map_sector_table;  // MAP_SECTOR_MAX records, allocated on first use
extern i32 map_sector_count;
// 100 indices per sector with tile data, taken by map_backup_sectors.
extern u16* sector_backup_buffer;

// Codes for map_add_sector_code.
constexpr i32 MAP_SECTOR_ZEROED = 0;        // a new sector, all indices 0
constexpr i32 MAP_SECTOR_NO_TILES = -1;     // a new sector without tile data
constexpr i32 MAP_SECTOR_KEEP_BLOCK = -100; // a free or new slot, its pool block left as it is

// Adds a sector holding a copy of the 100 indices, or returns an existing
// sector with tile data that holds the same indices. -1 when the table is full.
i32 map_add_sector(const u16* tiles);
// Adds a sector by one of the codes above; -1 when the table is full.
i32 map_add_sector_code(i32 code);
// Empties the sector table; with flag nonzero adds the all-zero sector 0.
void map_reset_sectors(i32 flag);
// The map editor's undo around animation.
void map_backup_sectors();
void map_restore_sectors();

// --- Tile library --------------------------------------------------------------------

constexpr i32 TERRAIN_TILE_MAX = 8000;
constexpr i32 TERRAIN_TILE_MAX_EDITOR = 16000;
// Sector words carry flag bits above the index; the animation masks them off.
constexpr u16 TILE_INDEX_MASK = 0x3FFF;

// Class word: the class of pixels with bit 15 clear, of pixels with bit 15
// set, and whether the tile's mask rows are in use.
constexpr u16 TILE_CLASS_LOW = 0x000F;
constexpr u16 TILE_CLASS_HIGH = 0x0F00;
constexpr i32 TILE_CLASS_HIGH_SHIFT = 8;
constexpr u16 TILE_CLASS_MASKED = 0x8000;
// Pixel bit 15: which of the two classes the pixel has.
constexpr u16 TILE_PIXEL_HALF = 0x8000;
constexpr u16 TILE_PIXEL_COLOUR = 0x7FFF;
// Next-tile word: index in bits 0..14, the editor's mark in bit 15.
constexpr u16 TILE_NEXT_INDEX = 0x7FFF;
constexpr u16 TILE_MARKED = 0x8000;
// The colour of a tile added without a picture to copy.
constexpr u16 TILE_PLACEHOLDER_PIXEL = 0x7C1F;

// Animate mode: the high byte of the level word (tiles) or the overlay byte.
constexpr i32 TILE_ANIMATE_NEVER = 0;
constexpr i32 TILE_ANIMATE_ALWAYS = 1;
constexpr i32 TILE_ANIMATE_ON_COLLIDE = 2;
constexpr i32 TILE_ANIMATE_ON_DESTROY = 3;

struct TerrainTile {
    u16* pixels;       // slot i of terrain_tile_pixel_pool; null: a tile without pixels
    u16 class_word;    // TILE_CLASS_*
    u16 special_anim;  // 0, or the tile that replaces this one at every animation step
    u16 reserved;      // kept for the tile file
    u16 level;         // low byte damage level (0..127), high byte animate mode
    u16 next_tile;     // next frame or damaged tile (bits 0..14), TILE_MARKED
    u16 link_group;    // tiles of one nonzero group are destroyed together
};

constexpr i32 tile_damage_level(const TerrainTile& t) { return t.level & 0xFF; }
constexpr i32 tile_animate_mode(const TerrainTile& t) { return t.level >> 8; }

extern TerrainTile* terrain_tile_table;
extern i32 terrain_tile_count;
extern i32 tile_library_capacity;  // 0 while the library is freed
extern u16* terrain_tile_pixel_pool;        // TILE_PIXELS per slot
extern i32* terrain_tile_checksum_table;    // sum of the 1024 pixels, each & 0x7FFF
extern u32* terrain_tile_mask_table;        // 32 rows per tile, bit 31 = leftmost pixel
// While set, map_add_tile gives 0 for a picture it does not already hold.
extern i32 tile_add_new_forbidden;

// (Re)allocates the library, zeroed, for 8000 tiles (16000 while the map
// editor runs) or for n; the tile count is left as it was.
void map_alloc_tile_library();
void map_alloc_tile_library_sized(i32 n);
void map_free_tile_library();
// Frees the library, count 0; with flag nonzero allocates it again and adds
// the blank tile 0.
void map_reset_tiles(i32 flag);

// Returns the tile holding this picture (bit 15 of every pixel ignored), or
// adds it: into the first tile without pixels, else at the end. A null
// picture always appends a tile of TILE_PLACEHOLDER_PIXEL. -1 when the
// library is full; 0 for a new picture while tile_add_new_forbidden is set.
i32 map_add_tile(const u16* pixels);
// Appends a tile without pixels (an empty slot of the tile file). Tile 0 always
// gets the blank picture, since every lookup falls back on it. -1 when full.
i32 map_add_tile_without_pixels();
// 0 when the two pictures are equal with bit 15 ignored, else 1.
i32 map_tiles_equal(const u16* a, const u16* b);
// Sum of the 1024 pixels each masked with 0x7FFF.
i32 map_tile_checksum(const u16* pixels);
// Recomputes every checksum (allocating the library when needed); returns the count.
i32 map_compute_tile_checksums();

// The mask row r (0..31) of tile i, bit 31 the leftmost pixel.
inline u32* map_tile_mask(i32 tile) { return terrain_tile_mask_table + static_cast<i64>(tile) * MAP_TILE_SIZE; }

// Map editor: copy the current tile's words, or one field, into every marked tile.
void map_copy_tile_attributes_to_marked();
void map_copy_tile_field_to_marked(i32 selector);

// --- Overlays ----------------------------------------------------------------

// An overlay in memory. The file record has the same fields at fixed offsets,
// except that its first word is a pixel-block offset instead of the pointer.
struct MapOverlay {
    u16* pixels;  // width x height, a tracked block owned by the table; null: none
    i32 width;
    i32 height;
    u16 colour_key;
    u8 carried_14[10];
    u8 collision;
    u8 height_byte;
    u8 animate_mode;  // TILE_ANIMATE_*
    u8 target;
    u8 damage_level;
    u8 cog_type;
    u8 mask_height;
    u8 hit_shield;       // this and the next five a static object takes at spawn
    u8 primary_command;
    u8 package_group;
    u8 package;
    i8 shadow_intensity;
    u8 shadow_object;    // overlay index + 1, 0 none
    u8 carried_37[2];
    u8 left_column;
    u8 right_column;
    u8 carried_41;
    i16 next_overlay;  // overlay index
};
// MapOverlay.target: shadow art, which only darkens what lies under it and
// which the proximity queries and the blocking search look through.
constexpr u8 OVERLAY_TARGET_SHADOW = 4;

extern MapOverlay* map_overlay_table;
extern i32 map_overlay_count;

// Appends an overlay with the record's pixels, size and colour key (the table
// takes the pixels over) and every other field 0; returns its index.
i32 map_add_overlay(const MapOverlay* record);
// Frees every overlay's pixels and the table.
void map_free_overlays();
// Holds the left and right columns within the overlay's left half with the
// left below the right; otherwise they become 0 and width / 2 - 1.
void map_hold_overlay_columns(MapOverlay& o);

// --- Animation -----------------------------------------------------------------

constexpr u32 TILE_ANIMATION_PERIOD_MS = 100;

extern u8 animated_sector_table[MAP_SECTOR_MAX];
extern u32 tile_animation_last_step;

// Marks the sectors that hold a tile the animation steps; returns the sector count.
i32 map_mark_animated_sectors();
// One animation step when 100 ms have passed since the last: tiles of marked
// sectors and the overlays of the map's static objects.
void map_animate_tiles();

// --- Editor bookkeeping ---------------------------------------------------------

enum MapFileKind { MAP_FILE_CELLS, MAP_FILE_LODGEMENTS, MAP_FILE_SECTORS, MAP_FILE_TILES, MAP_FILE_OVERLAYS };
constexpr i32 MAP_FILE_KINDS = 5;
// 1 after that file was read or written, 0 after any change here.
extern i32 map_file_saved_flags[MAP_FILE_KINDS];
extern i32 map_view_changed;
extern i32 editor_redraw_mask;  // 0xFFFF: every panel
constexpr i32 EDITOR_REDRAW_ALL = 0xFFFF;

// Class colours of the editor's class view: 0..15 unmasked, 16..31 masked.
extern u16 terrain_class_palette[32];
// Fills it (the map's sizing does so too).
void map_build_class_palette();

// Frees every table of the terrain store and clears its state (end of a
// mission, shutdown, tests).
void map_reset_terrain_store();
