// The sector file (".oct"): a 10 x 10 header, then one 212-byte record per
// sector: six attribute words and the 100 tile indices, row-major.
#include <cstdio>
#include <cstring>

#include "map/sector_files.h"
#include "map/sector_files_internal.h"

namespace {

// One record as the file holds it.
struct SectorFileRecord {
    u16 attributes[SECTOR_RECORD_WORDS];
    u16 tiles[MAP_SECTOR_TILES];
};
static_assert(SECTOR_RECORD_WORDS * 2 + MAP_SECTOR_TILES * 2 == SECTOR_RECORD_SIZE, "a sector record is 212 bytes");

SectorFileRecord decode_record(const u8* in) {
    SectorFileRecord r;
    // The inner call returns the position just past the six attribute words, so the tile indices
    // are read from byte 12 of the record.
    map_file_u16s(map_file_u16s(in, r.attributes, SECTOR_RECORD_WORDS), r.tiles, MAP_SECTOR_TILES);
    return r;
}

void encode_record(const SectorFileRecord& r, u8* out) {
    map_file_put_u16s(map_file_put_u16s(out, r.attributes, SECTOR_RECORD_WORDS), r.tiles, MAP_SECTOR_TILES);
}

// A tile number of the merged tile file, as an index of the loaded library.
// Numbers past the remap table name no tile the file held: the blank tile.
u16 remapped_tile(u16 number) {
    if (number >= TILE_REMAP_SIZE) return 0;
    const i32 t = tile_remap_table[number];
    // Zero and negative remap entries both give tile 0.
    return static_cast<u16>(t > 0 ? t : 0);
}

}  // namespace

// In a merge the records' tile numbers go through tile_remap_table, so the merged tile file has to
// be read before this one. The sector_remap_table filled here is in turn what map_load_cell_grid
// translates its cells with, so the grid comes after.
void map_load_sector_file(const char* path) {
    map_write_back_held_sector();
    map_file_remember(map_sector_file_name, path);
    std::vector<u8> bytes;
    const size_t records = map_file_read_records(path, bytes, MAP_SECTOR_SIDE, MAP_SECTOR_SIDE, SECTOR_RECORD_SIZE);
    if (!map_merge_mode) map_reset_sectors(0);
    // Entries past the file's last record stay 0, so a merged cell naming one of them becomes
    // sector 0.
    std::memset(sector_remap_table, 0, sizeof sector_remap_table);

    // Tells sectors added by this load (index at or above it) from those already loaded.
    const i32 count_before = map_sector_count;
    i32 dropped = 0;
    for (size_t k = 0; k < records; ++k) {
        // The remap table, the sector table and its pool all end at 2048.
        if (k >= static_cast<size_t>(SECTOR_REMAP_SIZE)) {
            // With 2050 records the loop stops at k = 2048 and counts the remaining 2 as dropped.
            dropped += static_cast<i32>(records - k);
            break;
        }
        SectorFileRecord r = decode_record(bytes.data() + SECTOR_FILE_HEADER_SIZE + k * SECTOR_RECORD_SIZE);
        i32 s;
        if (r.attributes[1] & SECTOR_NO_TILES) {
            s = map_add_sector_code(MAP_SECTOR_NO_TILES);
        } else if (map_merge_mode) {
            // Translated before the add, so that the sector is stored with indices of the loaded
            // library.
            for (u16& t : r.tiles) t = remapped_tile(t);
            s = map_add_sector(r.tiles);
        } else {
            s = map_add_sector_code(MAP_SECTOR_ZEROED);
            if (s >= 0) std::memcpy(map_sector_table[s].tiles, r.tiles, sizeof r.tiles);
        }
        if (s < 0) {
            // The grid load turns a negative entry into sector 0.
            sector_remap_table[k] = -1;
            ++dropped;
            continue;
        }
        // A merged record that lands on a sector loaded earlier leaves that sector's attributes
        // alone.
        if (!map_merge_mode || s >= count_before) {
            u16* a = map_sector_table[s].attributes;
            for (i32 i = 0; i < 5; ++i) a[i] = r.attributes[i];
            // In memory a null tiles pointer marks a sector without tiles; the save sets the bit
            // again from that.
            a[1] &= static_cast<u16>(~SECTOR_NO_TILES);
            a[5] = 0;
        }
        sector_remap_table[k] = s;
    }
    if (dropped > 0) std::fprintf(stderr, "%s: %d sectors found no room in the sector table\n", path, dropped);
    map_file_saved_flags[MAP_FILE_SECTORS] = 1;
    map_mark_animated_sectors();
}

void map_save_sector_file(const char* path) {
    map_write_back_held_sector();
    if (map_sector_count <= 0 || !map_sector_table) return;
    std::vector<u8> bytes(SECTOR_FILE_HEADER_SIZE + static_cast<size_t>(map_sector_count) * SECTOR_RECORD_SIZE);
    map_file_put_i32(bytes.data(), MAP_SECTOR_SIDE);
    map_file_put_i32(bytes.data() + 4, MAP_SECTOR_SIDE);
    for (i32 i = 0; i < map_sector_count; ++i) {
        const MapSector& s = map_sector_table[i];
        // Zeroed first, so a sector without tiles is written with 100 zero indices.
        SectorFileRecord r{};
        std::memcpy(r.attributes, s.attributes, sizeof r.attributes);
        if (s.tiles)
            std::memcpy(r.tiles, s.tiles, sizeof r.tiles);
        else
            r.attributes[1] |= SECTOR_NO_TILES;
        encode_record(r, bytes.data() + SECTOR_FILE_HEADER_SIZE + static_cast<size_t>(i) * SECTOR_RECORD_SIZE);
    }
    // After a failed write the remembered name and the saved flag stay as they were.
    if (!map_file_write(path, bytes)) return;
    map_file_remember(map_sector_file_name, path);
    map_file_saved_flags[MAP_FILE_SECTORS] = 1;
}
