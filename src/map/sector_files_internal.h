#pragma once
// What the sector, tile, mask and overlay file code shares: little-endian
// field access, whole-file reads and confined writes.
#include <vector>

#include "host/bytes.h"
#include "host/types.h"

struct PlacementRecord;

inline u16 map_file_u16(const u8* p) { return host_get_u16(p); }
inline u32 map_file_u32(const u8* p) { return host_get_u32(p); }
inline i32 map_file_i32(const u8* p) { return host_get_i32(p); }
inline void map_file_put_u16(u8* p, u16 v) { host_put_u16(p, v); }
inline void map_file_put_u32(u8* p, u32 v) { host_put_u32(p, v); }
inline void map_file_put_i32(u8* p, i32 v) { host_put_i32(p, v); }
// Runs of n words (records and pictures); each gives the byte after the run.
inline const u8* map_file_u16s(const u8* p, u16* out, i64 n) {
    for (i64 i = 0; i < n; ++i) out[i] = map_file_u16(p + 2 * i);
    return p + 2 * n;
}
inline u8* map_file_put_u16s(u8* p, const u16* in, i64 n) {
    for (i64 i = 0; i < n; ++i) map_file_put_u16(p + 2 * i, in[i]);
    return p + 2 * n;
}

// The whole file (archive member or loose); false when it is missing or empty.
bool map_file_read(const char* path, std::vector<u8>& out);
// Writes the bytes when the name stays inside the data folder; a name that
// would leave it, or a failed write, is reported and gives false.
bool map_file_write(const char* path, const std::vector<u8>& bytes);
// Tells the player the file is damaged; the reader then takes it as empty.
void map_file_refuse(const char* path, const char* why);
// Decodes up to `count` placement records into the lodgement table, leaving
// out (and telling the player of) any whose position is not finite or lies
// far outside the map; the number taken becomes static_object_count.
void map_take_lodgement_records(const char* path, const u8* records, size_t count);
// 1 when a placement record's position is one map_take_lodgement_records
// takes on a map of this many cells (0: none loaded yet).
bool map_lodgement_record_taken(const u8* record, i32 width_cells, i32 height_cells, PlacementRecord* out);

// What is wrong with a cell grid file's header and size (null: nothing), and
// the size it gives; whether the old layout's lodgement records follow the
// grid, and how many whole ones do.
const char* map_grid_size_fault(const std::vector<u8>& bytes, i32* w, i32* h);
bool map_grid_has_old_lodgements(const std::vector<u8>& bytes, i64 grid_end);
size_t map_old_lodgement_count(const std::vector<u8>& bytes, i64 grid_end);
// What is wrong with an overlay file (null: nothing), and its count of overlays.
const char* map_overlay_file_fault(const std::vector<u8>& bytes, u32* count);
// Remembers a file name, cut to the buffer.
void map_file_remember(char* name, const char* path);

// Reads a sector or tile file: a two-word header that must give this layout,
// then whole records. The number of records; 0 for a missing file, and for a
// damaged one after telling the player.
size_t map_file_read_records(const char* path, std::vector<u8>& bytes, i32 w, i32 h, i32 record_size);
// What is wrong with such a file's bytes (null: nothing).
const char* map_records_fault(const std::vector<u8>& bytes, i32 w, i32 h, i32 record_size);

// The editor's held sector or tile goes back into the store; the buffer empties.
void map_write_back_held_sector();
void map_write_back_held_tile();

// One tile record as the tile file holds it.
struct TileFileRecord {
    u16 words[6];  // class, special animation, reserved, level, next tile, link group
    u16 pixels[1024];
};
TileFileRecord map_tile_record_decode(const u8* in);
void map_tile_record_encode(const TileFileRecord& r, u8* out);
// Adds a record the way a plain (not merging) load does: an empty slot for a
// record without pixels, the blank picture for the library's first tile, else
// the record's pixels as they are. The tile's index, -1 when the library is full.
i32 map_tile_add_record(const TileFileRecord& r);
// The record's words go to the tile, and class bits that no pixel can use are cleared.
void map_tile_take_words(i32 tile, const TileFileRecord& r);
// A tile number of the file as an index of the library, through tile_remap_table.
u16 map_tile_remapped(u32 number);
// Mask rows of tile from 128 mask-file bytes at offset (nothing when outside bytes).
void map_tile_mask_from_file(i32 tile, const std::vector<u8>& bytes, size_t offset);
