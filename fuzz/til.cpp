// Tile file reader: any bytes load within the library, plainly, merged into
// a loaded library, or through the reload that drops unused tiles.
#include "map_files_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_map_files_setup();
    fuzz_map_files_reset();
    // A library is tens of megabytes: each input takes one of the three ways
    // in, chosen by its first link word, whose next bit also says whether the
    // input serves as its own mask file.
    const u32 choice = size > 18 ? data[18] : 0;
    const std::string name = fuzz_put("maps\\f.til", data, size);
    if (choice & 4)
        fuzz_put("maps\\f.MSK", data, size);
    else
        std::remove("data/maps/f.MSK");
    host_files_forget_listings();

    switch (choice & 3) {
    case 0:
    case 3:
        map_load_tile_file(name.c_str());
        map_save_tile_file("data\\maps\\out.til");
        break;
    case 1:
        map_reset_tiles(1);
        map_merge_mode = 1;
        host_dialog_script_answer(HOST_ANSWER_YES);
        host_dialog_script_answer(HOST_ANSWER_YES);
        map_load_tile_file(name.c_str());
        map_merge_mode = 0;
        break;
    case 2: {
        map_reset_sectors(1);
        u16 tiles[MAP_SECTOR_TILES];
        for (i32 i = 0; i < MAP_SECTOR_TILES; ++i) tiles[i] = static_cast<u16>(i * 3);
        map_add_sector(tiles);
        map_set_size(2, 1);
        map_cell_grid[0] = 1;
        map_reload_tiles_dropping_unused(name.c_str());
        map_count_used_tiles();
        break;
    }
    }
    map_reset_terrain_store();
    return 0;
}
