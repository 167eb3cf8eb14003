#pragma once
// The terrain's binary files: sectors (".oct", the 10 x 10 tile indices of
// every sector), tiles (".til", the 32 x 32 pictures with their words), tile
// masks (".MSK", one bit per pixel) and overlays (".ovl", static map art).
// The readers fill the terrain store (map/terrain.h); in a project merge they
// remap indices so that a second map joins the one already loaded. Also here:
// the tile usage count and the reload that drops unused tiles.
#include "host/types.h"
#include "map/terrain.h"

// --- File layouts ---------------------------------------------------------------

constexpr i32 SECTOR_FILE_HEADER_SIZE = 8;    // i32 10, i32 10
constexpr i32 SECTOR_RECORD_WORDS = 6;        // attribute words a0..a5
constexpr i32 SECTOR_RECORD_SIZE = 212;       // 6 words + 100 tile indices
constexpr u16 SECTOR_NO_TILES = 0x8000;       // a1: a sector without tile data

constexpr i32 TILE_FILE_HEADER_SIZE = 8;      // i32 32, i32 32
constexpr i32 TILE_RECORD_WORDS = 6;          // t0..t5
constexpr i32 TILE_RECORD_SIZE = 2060;        // 6 words + 1024 pixels
constexpr u16 TILE_RECORD_NO_PIXELS = 0x8000; // t1: a record without pixels

constexpr i32 TILE_MASK_BYTES = 128;          // 32 rows of a u32, per tile

constexpr i32 OVERLAY_FILE_HEADER_SIZE = 4;   // u32 count
constexpr i32 OVERLAY_RECORD_SIZE = 44;

// --- Remapping and usage ----------------------------------------------------------

constexpr i32 SECTOR_REMAP_SIZE = MAP_SECTOR_MAX;
constexpr i32 TILE_REMAP_SIZE = TERRAIN_TILE_MAX_EDITOR;

// File sector number -> sector index, from the last sector file read; -1 for
// a record that found no room. The cell grid reader maps cells through it in
// a merge.
extern i32 sector_remap_table[SECTOR_REMAP_SIZE];
// File tile number -> tile index, from the last tile file read or compaction.
extern i32 tile_remap_table[TILE_REMAP_SIZE];
// Per tile number: how often the map's cells name it (map_count_used_tiles).
extern i32 tile_usage_table[TILE_REMAP_SIZE];
// The three tables above back to zero.
void map_reset_remap_tables();

// --- Project state the readers share ---------------------------------------------

constexpr i32 MAP_FILE_NAME_SIZE = 256;

// Set while a project load merges a second map into the loaded one.
extern i32 map_merge_mode;
// The file each kind was last read from or written to ("" none).
extern char map_sector_file_name[MAP_FILE_NAME_SIZE];
extern char map_tile_file_name[MAP_FILE_NAME_SIZE];
extern char map_overlay_file_name[MAP_FILE_NAME_SIZE];
// Bytes of overlay pixels read by the last overlay file load.
extern i64 map_overlay_memory_total;

// The map editor's edit buffers: the sector and the tile it is changing
// (index -1: nothing held). They go back into the store before a sector or
// tile file is read or written, and the buffer is then empty.
extern i32 editor_held_sector;
extern u16 editor_held_sector_tiles[MAP_SECTOR_TILES];
extern i32 editor_held_tile;
extern u16 editor_held_tile_pixels[TILE_PIXELS];

// --- Operations -------------------------------------------------------------------

// Sector file. A damaged file is reported and read as holding no records.
void map_load_sector_file(const char* path);
void map_save_sector_file(const char* path);

// Tile file with its mask file beside it (".MSK" after the first "." of the path).
void map_load_tile_file(const char* path);
void map_save_tile_file(const char* path);
// For a harness that loads mission after mission over one data set: the
// library a plain load built from a tile file is kept aside, and a later
// plain load of the same name whose tile and mask files hold the same bytes
// gets a copy of it instead of decoding them again (the tints and drops a
// project applies come after, as on any load). The editors and merges always
// read the files. Turning it on or off starts from nothing. The count says
// how many loads took the kept library.
void map_keep_tile_libraries(bool on);
extern i32 map_kept_tile_library_uses;
// 1 when the tile file's records fit the library the reader will fill (the
// 8000- or 16000-tile library, or in a merge the one loaded); 0 when only the
// tiles in use can be kept (map_reload_tiles_dropping_unused).
i32 map_tile_file_fits_library(const char* path);

// Overlay file.
void map_load_overlay_file(const char* path);
void map_save_overlay_file(const char* path);

// Counts how often each tile is named by the map's cells (a tile's next tile
// counting with it); returns the number of library tiles in use.
i32 map_count_used_tiles();
// Reloads the tile file keeping only record 0, the tiles the map uses and the
// tiles those name as animation or next tile; the sectors are renumbered.
void map_reload_tiles_dropping_unused(const char* path);

// The mask file's name for a tile file: the path up to and including its
// first ".", then "MSK". 0 when it does not fit in out.
i32 map_mask_file_name(const char* tile_path, char* out, i32 out_size);
// Builds every tile's mask rows from bit 4 of its class bytes (no mask file).
void map_build_tile_masks();
