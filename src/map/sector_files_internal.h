#pragma once
// What the sector, tile, mask and overlay file code shares: little-endian
// field access, whole-file reads and confined writes.
#include <vector>

#include "host/types.h"

inline u16 map_file_u16(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }
inline u32 map_file_u32(const u8* p) {
    return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
           static_cast<u32>(p[3]) << 24;
}
inline i32 map_file_i32(const u8* p) { return static_cast<i32>(map_file_u32(p)); }
inline void map_file_put_u16(u8* p, u16 v) {
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
}
inline void map_file_put_u32(u8* p, u32 v) {
    for (i32 i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}
inline void map_file_put_i32(u8* p, i32 v) { map_file_put_u32(p, static_cast<u32>(v)); }

// The whole file (archive member or loose); false when it is missing or empty.
bool map_file_read(const char* path, std::vector<u8>& out);
// Writes the bytes when the name stays inside the data folder; a name that
// would leave it, or a failed write, is reported and gives false.
bool map_file_write(const char* path, const std::vector<u8>& bytes);
// Tells the player the file is damaged; the reader then takes it as empty.
void map_file_refuse(const char* path, const char* why);
// Remembers a file name, cut to the buffer.
void map_file_remember(char* name, const char* path);

// The two-word header of the sector and tile files, checked against the
// layout the records need. true when bytes hold the header and whole records.
bool map_file_check_grid_header(const char* path, const std::vector<u8>& bytes, i32 w, i32 h, i32 record_size);

// The editor's held sector or tile goes back into the store; the buffer empties.
void map_write_back_held_sector();
void map_write_back_held_tile();
