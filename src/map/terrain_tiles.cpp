// The tile library: pictures in a fixed pool, their checksums and cache masks,
// adding with de-duplication, and the tile editor's copy-to-marked operations.
#include <cstring>

#include "map/editor_state.h"
#include "map/terrain.h"
#include "platform/memory.h"

// Keeps four tables indexed by tile number and allocated and freed together: records, pixels,
// checksums and mask rows. Each record points into the pixel pool, so its pointer is good only as
// long as that pool. A reset frees the tables and zeroes the count; the add functions then
// allocate if needed, fill slots from 0 upward and return the tile number, or -1 when no slot is
// left. Adding a tile or copying attributes clears the saved flag of the tile file, which loading
// and saving set again.
TerrainTile* terrain_tile_table = nullptr;
i32 terrain_tile_count = 0;
i32 tile_library_capacity = 0;
u16* terrain_tile_pixel_pool = nullptr;
i32* terrain_tile_checksum_table = nullptr;
u32* terrain_tile_mask_table = nullptr;
i32 tile_add_new_forbidden = 0;

namespace {

// Slots lie end to end, so slot 3 starts 3 * TILE_PIXELS pixels into the pool.
u16* pool_slot(i32 index) { return terrain_tile_pixel_pool + static_cast<i64>(index) * TILE_PIXELS; }

// A fresh record at index (the next one when index is the count), its words cleared.
TerrainTile& take_tile(i32 index, u16* pixels, i32 checksum) {
    // The count grows only when appending; refilling an empty slot below it leaves the count
    // alone. Callers check index against the capacity first.
    if (index == terrain_tile_count) ++terrain_tile_count;
    TerrainTile& t = terrain_tile_table[index];
    t = TerrainTile{};
    t.pixels = pixels;
    terrain_tile_checksum_table[index] = checksum;
    map_file_saved_flags[MAP_FILE_TILES] = 0;
    return t;
}

}  // namespace

// Leaves terrain_tile_count as it was; map_reset_tiles zeroes it for callers that want an empty
// library.
void map_free_tile_library() {
    plat_free_ptr(terrain_tile_table);
    plat_free_ptr(terrain_tile_pixel_pool);
    plat_free_ptr(terrain_tile_checksum_table);
    plat_free_ptr(terrain_tile_mask_table);
    tile_library_capacity = 0;
}

void map_alloc_tile_library_sized(i32 n) {
    map_free_tile_library();
    // The remap and usage tables of the tile files stop at the editor's size,
    // so no library is ever asked to be larger.
    if (n > TERRAIN_TILE_MAX_EDITOR) n = TERRAIN_TILE_MAX_EDITOR;
    if (n < 1) n = 1;
    terrain_tile_table = static_cast<TerrainTile*>(plat_alloc(n * static_cast<i32>(sizeof(TerrainTile))));
    terrain_tile_pixel_pool = static_cast<u16*>(plat_alloc(n * TILE_PIXELS * static_cast<i32>(sizeof(u16))));
    terrain_tile_checksum_table = static_cast<i32*>(plat_alloc(n * static_cast<i32>(sizeof(i32))));
    terrain_tile_mask_table = static_cast<u32*>(plat_alloc(n * MAP_TILE_SIZE * static_cast<i32>(sizeof(u32))));
    tile_library_capacity = n;
    // The records went with the old table; a count beyond the new one would
    // index past it.
    if (terrain_tile_count > n) terrain_tile_count = n;
}

void map_alloc_tile_library() {
    map_alloc_tile_library_sized(map_editor_active ? TERRAIN_TILE_MAX_EDITOR : TERRAIN_TILE_MAX);
}

// With flag 0 the library stays unallocated, so a loader can choose its size; otherwise it is made
// again with a blank picture as tile 0.
void map_reset_tiles(i32 flag) {
    map_free_tile_library();
    terrain_tile_count = 0;
    if (!flag) return;
    map_alloc_tile_library();
    static const u16 blank[TILE_PIXELS] = {};
    map_add_tile(blank);
}

// A plain sum ignores pixel order: two pictures with the same pixels in different places get the
// same value. A match therefore only nominates a candidate for map_tiles_equal.
i32 map_tile_checksum(const u16* pixels) {
    i32 sum = 0;
    for (i32 i = 0; i < TILE_PIXELS; ++i) sum += pixels[i] & TILE_PIXEL_COLOUR;
    return sum;
}

// Returns 0 for equal and 1 for different, in the manner of memcmp. Bits outside TILE_PIXEL_COLOUR
// do not count.
i32 map_tiles_equal(const u16* a, const u16* b) {
    for (i32 i = 0; i < TILE_PIXELS; ++i)
        if ((a[i] & TILE_PIXEL_COLOUR) != (b[i] & TILE_PIXEL_COLOUR)) return 1;
    return 0;
}

// Null pixels skip the search and append a placeholder with checksum 0, for a caller that copies
// the picture in afterwards. Such a checksum is stale until map_compute_tile_checksums runs.
i32 map_add_tile(const u16* pixels) {
    if (!terrain_tile_pixel_pool) map_alloc_tile_library();
    i32 sum = 0;
    i32 index = terrain_tile_count;
    if (pixels) {
        sum = map_tile_checksum(pixels);
        for (i32 i = 0; i < terrain_tile_count; ++i) {
            const TerrainTile& t = terrain_tile_table[i];
            // A tile without pixels has checksum 0, as an all-zero picture does, so the pointer is
            // tested before the pixels are compared.
            if (t.pixels && terrain_tile_checksum_table[i] == sum && map_tiles_equal(t.pixels, pixels) == 0) return i;
        }
        if (tile_add_new_forbidden) return 0;
        // An empty slot is refilled before the library grows, so a picture can still be added when
        // the count has reached the capacity.
        for (i32 i = 0; i < terrain_tile_count; ++i)
            if (!terrain_tile_table[i].pixels) {
                index = i;
                break;
            }
    } else if (tile_add_new_forbidden) {
        return 0;
    }
    if (index >= tile_library_capacity) return -1;

    TerrainTile& t = take_tile(index, pool_slot(index), sum);
    if (pixels) {
        // Only the colour bits are stored; a merge load copies the file's full pixels over them
        // afterwards to keep the class bit.
        for (i32 i = 0; i < TILE_PIXELS; ++i) t.pixels[i] = pixels[i] & TILE_PIXEL_COLOUR;
    } else {
        for (i32 i = 0; i < TILE_PIXELS; ++i) t.pixels[i] = TILE_PLACEHOLDER_PIXEL;
    }
    return index;
}

// Appends at the count and never refills an empty slot, so each call that succeeds makes a new
// number.
i32 map_add_tile_without_pixels() {
    if (!terrain_tile_pixel_pool) map_alloc_tile_library();
    if (tile_add_new_forbidden) return 0;
    const i32 index = terrain_tile_count;
    if (index >= tile_library_capacity) return -1;
    // Lookups of a tile without pixels read tile 0's instead, so tile 0 itself
    // is always the blank picture.
    u16* pixels = nullptr;
    if (index == 0) {
        pixels = pool_slot(0);
        std::memset(pixels, 0, TILE_PIXELS * sizeof(u16));
    }
    take_tile(index, pixels, 0);
    return index;
}

i32 map_compute_tile_checksums() {
    if (!terrain_tile_checksum_table) map_alloc_tile_library();
    for (i32 i = 0; i < terrain_tile_count; ++i) {
        const TerrainTile& t = terrain_tile_table[i];
        terrain_tile_checksum_table[i] = t.pixels ? map_tile_checksum(t.pixels) : 0;
    }
    return terrain_tile_count;
}

// --- Tile editor -------------------------------------------------------------------

namespace {

bool current_tile_valid() {
    return terrain_tile_table && editor_current_tile >= 0 && editor_current_tile < terrain_tile_count;
}

// The mark shares the next_tile word with the next tile's index, so code that writes that word
// also decides whether the mark survives.
bool marked(const TerrainTile& t) { return (t.next_tile & TILE_MARKED) != 0; }

// For example, word 0x1234 and from 0xABCD give 0x12CD here and 0xAB34 from with_high_byte.
u16 with_low_byte(u16 word, u16 from) { return static_cast<u16>((word & 0xFF00) | (from & 0x00FF)); }
u16 with_high_byte(u16 word, u16 from) { return static_cast<u16>((word & 0x00FF) | (from & 0xFF00)); }

}  // namespace

void map_copy_tile_attributes_to_marked() {
    if (!current_tile_valid()) return;
    const TerrainTile& from = terrain_tile_table[editor_current_tile];
    for (i32 i = 0; i < terrain_tile_count; ++i) {
        TerrainTile& t = terrain_tile_table[i];
        if (i == editor_current_tile || !marked(t)) continue;
        t.class_word = from.class_word;
        t.special_anim = from.special_anim;
        t.reserved = from.reserved;
        t.level = from.level;
        // The whole word is copied, so the target also takes over the current tile's mark bit.
        // Pixels and link_group stay its own.
        t.next_tile = from.next_tile;
    }
    map_file_saved_flags[MAP_FILE_TILES] = 0;
}

// The selector picks one field, or one byte where a word holds two. Cases 1 and 5 both copy the
// high class byte, but only 1 brings reserved along.
void map_copy_tile_field_to_marked(i32 selector) {
    if (!current_tile_valid()) return;
    const TerrainTile& from = terrain_tile_table[editor_current_tile];
    for (i32 i = 1; i < terrain_tile_count; ++i) {
        TerrainTile& t = terrain_tile_table[i];
        if (i == editor_current_tile || !marked(t)) continue;
        switch (selector) {
        case 0: t.class_word = with_low_byte(t.class_word, from.class_word); break;
        case 1:
            t.class_word = with_high_byte(t.class_word, from.class_word);
            t.reserved = from.reserved;
            break;
        case 2: t.level = with_low_byte(t.level, from.level); break;
        case 3: t.level = with_high_byte(t.level, from.level); break;
        case 4:
            t.next_tile = static_cast<u16>((t.next_tile & TILE_MARKED) | (from.next_tile & TILE_NEXT_INDEX));
            break;
        case 5: t.class_word = with_high_byte(t.class_word, from.class_word); break;
        case 6: t.special_anim = from.special_anim; break;
        // An unknown selector leaves at the first marked tile, before a word or the saved flag has
        // changed.
        default: return;
        }
    }
    map_file_saved_flags[MAP_FILE_TILES] = 0;
}
