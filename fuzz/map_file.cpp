// The cell grid reader on any bytes: a grid the header promises must be in
// the file, and whatever is read writes back and reads the same again.
#include <cstring>
#include <vector>

#include "map/map_project.h"
#include "map/terrain.h"
#include "map_files_fuzz.h"
#include "sim/objects.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    if (size > (1u << 20)) return 0;
    fuzz_map_files_setup();
    const std::string name = fuzz_put("f.map", data, size);
    // Every other input merges, so the sector remap is taken too.
    map_merge_mode = size & 1;
    for (i32 i = 0; i < SECTOR_REMAP_SIZE; ++i) sector_remap_table[i] = (i % 3 == 0) ? -1 : i / 2;
    map_load_cell_grid(name.c_str());
    map_merge_mode = 0;
    if (static_object_count < 0 || static_object_count > OBJ_TABLE_ROWS) std::abort();
    if (map_width_cells > 0) {
        const std::vector<i32> cells(map_cell_grid, map_cell_grid + static_cast<i64>(map_width_cells) * map_height_cells);
        const i32 w = map_width_cells, h = map_height_cells;
        if (!map_write_cell_grid("data\\g.map")) std::abort();
        map_load_cell_grid("data\\g.map");
        if (map_width_cells != w || map_height_cells != h) std::abort();
        if (std::memcmp(cells.data(), map_cell_grid, cells.size() * sizeof(i32)) != 0) std::abort();
    }
    map_reset_terrain_store();
    static_object_count = 0;
    return 0;
}
