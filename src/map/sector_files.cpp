// State the terrain file readers share, and their common file handling.
#include "map/sector_files.h"

#include <cstdio>
#include <cstring>

#include "host/files.h"
#include "map/sector_files_internal.h"
#include "platform/files.h"
#include "platform/startup.h"

i32 sector_remap_table[SECTOR_REMAP_SIZE];
i32 tile_remap_table[TILE_REMAP_SIZE];
i32 tile_usage_table[TILE_REMAP_SIZE];

i32 map_merge_mode = 0;
char map_sector_file_name[MAP_FILE_NAME_SIZE];
char map_tile_file_name[MAP_FILE_NAME_SIZE];
char map_overlay_file_name[MAP_FILE_NAME_SIZE];
i64 map_overlay_memory_total = 0;

i32 editor_held_sector = -1;
u16 editor_held_sector_tiles[MAP_SECTOR_TILES];
i32 editor_held_tile = -1;
u16 editor_held_tile_pixels[TILE_PIXELS];

void map_reset_remap_tables() {
    std::memset(sector_remap_table, 0, sizeof sector_remap_table);
    std::memset(tile_remap_table, 0, sizeof tile_remap_table);
    std::memset(tile_usage_table, 0, sizeof tile_usage_table);
}

bool map_file_read(const char* path, std::vector<u8>& out) {
    out.clear();
    if (!path || !path[0]) return false;
    const u32 size = plat_data_file_size(path);
    if (size == 0) return false;
    out.resize(size);
    // Bounded by the size asked for, so a file that grew since cannot run past the buffer.
    const u32 got = plat_read_data_file_head(path, out.data(), size);
    out.resize(got);
    return got > 0;
}

bool map_file_write(const char* path, const std::vector<u8>& bytes) {
    // The names come from a project file, which can arrive with a mission
    // from anywhere: nothing is written outside the data folder.
    if (!host_files_confined_to_data(path)) {
        plat_show_message("Cannot Save %s:\nFiles Are Only Saved Inside The Data Folder.", path ? path : "");
        return false;
    }
    const u32 n = static_cast<u32>(bytes.size());
    if (plat_write_file(path, bytes.data(), n) != n) {
        plat_show_message("Cannot Save %s", path);
        return false;
    }
    return true;
}

void map_file_refuse(const char* path, const char* why) { plat_report_damaged_file(path, why); }

void map_file_remember(char* name, const char* path) {
    if (name == path) return;
    std::snprintf(name, MAP_FILE_NAME_SIZE, "%s", path ? path : "");
}

const char* map_records_fault(const std::vector<u8>& bytes, i32 w, i32 h, i32 record_size) {
    if (bytes.size() < 8) return "The File Is Shorter Than Its Header.";
    // The records are laid out for exactly this size; any other would make
    // them longer than the tables they are copied into.
    if (map_file_i32(bytes.data()) != w || map_file_i32(bytes.data() + 4) != h)
        return "Its Header Gives A Size This Map Cannot Hold.";
    if ((bytes.size() - 8) % static_cast<size_t>(record_size) != 0) return "It Ends Inside A Record.";
    return nullptr;
}

size_t map_file_read_records(const char* path, std::vector<u8>& bytes, i32 w, i32 h, i32 record_size) {
    if (!map_file_read(path, bytes)) return 0;
    if (const char* why = map_records_fault(bytes, w, h, record_size)) {
        map_file_refuse(path, why);
        bytes.clear();
        return 0;
    }
    return (bytes.size() - 8) / static_cast<size_t>(record_size);
}

void map_write_back_held_sector() {
    const i32 s = editor_held_sector;
    editor_held_sector = -1;
    if (s < 0 || s >= map_sector_count || !map_sector_table || !map_sector_table[s].tiles) return;
    std::memcpy(map_sector_table[s].tiles, editor_held_sector_tiles, sizeof editor_held_sector_tiles);
}

void map_write_back_held_tile() {
    const i32 t = editor_held_tile;
    editor_held_tile = -1;
    if (t < 0 || t >= terrain_tile_count || !terrain_tile_table || !terrain_tile_table[t].pixels) return;
    std::memcpy(terrain_tile_table[t].pixels, editor_held_tile_pixels, sizeof editor_held_tile_pixels);
    terrain_tile_checksum_table[t] = map_tile_checksum(editor_held_tile_pixels);
}
