// The painted terrain: classes and heights straight from the tile library,
// reached from a world point through the cell grid and the sectors.
#include "map/terrain_classes.h"

#include "map/terrain.h"
#include "map/terrain_query_internal.h"

const i32 terrain_category_table[TERRAIN_CLASS_COUNT] = {
    TERRAIN_CAT_NONE,  TERRAIN_CAT_BLOCKED, TERRAIN_CAT_LAND,  TERRAIN_CAT_LAND,
    TERRAIN_CAT_LAND,  TERRAIN_CAT_LAND,    TERRAIN_CAT_LAND,  TERRAIN_CAT_LAND,
    TERRAIN_CAT_LAND,  TERRAIN_CAT_WATER,   TERRAIN_CAT_WATER, TERRAIN_CAT_WATER,
    TERRAIN_CAT_WATER, TERRAIN_CAT_LAND,    TERRAIN_CAT_LAND,  TERRAIN_CAT_CLIFF,
};

namespace {
const char* const TERRAIN_CLASS_NAMES[TERRAIN_CLASS_COUNT] = {
    "Passable",  "Non Passable", "Air Passable", "Road",  "Ice Pack",  "Rocks",     "Hard Dirt", "Soft Dirt",
    "Soft Sand", "Ocean Beach",  "Ocean",        "River", "Stream",    "Hard Snow", "Soft Snow", "Cliff"};
}  // namespace

const char* terrain_class_name(i32 terrain_class) {
    return terrain_class >= 0 && terrain_class < TERRAIN_CLASS_COUNT ? TERRAIN_CLASS_NAMES[terrain_class] : "";
}

void terrain_tile_classes_at(i32 x, i32 y, i32 outside, i32* c0, i32* c1) {
    i32 low = outside, high = outside;
    if (terrain_point_on_map(x, y)) {
        const u16* word = terrain_sector_word_at(map_cell_grid, x, y);
        if (const TerrainTile* t = word ? terrain_tile_of(*word) : nullptr) {
            low = terrain_reported_class(t->class_word & TILE_CLASS_LOW);
            high = terrain_reported_class((t->class_word & TILE_CLASS_HIGH) >> TILE_CLASS_HIGH_SHIFT);
            if (high == 0) high = low;
        }
    }
    if (c0) *c0 = low;
    if (c1) *c1 = high;
}

void map_tile_classes_at(i32 x, i32 y, i32* c0, i32* c1) {
    terrain_tile_classes_at(x, y, terrain_outside_is_nopass ? TERRAIN_NOPASS : TERRAIN_PASSABLE, c0, c1);
}

namespace {

// Set while every height of the map is 0 (or there is no height map).
bool heights_flat = true;

bool heights_all_zero() {
    if (!height_map || map_width_cells <= 0 || map_height_cells <= 0) return true;
    const i64 n = static_cast<i64>(map_width_cells) * map_height_cells * MAP_SECTOR_TILES;
    for (i64 i = 0; i < n; ++i)
        if (height_map[i] != 0) return false;
    return true;
}

}  // namespace

void map_heights_written() { heights_flat = heights_all_zero(); }

bool map_heights_flat_current() { return heights_flat == heights_all_zero(); }

i8 map_height_at(i32 x, i32 y) {
    if (heights_flat || !height_map || map_width_cells <= 0 || map_height_cells <= 0) return 0;
    // The nearest tile corner: a point in the second half of a tile reads the next one.
    const i64 tx = x / MAP_TILE_SIZE + (x % MAP_TILE_SIZE >= MAP_TILE_SIZE / 2 ? 1 : 0);
    const i64 ty = y / MAP_TILE_SIZE + (y % MAP_TILE_SIZE >= MAP_TILE_SIZE / 2 ? 1 : 0);
    const i64 w = static_cast<i64>(map_width_cells) * MAP_SECTOR_SIDE;
    const i64 h = static_cast<i64>(map_height_cells) * MAP_SECTOR_SIDE;
    if (tx < 0 || ty < 0 || tx >= w || ty >= h) return 0;
    return height_map[ty * w + tx];
}
