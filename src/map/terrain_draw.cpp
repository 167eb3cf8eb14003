#include "map/terrain_draw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "map/editor_state.h"
#include "map/fog.h"
#include "map/res_reader.h"
#include "map/terrain.h"
#include "map/terrain_query.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "media/image.h"
#include "platform/memory.h"
#include "render3d/raster.h"
#include "sim/mission_state.h"

u16* terrain_cache_layer = nullptr;
i32 terrain_cache_width = 0;
i32 terrain_cache_height = 0;
u8* terrain_cache_dirty_rows = nullptr;
i32* terrain_cache_row_spans = nullptr;
i32 terrain_cache_enabled = 1;

i32 water_effect_enabled = 1;
u16 water_blend_threshold = 4228;
i32 terrain_blit_mode = TERRAIN_BLIT_COPY;
const u32* terrain_mask_rows = nullptr;

i32 terrain_scale_table[TERRAIN_SCALE_MAX][TERRAIN_SCALE_MAX];
i32 terrain_scale_step_x = 65536;
i32 terrain_scale_step_y = 65536;

TerrainViewOrigin terrain_view_origin = {};

namespace {

constexpr i32 TILE = MAP_TILE_SIZE;
constexpr i32 CLASS_OCEAN = 10;
constexpr i32 CLASS_RIVER = 11;
constexpr i32 TILESET_JUNGLE = 3;

// Desert, snow, jungle; anything else reads as the first.
constexpr u16 WATER_THRESHOLDS[4] = {4228, 4228, 8456, 4558};

struct Bounds {
    i32 left, top, right, bottom;  // right and bottom exclusive
};

bool has_target() { return draw_target.image_pixels && draw_target.width > 0 && draw_target.height > 0; }

// The clip rectangle as some caller may have set it by hand, held to the target.
Bounds clip_bounds() {
    Bounds b{draw_target.clip_left, draw_target.clip_top, draw_target.clip_right, draw_target.clip_bottom};
    if (b.left < 0) b.left = 0;
    if (b.top < 0) b.top = 0;
    if (b.right > draw_target.width) b.right = draw_target.width;
    if (b.bottom > draw_target.height) b.bottom = draw_target.height;
    return b;
}

// The part of the square at (x, y) of size (w, h) inside the clip rectangle.
bool cut(i32 x, i32 y, i32 w, i32 h, Bounds* out) {
    const Bounds c = clip_bounds();
    const i64 x0 = x > c.left ? x : c.left;
    const i64 y0 = y > c.top ? y : c.top;
    const i64 x1 = static_cast<i64>(x) + w < c.right ? static_cast<i64>(x) + w : c.right;
    const i64 y1 = static_cast<i64>(y) + h < c.bottom ? static_cast<i64>(y) + h : c.bottom;
    if (x0 >= x1 || y0 >= y1) return false;
    *out = {static_cast<i32>(x0), static_cast<i32>(y0), static_cast<i32>(x1), static_cast<i32>(y1)};
    return true;
}

// The cache layer only counts while it matches the target it would shadow.
bool cache_matches_target() {
    return terrain_cache_layer && terrain_cache_dirty_rows && terrain_cache_row_spans &&
           terrain_cache_width == draw_target.width &&
           terrain_cache_height == draw_target.height;
}

// Each 5-bit channel (a + b) >> 1: the shared bits plus half the differing
// ones, the channels' low bits masked so nothing crosses into the next.
inline u16 average(u32 a, u32 b) {
    a &= TILE_PIXEL_COLOUR;
    b &= TILE_PIXEL_COLOUR;
    return static_cast<u16>((a & b) + (((a ^ b) & 0x7BDE) >> 1));
}

// One tile pixel p onto the frame pixel at dst by the blit mode (a template
// argument, so the row loops carry no per-pixel switch).
template <i32 MODE> inline void put_pixel(u16 p, u16* dst) {
    if constexpr (MODE == TERRAIN_BLIT_BLEND_LOW) {
        if (p & TILE_PIXEL_HALF)
            *dst = static_cast<u16>(p & TILE_PIXEL_COLOUR);
        else if (p > water_blend_threshold)
            *dst = average(p, *dst);
    } else if constexpr (MODE == TERRAIN_BLIT_BLEND_HIGH) {
        if (!(p & TILE_PIXEL_HALF))
            *dst = p;
        else if ((p & TILE_PIXEL_COLOUR) > water_blend_threshold)
            *dst = average(p, *dst);
    } else {
        *dst = p;
    }
}

// The pixel goes to the cache layer instead of the frame.
inline void put_cached(u16 p, i64 at, i32 row) {
    terrain_cache_layer[at] = static_cast<u16>(p | TILE_PIXEL_HALF);
    const i32 x = static_cast<i32>(at - static_cast<i64>(row) * terrain_cache_width);
    i32* span = terrain_cache_row_spans + 2 * static_cast<i64>(row);
    if (!terrain_cache_dirty_rows[row]) {
        terrain_cache_dirty_rows[row] = 1;
        span[0] = span[1] = x;
    } else {
        span[0] = std::min(span[0], x);
        span[1] = std::max(span[1], x);
    }
}

void keep_or_free_cache() {
    if (!terrain_cache_enabled || mission_editor_active || map_editor_active || !has_target()) {
        map_free_terrain_cache();
        return;
    }
    if (cache_matches_target()) return;
    map_free_terrain_cache();
    const i64 bytes = static_cast<i64>(draw_target.width) * draw_target.height * 2;
    if (bytes > 0x7FFFFFFF) return;
    terrain_cache_layer = static_cast<u16*>(plat_alloc(static_cast<i32>(bytes)));
    terrain_cache_dirty_rows = static_cast<u8*>(plat_alloc(draw_target.height));
    terrain_cache_row_spans = static_cast<i32*>(plat_alloc(draw_target.height * 2 * static_cast<i32>(sizeof(i32))));
    terrain_cache_width = draw_target.width;
    terrain_cache_height = draw_target.height;
}

// What every draw does first; false when there is no map to draw.
bool begin_draw() {
    r3d_set_software_target(draw_target.image_pixels, draw_target.width, draw_target.height);
    if (map_width_cells <= 0 || map_height_cells <= 0 || !map_cell_grid || !map_cell_grid_allocated) return false;
    water_blend_threshold = map_water_threshold_for_tileset(mission_tileset);
    drawn_ocean_point = {0, 0};
    drawn_river_point = {0, 0};
    terrain_scale_step_x = terrain_scale_step_y = 65536;
    return true;
}

i32 map_extent_x() { return map_width_cells * MAP_CELL_SIZE; }
i32 map_extent_y() { return map_height_cells * MAP_CELL_SIZE; }

// World corner of the first tile to draw and how far left of the screen
// origin (in world units) it lies: a view starting left of the map starts at
// the map's edge, further right on the screen.
void first_tile(i32 view, i32* world, i32* offset) {
    if (view >= 0) {
        *offset = view % TILE;
        *world = view - *offset;
    } else {
        *offset = view;
        *world = 0;
    }
}

Image class_view_image;
u16 class_view_pixels[TILE_PIXELS];

// A screen position held far enough inside the i32 range that adding tile
// sizes to it cannot overflow; anything that far out is clipped away anyway.
constexpr f64 SCREEN_LIMIT = 1 << 30;
i32 screen_position(f64 v) { return static_cast<i32>(v < -SCREEN_LIMIT ? -SCREEN_LIMIT : v > SCREEN_LIMIT ? SCREEN_LIMIT : v); }

void note_water(TerrainPoint* point, i32 tx, i32 ty) { *point = {tx + TILE / 2, ty + TILE / 2}; }

// The pixels of the tile whose world corner is (tx, ty), with the blit mode
// and mask rows set for it; null when there is nothing to draw there.
const u16* prepare_tile(i32 tx, i32 ty) {
    if (tx < 0 || ty < 0 || tx >= map_extent_x() || ty >= map_extent_y()) return nullptr;
    const i32 sector = map_cell_grid[(ty / MAP_CELL_SIZE) * map_width_cells + tx / MAP_CELL_SIZE];
    if (sector <= 0 || sector >= map_sector_count || !map_sector_table) return nullptr;
    const u16* indices = map_sector_table[sector].tiles;
    if (!indices) return nullptr;
    if (fog_setting && fog_mode && !map_editor_active && !mission_editor_active && !fog_visibility_if_layered(tx, ty))
        return nullptr;
    const i32 index = indices[((ty / TILE) % MAP_SECTOR_SIDE) * MAP_SECTOR_SIDE + (tx / TILE) % MAP_SECTOR_SIDE];
    if (index == 0 || index >= terrain_tile_count || index >= tile_library_capacity || !terrain_tile_table) return nullptr;
    const TerrainTile& tile = terrain_tile_table[index];
    if (!tile.pixels) return nullptr;

    terrain_view_origin.tile_x = tx;
    terrain_view_origin.tile_y = ty;
    const i32 low = tile.class_word & TILE_CLASS_LOW;
    const i32 high = (tile.class_word & TILE_CLASS_HIGH) >> TILE_CLASS_HIGH_SHIFT;
    terrain_blit_mode = TERRAIN_BLIT_COPY;
    if (low == CLASS_OCEAN) {
        note_water(&drawn_ocean_point, tx, ty);
        if (water_effect_enabled) terrain_blit_mode = TERRAIN_BLIT_BLEND_LOW;
    } else if (high == CLASS_OCEAN) {
        note_water(&drawn_ocean_point, tx, ty);
        if (water_effect_enabled) terrain_blit_mode = TERRAIN_BLIT_BLEND_HIGH;
    } else if (low == CLASS_RIVER) {
        note_water(&drawn_river_point, tx, ty);
        if (water_effect_enabled && mission_tileset != TILESET_JUNGLE) terrain_blit_mode = TERRAIN_BLIT_BLEND_LOW;
    } else if (high == CLASS_RIVER) {
        note_water(&drawn_river_point, tx, ty);
        if (water_effect_enabled && mission_tileset != TILESET_JUNGLE) terrain_blit_mode = TERRAIN_BLIT_BLEND_HIGH;
    }
    terrain_mask_rows =
        (tile.class_word & TILE_CLASS_MASKED) && terrain_tile_mask_table ? map_tile_mask(index) : nullptr;

    if (!editor_class_view) return tile.pixels;
    // Each pixel in the colour of its class, the masked ones in the darker set.
    for (i32 r = 0; r < TILE; ++r)
        for (i32 c = 0; c < TILE; ++c) {
            const u16 p = tile.pixels[r * TILE + c];
            const i32 cls = (p & TILE_PIXEL_HALF) ? high : low;
            const bool masked = terrain_mask_rows && (terrain_mask_rows[r] >> (31 - c) & 1);
            class_view_pixels[r * TILE + c] = terrain_class_palette[masked ? 16 + cls : cls];
        }
    terrain_blit_mode = TERRAIN_BLIT_COPY;
    terrain_mask_rows = nullptr;
    return class_view_pixels;
}

void draw_height(i32 tx, i32 ty, i32 px, i32 py) {
    if (!height_map) return;
    char text[8];
    std::snprintf(text, sizeof text, "%d", height_map[(ty / TILE) * (map_width_cells * MAP_SECTOR_SIDE) + tx / TILE]);
    img_draw_text_clipped(text, px, py);
}

}  // namespace

u16 map_water_threshold_for_tileset(i32 tileset) {
    return tileset >= 0 && tileset < 4 ? WATER_THRESHOLDS[tileset] : WATER_THRESHOLDS[0];
}

void map_free_terrain_cache() {
    plat_free_ptr(terrain_cache_layer);
    plat_free_ptr(terrain_cache_dirty_rows);
    plat_free_ptr(terrain_cache_row_spans);
    terrain_cache_width = terrain_cache_height = 0;
}

void map_build_scale_table(i32 w, i32 h) {
    w = w < 0 ? 0 : w > TERRAIN_SCALE_MAX ? TERRAIN_SCALE_MAX : w;
    h = h < 0 ? 0 : h > TERRAIN_SCALE_MAX ? TERRAIN_SCALE_MAX : h;
    for (i32 r = 0; r < h; ++r) {
        i64 sy = (static_cast<i64>(r) * terrain_scale_step_y) >> 16;
        sy = sy < 0 ? 0 : sy > TILE - 1 ? TILE - 1 : sy;
        for (i32 c = 0; c < w; ++c) {
            i64 sx = (static_cast<i64>(c) * terrain_scale_step_x) >> 16;
            sx = sx < 0 ? 0 : sx > TILE - 1 ? TILE - 1 : sx;
            terrain_scale_table[r][c] = static_cast<i32>(sy * TILE + sx);
        }
    }
}

namespace {

// One clipped row of a tile at zoom 1; mask holds the row's mask bits with
// the first drawn column in bit 31.
template <i32 MODE> void tile_row(const u16* src, u16* dst, i32 n, u32 mask, i64 at, i32 y) {
    if (!mask) {
        if constexpr (MODE == TERRAIN_BLIT_COPY) {
            std::memcpy(dst, src, static_cast<size_t>(n) * 2);
        } else {
            for (i32 i = 0; i < n; ++i) put_pixel<MODE>(src[i], dst + i);
        }
        return;
    }
    for (i32 i = 0; i < n; ++i) {
        if (mask >> (31 - i) & 1)
            put_cached(src[i], at + i, y);
        else
            put_pixel<MODE>(src[i], dst + i);
    }
}

template <i32 MODE> void blit_tile(const Image* image, i32 sx, i32 sy, const Bounds& b) {
    const i32 first_column = b.left - sx;
    const i32 n = b.right - b.left;
    const bool cache = terrain_mask_rows && cache_matches_target();
    for (i32 y = b.top; y < b.bottom; ++y) {
        const i32 r = y - sy;
        const i64 at = static_cast<i64>(y) * draw_target.width + b.left;
        const u32 mask = cache ? terrain_mask_rows[r] << first_column : 0;
        tile_row<MODE>(image->pixels + r * TILE + first_column, draw_target.image_pixels + at, n, mask, at, y);
    }
}

// A scaled tile; the offset table is public, so whatever it holds is kept
// inside the tile.
template <i32 MODE> void blit_tile_scaled(const u16* pixels, i32 sx, i32 sy, const Bounds& b) {
    const bool cache = terrain_mask_rows && cache_matches_target();
    for (i32 y = b.top; y < b.bottom; ++y) {
        const i32* offsets = terrain_scale_table[y - sy];
        const i64 at = static_cast<i64>(y) * draw_target.width;
        u16* row = draw_target.image_pixels + at;
        if (!cache) {
            for (i32 x = b.left; x < b.right; ++x) put_pixel<MODE>(pixels[offsets[x - sx] & (TILE_PIXELS - 1)], row + x);
            continue;
        }
        for (i32 x = b.left; x < b.right; ++x) {
            const i32 o = offsets[x - sx] & (TILE_PIXELS - 1);
            if (terrain_mask_rows[o / TILE] >> (31 - o % TILE) & 1)
                put_cached(pixels[o], at + x, y);
            else
                put_pixel<MODE>(pixels[o], row + x);
        }
    }
}

}  // namespace

void map_blit_tile(const Image* image, i32 sx, i32 sy) {
    if (!image || !image->pixels || image->width != TILE || image->height != TILE || !has_target()) return;
    Bounds b;
    if (!cut(sx, sy, TILE, TILE, &b)) return;
    switch (terrain_blit_mode) {
        case TERRAIN_BLIT_BLEND_LOW: blit_tile<TERRAIN_BLIT_BLEND_LOW>(image, sx, sy, b); break;
        case TERRAIN_BLIT_BLEND_HIGH: blit_tile<TERRAIN_BLIT_BLEND_HIGH>(image, sx, sy, b); break;
        default: blit_tile<TERRAIN_BLIT_COPY>(image, sx, sy, b);
    }
}

void map_blit_tile_scaled(const u16* pixels, i32 sx, i32 sy, i32 w, i32 h) {
    if (!pixels || !has_target()) return;
    if (w > TERRAIN_SCALE_MAX) w = TERRAIN_SCALE_MAX;
    if (h > TERRAIN_SCALE_MAX) h = TERRAIN_SCALE_MAX;
    Bounds b;
    if (w <= 0 || h <= 0 || !cut(sx, sy, w, h, &b)) return;
    switch (terrain_blit_mode) {
        case TERRAIN_BLIT_BLEND_LOW: blit_tile_scaled<TERRAIN_BLIT_BLEND_LOW>(pixels, sx, sy, b); break;
        case TERRAIN_BLIT_BLEND_HIGH: blit_tile_scaled<TERRAIN_BLIT_BLEND_HIGH>(pixels, sx, sy, b); break;
        default: blit_tile_scaled<TERRAIN_BLIT_COPY>(pixels, sx, sy, b);
    }
}

void map_draw_terrain(i32 x, i32 y, i32 sx, i32 sy, i32 w, i32 h) {
    if (!begin_draw()) return;
    i32 wx, wy, ox, oy;
    first_tile(x, &wx, &ox);
    first_tile(y, &wy, &oy);
    const i64 end_x = static_cast<i64>(x) + w < map_extent_x() ? static_cast<i64>(x) + w : map_extent_x();
    const i64 end_y = static_cast<i64>(y) + h < map_extent_y() ? static_cast<i64>(y) + h : map_extent_y();
    if (wx >= end_x || wy >= end_y) return;

    keep_or_free_cache();
    const i32 screen_x = screen_position(static_cast<f64>(sx) - ox);
    const i32 screen_y = screen_position(static_cast<f64>(sy) - oy);
    terrain_view_origin = {wx, wy, screen_x, screen_y, wx, wy};
    img_set_clip_rect(sx, sy, w, h);

    class_view_image = {nullptr, TILE, TILE, 0, 0, 0, 0};
    for (i32 ty = wy, py = screen_y; ty < end_y; ty += TILE, py += TILE)
        for (i32 tx = wx, px = screen_x; tx < end_x; tx += TILE, px += TILE) {
            const u16* pixels = prepare_tile(tx, ty);
            if (!pixels) continue;
            class_view_image.pixels = const_cast<u16*>(pixels);
            map_blit_tile(&class_view_image, px, py);
            if (editor_height_view) draw_height(tx, ty, px, py);
        }
    terrain_mask_rows = nullptr;
}

void map_draw_terrain_zoomed(i32 x, i32 y, i32 sx, i32 sy, i32 w, i32 h, f32 zoom) {
    // The offset table holds tiles up to 64 pixels, zoom 2.
    if (!(zoom > 0.0f && zoom <= 2.0f)) return;
    if (!begin_draw()) return;
    i32 wx, wy, ox, oy;
    first_tile(x, &wx, &ox);
    first_tile(y, &wy, &oy);
    const f64 far_x = x + static_cast<f64>(w) / zoom;
    const f64 far_y = y + static_cast<f64>(h) / zoom;
    const i64 end_x = far_x < map_extent_x() ? static_cast<i64>(far_x) : map_extent_x();
    const i64 end_y = far_y < map_extent_y() ? static_cast<i64>(far_y) : map_extent_y();
    if (wx >= end_x || wy >= end_y) return;

    keep_or_free_cache();
    const f32 s = zoom * 32.0f;
    const f32 start_x = static_cast<f32>(sx) + 0.5f - zoom * static_cast<f32>(ox);
    const f32 start_y = static_cast<f32>(sy) + 0.5f - zoom * static_cast<f32>(oy);
    terrain_view_origin = {wx, wy, screen_position(start_x), screen_position(start_y), wx, wy};
    img_set_clip_rect(sx, sy, w, h);

    // Steps of 32 / s source pixels, rounded toward zero; a tile drawn under
    // one pixel wide only ever reads its first pixel.
    const f32 step = 2097152.0f / s;
    terrain_scale_step_x = terrain_scale_step_y = step < 2147483647.0f ? static_cast<i32>(step) : 0x7FFFFFFF;
    // A fractional size is raised by one so neighbours overlap instead of
    // leaving a gap between them.
    i32 size = static_cast<i32>(s);
    if (static_cast<f32>(size) != s) ++size;
    map_build_scale_table(size, size);

    f32 fy = start_y;
    for (i32 ty = wy; ty < end_y; ty += TILE, fy += s) {
        f32 fx = start_x;
        for (i32 tx = wx; tx < end_x; tx += TILE, fx += s) {
            const u16* pixels = prepare_tile(tx, ty);
            if (pixels) map_blit_tile_scaled(pixels, screen_position(fx), screen_position(fy), size, size);
        }
    }
    terrain_mask_rows = nullptr;
}
