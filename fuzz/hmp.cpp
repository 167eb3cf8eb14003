// The height map beside a cell grid: any length of file fills at most the map.
#include <vector>

#include "map/map_project.h"
#include "map/terrain.h"
#include "map_files_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    if (size < 2 || size > (1u << 20)) return 0;
    fuzz_map_files_setup();
    // The first two bytes size the map (1..16 cells a side); the rest is the height map.
    const u8 grid[] = {static_cast<u8>(data[0] % 16 + 1), 0, 0, 0, static_cast<u8>(data[1] % 16 + 1), 0, 0, 0};
    std::vector<u8> map(grid, grid + sizeof grid);
    map.resize(map.size() + static_cast<size_t>(grid[0]) * grid[4] * 4);
    fuzz_put("h.map", map.data(), map.size());
    fuzz_put("h.hmp", data + 2, size - 2);
    map_load_cell_grid("data\\h.map");
    if (!height_map) std::abort();
    const size_t n = static_cast<size_t>(map_width_cells) * map_height_cells * 100;
    volatile i8 last = height_map[n - 1];
    (void)last;
    map_reset_terrain_store();
    return 0;
}
