// The cell grid, the height map, the sectors and the store's bookkeeping.
#include "map/terrain.h"

#include <cstring>

#include "map/editor_state.h"
#include "map/terrain_classes.h"
#include "platform/memory.h"

// Keeps the map's size, its grids and its sector records, and hands out storage for them. Adding a
// sector picks an index, then binds that index's block of a fixed pool to its record, so tile data
// needs no allocation of its own. Resizing replaces both grids together and carries the cell
// values over. Changes here clear the saved flag of the file kinds they touch and, for size,
// backup and restore, mark the view as changed. Resetting the store returns all of this to the
// state with no map.
i32* map_cell_grid = nullptr;
i32 map_width_cells = 0;
i32 map_height_cells = 0;
i32 map_cell_grid_allocated = 0;
i8* height_map = nullptr;

// Block i belongs to sector i for good; a record's tiles pointer is either its own block or null,
// and null marks a sector without tile data.
u16 sector_tile_pool[MAP_SECTOR_MAX][MAP_SECTOR_TILES];
MapSector* map_sector_table = nullptr;
i32 map_sector_count = 0;
u16* sector_backup_buffer = nullptr;

i32 map_file_saved_flags[MAP_FILE_KINDS] = {};
i32 map_view_changed = 0;
i32 editor_redraw_mask = 0;
u16 terrain_class_palette[32];

namespace {

// Sectors the backup buffer holds, so a restore after sectors were added or
// dropped copies no more than was taken.
i32 backup_sector_count = 0;

// The class view's colours: 16 for unmasked pixels, then 16 darker ones for
// pixels the cache layer takes.
constexpr u8 CLASS_COLOURS[32][3] = {
    {33, 255, 33},  {206, 0, 0},    {33, 255, 115}, {90, 107, 123},  {123, 82, 32},   {107, 115, 107},
    {189, 123, 74}, {255, 222, 156}, {206, 214, 132}, {181, 173, 148}, {74, 107, 198},  {57, 148, 156},
    {0, 198, 255},  {255, 255, 255}, {0, 239, 231},  {247, 132, 66},  {0, 132, 0},     {132, 0, 0},
    {0, 132, 41},   {41, 57, 74},    {74, 41, 74},    {57, 66, 57},    {123, 74, 33},   {173, 148, 99},
    {132, 140, 74}, {115, 115, 90},  {33, 57, 123},   {16, 90, 99},    {0, 123, 173},   {173, 173, 173},
    {0, 156, 148},  {165, 74, 24},
};

}  // namespace

// Packs each colour as 5 bits a channel, red highest: {33, 255, 33} becomes 4, 31, 4 and so
// 0x13E4.
void map_build_class_palette() {
    for (i32 i = 0; i < 32; ++i) {
        const u8* c = CLASS_COLOURS[i];
        terrain_class_palette[i] =
            static_cast<u16>(((c[0] >> 3) << 10) | ((c[1] >> 3) << 5) | (c[2] >> 3));
    }
}

namespace {

// Leaves the width and height alone, so each caller must set them afterwards.
void free_grid() {
    plat_free_ptr(height_map);
    plat_free_ptr(map_cell_grid);
    map_cell_grid_allocated = 0;
}

// Heights and cells for w x h cells; the caller has checked that they fit.
void allocate_grid(i32 w, i32 h, i8** heights, i32** cells) {
    *heights = static_cast<i8*>(plat_alloc(w * h * MAP_SECTOR_TILES));
    *cells = static_cast<i32*>(plat_alloc(w * h * static_cast<i32>(sizeof(i32))));
}

void ask_redraw() {
    map_view_changed = 1;
    editor_redraw_mask = EDITOR_REDRAW_ALL;
}

bool has_tiles(i32 sector) { return map_sector_table[sector].tiles != nullptr; }

// Room for the full MAP_SECTOR_MAX records is taken at once, so adding sectors never moves the
// table. The records start unfilled; take_sector sets each one up.
void ensure_sector_table() {
    if (!map_sector_table)
        map_sector_table = static_cast<MapSector*>(plat_alloc(MAP_SECTOR_MAX * static_cast<i32>(sizeof(MapSector))));
}

// A new sector record at index, cleared, with its pool block or none.
i32 take_sector(i32 index, bool with_block) {
    // Index must be below MAP_SECTOR_MAX and at most the count: equal appends, lower reuses a
    // record. The pool block keeps whatever it held, so the caller fills it if that matters.
    if (index == map_sector_count) ++map_sector_count;
    MapSector& s = map_sector_table[index];
    s.tiles = with_block ? sector_tile_pool[index] : nullptr;
    std::memset(s.attributes, 0, sizeof s.attributes);
    map_file_saved_flags[MAP_FILE_SECTORS] = 0;
    return index;
}

// The first sector without tile data, else the next free index; -1 when full.
i32 free_or_new_sector() {
    // With 5 sectors of which number 2 has no tiles this gives 2; with none free it gives 5, and
    // take_sector then raises the count.
    for (i32 i = 0; i < map_sector_count; ++i)
        if (!has_tiles(i)) return i;
    return map_sector_count < MAP_SECTOR_MAX ? map_sector_count : -1;
}

}  // namespace

// --- Map size -----------------------------------------------------------------

void map_set_size(i32 w, i32 h) {
    map_build_class_palette();
    // A single zero side becomes 1, so 0 x 5 gives 1 x 5; past this point a zero side means no map
    // at all.
    if (w == 0 && h != 0) w = 1;
    if (h == 0 && w != 0) h = 1;
    // Heights take 100 bytes a cell and are sized in an i32: a size that
    // cannot be held, or a negative one, leaves no map rather than a wrapped one.
    if (w < 0 || h < 0 || static_cast<i64>(w) * h * MAP_SECTOR_TILES > 0x7FFFFFFF) w = h = 0;
    map_view_changed = 1;

    // A first map, or a size of 0 x 0, has nothing to carry over. Asking for the present size
    // again falls through both branches and keeps the grids as they are.
    if (!map_cell_grid_allocated || (w == 0 && h == 0)) {
        free_grid();
        if (w != 0 && h != 0) {
            allocate_grid(w, h, &height_map, &map_cell_grid);
            map_cell_grid_allocated = 1;
        }
        map_width_cells = w;
        map_height_cells = h;
    } else if (map_cell_grid && (w != map_width_cells || h != map_height_cells)) {
        i8* heights = nullptr;
        i32* cells = nullptr;
        allocate_grid(w, h, &heights, &cells);
        // Only the overlap survives, copied row by row because the row lengths differ: from 8 x 4
        // to 5 x 6, four rows of five cells are kept. Heights are not copied.
        const i32 rows = h < map_height_cells ? h : map_height_cells;
        const i32 columns = w < map_width_cells ? w : map_width_cells;
        for (i32 y = 0; y < rows; ++y)
            std::memcpy(cells + y * w, map_cell_grid + y * map_width_cells, static_cast<size_t>(columns) * sizeof(i32));
        free_grid();
        height_map = heights;
        map_cell_grid = cells;
        map_cell_grid_allocated = 1;
        map_width_cells = w;
        map_height_cells = h;
    }

    if (editor_view_x > map_width_cells * MAP_CELL_SIZE) editor_view_x = 0;
    if (editor_view_y > map_height_cells * MAP_CELL_SIZE) editor_view_y = 0;
    // Comes after the new size and pointers are in place, also when the grids were kept.
    map_heights_written();
    map_file_saved_flags[MAP_FILE_CELLS] = 0;
    map_file_saved_flags[MAP_FILE_LODGEMENTS] = 0;
}

// --- Sectors -------------------------------------------------------------------

i32 map_add_sector(const u16* tiles) {
    if (!tiles) return map_add_sector_code(MAP_SECTOR_ZEROED);
    ensure_sector_table();
    // An identical sector is shared rather than added again. Attributes take no part in the
    // comparison, and the sector found keeps its own.
    for (i32 i = 0; i < map_sector_count; ++i)
        if (has_tiles(i) && std::memcmp(map_sector_table[i].tiles, tiles, MAP_SECTOR_TILES * sizeof(u16)) == 0)
            return i;
    const i32 index = free_or_new_sector();
    if (index < 0) return -1;
    take_sector(index, true);
    // The source may be this very pool block (an editor handing back a sector's own indices).
    std::memmove(map_sector_table[index].tiles, tiles, MAP_SECTOR_TILES * sizeof(u16));
    return index;
}

i32 map_add_sector_code(i32 code) {
    ensure_sector_table();
    // This code alone may fill a gap left by a sector without tiles, and it leaves the block's old
    // contents in place. Every other code appends, and one that is not MAP_SECTOR_ZEROED adds a
    // sector without tiles.
    if (code == MAP_SECTOR_KEEP_BLOCK) {
        const i32 index = free_or_new_sector();
        return index < 0 ? -1 : take_sector(index, true);
    }
    if (map_sector_count >= MAP_SECTOR_MAX) return -1;
    const i32 index = take_sector(map_sector_count, code == MAP_SECTOR_ZEROED);
    if (code == MAP_SECTOR_ZEROED) std::memset(map_sector_table[index].tiles, 0, MAP_SECTOR_TILES * sizeof(u16));
    return index;
}

void map_reset_sectors(i32 flag) {
    // The next add allocates a table only if the pointer is null, so this relies on plat_free_ptr
    // clearing it. The pool's contents stay.
    plat_free_ptr(map_sector_table);
    map_sector_count = 0;
    if (flag) map_add_sector_code(MAP_SECTOR_ZEROED);
}

void map_backup_sectors() {
    plat_free_ptr(sector_backup_buffer);
    backup_sector_count = 0;
    // Blocks are packed in index order without their indices: if sector 1 of 0..2 has no tiles,
    // sector 2 goes into the second block. Attributes are not saved.
    i32 with_tiles = 0;
    for (i32 i = 0; i < map_sector_count; ++i)
        if (has_tiles(i)) ++with_tiles;
    if (with_tiles > 0) {
        sector_backup_buffer =
            static_cast<u16*>(plat_alloc(with_tiles * MAP_SECTOR_TILES * static_cast<i32>(sizeof(u16))));
        u16* out = sector_backup_buffer;
        for (i32 i = 0; i < map_sector_count; ++i) {
            if (!has_tiles(i)) continue;
            std::memcpy(out, map_sector_table[i].tiles, MAP_SECTOR_TILES * sizeof(u16));
            out += MAP_SECTOR_TILES;
        }
        backup_sector_count = with_tiles;
    }
    ask_redraw();
}

void map_restore_sectors() {
    if (sector_backup_buffer) {
        const u16* in = sector_backup_buffer;
        i32 left = backup_sector_count;
        // Blocks are matched by order alone, so they return to their own sectors only while the
        // same sectors have tiles as at the backup.
        for (i32 i = 0; i < map_sector_count && left > 0; ++i) {
            if (!has_tiles(i)) continue;
            std::memcpy(map_sector_table[i].tiles, in, MAP_SECTOR_TILES * sizeof(u16));
            in += MAP_SECTOR_TILES;
            --left;
        }
        // A backup serves one restore; a second call only asks for a redraw.
        plat_free_ptr(sector_backup_buffer);
        backup_sector_count = 0;
    }
    ask_redraw();
}

// --- Whole store -----------------------------------------------------------------

void map_reset_terrain_store() {
    map_reset_tiles(0);
    map_reset_sectors(0);
    map_free_overlays();
    free_grid();
    map_width_cells = 0;
    map_height_cells = 0;
    map_heights_written();
    plat_free_ptr(sector_backup_buffer);
    backup_sector_count = 0;
    // Dropping the sector table leaves the pool filled, and MAP_SECTOR_KEEP_BLOCK would otherwise
    // bring back tiles of the previous map.
    std::memset(sector_tile_pool, 0, sizeof sector_tile_pool);
    std::memset(animated_sector_table, 0, sizeof animated_sector_table);
    tile_animation_last_step = 0;
    tile_add_new_forbidden = 0;
    std::memset(map_file_saved_flags, 0, sizeof map_file_saved_flags);
    map_view_changed = 0;
    editor_redraw_mask = 0;
}
