// Sector file reader: any bytes load within the sector table, plainly and
// merged through a tile remap, and what loaded can be written back.
#include "map_files_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_map_files_setup();
    fuzz_map_files_reset();
    const std::string name = fuzz_put("maps\\f.oct", data, size);
    map_load_sector_file(name.c_str());
    map_save_sector_file("data\\maps\\out.oct");

    for (i32 k = 0; k < TILE_REMAP_SIZE; ++k) tile_remap_table[k] = k % 7;
    map_merge_mode = 1;
    map_load_sector_file(name.c_str());
    map_merge_mode = 0;
    map_reset_terrain_store();
    return 0;
}
