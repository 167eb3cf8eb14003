// The map editor's work on the tile library, the sectors and the cell map.
// Sector and tile blocks live at the index of their record (block i of the
// pool belongs to record i), so a removal moves the blocks with the records.
#include "tools/editor_tiles.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/keys.h"
#include "map/editor_state.h"
#include "map/map_project.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "media/blit.h"
#include "media/cursor.h"
#include "media/font.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "sim/objects.h"
#include "tools/map_editor.h"

// Left, right, top and bottom in map pixels. The map file's own rectangle is ordered x0, y0, x1,
// y1, so the two are never copied entry for entry; crop_lines_from_map and crop_lines_to_map do
// the reordering.
i32 ed_crop_lines[4] = {};
// One entry per cell of a sector, holding a full sector entry with its flag bits, or
// ED_BRUSH_EMPTY for a cell the brush leaves alone. The array starts as zeroes, not as
// ED_BRUSH_EMPTY, so ed_tile_brush_count is what says whether a brush is held.
u16 ed_tile_brush[MAP_SECTOR_TILES];
i32 ed_tile_brush_count = 0;
// -1 while no sector is remembered. ed_remove_sector renumbers it together with the current
// sector.
i32 ed_remembered_sector = -1;

namespace {

constexpr i32 TILE = MAP_TILE_SIZE;
constexpr i32 SIDE = MAP_SECTOR_SIDE;
constexpr u16 NO_TILES_PIXEL = 0x0C0C;  // a sector without a tile block
constexpr u16 EDITOR_RED = 0x7C00;      // crop rectangle and editor lines
constexpr i32 CLIP_LEFT = ED_MAP_VIEW_X0, CLIP_TOP = ED_MAP_VIEW_Y0;
constexpr i32 CLIP_RIGHT = ED_MAP_VIEW_X1, CLIP_BOTTOM = ED_MAP_VIEW_Y1;

// --- Checks ---------------------------------------------------------------------

bool tile_valid(i32 t) { return terrain_tile_table && t >= 0 && t < terrain_tile_count; }
bool sector_valid(i32 s) { return map_sector_table && s >= 0 && s < map_sector_count; }
// Null has two meanings here, a number outside the table and a sector that has no tile block, and
// callers treat both as nothing to read. Code that wants to write tiles goes through sector_block
// instead.
u16* sector_tiles(i32 s) { return sector_valid(s) ? map_sector_table[s].tiles : nullptr; }
bool have_map() { return map_cell_grid && map_width_cells > 0 && map_height_cells > 0; }
// The mark shares the next_tile word with the link to the next tile. Code that reads a link
// therefore masks with TILE_NEXT_INDEX, and code that writes one carries the TILE_MARKED bit over.
bool marked(i32 t) { return tile_valid(t) && (terrain_tile_table[t].next_tile & TILE_MARKED); }
i32 clamp_i(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// True means the message has been shown and the caller must leave without changing the map.
bool refused_while_animating() {
    if (!map_editor_animating) return false;
    plat_show_message("%s", ED_NOT_WHILE_ANIMATING);
    return true;
}

// A tile without pixels is drawn with tile 0's.
const u16* tile_pixels(i32 t) {
    if (!tile_valid(t)) return nullptr;
    if (terrain_tile_table[t].pixels) return terrain_tile_table[t].pixels;
    // Still null when tile 0 has no pixels either; put_tile then draws nothing.
    return terrain_tile_count > 0 ? terrain_tile_table[0].pixels : nullptr;
}

// The empty colour is drawn black everywhere in the editor.
u16 shown(u16 p) {
    // The flag bits go before the comparison, so a placeholder pixel that carries one is still
    // recognised.
    p &= TILE_PIXEL_COLOUR;
    return p == TILE_PLACEHOLDER_PIXEL ? 0 : p;
}

u16 tinted(u16 p, i32 dr, i32 dg, i32 db) {
    // The clamp keeps a channel from running into its neighbour: red 28 with dr 8 gives 31, not
    // 36.
    return img_pixel(clamp_i(img_red(p) + dr, 0, 31), clamp_i(img_green(p) + dg, 0, 31),
                     clamp_i(img_blue(p) + db, 0, 31));
}

// --- Pixels into the draw target --------------------------------------------------

struct Clip {
    i32 left, top, right, bottom;  // right and bottom exclusive
};
Clip whole_target() { return {0, 0, draw_target.width, draw_target.height}; }
Clip map_view() {
    Clip c{CLIP_LEFT, CLIP_TOP, CLIP_RIGHT, CLIP_BOTTOM};
    // A draw target smaller than the editor's layout shrinks the clip, as the pixel writers test
    // against the clip and not against the target.
    if (c.right > draw_target.width) c.right = draw_target.width;
    if (c.bottom > draw_target.height) c.bottom = draw_target.height;
    return c;
}
// The coordinates are 64 bits wide so that points far off the screen compare correctly instead of
// wrapping round into the view.
bool inside(const Clip& c, i64 x, i64 y) { return x >= c.left && x < c.right && y >= c.top && y < c.bottom; }

void put(const Clip& c, i64 x, i64 y, u16 colour) {
    if (draw_target.image_pixels && inside(c, x, y)) draw_target.image_pixels[y * draw_target.width + x] = colour;
}

// A 32 x 32 tile scaled to size x size at (x, y), each pixel through f.
template <typename F> void put_tile(const u16* src, i32 x, i32 y, i32 size, const Clip& c, F f) {
    if (!src || !draw_target.image_pixels || size <= 0) return;
    for (i32 r = 0; r < size; ++r) {
        const i64 ty = static_cast<i64>(y) + r;
        if (ty < c.top || ty >= c.bottom) continue;
        // Nearest source row, without blending. At size 16 target row 3 reads source row 6, at
        // size 64 it reads source row 1. Columns work the same way below.
        const u16* row = src + (r * TILE / size) * TILE;
        u16* out = draw_target.image_pixels + ty * draw_target.width;
        for (i32 k = 0; k < size; ++k) {
            const i64 tx = static_cast<i64>(x) + k;
            // The source row and column go to f along with the pixel, so that a caller can look up
            // the tile's mask bit for it.
            if (tx >= c.left && tx < c.right) out[tx] = f(row[k * TILE / size], r * TILE / size, k * TILE / size);
        }
    }
}

void draw_tile_in(i32 tile, i32 x, i32 y, i32 size, const Clip& c) {
    put_tile(tile_pixels(tile), x, y, size, c, [](u16 p, i32, i32) { return shown(p); });
}

// --- Where the mouse is --------------------------------------------------------------

f32 view_zoom() { return map_editor.zoom > 0.0f ? map_editor.zoom : 1.0f; }
i32 world_x_of(i32 screen_x) {
    // The zoom applies to the distance from the view's edge, and the scroll position is added
    // unscaled. At zoom 0.5 with editor_view_x 1000, a point 50 pixels into the view is map x
    // 1100.
    return static_cast<i32>(static_cast<f32>(screen_x - CLIP_LEFT) / view_zoom()) + editor_view_x;
}
i32 world_y_of(i32 screen_y) {
    return static_cast<i32>(static_cast<f32>(screen_y - CLIP_TOP) / view_zoom()) + editor_view_y;
}
i32 screen_x_of(i32 world_x) {
    // Floor rather than a plain cast, so that points left of the view round the same way as points
    // inside it. One map pixel left of the view at zoom 0.5 is -0.5 and becomes -1; a cast would
    // put it on the view's first column.
    return CLIP_LEFT + static_cast<i32>(std::floor(static_cast<f32>(world_x - editor_view_x) * view_zoom()));
}
i32 screen_y_of(i32 world_y) {
    return CLIP_TOP + static_cast<i32>(std::floor(static_cast<f32>(world_y - editor_view_y) * view_zoom()));
}
bool mouse_in_map_view() {
    return mouse_x >= CLIP_LEFT && mouse_x <= CLIP_RIGHT && mouse_y >= CLIP_TOP && mouse_y <= CLIP_BOTTOM;
}
// The sector view's cell under the mouse; false outside the view.
bool mouse_sector_cell(i32* column, i32* row) {
    const i32 x = mouse_x - ED_SECTOR_VIEW_X, y = mouse_y - ED_SECTOR_VIEW_Y;
    // On false the two outputs are left untouched, so callers must test the result before using
    // them. A mouse 70 pixels right of the view's corner and 40 below it gives column 2, row 1.
    if (x < 0 || y < 0 || x >= MAP_CELL_SIZE || y >= MAP_CELL_SIZE) return false;
    *column = x / TILE;
    *row = y / TILE;
    return true;
}
// Rounds towards minus infinity, where plain division would round negative values up to zero. With
// step 32, 40 gives 32, -1 gives -32, -32 stays and -33 gives -64. Blocks and brushes that hang
// over the map's left or top edge depend on this.
i32 floor_to(i32 v, i32 step) { return v >= 0 ? v - v % step : -((-v + step - 1) / step) * step; }

// --- Tables --------------------------------------------------------------------------

void sectors_changed() {
    map_file_saved_flags[MAP_FILE_SECTORS] = 0;
    ed_request_redraw();
    map_view_changed = 1;
    map_editor.last_sector_shown = 0xFFFF;
}

// The sector's tile block, made (cleared) when it had none.
u16* sector_block(i32 s) {
    if (!sector_valid(s)) return nullptr;
    MapSector& sector = map_sector_table[s];
    if (!sector.tiles) {
        // A sector's block is fixed by its number, so nothing is allocated or freed here. The
        // clearing is needed because ed_remove_sector moves blocks down and leaves the old
        // contents behind in the pool.
        sector.tiles = sector_tile_pool[s];
        std::memset(sector.tiles, 0, sizeof sector_tile_pool[s]);
    }
    return sector.tiles;
}

// After tiles were removed, `remap` (one entry per old tile) gives each old
// number its new one, or -1 for a removed tile; a reference to a removed tile
// takes that tile's own next tile, followed through removed tiles.
i32 remapped_link(const std::vector<i32>& remap, i32 n) {
    // The guard ends the walk when removed tiles link to each other in a ring; the link then
    // becomes 0. For example, if removed tile 5 links to 7 and 7 has become 6, a link to 5 becomes
    // 6. The walk reads terrain_tile_table, so it must run before the records move.
    for (size_t guard = 0; guard <= remap.size(); ++guard) {
        if (n <= 0 || n >= static_cast<i32>(remap.size())) return n <= 0 ? 0 : n;
        if (remap[n] >= 0) return remap[n];
        n = terrain_tile_table[n].next_tile & TILE_NEXT_INDEX;
    }
    return 0;
}

// Drops every tile flagged in `gone` (tile 0 never goes): the later tiles with
// their pixels, checksums and masks move down, and every sector entry, link,
// special-animation tile and brush entry follows.
void remove_tiles(const std::vector<u8>& gone) {
    // Works in a fixed order: new numbers, then the new links while the old records are intact,
    // then the sector and brush entries, and last the records themselves. `gone` needs one flag
    // for each tile in the table.
    const i32 count = terrain_tile_count;
    std::vector<i32> remap(count, -1);
    i32 next = 0;
    // With five tiles and tile 2 flagged, remap becomes 0, 1, -1, 2, 3. New numbers never exceed
    // old ones, which the move further down relies on.
    for (i32 t = 0; t < count; ++t)
        if (t == 0 || !gone[t]) remap[t] = next++;
    // Nothing was flagged, so the library is left alone and is not reported as unsaved.
    if (next == count) return;

    // Links first, while the removed tiles still hold their own.
    std::vector<u16> next_links(count), specials(count);
    for (i32 t = 0; t < count; ++t) {
        const TerrainTile& tile = terrain_tile_table[t];
        const i32 n = tile.next_tile & TILE_NEXT_INDEX;
        next_links[t] = static_cast<u16>((tile.next_tile & TILE_MARKED) | remapped_link(remap, n));
        // Unlike the next-tile link, a special-animation tile that is removed has no successor and
        // becomes 0. Values outside the table are kept as they are.
        const i32 sp = tile.special_anim;
        specials[t] = static_cast<u16>(sp > 0 && sp < count ? (remap[sp] < 0 ? 0 : remap[sp]) : sp);
    }
    auto entry = [&](u16 e) -> u16 {
        // The flag bits around the index survive a renumbering. An entry whose tile is removed
        // becomes a plain 0, flags included, and an index beyond the table is passed through
        // unchanged.
        const i32 index = e & TILE_INDEX_MASK;
        if (index >= count) return e;
        if (remap[index] < 0) return 0;
        return static_cast<u16>((e & ~TILE_INDEX_MASK) | remap[index]);
    };
    for (i32 s = 0; s < map_sector_count; ++s)
        if (u16* tiles = map_sector_table[s].tiles)
            for (i32 i = 0; i < MAP_SECTOR_TILES; ++i) tiles[i] = entry(tiles[i]);
    // The empty marker has to be skipped, as entry would read its low bits as a tile number. A
    // brush cell whose tile is removed turns into tile 0 and stays part of the brush, so
    // ed_tile_brush_count remains right.
    for (u16& b : ed_tile_brush)
        if (b != ED_BRUSH_EMPTY) b = entry(b);

    // Going upwards is essential: a tile moves to its own place or a lower one, so whatever stood
    // there has already been moved or dropped.
    for (i32 t = 0; t < count; ++t) {
        const i32 to = remap[t];
        if (to < 0) continue;
        TerrainTile tile = terrain_tile_table[t];
        tile.next_tile = next_links[t];
        tile.special_anim = specials[t];
        if (to != t) {
            // The pixels are copied into the pool slot of the new number and the pointer is set to
            // that slot. Copying the pointer alone would leave two tiles sharing one slot after
            // the next move.
            u16* slot = terrain_tile_pixel_pool + static_cast<i64>(to) * TILE_PIXELS;
            if (tile.pixels) std::memmove(slot, tile.pixels, TILE_PIXELS * sizeof(u16));
            tile.pixels = tile.pixels ? slot : nullptr;
            terrain_tile_checksum_table[to] = terrain_tile_checksum_table[t];
            std::memmove(map_tile_mask(to), map_tile_mask(t), TILE * sizeof(u32));
        }
        terrain_tile_table[to] = tile;
    }
    // The freed tail is blanked, so that no record beyond the count keeps a pointer into pixels
    // another tile now owns.
    for (i32 t = next; t < count; ++t) {
        terrain_tile_table[t] = TerrainTile{};
        terrain_tile_checksum_table[t] = 0;
    }
    terrain_tile_count = next;
    if (editor_current_tile >= terrain_tile_count) editor_current_tile = terrain_tile_count - 1;
    if (editor_current_tile < 0) editor_current_tile = 0;
    map_file_saved_flags[MAP_FILE_TILES] = 0;
    sectors_changed();
}

void show_progress(const char* format, i32 n) {
    // Presents the frame itself, because the deleting loops run to their end before the editor can
    // draw again. The format must take exactly one integer.
    char line[64];
    std::snprintf(line, sizeof line, format, n);
    img_clear_rect(60, 60, 280, 80);
    img_draw_text(line, 100, 100);
    plat_present_frame();
}

// --- Crop lines share the map file's crop rectangle (x0, y0, x1, y1) ---------------

void crop_lines_from_map() {
    // Entries 1 and 2 change places between the two orders: the right line is entry 2 of the map's
    // rectangle and the top line is its entry 1.
    ed_crop_lines[0] = map_crop_rect[0];
    ed_crop_lines[1] = map_crop_rect[2];
    ed_crop_lines[2] = map_crop_rect[1];
    ed_crop_lines[3] = map_crop_rect[3];
}
void crop_lines_to_map() {
    map_crop_rect[0] = ed_crop_lines[0];
    map_crop_rect[1] = ed_crop_lines[2];
    map_crop_rect[2] = ed_crop_lines[1];
    map_crop_rect[3] = ed_crop_lines[3];
}

}  // namespace

// --- Drawing ----------------------------------------------------------------------------

void ed_draw_tile(i32 tile, i32 x, i32 y) { draw_tile_in(tile, x, y, TILE, whole_target()); }

void ed_draw_tile_tinted(i32 tile, i32 x, i32 y) {
    // The slight green tint is applied after shown, so the empty colour is tinted from black.
    put_tile(tile_pixels(tile), x, y, TILE, whole_target(), [](u16 p, i32, i32) { return tinted(shown(p), -8, 2, -8); });
}

// Draws the sector at full size. In class view each pixel's colour is replaced by that of its
// terrain class; the mark tint and the grid are laid over either picture. The class comes from the
// raw pixel, since shown strips the flag bit it depends on.
void ed_draw_sector(i32 sector, i32 x, i32 y) {
    if (!sector_valid(sector)) return;
    const u16* tiles = map_sector_table[sector].tiles;
    if (!tiles) {
        img_fill_rect(x, y, MAP_CELL_SIZE, MAP_CELL_SIZE, NO_TILES_PIXEL);
    } else {
        for (i32 i = 0; i < MAP_SECTOR_TILES; ++i) {
            const i32 t = tiles[i] & TILE_INDEX_MASK;
            if (!tile_valid(t)) continue;
            const TerrainTile& tile = terrain_tile_table[t];
            const i32 low = tile.class_word & TILE_CLASS_LOW;
            const i32 high = (tile.class_word & TILE_CLASS_HIGH) >> TILE_CLASS_HIGH_SHIFT;
            // A null mask means no pixel of the tile counts as masked, either because its class
            // word says so or because there is no mask table.
            const u32* mask = (tile.class_word & TILE_CLASS_MASKED) && terrain_tile_mask_table ? map_tile_mask(t) : nullptr;
            const bool mark = marked(t);
            put_tile(tile_pixels(t), x + (i % SIDE) * TILE, y + (i / SIDE) * TILE, TILE, whole_target(),
                     [&](u16 p, i32 r, i32 c) {
                         u16 out = shown(p);
                         if (editor_class_view) {
                             const i32 cls = (p & TILE_PIXEL_HALF) ? high : low;
                             // Mask rows hold the leftmost pixel in the highest bit: column 0
                             // tests bit 31, column 31 tests bit 0.
                             const bool masked = mask && (mask[r] >> (31 - c) & 1);
                             // The palette holds the masked variants 16 entries up, so class 3 is
                             // drawn with entry 3, or with entry 19 where the mask is set.
                             out = terrain_class_palette[masked ? 16 + cls : cls];
                         }
                         return mark ? tinted(out, 8, -4, -4) : out;
                     });
        }
    }
    if (!map_editor.tile_grid || !draw_target.image_pixels) return;
    const Clip c = whole_target();
    // Starts at 1, so only the borders between tiles are darkened and the sector's outer edge
    // stays as drawn. The grid changes pixels already in the target, so it has to come after the
    // tiles.
    for (i32 k = 1; k < SIDE; ++k)
        for (i32 j = 0; j < MAP_CELL_SIZE; ++j) {
            const i64 points[2][2] = {{x + k * TILE, y + j}, {x + j, y + k * TILE}};
            for (const auto& pt : points)
                if (inside(c, pt[0], pt[1])) {
                    u16& p = draw_target.image_pixels[pt[1] * draw_target.width + pt[0]];
                    p = tinted(p, -3, -3, -3);
                }
        }
}

void ed_draw_overlay_object(i32 overlay, i32 x, i32 y, i32 w, i32 h) {
    if (!map_overlay_table || overlay < 0 || overlay >= map_overlay_count) return;
    const MapOverlay& o = map_overlay_table[overlay];
    if (!o.pixels || o.width <= 0 || o.height <= 0) return;
    // The picture only borrows the overlay's pixels for the blit; the overlay record keeps owning
    // them.
    Image picture{o.pixels, o.width, o.height, o.colour_key, 0, 0, 0};
    img_blit_scaled_keyed(&picture, x, y, w, h);
}

void ed_tint_rect(i32 x, i32 y, i32 w, i32 h) { img_tint_rect(x, y, w, h, 2, -8, -8); }

// --- Deletions and counts ----------------------------------------------------------------

void ed_remove_sector(i32 sector) {
    // Sector 0 can't be removed, because the cells that showed a removed sector fall back to it.
    if (sector < 1 || !sector_valid(sector)) return;
    if (have_map()) {
        const i64 cells = static_cast<i64>(map_width_cells) * map_height_cells;
        for (i64 c = 0; c < cells; ++c) {
            // Removing sector 4 turns cells holding 4 into 0 and cells holding 7 into 6, in step
            // with the records moved below.
            if (map_cell_grid[c] == sector) map_cell_grid[c] = 0;
            else if (map_cell_grid[c] > sector) --map_cell_grid[c];
        }
        map_file_saved_flags[MAP_FILE_CELLS] = 0;
    }
    for (i32 s = sector; s + 1 < map_sector_count; ++s) {
        MapSector& to = map_sector_table[s];
        const MapSector& from = map_sector_table[s + 1];
        std::memcpy(to.attributes, from.attributes, sizeof to.attributes);
        if (from.tiles) std::memcpy(sector_tile_pool[s], from.tiles, sizeof sector_tile_pool[s]);
        // The pointer is set to this record's own pool block and not copied from the next record.
        // Otherwise two records would share a block, and block s would no longer belong to record
        // s.
        to.tiles = from.tiles ? sector_tile_pool[s] : nullptr;
        animated_sector_table[s] = animated_sector_table[s + 1];
    }
    --map_sector_count;
    map_sector_table[map_sector_count] = MapSector{};
    animated_sector_table[map_sector_count] = 0;
    // The current and the remembered sector stay on the sector they showed.
    for (i32* s : {&map_editor.current_sector, &map_editor.second_sector, &ed_remembered_sector}) {
        // A pointer to the removed sector itself keeps its number and so shows the sector that
        // moved into its place, or the last one if there is none. A remembered sector of -1 passes
        // through unchanged.
        if (*s > sector) --*s;
        if (*s >= map_sector_count) *s = map_sector_count - 1;
    }
    if (map_editor.current_sector < 0) map_editor.current_sector = 0;
    sectors_changed();
}

void ed_remove_tile_references(i32 tile) {
    if (tile < 1 || !tile_valid(tile)) return;
    // Despite the name, the tile itself goes too: this is remove_tiles with a single flag set.
    std::vector<u8> gone(terrain_tile_count, 0);
    gone[tile] = 1;
    remove_tiles(gone);
}

void ed_delete_tile(i32 tile) {
    if (tile < 1 || !tile_valid(tile)) return;
    ed_remove_tile_references(tile);
    map_file_saved_flags[MAP_FILE_SECTORS] = 0;
}

void ed_delete_unused_tiles() {
    // Tile 0 alone leaves nothing to delete, since it is never removed. Otherwise uses are counted
    // first, then the unused tiles are flagged, and remove_tiles drops them together.
    if (!terrain_tile_table || terrain_tile_count < 2) return;
    // What the map shows, and what every sector holds besides: a sector not
    // placed yet keeps its tiles (removing it is the sectors' own command).
    map_count_used_tiles();
    for (i32 s = 0; s < map_sector_count; ++s) {
        const u16* tiles = map_sector_table[s].tiles;
        for (i32 i = 0; tiles && i < MAP_SECTOR_TILES; ++i) {
            const i32 t = tiles[i];
            if (t >= TILE_REMAP_SIZE) continue;
            ++tile_usage_table[t];
            const i32 next = t < terrain_tile_count ? terrain_tile_table[t].next_tile & TILE_NEXT_INDEX : 0;
            if (next && next < TILE_REMAP_SIZE) ++tile_usage_table[next];
        }
    }
    std::vector<u8> gone(terrain_tile_count, 0);
    // One pass over the tables for all of them: removing them one by one
    // would move the library down once per tile.
    for (i32 t = 1; t < terrain_tile_count; ++t) {
        if (t < TILE_REMAP_SIZE && tile_usage_table[t]) continue;
        gone[t] = 1;
        show_progress("Deleting tile #%d", t);
    }
    remove_tiles(gone);
}

void ed_delete_unused_sectors() {
    if (!map_sector_table || map_sector_count < 2) return;
    // Built once and not refreshed during the deletions. That holds because the sectors removed
    // are on no cell, and removing one changes only the numbers above it, which have been dealt
    // with by then.
    std::vector<u8> shown_on_map(map_sector_count, 0);
    if (have_map()) {
        const i64 cells = static_cast<i64>(map_width_cells) * map_height_cells;
        for (i64 c = 0; c < cells; ++c)
            if (map_cell_grid[c] >= 0 && map_cell_grid[c] < map_sector_count) shown_on_map[map_cell_grid[c]] = 1;
    }
    // From the top down, so the numbers still to be looked at do not move.
    for (i32 s = map_sector_count - 1; s >= 1; --s) {
        if (shown_on_map[s]) continue;
        show_progress("Deleting sector #%d", s);
        ed_remove_sector(s);
    }
}

i32 ed_count_sector_uses() {
    const i32 s = map_editor.current_sector;
    // Sector 0 is reported as unused however many cells hold it.
    if (!have_map() || s == 0) return 0;
    i32 n = 0;
    const i64 cells = static_cast<i64>(map_width_cells) * map_height_cells;
    for (i64 c = 0; c < cells; ++c)
        if (map_cell_grid[c] == s) ++n;
    return n;
}

void ed_delete_overlay() {
    const i32 n = editor_current_overlay;
    if (!map_overlay_table || n < 0 || n >= map_overlay_count) return;
    // The successor is worked out in the new numbering before anything moves. Deleting overlay 3
    // whose next is 6 gives 5: overlays that led to 3 now lead to 5, and those that led to 8 lead
    // to 7. An overlay that led to itself leaves 0.
    i32 own_next = map_overlay_table[n].next_overlay;
    if (own_next > n) --own_next;
    else if (own_next == n) own_next = 0;
    for (i32 i = 0; i < map_overlay_count; ++i) {
        if (i == n) continue;
        MapOverlay& o = map_overlay_table[i];
        if (o.next_overlay > n) --o.next_overlay;
        else if (o.next_overlay == n) o.next_overlay = static_cast<i16>(own_next);
        // Shadow objects are counted from 1.
        if (o.shadow_object == n + 1) o.shadow_object = 0;
        else if (o.shadow_object > n + 1) --o.shadow_object;
    }
    // The pixels must be freed before the records shift, as the shift overwrites the only pointer
    // to them. The last record is blanked afterwards, because its pointer then also stands one
    // place lower.
    plat_free_ptr(map_overlay_table[n].pixels);
    for (i32 i = n; i + 1 < map_overlay_count; ++i) map_overlay_table[i] = map_overlay_table[i + 1];
    --map_overlay_count;
    map_overlay_table[map_overlay_count] = MapOverlay{};
    map_editor.carried_overlay = 0;
    map_editor.selected_lodgement = -1;

    // The lodgements of that overlay go, with the static rows the editor
    // placed from them; those of later overlays follow their overlay down.
    const u32 removed = static_cast<u32>(n);
    // Goes from the last row down, so that removing a row does not disturb the lower rows still to
    // be looked at.
    for (i32 i = static_object_count - 1; i >= 0; --i) {
        if (i >= OBJ_TABLE_ROWS) continue;
        const u32 g = lodgement_table[i].graphic;
        if (g == removed) {
            obj_remove_static_row(i);
            obj_remove_lodgement(i);
        } else if (g > removed && g <= GFX_OVERLAY_MAX) {
            lodgement_table[i].graphic = g - 1;
            // The placed row is renumbered only if it still has the lodgement's old graphic; a row
            // showing something else is left alone.
            if (i < object_count && placement_table[i].graphic == g) placement_table[i].graphic = g - 1;
        }
    }
    lodgements_changed = 1;
    if (editor_current_overlay >= map_overlay_count) editor_current_overlay = map_overlay_count - 1;
    if (editor_current_overlay < 0) editor_current_overlay = 0;
    map_file_saved_flags[MAP_FILE_LODGEMENTS] = 0;
    map_file_saved_flags[MAP_FILE_CELLS] = 0;
    map_file_saved_flags[MAP_FILE_OVERLAYS] = 0;
    ed_request_redraw();
}

i32 ed_next_free_association() {
    if (!terrain_tile_table || terrain_tile_count <= 0) return 0;
    // One flag for every value a 16-bit link_group can hold, so no group number needs a range
    // check. With groups 1, 2 and 4 in use the result is 3, and 0 says that none is free.
    std::vector<u8> used(0x10000, 0);
    for (i32 t = 0; t < terrain_tile_count; ++t) used[terrain_tile_table[t].link_group] = 1;
    for (i32 n = 1; n <= 65534; ++n)
        if (!used[n]) return n;
    return 0;
}

void ed_associate_marked_tiles() {
    const i32 n = ed_next_free_association();
    // The message appears even for number 0, which means no group was free and no tile has been
    // changed.
    plat_show_message("Tile Association %d", n);
    if (n == 0) return;
    for (i32 t = 0; t < terrain_tile_count; ++t)
        if (marked(t)) terrain_tile_table[t].link_group = static_cast<u16>(n);
    map_file_saved_flags[MAP_FILE_TILES] = 0;
}

i32 ed_tile_at_map_point(i32 x, i32 y) {
    if (!have_map()) return 0;
    // A point outside the map reads the nearest edge tile. ed_copy_map_block relies on this when
    // its rectangle hangs over the edge.
    x = clamp_i(x, 0, map_width_cells * MAP_CELL_SIZE - 1);
    y = clamp_i(y, 0, map_height_cells * MAP_CELL_SIZE - 1);
    const u16* tiles = sector_tiles(map_cell_grid[x / MAP_CELL_SIZE + (y / MAP_CELL_SIZE) * map_width_cells]);
    if (!tiles) return 0;
    // Returns the whole sector entry, flag bits included, so callers that need a tile number must
    // mask it.
    return tiles[((y % MAP_CELL_SIZE) / TILE) * SIDE + (x % MAP_CELL_SIZE) / TILE];
}

// --- Tile brush ---------------------------------------------------------------------

namespace {

// Stays true from the first cell picked until ed_brush_finish_pick, however many frames that
// takes.
bool brush_picking = false;
bool brush_cells_picked[MAP_SECTOR_TILES];

void empty_brush() {
    for (u16& b : ed_tile_brush) b = ED_BRUSH_EMPTY;
    ed_tile_brush_count = 0;
}

}  // namespace

void ed_build_tile_brush() {
    // Works as a switch: with a brush in hand it only empties it, and without one it builds a
    // brush from the current sector's marked tiles. Those keep their cells and are not centred,
    // unlike a brush picked with the mouse.
    const bool had = ed_tile_brush_count > 0;
    empty_brush();
    if (had) return;
    const u16* tiles = sector_tiles(map_editor.current_sector);
    if (!tiles) return;
    for (i32 i = 0; i < MAP_SECTOR_TILES; ++i)
        if (marked(tiles[i] & TILE_INDEX_MASK)) {
            ed_tile_brush[i] = tiles[i];
            ++ed_tile_brush_count;
        }
}

void ed_brush_pick_cell(i32 column, i32 row) {
    if (!brush_picking) {
        // The first cell of a pick discards the old brush. The count then stays 0 until the pick
        // is finished, so the half-made brush is neither drawn nor stamped.
        empty_brush();
        std::memset(brush_cells_picked, 0, sizeof brush_cells_picked);
        brush_picking = true;
    }
    const u16* tiles = sector_tiles(map_editor.current_sector);
    if (!tiles || column < 0 || column >= SIDE || row < 0 || row >= SIDE) return;
    const i32 i = row * SIDE + column;
    ed_tile_brush[i] = tiles[i];
    // The mouse rests on one cell for many frames. Without this test the tint would be applied
    // again each time and the cell would sink to black.
    if (brush_cells_picked[i]) return;
    brush_cells_picked[i] = true;
    img_tint_rect(ED_SECTOR_VIEW_X + column * TILE, ED_SECTOR_VIEW_Y + row * TILE, TILE, TILE, -10, -10, -10);
}

void ed_brush_finish_pick() {
    brush_picking = false;
    // Starts as an inside-out box, so the first filled cell sets all four sides. The count is also
    // taken here, as picking does not keep it.
    i32 r0 = SIDE, r1 = -1, c0 = SIDE, c1 = -1, picked = 0;
    for (i32 i = 0; i < MAP_SECTOR_TILES; ++i) {
        if (ed_tile_brush[i] == ED_BRUSH_EMPTY) continue;
        const i32 r = i / SIDE, c = i % SIDE;
        r0 = r < r0 ? r : r0;
        r1 = r > r1 ? r : r1;
        c0 = c < c0 ? c : c0;
        c1 = c > c1 ? c : c1;
        ++picked;
    }
    ed_tile_brush_count = picked;
    if (!picked) return;
    // The block is centred on the brush's cell (5, 5), the stamping point.
    const i32 rows = r1 - r0 + 1, columns = c1 - c0 + 1;
    // Worked through with the middle at 5: a block two rows high starts at row 4 and covers 4 and
    // 5, and one of three columns covers 4, 5 and 6.
    const i32 top = SIDE / 2 - rows / 2, left = SIDE / 2 - columns / 2;
    // The centred block may overlap the cells it is read from, so it is built in a second array
    // and copied back.
    u16 moved[MAP_SECTOR_TILES];
    for (u16& m : moved) m = ED_BRUSH_EMPTY;
    for (i32 r = 0; r < rows; ++r)
        for (i32 c = 0; c < columns; ++c) moved[(top + r) * SIDE + left + c] = ed_tile_brush[(r0 + r) * SIDE + c0 + c];
    std::memcpy(ed_tile_brush, moved, sizeof moved);
}

void ed_pick_tile_brush() {
    const bool tab = plat_key_down(VK_TAB) != 0;
    const bool right = (mouse_buttons_held & MOUSE_RIGHT) != 0;
    i32 column = 0, row = 0;
    const bool in_view = mouse_sector_cell(&column, &row);
    // A pick starts with Tab and the right button over the sector view. Once started it survives
    // leaving the view or letting go of the button, and ends when Tab is released.
    if (!brush_picking && !(tab && right && in_view)) return;
    if (tab) {
        if (right && in_view) ed_brush_pick_cell(column, row);
        return;
    }
    ed_brush_finish_pick();
}

void ed_stamp_brush_in_sector(i32 column, i32 row) {
    if (ed_tile_brush_count <= 0) return;
    // sector_block gives a sector without tiles a cleared block, so stamping also works on an
    // empty sector.
    u16* tiles = sector_block(map_editor.current_sector);
    if (tiles) {
        for (i32 i = 0; i < MAP_SECTOR_TILES; ++i) {
            if (ed_tile_brush[i] == ED_BRUSH_EMPTY) continue;
            // The brush's middle cell lands on the given cell and the others keep their distance
            // from it. Cells that would fall outside the sector are dropped, not carried into the
            // next row.
            const i32 r = row + i / SIDE - SIDE / 2, c = column + i % SIDE - SIDE / 2;
            if (r >= 0 && r < SIDE && c >= 0 && c < SIDE) tiles[r * SIDE + c] = ed_tile_brush[i];
        }
        sectors_changed();
    }
    // A stamp uses the brush up, even if the current sector could not take it.
    empty_brush();
}

void ed_draw_tile_brush() {
    // The release of Tab is checked here as well, so a finished pick is centred and counted before
    // it is drawn.
    if (brush_picking && !plat_key_down(VK_TAB)) ed_brush_finish_pick();
    i32 column = 0, row = 0;
    if (ed_tile_brush_count <= 0 || !mouse_sector_cell(&column, &row)) return;
    const Clip view{ED_SECTOR_VIEW_X, ED_SECTOR_VIEW_Y, ED_SECTOR_VIEW_X + MAP_CELL_SIZE, ED_SECTOR_VIEW_Y + MAP_CELL_SIZE};
    for (i32 i = 0; i < MAP_SECTOR_TILES; ++i) {
        if (ed_tile_brush[i] == ED_BRUSH_EMPTY) continue;
        const i32 r = row + i / SIDE - SIDE / 2, c = column + i % SIDE - SIDE / 2;
        draw_tile_in(ed_tile_brush[i] & TILE_INDEX_MASK, ED_SECTOR_VIEW_X + c * TILE, ED_SECTOR_VIEW_Y + r * TILE, TILE, view);
    }
    if (plat_key_down(VK_F3) && (mouse_buttons_pressed & MOUSE_LEFT)) {
        if (refused_while_animating()) return;
        ed_stamp_brush_in_sector(column, row);
    }
}

void ed_draw_tile_brush_in_map() {
    // Above zoom 1 the brush is neither shown nor stamped in the map.
    if (ed_tile_brush_count <= 0 || !mouse_in_map_view() || view_zoom() > 1.0f) return;
    // Snapped to the tile grid, the brush's middle on the mouse.
    const i32 x0 = floor_to(world_x_of(mouse_x) - MAP_CELL_SIZE / 2, TILE);
    const i32 y0 = floor_to(world_y_of(mouse_y) - MAP_CELL_SIZE / 2, TILE);
    const i32 size = static_cast<i32>(static_cast<f32>(TILE) * view_zoom());
    const Clip view = map_view();
    for (i32 i = 0; i < MAP_SECTOR_TILES; ++i) {
        if (ed_tile_brush[i] == ED_BRUSH_EMPTY) continue;
        const i32 wx = x0 + (i % SIDE) * TILE, wy = y0 + (i / SIDE) * TILE;
        draw_tile_in(ed_tile_brush[i] & TILE_INDEX_MASK, screen_x_of(wx), screen_y_of(wy), size, view);
    }
    // The animation check is made once here; left to ed_stamp_map_tile, it would show the message
    // for every tile of the brush.
    if (!(plat_key_down(VK_F3) && (mouse_buttons_pressed & MOUSE_RIGHT)) || refused_while_animating()) return;
    // The cells inside the map are gathered first, so that the last of them is known and can carry
    // the final flag. If none is inside, no stamp is made and the map is not cut again.
    std::vector<i32> in_map;
    for (i32 i = 0; i < MAP_SECTOR_TILES; ++i) {
        if (ed_tile_brush[i] == ED_BRUSH_EMPTY) continue;
        // x0 and y0 are multiples of TILE, so the divisions are exact for negative positions too.
        const i32 column = x0 / TILE + i % SIDE, row = y0 / TILE + i / SIDE;
        if (column >= 0 && row >= 0 && column < map_width_cells * SIDE && row < map_height_cells * SIDE)
            in_map.push_back(i);
    }
    for (size_t k = 0; k < in_map.size(); ++k) {
        const i32 i = in_map[k];
        ed_stamp_map_tile(ed_tile_brush[i], x0 / TILE + i % SIDE, y0 / TILE + i / SIDE, k + 1 == in_map.size());
    }
}

void ed_brush_to_new_sector() {
    if (ed_tile_brush_count <= 0) return;
    map_add_sector(ed_tile_brush);
    empty_brush();
    sectors_changed();
}

i32 ed_brush_active() { return ed_tile_brush_count > 0 ? 1 : 0; }

// --- Map tile grid --------------------------------------------------------------------

namespace {

// The whole map as one grid of tile numbers while stamps go in; cut back
// into sectors by the final stamp.
u16* map_tile_grid = nullptr;
// The size the grid was made with. ed_stamp_map_tile compares it with the map to notice a grid
// left over from a map of another size.
i32 grid_columns = 0, grid_rows = 0;

constexpr i32 SECTOR_REPLACED_WORD = 5;  // the sixth attribute word

void fill_tile_grid() {
    // Row r of cell (cx, cy) starts at grid row cy * SIDE + r and column cx * SIDE; cut_tile_grid
    // reads the blocks back by the same rule.
    grid_columns = map_width_cells * SIDE;
    grid_rows = map_height_cells * SIDE;
    map_tile_grid = static_cast<u16*>(plat_alloc(grid_columns * grid_rows * static_cast<i32>(sizeof(u16))));
    for (i32 cy = 0; cy < map_height_cells; ++cy)
        for (i32 cx = 0; cx < map_width_cells; ++cx) {
            const u16* tiles = sector_tiles(map_cell_grid[cx + cy * map_width_cells]);
            if (!tiles) continue;
            for (i32 r = 0; r < SIDE; ++r)
                std::memcpy(map_tile_grid + (cy * SIDE + r) * grid_columns + cx * SIDE, tiles + r * SIDE,
                            SIDE * sizeof(u16));
        }
}

void cut_tile_grid() {
    for (i32 cy = 0; cy < map_height_cells; ++cy)
        for (i32 cx = 0; cx < map_width_cells; ++cx) {
            u16 block[MAP_SECTOR_TILES];
            for (i32 r = 0; r < SIDE; ++r)
                std::memcpy(block + r * SIDE, map_tile_grid + (cy * SIDE + r) * grid_columns + cx * SIDE,
                            SIDE * sizeof(u16));
            // A new sector lands in the first one without tiles or at the end.
            i32 free_slot = map_sector_count;
            // The free place must be looked up before map_add_sector, which may fill it. If the
            // number returned equals free_slot, the sector is taken as newly made; any other
            // number is taken as one that already existed.
            for (i32 s = 0; map_sector_table && s < map_sector_count; ++s)
                if (!map_sector_table[s].tiles) {
                    free_slot = s;
                    break;
                }
            const i32 sector = map_add_sector(block);
            if (sector < 0) continue;  // the sector table is full: the cell keeps its sector
            i32& cell = map_cell_grid[cx + cy * map_width_cells];
            // Flags the sector the cell used to show as a candidate for removal. Sector 0 is left
            // out, since it is never removed.
            if (cell >= 1 && cell < map_sector_count) map_sector_table[cell].attributes[SECTOR_REPLACED_WORD] = 1;
            if (sector == free_slot) map_sector_table[sector].attributes[SECTOR_REPLACED_WORD] = 1;
            cell = sector;
        }
    // The next stamp fills a new grid only if it finds this pointer null.
    plat_free_ptr(map_tile_grid);
    grid_columns = grid_rows = 0;
    // Counted after all cells have their new sectors, because a flagged sector may still be shown
    // by another cell.
    std::vector<u8> shown_on_map(map_sector_count, 0);
    const i64 cells = static_cast<i64>(map_width_cells) * map_height_cells;
    for (i64 c = 0; c < cells; ++c)
        if (map_cell_grid[c] >= 0 && map_cell_grid[c] < map_sector_count) shown_on_map[map_cell_grid[c]] = 1;
    // Both conditions are needed: the flag alone would remove sectors still in use, and the
    // missing use alone would remove sectors the designer has made but not placed yet. Going down
    // keeps the numbers still to be tested in place.
    for (i32 s = map_sector_count - 1; s >= 1; --s)
        if (map_sector_table[s].attributes[SECTOR_REPLACED_WORD] && !shown_on_map[s]) ed_remove_sector(s);
    map_file_saved_flags[MAP_FILE_CELLS] = 0;
    sectors_changed();
}

}  // namespace

// Stamps collect in map_tile_grid, and the map itself changes only when `final` is set. A series
// must therefore end with a final stamp, and the sectors should not be edited in between, because
// the cut rebuilds every cell from the grid.
void ed_stamp_map_tile(i32 tile, i32 column, i32 row, i32 final) {
    if (refused_while_animating() || !have_map()) return;
    if (map_tile_grid && (grid_columns != map_width_cells * SIDE || grid_rows != map_height_cells * SIDE))
        plat_free_ptr(map_tile_grid);
    if (!map_tile_grid) fill_tile_grid();
    // An empty or outside tile writes nothing, but a final flag on it still cuts the grid.
    if (tile != ED_BRUSH_EMPTY && column >= 0 && row >= 0 && column < grid_columns && row < grid_rows)
        map_tile_grid[row * grid_columns + column] = static_cast<u16>(tile);
    if (final) cut_tile_grid();
}

// --- Map block copy --------------------------------------------------------------------

namespace {

constexpr u16 BLOCK_SKIPPED = 0x3FFF;

// Either a selection under way or a held copy. `selecting` is true between the first click and the
// second, with the start point in map pixels; columns and rows count tiles.
struct MapBlock {
    bool selecting = false;
    i32 start_x = 0, start_y = 0;
    std::vector<u16> tiles;  // empty: no block held
    i32 columns = 0, rows = 0;
} block;

i32 block_step() { return map_editor.block_sector_snap ? MAP_CELL_SIZE : TILE; }

// Where the held block's top-left corner goes for a point under the mouse.
void block_corner(i32 x, i32 y, i32* x0, i32* y0) {
    *x0 = floor_to(x - block.columns * TILE / 2, block_step());
    *y0 = floor_to(y - block.rows * TILE / 2, block_step());
}

}  // namespace

void ed_copy_map_block(i32 x0, i32 y0, i32 x1, i32 y1) {
    // The corners may come in any order, as the user can drag in any direction.
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    const i32 step = block_step();
    // Outward to the snap: the rectangle keeps every tile it touches.
    x0 = floor_to(x0, step);
    y0 = floor_to(y0, step);
    // The far edges are exclusive. With a step of 32, x from 40 to 70 becomes 32 to 96, which is
    // two columns.
    x1 = floor_to(x1, step) + step;
    y1 = floor_to(y1, step) + step;
    block.columns = (x1 - x0) / TILE;
    block.rows = (y1 - y0) / TILE;
    block.tiles.assign(static_cast<size_t>(block.columns) * block.rows, 0);
    for (i32 r = 0; r < block.rows; ++r)
        for (i32 c = 0; c < block.columns; ++c)
            block.tiles[r * block.columns + c] = static_cast<u16>(ed_tile_at_map_point(x0 + c * TILE, y0 + r * TILE));
}

void ed_paste_map_block(i32 x, i32 y) {
    if (block.tiles.empty() || refused_while_animating() || !have_map()) return;
    i32 x0 = 0, y0 = 0;
    block_corner(x, y, &x0, &y0);
    // The position packs row and column into one number: with 40 columns, row 2 and column 5 give
    // 85, and 85 % 40 and 85 / 40 give them back. The list is made first so that the last stamp
    // inside the map can be the final one.
    std::vector<std::pair<i32, i32>> in_map;  // entry, tile position
    const i32 columns = map_width_cells * SIDE, rows = map_height_cells * SIDE;
    for (i32 i = 0; i < static_cast<i32>(block.tiles.size()); ++i) {
        const i32 column = x0 / TILE + i % block.columns, row = y0 / TILE + i / block.columns;
        if (column >= 0 && row >= 0 && column < columns && row < rows) in_map.push_back({i, row * columns + column});
    }
    const i32 saved_cursor = current_cursor_kind;
    // The final stamp cuts the whole map into sectors again, which can take a while.
    current_cursor_kind = CURSOR_WAIT;
    for (size_t k = 0; k < in_map.size(); ++k)
        ed_stamp_map_tile(block.tiles[in_map[k].first], in_map[k].second % columns, in_map[k].second / columns,
                          k + 1 == in_map.size());
    current_cursor_kind = saved_cursor;
}

i32 ed_map_block_held() { return block.tiles.empty() ? 0 : 1; }

void ed_copy_paste_map_block() {
    if (map_editor_animating || !have_map()) return;
    const i32 wx = world_x_of(mouse_x), wy = world_y_of(mouse_y);
    const bool in_view = mouse_in_map_view();
    // With a block held, the function draws it under the mouse. Tab with the left button pastes it
    // and the right button drops it. Pasting keeps the block, so it can be placed several times.
    if (!block.tiles.empty()) {
        i32 x0 = 0, y0 = 0;
        block_corner(wx, wy, &x0, &y0);
        const i32 size = static_cast<i32>(static_cast<f32>(TILE) * view_zoom());
        const Clip view = map_view();
        for (i32 i = 0; i < static_cast<i32>(block.tiles.size()); ++i) {
            const u16 t = block.tiles[i];
            if (t == 0 || t == BLOCK_SKIPPED) continue;
            draw_tile_in(t & TILE_INDEX_MASK, screen_x_of(x0 + (i % block.columns) * TILE),
                         screen_y_of(y0 + (i / block.columns) * TILE), size, view);
        }
        if (!in_view) return;
        if ((mouse_buttons_pressed & MOUSE_LEFT) && plat_key_down(VK_TAB)) ed_paste_map_block(wx, wy);
        else if (mouse_buttons_pressed & MOUSE_RIGHT) block.tiles.clear();
        return;
    }
    // The outline is drawn before the click is looked at, and also while the mouse is outside the
    // view; only clicks need to be inside it.
    if (block.selecting) {
        ed_draw_map_line(block.start_x, block.start_y, wx, block.start_y);
        ed_draw_map_line(wx, block.start_y, wx, wy);
        ed_draw_map_line(wx, wy, block.start_x, wy);
        ed_draw_map_line(block.start_x, wy, block.start_x, block.start_y);
    }
    if (!in_view || !(mouse_buttons_pressed & MOUSE_LEFT)) return;
    if (!block.selecting) {
        block.selecting = true;
        block.start_x = wx;
        block.start_y = wy;
        return;
    }
    block.selecting = false;
    ed_copy_map_block(block.start_x, block.start_y, wx, wy);
}

// --- Marks and links --------------------------------------------------------------------

void ed_remember_sector() { ed_remembered_sector = map_editor.current_sector; }

void ed_link_tiles_from_remembered() {
    const u16* from = sector_tiles(ed_remembered_sector);
    const u16* tiles = sector_tiles(map_editor.current_sector);
    if (!from || !tiles) return;
    // Tiles are paired by their cell in the two sectors. The link is stored in the tile record, so
    // it applies wherever that tile is used, and if a tile occurs several times in the sector the
    // last cell decides.
    for (i32 i = 0; i < MAP_SECTOR_TILES; ++i) {
        const i32 t = tiles[i] & TILE_INDEX_MASK;
        if (t == 0 || from[i] == 0 || !tile_valid(t)) continue;
        TerrainTile& tile = terrain_tile_table[t];
        // The upper byte takes the animate-on-destroy value, while the lower byte keeps what it
        // held.
        tile.level = static_cast<u16>((TILE_ANIMATE_ON_DESTROY << 8) | (tile.level & 0xFF));
        tile.next_tile = static_cast<u16>((tile.next_tile & TILE_MARKED) | (from[i] & TILE_NEXT_INDEX));
    }
    map_file_saved_flags[MAP_FILE_TILES] = 0;
}

void ed_clear_tile_links() {
    const u16* tiles = sector_tiles(map_editor.current_sector);
    if (!tiles) return;
    for (i32 i = 0; i < MAP_SECTOR_TILES; ++i) {
        const i32 t = tiles[i] & TILE_INDEX_MASK;
        if (t == 0 || !tile_valid(t)) continue;
        TerrainTile& tile = terrain_tile_table[t];
        // Undoes what linking wrote: the upper byte and the link go, the lower byte and the mark
        // stay.
        tile.level &= 0x00FF;
        tile.next_tile &= TILE_MARKED;
    }
    map_file_saved_flags[MAP_FILE_TILES] = 0;
}

void ed_clear_all_marks() {
    // Keeps the link bits and drops the mark in every tile, not just those of the current sector.
    for (i32 t = 0; terrain_tile_table && t < terrain_tile_count; ++t) terrain_tile_table[t].next_tile &= TILE_NEXT_INDEX;
    map_editor.last_sector_shown = 0xFFFF;
}

void ed_mark_sector_tiles() {
    const u16* tiles = sector_tiles(map_editor.current_sector);
    if (!tiles) return;
    // The mark belongs to the tile, so it also shows in other sectors that use the same tile.
    for (i32 i = 0; i < MAP_SECTOR_TILES; ++i)
        if (tile_valid(tiles[i] & TILE_INDEX_MASK)) terrain_tile_table[tiles[i] & TILE_INDEX_MASK].next_tile |= TILE_MARKED;
    map_editor.last_sector_shown = 0xFFFF;
}

void ed_mark_tile_under_mouse() {
    i32 column = 0, row = 0;
    const u16* tiles = sector_tiles(map_editor.current_sector);
    if (!tiles || !mouse_sector_cell(&column, &row)) return;
    const i32 t = tiles[row * SIDE + column] & TILE_INDEX_MASK;
    if (!tile_valid(t)) return;
    // A press turns the mark over; dragging on marks every tile passed.
    if (mouse_buttons_pressed & MOUSE_RIGHT) terrain_tile_table[t].next_tile ^= TILE_MARKED;
    else if (mouse_buttons_held & MOUSE_RIGHT) terrain_tile_table[t].next_tile |= TILE_MARKED;
    map_editor.last_sector_shown = 0xFFFF;
}

void ed_set_next_tile_under_mouse() {
    i32 column = 0, row = 0;
    const u16* tiles = sector_tiles(map_editor.current_sector);
    if (!map_editor.tile_panel || !tiles || !tile_valid(editor_current_tile) || !mouse_sector_cell(&column, &row)) return;
    TerrainTile& tile = terrain_tile_table[editor_current_tile];
    // Sets the link alone; the level word, which ed_link_tiles_from_remembered also changes, stays
    // as it is.
    tile.next_tile = static_cast<u16>((tile.next_tile & TILE_MARKED) | (tiles[row * SIDE + column] & TILE_NEXT_INDEX));
    map_file_saved_flags[MAP_FILE_TILES] = 0;
}

// --- Crop -------------------------------------------------------------------------------

void ed_set_crop_lines(i32 x, i32 y) {
    crop_lines_from_map();
    const i32 width = map_width_cells * MAP_CELL_SIZE, height = map_height_cells * MAP_CELL_SIZE;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    // The click moves whichever line is nearer. With lines at 100 and 500 the middle is 300, so
    // 200 moves the left line and 300 the right one. Top and bottom follow the same rule.
    if (x > width) ed_crop_lines[1] = width - 1;
    else if (x < (ed_crop_lines[0] + ed_crop_lines[1]) / 2) ed_crop_lines[0] = x;
    else ed_crop_lines[1] = x;
    if (y > height) ed_crop_lines[3] = height - 1;
    else if (y < (ed_crop_lines[2] + ed_crop_lines[3]) / 2) ed_crop_lines[2] = y;
    else ed_crop_lines[3] = y;
    crop_lines_to_map();
    ed_request_redraw();
}

void ed_crop_map() {
    crop_lines_from_map();
    const i32 left = ed_crop_lines[0], right = ed_crop_lines[1], top = ed_crop_lines[2], bottom = ed_crop_lines[3];
    // A rectangle that is empty or starts off the map keeps the map as it is.
    if (!have_map() || right < left || bottom < top || left < 0 || top < 0 ||
        left >= map_width_cells * MAP_CELL_SIZE || top >= map_height_cells * MAP_CELL_SIZE)
        return;
    const i32 cx0 = left / MAP_CELL_SIZE, cy0 = top / MAP_CELL_SIZE;
    i32 columns = (right - left) / MAP_CELL_SIZE + 1, rows = (bottom - top) / MAP_CELL_SIZE + 1;
    // A right or bottom line beyond the map is cut back to the last cell, so the copies below stay
    // inside the old grid.
    if (columns > map_width_cells - cx0) columns = map_width_cells - cx0;
    if (rows > map_height_cells - cy0) rows = map_height_cells - cy0;

    // Cells and heights are cut together, so each height stays under its cell.
    const i32 old_height_columns = map_width_cells * SIDE;
    // Both copies are taken before map_set_size, while the old grid and the old row length still
    // apply. Heights have one value per tile, hence MAP_SECTOR_TILES for each cell.
    std::vector<i32> cells(static_cast<size_t>(columns) * rows);
    std::vector<i8> heights(static_cast<size_t>(columns) * rows * MAP_SECTOR_TILES);
    for (i32 r = 0; r < rows; ++r)
        for (i32 c = 0; c < columns; ++c) cells[r * columns + c] = map_cell_grid[(cy0 + r) * map_width_cells + cx0 + c];
    for (i32 r = 0; r < rows * SIDE; ++r)
        std::memcpy(heights.data() + static_cast<size_t>(r) * columns * SIDE,
                    height_map + static_cast<i64>(cy0 * SIDE + r) * old_height_columns + cx0 * SIDE,
                    static_cast<size_t>(columns) * SIDE);
    map_set_size(columns, rows);
    // Checked again because the resize may have left no map to copy into.
    if (!have_map()) return;
    std::memcpy(map_cell_grid, cells.data(), cells.size() * sizeof(i32));
    std::memcpy(height_map, heights.data(), heights.size());
    map_heights_written();

    // The cut starts at a whole cell, so objects shift by the cell's corner and not by the crop
    // line itself.
    const f32 dx = static_cast<f32>(cx0 * MAP_CELL_SIZE), dy = static_cast<f32>(cy0 * MAP_CELL_SIZE);
    const f32 width = static_cast<f32>(columns * MAP_CELL_SIZE), height = static_cast<f32>(rows * MAP_CELL_SIZE);
    const i32 count = static_object_count < OBJ_TABLE_ROWS ? static_object_count : OBJ_TABLE_ROWS;
    for (i32 i = count - 1; i >= 0; --i) {
        PlacementRecord& l = lodgement_table[i];
        l.x -= dx;
        l.y -= dy;
        if (i < object_count) {
            placement_table[i].x -= dx;
            placement_table[i].y -= dy;
        }
        // Tested after the shift, in the new map's coordinates: a lodgement that stood 50 pixels
        // left of the cut now has x -50 and goes, together with its static row.
        if (l.x < 0 || l.y < 0 || l.x >= width || l.y >= height) {
            obj_remove_static_row(i);
            obj_remove_lodgement(i);
        }
    }
    lodgements_changed = 1;
    map_editor.selected_lodgement = -1;
    // The lines now enclose the whole new map. Right and bottom name the last pixel, hence the -1.
    ed_crop_lines[0] = 0;
    ed_crop_lines[2] = 0;
    ed_crop_lines[1] = columns * MAP_CELL_SIZE - 1;
    ed_crop_lines[3] = rows * MAP_CELL_SIZE - 1;
    crop_lines_to_map();
    map_file_saved_flags[MAP_FILE_CELLS] = 0;
    map_file_saved_flags[MAP_FILE_LODGEMENTS] = 0;
    ed_request_redraw();
}

void ed_draw_crop_rectangle() {
    crop_lines_from_map();
    const i32 x0 = screen_x_of(ed_crop_lines[0]), x1 = screen_x_of(ed_crop_lines[1]);
    const i32 y0 = screen_y_of(ed_crop_lines[2]), y1 = screen_y_of(ed_crop_lines[3]);
    const Clip view = map_view();
    // Dashed: the second half of every ten pixels.
    for (i32 x = x0; x <= x1; ++x)
        if ((x - x0) % 10 >= 5) {
            put(view, x, y0, EDITOR_RED);
            put(view, x, y1, EDITOR_RED);
        }
    for (i32 y = y0; y <= y1; ++y)
        if ((y - y0) % 10 >= 5) {
            put(view, x0, y, EDITOR_RED);
            put(view, x1, y, EDITOR_RED);
        }
}

void ed_draw_map_line(i32 x0, i32 y0, i32 x1, i32 y1) {
    i64 ax = screen_x_of(x0), ay = screen_y_of(y0);
    const i64 bx = screen_x_of(x1), by = screen_y_of(y1);
    const Clip view = map_view();
    const i64 dx = bx > ax ? bx - ax : ax - bx, dy = by > ay ? by - ay : ay - by;
    const i64 sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    // Bresenham's line in 64 bits. From (0, 0) to (3, 1) err starts at 2 and the pixels are (0,
    // 0), (1, 0), (2, 1) and (3, 1).
    i64 err = dx - dy;
    // Long lines far off the view are walked only as far as they must be.
    for (i64 steps = 0; steps <= dx + dy; ++steps) {
        put(view, ax, ay, EDITOR_RED);
        if (ax == bx && ay == by) break;
        const i64 e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            ax += sx;
        }
        if (e2 < dx) {
            err += dx;
            ay += sy;
        }
    }
    // Three more pixels make the line's end a 2 by 2 dot.
    put(view, bx + 1, by, EDITOR_RED);
    put(view, bx, by + 1, EDITOR_RED);
    put(view, bx + 1, by + 1, EDITOR_RED);
}

// --- Height map -------------------------------------------------------------------------

namespace {

// How deep ed_change_height has called itself. At 0 the call comes from outside and sets the first
// square, from which the spread is measured.
i32 height_depth = 0;
i32 height_first_column = 0, height_first_row = 0;
i32 height_remembered = 0;

i8* height_at(i32 column, i32 row) {
    if (!height_map || !have_map() || column < 0 || row < 0 || column >= map_width_cells * SIDE ||
        row >= map_height_cells * SIDE)
        return nullptr;
    // One signed byte per tile of the map, row by row. The pointer is good until the map is
    // resized.
    return height_map + static_cast<i64>(row) * map_width_cells * SIDE + column;
}

void heights_changed() {
    map_heights_written();
    map_file_saved_flags[MAP_FILE_CELLS] = 0;
    ed_request_redraw();
}

}  // namespace

void ed_change_height(i32 column, i32 row, i32 step) {
    i8* square = height_at(column, row);
    if (!square) return;
    // Clamped to the range of a signed byte, which would otherwise wrap from 127 to -128.
    const i32 h = clamp_i(*square + step, -128, 127);
    *square = static_cast<i8>(h);
    heights_changed();
    if (height_depth == 0) {
        height_first_column = column;
        height_first_row = row;
    } else {
        const i32 dx = column - height_first_column, dy = row - height_first_row;
        const i32 distance = static_cast<i32>(std::sqrt(static_cast<f64>(dx * dx + dy * dy)));
        // Limits the spread by the height reached: at 64 squares four or more away from the first
        // one still change but pass nothing on. Returning here comes before the depth is raised,
        // so the counter stays balanced.
        if (distance >= h / 16) return;
    }
    static constexpr i32 NEIGHBOURS[8][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    ++height_depth;
    for (const auto& n : NEIGHBOURS) {
        const i8* neighbour = height_at(column + n[0], row + n[1]);
        if (!neighbour) continue;
        // Read again for every neighbour, because the spread may have come back and changed this
        // square in the meantime.
        const i32 changed = *height_at(column, row);
        // Neighbours may differ by up to 16 before they are pulled along. Raising a square to 50
        // next to one at 33 leaves a gap of 17, so the neighbour goes up to 34.
        if ((step > 0 && changed - *neighbour > 16) || (step < 0 && *neighbour - changed > 16))
            ed_change_height(column + n[0], row + n[1], step);
    }
    --height_depth;
}

void ed_height_mode_input() {
    // Acts on held buttons, so the height keeps changing for as long as one is down.
    if (!mouse_in_map_view() || !mouse_buttons_held) return;
    const i32 column = world_x_of(mouse_x) / TILE, row = world_y_of(mouse_y) / TILE;
    i8* square = height_at(column, row);
    if (!square) return;
    const bool alt = plat_key_down(VK_MENU) != 0, ctrl = plat_key_down(VK_CONTROL) != 0;
    if (mouse_buttons_held & MOUSE_LEFT) {
        // Stops at the top, since the plain increment under Alt has no clamp of its own.
        if (*square == 127) return;
        if (alt) {
            ++*square;
            heights_changed();
        } else if (ctrl) {
            // With Ctrl the press samples the square's height, and dragging on paints that height
            // over the squares passed. Alt changes one square without pulling its neighbours; with
            // neither key the change spreads.
            if (mouse_buttons_pressed & MOUSE_LEFT) height_remembered = *square;
            *square = static_cast<i8>(height_remembered);
            heights_changed();
        } else {
            ed_change_height(column, row, 1);
        }
        height_remembered = *square;
    } else if (mouse_buttons_held & MOUSE_RIGHT) {
        // The lowest height reached from here by Alt is -127: a square at -126 still goes down
        // one, and the next call stops.
        if (*square < -126) return;
        if (alt) {
            --*square;
            heights_changed();
        } else {
            ed_change_height(column, row, -1);
        }
    }
}
