// Chains of destructible tiles: a bridge hit anywhere falls along its whole
// length. The flood walks the eight neighbours of every tile it replaces with
// its own stack, so a long chain cannot run the program out of call stack.
#include <vector>

#include "map/passability.h"
#include "map/terrain.h"
#include "map/terrain_query.h"
#include "map/terrain_query_internal.h"
#include "map/waypoints.h"
#include "sim/blast.h"
#include "tools/editor_state.h"

i32 tile_destroy_group = 0;
i32 tile_destroy_bounds[4] = {0, 0, 0, 0};

namespace {

constexpr i32 BLAST_RADIUS = 24;
constexpr i32 BLAST_DAMAGE = 200;
// A group above this takes every destructible tile it meets with it.
constexpr i32 ANY_GROUP = 0x7FFF;

void grow_bounds(i32 x, i32 y) {
    if (x < tile_destroy_bounds[0]) tile_destroy_bounds[0] = x;
    if (y < tile_destroy_bounds[1]) tile_destroy_bounds[1] = y;
    if (x > tile_destroy_bounds[2]) tile_destroy_bounds[2] = x;
    if (y > tile_destroy_bounds[3]) tile_destroy_bounds[3] = y;
}

// The damaged tile that replaces a tile of the chain being destroyed, 0 when
// the tile does not belong to it.
u16 replacement_in_chain(u16 index) {
    if (index == 0) return 0;
    const TerrainTile* t = terrain_tile_of(index);
    if (!t || tile_animate_mode(*t) != TILE_ANIMATE_ON_DESTROY || t->link_group == 0) return 0;
    if (tile_destroy_group <= ANY_GROUP && t->link_group != tile_destroy_group) return 0;
    const u16 next = t->next_tile & TILE_NEXT_INDEX;
    return terrain_tile_of(next) ? next : 0;
}

// One tile of the flood: where it is and which of its nine neighbours
// (rows first) it looks at next.
struct FloodStep {
    i32 x, y;
    i32 neighbour;
};

}  // namespace

void map_flood_destroy_tiles(i32 x, i32 y, const i32* grid) {
    std::vector<FloodStep> stack;
    auto enter = [&](i32 cx, i32 cy) {
        path_remove_waypoint_at(cx >> 5, cy >> 5);
        grow_bounds(cx, cy);
        stack.push_back({cx, cy, 0});
    };
    enter(x, y);
    while (!stack.empty()) {
        FloodStep& top = stack.back();
        if (top.neighbour == 9) {
            stack.pop_back();
            continue;
        }
        const i32 k = top.neighbour++;
        const i32 px = top.x + (k % 3 - 1) * MAP_TILE_SIZE;
        const i32 py = top.y + (k / 3 - 1) * MAP_TILE_SIZE;
        u16* word = terrain_sector_word_at(grid, px, py);
        const u16 next = word ? replacement_in_chain(*word) : 0;
        if (!next) continue;
        wpn_blast_at_point(px, py, BLAST_RADIUS, BLAST_DAMAGE);
        *word = next;
        // The damaged tile never starts the same chain again, anywhere on the map.
        TerrainTile& damaged = terrain_tile_table[next];
        if (damaged.link_group == tile_destroy_group || tile_destroy_group > ANY_GROUP) damaged.link_group = 0;
        if (tile_destroy_group > 0) enter(px, py);
    }
}

void map_destroy_tiles_at(i32 x, i32 y) {
    const i64 w = static_cast<i64>(map_width_cells) * MAP_CELL_SIZE;
    const i64 h = static_cast<i64>(map_height_cells) * MAP_CELL_SIZE;
    tile_destroy_bounds[0] = static_cast<i32>(w > 0x7FFFFFFF ? 0x7FFFFFFF : w);
    tile_destroy_bounds[1] = static_cast<i32>(h > 0x7FFFFFFF ? 0x7FFFFFFF : h);
    tile_destroy_bounds[2] = tile_destroy_bounds[3] = 0;
    if (!terrain_point_on_map(x, y)) return;

    const u16* word = terrain_sector_word_at(map_cell_grid, x, y);
    const TerrainTile* t = word && *word ? terrain_tile_of(*word) : nullptr;
    if (t && tile_animate_mode(*t) == TILE_ANIMATE_ON_DESTROY && (t->next_tile & TILE_NEXT_INDEX) != 0)
        tile_destroy_group = t->link_group;

    const i32 cx = x - x % MAP_TILE_SIZE + MAP_TILE_SIZE / 2;
    const i32 cy = y - y % MAP_TILE_SIZE + MAP_TILE_SIZE / 2;
    if (tile_destroy_group == 0 || !terrain_point_on_map(cx, cy)) return;
    map_flood_destroy_tiles(cx, cy, map_cell_grid);

    if (mission_editor_active || map_editor_active) return;
    path_rebuild_rect(tile_destroy_bounds[0] - MAP_TILE_SIZE, tile_destroy_bounds[1] - MAP_TILE_SIZE,
                      tile_destroy_bounds[2] + MAP_TILE_SIZE, tile_destroy_bounds[3] + MAP_TILE_SIZE);
}
