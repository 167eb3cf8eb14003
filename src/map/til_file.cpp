// The tile file (".til"): a 32 x 32 header, then one 2060-byte record per
// tile: six words and 1024 pixels whose bit 15 picks one of the tile's two
// classes. Its mask file is read and written beside it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "map/editor_state.h"
#include "map/sector_files.h"
#include "map/sector_files_internal.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/startup.h"

static_assert(sizeof(TileFileRecord::words) + sizeof(TileFileRecord::pixels) == TILE_RECORD_SIZE,
              "a tile record is 2060 bytes");
static_assert(sizeof(TileFileRecord::pixels) / sizeof(u16) == TILE_PIXELS, "a tile record holds one picture");

TileFileRecord map_tile_record_decode(const u8* in) {
    TileFileRecord r;
    map_file_u16s(map_file_u16s(in, r.words, TILE_RECORD_WORDS), r.pixels, TILE_PIXELS);
    return r;
}

void map_tile_record_encode(const TileFileRecord& r, u8* out) {
    map_file_put_u16s(map_file_put_u16s(out, r.words, TILE_RECORD_WORDS), r.pixels, TILE_PIXELS);
}

i32 map_tile_add_record(const TileFileRecord& r) {
    if (r.words[1] & TILE_RECORD_NO_PIXELS) return map_add_tile_without_pixels();
    const bool first = terrain_tile_count == 0;
    const i32 t = map_add_tile(nullptr);
    if (t < 0 || !terrain_tile_table[t].pixels) return t;
    // Tile 0 is what every lookup falls back on: always blank, whatever record 0 holds.
    if (first)
        std::memset(terrain_tile_table[t].pixels, 0, sizeof r.pixels);
    else
        std::memcpy(terrain_tile_table[t].pixels, r.pixels, sizeof r.pixels);
    return t;
}

void map_tile_take_words(i32 tile, const TileFileRecord& r) {
    TerrainTile& t = terrain_tile_table[tile];
    t.class_word = r.words[0];
    t.special_anim = static_cast<u16>(r.words[1] & ~TILE_RECORD_NO_PIXELS);
    t.reserved = r.words[2];
    t.level = r.words[3];
    t.next_tile = r.words[4];
    t.link_group = r.words[5];
    const u16* pixels = t.pixels ? t.pixels : r.pixels;
    bool any_clear = false, any_set = false;
    for (i32 i = 0; i < TILE_PIXELS; ++i) (pixels[i] & TILE_PIXEL_HALF ? any_set : any_clear) = true;
    if (!any_clear) t.class_word &= 0x8F00;
    if (!any_set) t.class_word &= 0x80FF;
}

u16 map_tile_remapped(u32 number) {
    if (number >= static_cast<u32>(TILE_REMAP_SIZE)) return 0;
    const i32 t = tile_remap_table[number];
    return static_cast<u16>(t > 0 ? t : 0);
}

namespace {

// The capacity the library will have when the reader fills it.
i32 library_capacity_for_load() {
    if (map_merge_mode && tile_library_capacity > 0) return tile_library_capacity;
    return map_editor_active ? TERRAIN_TILE_MAX_EDITOR : TERRAIN_TILE_MAX;
}

// New tiles of a merge are gathered into fresh sectors of 100, so the editor
// can show and place them.
struct NewTileSectors {
    u16 tiles[MAP_SECTOR_TILES] = {};
    i32 fill = 0;
    void add(i32 tile) {
        if (fill == MAP_SECTOR_TILES) flush();
        tiles[fill++] = static_cast<u16>(tile);
    }
    void flush() {
        if (fill == 0) return;
        map_add_sector(tiles);
        std::memset(tiles, 0, sizeof tiles);
        fill = 0;
    }
};

void read_masks(const char* path, const std::vector<u8>& is_new) {
    char name[MAP_FILE_NAME_SIZE];
    std::vector<u8> bytes;
    if (!map_mask_file_name(path, name, sizeof name) || !map_file_read(name, bytes)) {
        if (!map_merge_mode) map_build_tile_masks();
        return;
    }
    if (map_merge_mode) {
        for (i32 k = 0; k < TILE_REMAP_SIZE; ++k) {
            const i32 t = tile_remap_table[k];
            if (t > 0 && is_new[static_cast<size_t>(t)])
                map_tile_mask_from_file(t, bytes, static_cast<size_t>(k) * TILE_MASK_BYTES);
        }
        return;
    }
    if (!terrain_tile_mask_table) return;
    const size_t rows = bytes.size() / 4;
    const size_t room = static_cast<size_t>(tile_library_capacity) * MAP_TILE_SIZE;
    for (size_t i = 0; i < rows && i < room; ++i) terrain_tile_mask_table[i] = map_file_u32(bytes.data() + 4 * i);
}

// The library as a plain load left it, with the bytes it came from.
struct KeptLibrary {
    std::string path;
    std::vector<u8> tile_bytes, mask_bytes;
    bool mask_present = false;
    std::vector<TerrainTile> tiles;  // pixels null: given again from pixel_slots
    std::vector<i32> pixel_slots;    // per tile, the pool slot of its pixels; -1 none
    std::vector<u16> pixels;
    i32 shared_pixels = -1;          // the pixels, to lay over a fresh pool
    std::vector<i32> checksums;
    std::vector<u32> masks;          // up to the last row that is not zero
    std::vector<i32> remap;          // the file's records
};
bool keeping_libraries = false;
// A few libraries, the one used last at the back: a harness that loads a
// mission naming other tiles (or none that can be read) between two loads of
// the usual ones still finds the usual ones kept.
constexpr size_t KEPT_LIBRARY_MAX = 3;
std::vector<KeptLibrary> kept_libraries;

void forget_kept_library(size_t at) {
    plat_unshare_bytes(kept_libraries[at].shared_pixels);
    kept_libraries.erase(kept_libraries.begin() + static_cast<std::ptrdiff_t>(at));
}

void forget_kept_libraries() {
    while (!kept_libraries.empty()) forget_kept_library(kept_libraries.size() - 1);
}

// The library kept for this name, moved to the back; null when none is.
KeptLibrary* kept_library_of(const char* path) {
    for (size_t i = 0; i < kept_libraries.size(); ++i) {
        if (kept_libraries[i].path != path) continue;
        std::rotate(kept_libraries.begin() + static_cast<std::ptrdiff_t>(i),
                    kept_libraries.begin() + static_cast<std::ptrdiff_t>(i) + 1, kept_libraries.end());
        return &kept_libraries.back();
    }
    return nullptr;
}

void read_mask_bytes(const char* path, std::vector<u8>& bytes, bool& present) {
    char name[MAP_FILE_NAME_SIZE];
    present = map_mask_file_name(path, name, sizeof name) && map_file_read(name, bytes);
    if (!present) bytes.clear();
}

// True when the file holds these bytes (present) or cannot be read (not
// present), as map_file_read would find it. Read a piece at a time: most of
// a load's cost would otherwise be the copy it compares.
bool file_holds(const char* name, const std::vector<u8>& bytes, bool present) {
    const u32 size = name && name[0] ? plat_data_file_size(name) : 0;
    if (!present || size == 0) return !present && size == 0;
    if (size != bytes.size()) return false;
    FILE* f = plat_open_data_file(name, "rb");
    if (!f) return false;
    u8 piece[1 << 16];
    size_t at = 0;
    bool same = true;
    while (same && at < bytes.size()) {
        const size_t want = std::min(sizeof piece, bytes.size() - at);
        same = std::fread(piece, 1, want, f) == want && std::memcmp(piece, bytes.data() + at, want) == 0;
        at += want;
    }
    plat_close_data_file(f);
    return same;
}

// Only the library a plain game load made from an undamaged file is kept; it
// replaces what was kept for that name, and the oldest goes when there are
// too many.
void keep_library(const char* path, std::vector<u8>&& tile_bytes, size_t records) {
    if (kept_library_of(path)) forget_kept_library(kept_libraries.size() - 1);
    if (!keeping_libraries || map_merge_mode || map_editor_active || !terrain_tile_table || records == 0 ||
        tile_library_capacity != library_capacity_for_load())
        return;
    if (kept_libraries.size() >= KEPT_LIBRARY_MAX) forget_kept_library(0);
    kept_libraries.emplace_back();
    KeptLibrary& k = kept_libraries.back();
    k.path = path;
    k.tile_bytes = std::move(tile_bytes);
    read_mask_bytes(path, k.mask_bytes, k.mask_present);
    const size_t count = static_cast<size_t>(terrain_tile_count);
    k.tiles.assign(terrain_tile_table, terrain_tile_table + count);
    // Pointers go as the slot they name, so the copy can be given to a fresh pool.
    k.pixel_slots.assign(count, -1);
    for (size_t i = 0; i < count; ++i) {
        TerrainTile& t = k.tiles[i];
        if (t.pixels) k.pixel_slots[i] = static_cast<i32>((t.pixels - terrain_tile_pixel_pool) / TILE_PIXELS);
        t.pixels = nullptr;
    }
    k.pixels.assign(terrain_tile_pixel_pool, terrain_tile_pixel_pool + count * TILE_PIXELS);
    k.shared_pixels = plat_share_bytes(k.pixels.data(), static_cast<u32>(k.pixels.size() * sizeof(u16)));
    k.checksums.assign(terrain_tile_checksum_table, terrain_tile_checksum_table + count);
    // A mask file may hold rows past the last tile; they are read all the same.
    size_t rows = static_cast<size_t>(tile_library_capacity) * MAP_TILE_SIZE;
    while (rows > 0 && terrain_tile_mask_table[rows - 1] == 0) --rows;
    k.masks.assign(terrain_tile_mask_table, terrain_tile_mask_table + rows);
    k.remap.assign(tile_remap_table, tile_remap_table + records);
}

// Gives the kept library to a plain load of the same files; false when the
// load must read them.
bool take_kept_library(const char* path) {
    const KeptLibrary* kept = map_merge_mode || map_editor_active ? nullptr : kept_library_of(path);
    if (!kept) return false;
    const KeptLibrary& k = *kept;
    char mask_name[MAP_FILE_NAME_SIZE];
    if (!map_mask_file_name(path, mask_name, sizeof mask_name)) mask_name[0] = '\0';
    if (!file_holds(path, k.tile_bytes, true) || !file_holds(mask_name, k.mask_bytes, k.mask_present)) return false;

    map_alloc_tile_library_sized(library_capacity_for_load());
    if (!terrain_tile_table || !terrain_tile_pixel_pool || !terrain_tile_checksum_table || !terrain_tile_mask_table)
        return false;
    terrain_tile_count = static_cast<i32>(k.tiles.size());
    for (size_t i = 0; i < k.tiles.size(); ++i) {
        terrain_tile_table[i] = k.tiles[i];
        if (k.pixel_slots[i] >= 0)
            terrain_tile_table[i].pixels = terrain_tile_pixel_pool + static_cast<i64>(k.pixel_slots[i]) * TILE_PIXELS;
    }
    // The pool shares the kept pixels' pages until the load tints them.
    const u32 pixel_bytes = static_cast<u32>(k.pixels.size() * sizeof(u16));
    if (!plat_lay_shared_bytes(terrain_tile_pixel_pool, k.shared_pixels, pixel_bytes))
        std::memcpy(terrain_tile_pixel_pool, k.pixels.data(), pixel_bytes);
    std::memcpy(terrain_tile_checksum_table, k.checksums.data(), k.checksums.size() * sizeof(i32));
    std::memcpy(terrain_tile_mask_table, k.masks.data(), k.masks.size() * sizeof(u32));
    std::memcpy(tile_remap_table, k.remap.data(), k.remap.size() * sizeof(i32));
    ++map_kept_tile_library_uses;
    return true;
}

}  // namespace

i32 map_kept_tile_library_uses = 0;

void map_keep_tile_libraries(bool on) {
    keeping_libraries = on;
    forget_kept_libraries();
    map_kept_tile_library_uses = 0;
}

void map_tile_mask_from_file(i32 tile, const std::vector<u8>& bytes, size_t offset) {
    if (offset + TILE_MASK_BYTES > bytes.size()) return;
    u32* rows = map_tile_mask(tile);
    for (i32 r = 0; r < MAP_TILE_SIZE; ++r) rows[r] = map_file_u32(bytes.data() + offset + 4 * r);
}

i32 map_tile_file_fits_library(const char* path) {
    // Whole records against the library, not the file's bytes against 2064
    // a tile: that ruler passes files holding a few more records
    // than the library holds, whose last tiles the reader would then drop
    // though the map uses them, where the reload keeps every tile in use.
    const u32 size = plat_data_file_size(path);
    if (size <= static_cast<u32>(TILE_FILE_HEADER_SIZE)) return 1;
    const u32 records = (size - TILE_FILE_HEADER_SIZE) / TILE_RECORD_SIZE;
    return records <= static_cast<u32>(library_capacity_for_load()) ? 1 : 0;
}

void map_load_tile_file(const char* path) {
    map_write_back_held_tile();
    map_file_remember(map_tile_file_name, path);
    std::memset(tile_remap_table, 0, sizeof tile_remap_table);

    const bool merge = map_merge_mode != 0;
    if (merge) {
        map_compute_tile_checksums();
        tile_add_new_forbidden = plat_ask_yes_no("Generate New Tiles When Needed?") ? 0 : 1;
    } else {
        map_reset_tiles(0);
        if (take_kept_library(path)) {
            map_file_saved_flags[MAP_FILE_TILES] = 1;
            return;
        }
    }

    std::vector<u8> bytes;
    const size_t records = map_file_read_records(path, bytes, MAP_TILE_SIZE, MAP_TILE_SIZE, TILE_RECORD_SIZE);
    auto record_at = [&](size_t k) { return bytes.data() + TILE_FILE_HEADER_SIZE + k * TILE_RECORD_SIZE; };

    // Which library slots hold no picture, and which tiles this load added:
    // a merge reuses equal pictures and only new tiles take the record's words.
    std::vector<u8> empty_slot(TERRAIN_TILE_MAX_EDITOR, 0), is_new(TERRAIN_TILE_MAX_EDITOR, 0);
    for (i32 i = 0; i < terrain_tile_count; ++i) empty_slot[static_cast<size_t>(i)] = !terrain_tile_table[i].pixels;
    NewTileSectors new_sectors;
    i32 dropped = 0;
    size_t loaded = 0;
    for (size_t k = 0; k < records; ++k) {
        if (k >= static_cast<size_t>(TILE_REMAP_SIZE)) {
            dropped += static_cast<i32>(records - k);
            break;
        }
        loaded = k + 1;
        const TileFileRecord r = map_tile_record_decode(record_at(k));
        const i32 count_before = terrain_tile_count;
        const bool by_picture = merge && !(r.words[1] & TILE_RECORD_NO_PIXELS) && terrain_tile_count > 0;
        const i32 t = by_picture ? map_add_tile(r.pixels) : map_tile_add_record(r);
        // Outside a merge every record makes its own tile; in one, a tile found
        // again (or the blank tile given while new tiles are forbidden) keeps its words.
        const bool fresh = !merge || t >= count_before || (t >= 0 && empty_slot[static_cast<size_t>(t)]);
        if (by_picture && t >= 0 && fresh) {
            // Stored as the file has them: bit 15 picks the pixel's class.
            std::memcpy(terrain_tile_table[t].pixels, r.pixels, sizeof r.pixels);
            new_sectors.add(t);
        }
        if (t < 0) {
            ++dropped;
            continue;
        }
        empty_slot[static_cast<size_t>(t)] = !terrain_tile_table[t].pixels;
        if (fresh) {
            is_new[static_cast<size_t>(t)] = 1;
            map_tile_take_words(t, r);
        }
        tile_remap_table[k] = t;
    }
    if (dropped > 0) std::fprintf(stderr, "%s: %d tiles found no room in the tile library\n", path, dropped);

    if (merge) {
        new_sectors.flush();
        tile_add_new_forbidden = 0;
        if (plat_ask_yes_no("Merge The New Tile Animations Into the Previous Ones?")) {
            for (size_t k = 0; k < loaded; ++k) {
                const i32 t = tile_remap_table[k];
                // The blank tile stands for every tile that was not taken; it must never animate.
                if (t <= 0 || t >= terrain_tile_count) continue;
                const u16 next = map_file_u16(record_at(k) + 8);
                terrain_tile_table[t].next_tile = map_tile_remapped(next & TILE_NEXT_INDEX);
            }
        }
    } else if (terrain_tile_mask_table) {
        // The library was made afresh (zeroed) for this load: only the loaded tiles can hold rows.
        std::memset(terrain_tile_mask_table, 0, static_cast<size_t>(terrain_tile_count) * TILE_MASK_BYTES);
    }
    read_masks(path, is_new);
    if (dropped == 0) keep_library(path, std::move(bytes), records);

    map_file_saved_flags[MAP_FILE_TILES] = 1;
    if (map_editor_active) map_compute_tile_checksums();
}

void map_save_tile_file(const char* path) {
    map_write_back_held_tile();
    if (terrain_tile_count <= 0 || !terrain_tile_table) return;
    const size_t count = static_cast<size_t>(terrain_tile_count);
    std::vector<u8> bytes(TILE_FILE_HEADER_SIZE + count * TILE_RECORD_SIZE);
    map_file_put_i32(bytes.data(), MAP_TILE_SIZE);
    map_file_put_i32(bytes.data() + 4, MAP_TILE_SIZE);
    for (size_t i = 0; i < count; ++i) {
        const TerrainTile& t = terrain_tile_table[i];
        TileFileRecord r{};
        r.words[0] = t.class_word;
        r.words[1] = t.special_anim;
        r.words[2] = t.reserved;
        r.words[3] = t.level;
        r.words[4] = t.next_tile;
        r.words[5] = t.link_group;
        if (t.pixels)
            std::memcpy(r.pixels, t.pixels, sizeof r.pixels);
        else
            r.words[1] |= TILE_RECORD_NO_PIXELS;
        map_tile_record_encode(r, bytes.data() + TILE_FILE_HEADER_SIZE + i * TILE_RECORD_SIZE);
    }
    if (!map_file_write(path, bytes)) return;
    map_file_remember(map_tile_file_name, path);
    map_file_saved_flags[MAP_FILE_TILES] = 1;

    char name[MAP_FILE_NAME_SIZE];
    if (!map_mask_file_name(path, name, sizeof name)) return;
    std::vector<u8> masks(count * TILE_MASK_BYTES);
    if (terrain_tile_mask_table)
        for (size_t i = 0; i < count * MAP_TILE_SIZE; ++i) map_file_put_u32(masks.data() + 4 * i, terrain_tile_mask_table[i]);
    map_file_write(name, masks);
}
