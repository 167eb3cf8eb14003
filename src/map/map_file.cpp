// The cell grid file (".map") and the height map beside it (".hmp").
#include <cstdio>
#include <cstring>
#include <vector>

#include "map/map_project.h"
#include "map/path_store.h"
#include "map/sector_files_internal.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "platform/files.h"
#include "platform/startup.h"
#include "sim/objects.h"

i32 map_crop_rect[4];
char map_cell_file_name[MAP_FILE_NAME_SIZE];

namespace {

// Beyond this a side in world units no longer fits an i32.
constexpr i64 MAP_SIDE_CELLS_MAX = 0x7FFFFFFF / MAP_CELL_SIZE;

void set_whole_map_crop() {
    map_crop_rect[0] = 0;
    map_crop_rect[1] = 0;
    map_crop_rect[2] = map_width_cells * MAP_CELL_SIZE;
    map_crop_rect[3] = map_height_cells * MAP_CELL_SIZE;
}

// Checks the header against the bytes present; the grid must be all there.
bool grid_size_ok(const char* path, const std::vector<u8>& bytes, i32* w, i32* h) {
    const char* why = map_grid_size_fault(bytes, w, h);
    if (why) map_file_refuse(path, why);
    return !why;
}

// Older files carry the lodgement records after the grid instead of the
// crop rectangle.
void read_old_lodgements(const char* path, const std::vector<u8>& bytes, i64 grid_end) {
    if (!map_grid_has_old_lodgements(bytes, grid_end)) return;
    const size_t count = map_old_lodgement_count(bytes, grid_end);
    std::memset(lodgement_table, 0, sizeof lodgement_table);
    map_take_lodgement_records(path, bytes.data() + grid_end, count);
    char name[MAP_FILE_NAME_SIZE];
    if (map_path_with_extension(path, ".LOD", name, sizeof name)) map_file_remember(map_lodgement_file_name, name);
}

void read_height_map(const char* path) {
    char name[MAP_FILE_NAME_SIZE];
    if (!height_map || !map_path_with_extension(path, ".hmp", name, sizeof name)) return;
    const u32 n = static_cast<u32>(map_width_cells) * static_cast<u32>(map_height_cells) * MAP_SECTOR_TILES;
    // A short file fills what it holds; a long one no more than the map.
    if (plat_data_file_size(name) > 0) {
        plat_read_data_file_head(name, height_map, n);
        map_heights_written();
    } else if (plat_data_file_exists(name))
        map_file_refuse(name, "The File Is Empty.");
}

}  // namespace

i32 map_path_with_extension(const char* path, const char* ext, char* out, i32 out_size) {
    const char* dot = std::strchr(path, '.');
    const size_t stem = dot ? static_cast<size_t>(dot - path) : std::strlen(path);
    if (stem + std::strlen(ext) + 1 > static_cast<size_t>(out_size)) {
        out[0] = '\0';
        return 0;
    }
    std::memcpy(out, path, stem);
    std::strcpy(out + stem, ext);
    return 1;
}

const char* map_grid_size_fault(const std::vector<u8>& bytes, i32* w, i32* h) {
    if (bytes.size() < MAP_FILE_HEADER_SIZE) return "The File Is Shorter Than Its Header.";
    const i64 fw = map_file_i32(bytes.data());
    const i64 fh = map_file_i32(bytes.data() + 4);
    if (fw < 1 || fh < 1 || fw > MAP_SIDE_CELLS_MAX || fh > MAP_SIDE_CELLS_MAX ||
        fw * fh * MAP_SECTOR_TILES > 0x7FFFFFFF)
        return "Its Header Gives A Size No Map Can Have.";
    if (static_cast<i64>(bytes.size()) - MAP_FILE_HEADER_SIZE < fw * fh * 4) return "The File Ends Inside The Grid.";
    *w = static_cast<i32>(fw);
    *h = static_cast<i32>(fh);
    return nullptr;
}

bool map_grid_has_old_lodgements(const std::vector<u8>& bytes, i64 grid_end) {
    // The format counts the 8 header bytes in.
    return static_cast<i64>(bytes.size()) - grid_end + MAP_FILE_HEADER_SIZE > PLACEMENT_RECORD_SIZE;
}

size_t map_old_lodgement_count(const std::vector<u8>& bytes, i64 grid_end) {
    const i64 after_grid = static_cast<i64>(bytes.size()) - grid_end;
    if (after_grid + MAP_FILE_HEADER_SIZE <= PLACEMENT_RECORD_SIZE) return 0;
    // Only whole records that are really there are taken.
    i64 count = (after_grid + MAP_FILE_HEADER_SIZE) / PLACEMENT_RECORD_SIZE;
    if (count > after_grid / PLACEMENT_RECORD_SIZE) count = after_grid / PLACEMENT_RECORD_SIZE;
    return static_cast<size_t>(count);
}

void map_load_cell_grid(const char* path) {
    // The new grid is allocated afresh, whatever size the old one had.
    map_cell_grid_allocated = 0;
    // Stored paths were found on the old cells; none outlives them.
    path_free_all();
    map_file_remember(map_cell_file_name, path);
    std::vector<u8> bytes;
    i32 w = 0, h = 0;
    const bool present = map_file_read(path, bytes);
    if (!present && path && path[0] && plat_data_file_exists(path)) map_file_refuse(path, "The File Is Empty.");
    if (!present || !grid_size_ok(path, bytes, &w, &h)) {
        map_set_size(0, 0);
        set_whole_map_crop();
        map_file_saved_flags[MAP_FILE_CELLS] = 1;
        return;
    }
    map_set_size(w, h);
    const i64 cells = static_cast<i64>(w) * h;
    for (i64 i = 0; i < cells; ++i) {
        i32 s = map_file_i32(bytes.data() + MAP_FILE_HEADER_SIZE + i * 4);
        if (map_merge_mode) {
            // A cell names a record of the sector file just read; one the
            // file did not have, or that found no room, shows no terrain.
            s = (s >= 0 && s < SECTOR_REMAP_SIZE && sector_remap_table[s] >= 0) ? sector_remap_table[s] : 0;
        }
        map_cell_grid[i] = s;
    }
    set_whole_map_crop();
    read_old_lodgements(path, bytes, MAP_FILE_HEADER_SIZE + cells * 4);
    read_height_map(path);
    map_file_saved_flags[MAP_FILE_CELLS] = 1;
}

i32 map_write_cell_grid(const char* path) {
    if (!map_cell_grid || map_width_cells <= 0 || map_height_cells <= 0) return 0;
    const i64 cells = static_cast<i64>(map_width_cells) * map_height_cells;
    std::vector<u8> bytes(static_cast<size_t>(MAP_FILE_HEADER_SIZE + cells * 4 + MAP_FILE_CROP_SIZE));
    u8* p = bytes.data();
    map_file_put_i32(p, map_width_cells);
    map_file_put_i32(p + 4, map_height_cells);
    p += MAP_FILE_HEADER_SIZE;
    for (i64 i = 0; i < cells; ++i, p += 4) map_file_put_i32(p, map_cell_grid[i]);
    for (i32 i = 0; i < 4; ++i) map_file_put_i32(p + i * 4, map_crop_rect[i]);
    if (!map_file_write(path, bytes)) return 0;
    map_file_remember(map_cell_file_name, path);
    map_file_saved_flags[MAP_FILE_CELLS] = 1;
    return 1;
}

i32 map_write_height_map(const char* path) {
    if (!height_map || map_width_cells <= 0 || map_height_cells <= 0) return 0;
    const size_t n = static_cast<size_t>(map_width_cells) * static_cast<size_t>(map_height_cells) * MAP_SECTOR_TILES;
    const u8* heights = reinterpret_cast<const u8*>(height_map);
    return map_file_write(path, std::vector<u8>(heights, heights + n)) ? 1 : 0;
}

void map_save_cell_grid(const char* path) {
    if (!map_write_cell_grid(path)) return;
    if (!plat_ask_yes_no("Save New Height Map?")) return;
    char name[MAP_FILE_NAME_SIZE];
    if (map_path_with_extension(path, ".hmp", name, sizeof name)) map_write_height_map(name);
}
