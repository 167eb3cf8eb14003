// The map editor's picture of the whole map, one pixel per world unit. A map
// picture can run to hundreds of megabytes, so it goes out row by row.
#include "map/map_export.h"

#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "map/terrain.h"
#include "media/blit.h"
#include "media/font.h"
#include "media/image.h"
#include "platform/display.h"
#include "platform/memory.h"

namespace {

constexpr i32 PROGRESS_ROWS = 50;

// The tile drawn at world tile (tx, ty), or null where there is none to draw:
// outside the map, in sector 0 or an unknown one, tile 0, or a tile past the
// library or without pixels.
const u16* tile_pixels_at(i32 cx, i32 cy, i32 tx, i32 ty) {
    if (cx >= map_width_cells || cy >= map_height_cells) return nullptr;
    const i32 sector = map_cell_grid[cx + cy * map_width_cells];
    if (sector < 1 || sector >= map_sector_count || !map_sector_table) return nullptr;
    const u16* tiles = map_sector_table[sector].tiles;
    if (!tiles) return nullptr;
    const i32 tile = tiles[ty * MAP_SECTOR_SIDE + tx];
    if (tile < 1 || tile >= terrain_tile_count || !terrain_tile_table) return nullptr;
    return terrain_tile_table[tile].pixels;
}

// One picture row y into row (width pixels, little-endian).
void build_row(i32 y, i32 width, u8* row) {
    std::memset(row, 0, static_cast<size_t>(width) * 2);
    const i32 cy = y / MAP_CELL_SIZE;
    const i32 ty = (y % MAP_CELL_SIZE) / MAP_TILE_SIZE;
    const i32 py = y % MAP_TILE_SIZE;
    for (i32 x = 0; x < width; x += MAP_TILE_SIZE) {
        const u16* pixels = tile_pixels_at(x / MAP_CELL_SIZE, cy, (x % MAP_CELL_SIZE) / MAP_TILE_SIZE, ty);
        if (!pixels) continue;
        // A width that is no multiple of a tile cuts the last tile.
        const i32 n = width - x < MAP_TILE_SIZE ? width - x : MAP_TILE_SIZE;
        const u16* src = pixels + py * MAP_TILE_SIZE;
        for (i32 i = 0; i < n; ++i) {
            const u16 p = src[i] & TILE_PIXEL_COLOUR;
            row[(x + i) * 2] = static_cast<u8>(p);
            row[(x + i) * 2 + 1] = static_cast<u8>(p >> 8);
        }
    }
}

// A large map takes a while: the editor shows how far the picture has come.
void show_progress(i32 y, i32 height) {
    img_clear_rect(60, 60, 280, 80);
    char line[64];
    std::snprintf(line, sizeof line, "Line #%d out of #%d", y, height);
    img_draw_text(line, 100, 100);
    plat_present_frame();
}

}  // namespace

i32 img_export_map_tga(const char* path, i32 width, i32 height) {
    if (!map_cell_grid || map_width_cells <= 0 || map_height_cells <= 0) return 0;
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return 0;
    FILE* f = plat_begin_replacing(path);
    if (!f) return 0;
    u8 header[TGA_HEADER_SIZE];
    img_tga_header(header, width, height);
    bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
    u8* row = static_cast<u8*>(plat_alloc(width * 2));
    for (i32 y = 0; y < height && ok; ++y) {
        if (y % PROGRESS_ROWS == 0) show_progress(y, height);
        build_row(y, width, row);
        ok = std::fwrite(row, 1, static_cast<size_t>(width) * 2, f) == static_cast<size_t>(width) * 2;
    }
    plat_free_ptr(row);
    return plat_finish_replacing(f, path, ok);
}
