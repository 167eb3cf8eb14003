// The tile mask file (".MSK", no header: 32 rows of a u32 per tile, bit 31
// the leftmost pixel) is named after the tile file; without one the masks are
// built from the tiles' class words.
#include <cstring>

#include "map/sector_files.h"

static_assert(TILE_MASK_BYTES == MAP_TILE_SIZE * sizeof(u32), "a tile's mask is 32 rows of a u32");

i32 map_mask_file_name(const char* tile_path, char* out, i32 out_size) {
    if (!out || out_size <= 0) return 0;
    out[0] = 0;
    if (!tile_path) return 0;
    const size_t length = strnlen(tile_path, MAP_FILE_NAME_SIZE);
    const char* dot = static_cast<const char*>(std::memchr(tile_path, '.', length));
    // A name without a dot gets one, so the mask file never takes the tile file's own name.
    const size_t keep = dot ? static_cast<size_t>(dot - tile_path) : length;
    if (keep + 5 > static_cast<size_t>(out_size)) return 0;
    std::memcpy(out, tile_path, keep);
    std::memcpy(out + keep, ".MSK", 5);
    return 1;
}

void map_build_tile_masks() {
    if (!terrain_tile_table || !terrain_tile_mask_table) return;
    for (i32 i = 0; i < terrain_tile_count; ++i) {
        TerrainTile& t = terrain_tile_table[i];
        if (!t.pixels) continue;
        // Bit 4 of a class byte asks for the pixel in the terrain cache layer.
        const u8 class_clear = static_cast<u8>(t.class_word & 0xFF);
        const u8 class_set = static_cast<u8>(t.class_word >> 8);
        u32* rows = map_tile_mask(i);
        u32 any = 0;
        for (i32 r = 0; r < MAP_TILE_SIZE; ++r) {
            u32 row = 0;
            for (i32 c = 0; c < MAP_TILE_SIZE; ++c) {
                const u16 p = t.pixels[r * MAP_TILE_SIZE + c];
                const u8 cls = (p & TILE_PIXEL_HALF) ? class_set : class_clear;
                if (cls & 0x10) row |= 0x80000000u >> c;
            }
            rows[r] = row;
            any |= row;
        }
        if (any) t.class_word |= TILE_CLASS_MASKED;
    }
    for (i32 i = 0; i < terrain_tile_count; ++i) terrain_tile_table[i].class_word &= 0x8F0F;
}
