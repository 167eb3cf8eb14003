// Which tiles the map uses, and the reload of a tile file that keeps only
// those: the map editor's "Delete Unused Tiles", and the way a tile file too
// large for the library still loads.
#include <cstring>

#include "map/editor_state.h"
#include "map/sector_files.h"
#include "map/sector_files_internal.h"

i32 map_count_used_tiles() {
    std::memset(tile_usage_table, 0, sizeof tile_usage_table);
    if (map_cell_grid && map_sector_table) {
        const i64 cells = static_cast<i64>(map_width_cells) * map_height_cells;
        for (i64 c = 0; c < cells; ++c) {
            const i32 s = map_cell_grid[c];
            if (s < 0 || s >= map_sector_count || !map_sector_table[s].tiles) continue;
            const u16* tiles = map_sector_table[s].tiles;
            for (i32 j = 0; j < MAP_SECTOR_TILES; ++j) {
                const u16 i = tiles[j];
                if (i < TILE_REMAP_SIZE) ++tile_usage_table[i];
                if (i < terrain_tile_count) {
                    const u16 n = terrain_tile_table[i].next_tile & TILE_NEXT_INDEX;
                    if (n != 0 && n < TILE_REMAP_SIZE) ++tile_usage_table[n];
                }
            }
        }
    }
    tile_usage_table[0] = 1;
    const i32 last = terrain_tile_count < TILE_REMAP_SIZE ? terrain_tile_count : TILE_REMAP_SIZE;
    i32 used = 0;
    for (i32 i = 0; i < last; ++i)
        if (tile_usage_table[i]) ++used;
    return used;
}

namespace {

bool needed(size_t k) { return k == 0 || (k < static_cast<size_t>(TILE_REMAP_SIZE) && tile_usage_table[k] != 0); }

// A tile a needed record names as its animation or next tile is needed too.
// One named below the record was passed over already, so it counts here.
i32 mark_named(u16 number, size_t k) {
    if (number < 1 || number >= TILE_REMAP_SIZE) return 0;
    const bool adds = tile_usage_table[number] == 0 && number < k;
    ++tile_usage_table[number];
    return adds ? 1 : 0;
}

}  // namespace

void map_reload_tiles_dropping_unused(const char* path) {
    map_write_back_held_tile();
    map_reset_tiles(0);
    map_count_used_tiles();
    map_file_remember(map_tile_file_name, path);
    std::memset(tile_remap_table, 0, sizeof tile_remap_table);

    std::vector<u8> bytes;
    const size_t records = map_file_read_records(path, bytes, MAP_TILE_SIZE, MAP_TILE_SIZE, TILE_RECORD_SIZE);
    auto record_at = [&](size_t k) { return bytes.data() + TILE_FILE_HEADER_SIZE + k * TILE_RECORD_SIZE; };

    i32 wanted = 0;
    for (size_t k = 0; k < records; ++k) {
        if (!needed(k)) continue;
        wanted += mark_named(map_file_u16(record_at(k) + 2), k);
        wanted += mark_named(map_file_u16(record_at(k) + 8), k);
        ++wanted;
    }
    map_alloc_tile_library_sized(wanted);

    std::vector<u8> loaded(records, 0);
    i32 taken = 0;
    for (size_t k = 0; k < records && k < static_cast<size_t>(TILE_REMAP_SIZE); ++k) {
        if (!needed(k) || taken >= wanted) continue;
        const TileFileRecord r = map_tile_record_decode(record_at(k));
        const i32 t = map_tile_add_record(r);
        if (t < 0) continue;
        map_tile_take_words(t, r);
        tile_remap_table[k] = t;
        loaded[k] = 1;
        ++taken;
    }

    char name[MAP_FILE_NAME_SIZE];
    std::vector<u8> masks;
    if (map_mask_file_name(path, name, sizeof name) && map_file_read(name, masks)) {
        for (size_t k = 0; k < records; ++k)
            if (loaded[k] && tile_remap_table[k] > 0)
                map_tile_mask_from_file(tile_remap_table[k], masks, k * TILE_MASK_BYTES);
    } else {
        // No mask file: the masks come from the class words as when the tile
        // file is read, or the kept tiles would lose their cache layer.
        map_build_tile_masks();
    }

    for (i32 i = 0; i < terrain_tile_count; ++i) {
        TerrainTile& t = terrain_tile_table[i];
        if (t.special_anim) t.special_anim = map_tile_remapped(t.special_anim);
        const u16 next = t.next_tile & TILE_NEXT_INDEX;
        if (next) t.next_tile = static_cast<u16>((t.next_tile & TILE_MARKED) | map_tile_remapped(next));
    }
    for (i32 s = 0; s < map_sector_count; ++s) {
        u16* tiles = map_sector_table[s].tiles;
        if (!tiles) continue;
        for (i32 j = 0; j < MAP_SECTOR_TILES; ++j) tiles[j] = map_tile_remapped(tiles[j]);
    }
    map_file_saved_flags[MAP_FILE_TILES] = 1;
    map_file_saved_flags[MAP_FILE_SECTORS] = 0;
    map_mark_animated_sectors();
    if (map_editor_active) map_compute_tile_checksums();
}
