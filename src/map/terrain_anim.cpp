// Tile and overlay animation: ten steps a second at most, touching only the
// sectors known to hold a tile that steps.
#include <cstring>

#include "host/clock.h"
#include "map/editor_state.h"
#include "map/terrain.h"
#include "sim/objects.h"

u8 animated_sector_table[MAP_SECTOR_MAX];
u32 tile_animation_last_step = 0;

namespace {

// The tile a sector word names, or null for none and for an index past the library.
const TerrainTile* tile_of_word(u16 word) {
    const i32 index = word & TILE_INDEX_MASK;
    if (index == 0 || index >= terrain_tile_count || !terrain_tile_table) return nullptr;
    return &terrain_tile_table[index];
}

// Always steps in play; the editor's Animate switch steps every nonzero mode.
bool mode_steps(i32 mode) {
    return mode == TILE_ANIMATE_ALWAYS || (map_editor_animating && mode != TILE_ANIMATE_NEVER);
}

// The tile that replaces t at a step, 0 for none.
u16 replacement_of(const TerrainTile& t) {
    if (t.special_anim) return t.special_anim;
    if (mode_steps(tile_animate_mode(t))) return t.next_tile & TILE_NEXT_INDEX;
    return 0;
}

i32 sectors_in_table() {
    if (!map_sector_table) return 0;
    return map_sector_count < MAP_SECTOR_MAX ? map_sector_count : MAP_SECTOR_MAX;
}

void ask_redraw() {
    map_view_changed = 1;
    editor_redraw_mask = EDITOR_REDRAW_ALL;
}

void step_tiles() {
    const i32 sectors = sectors_in_table();
    for (i32 s = 0; s < sectors; ++s) {
        u16* tiles = map_sector_table[s].tiles;
        if (!tiles || (!animated_sector_table[s] && !map_editor_animating)) continue;
        for (i32 k = 0; k < MAP_SECTOR_TILES; ++k) {
            const TerrainTile* t = tile_of_word(tiles[k]);
            if (!t) continue;
            const u16 next = replacement_of(*t);
            if (!next) continue;
            tiles[k] = next & TILE_NEXT_INDEX;
            ask_redraw();
        }
    }
}

void step_overlays() {
    const i32 rows = static_object_count < OBJ_TABLE_ROWS ? static_object_count : OBJ_TABLE_ROWS;
    for (i32 r = 0; r < rows; ++r) {
        PlacementRecord& p = placement_table[r];
        if (p.graphic >= static_cast<u32>(map_overlay_count)) continue;
        const MapOverlay& o = map_overlay_table[p.graphic];
        const bool steps = o.animate_mode == TILE_ANIMATE_ON_DESTROY ||
                           (map_editor_animating &&
                            (o.animate_mode == TILE_ANIMATE_ALWAYS || o.animate_mode == TILE_ANIMATE_ON_COLLIDE));
        if (!steps) continue;
        // A next word that names no overlay would leave the object without a
        // picture (or, read as -1, mark its row free): such an overlay stays.
        const i32 next = o.next_overlay;
        if (next > 0 && next < map_overlay_count) p.graphic = static_cast<u32>(next);
        ask_redraw();
    }
}

}  // namespace

i32 map_mark_animated_sectors() {
    std::memset(animated_sector_table, 0, sizeof animated_sector_table);
    const i32 sectors = sectors_in_table();
    for (i32 s = 0; s < sectors; ++s) {
        const u16* tiles = map_sector_table[s].tiles;
        if (!tiles) continue;
        for (i32 k = 0; k < MAP_SECTOR_TILES && !animated_sector_table[s]; ++k) {
            const TerrainTile* t = tile_of_word(tiles[k]);
            if (!t) continue;
            if (t->special_anim || ((t->next_tile & TILE_NEXT_INDEX) && mode_steps(tile_animate_mode(*t))))
                animated_sector_table[s] = 1;
        }
    }
    return map_sector_count;
}

void map_animate_tiles() {
    const u32 now = host_tick_ms();
    if (now - tile_animation_last_step < TILE_ANIMATION_PERIOD_MS) return;
    tile_animation_last_step = now;
    step_tiles();
    step_overlays();
}
