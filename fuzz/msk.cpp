// Mask file reader: any bytes beside a good tile file load into the masks of
// the library, plainly, in a merge and in the reload that drops unused tiles.
#include <vector>

#include "map_files_fuzz.h"

namespace {

// Three tiles: blank, and two pictures with both pixel halves.
std::vector<uint8_t> tile_file() {
    std::vector<uint8_t> b;
    auto put16 = [&](u32 v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    put16(32), put16(0), put16(32), put16(0);
    for (u32 t = 0; t < 3; ++t) {
        put16(0x1010), put16(0), put16(0), put16(0), put16(t == 1 ? 2 : 0), put16(0);
        for (u32 i = 0; i < 1024; ++i) put16(t == 0 ? 0 : ((i * 7 + t) & 0x7FFF) | (i & 32 ? 0x8000 : 0));
    }
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_map_files_setup();
    fuzz_map_files_reset();
    static const std::vector<uint8_t> tiles = tile_file();
    const std::string name = fuzz_put("maps\\m.til", tiles.data(), tiles.size());
    fuzz_put("maps\\m.MSK", data, size);
    // A library is tens of megabytes: each input takes one of the three ways
    // a mask file is read, chosen by its size.
    switch (size % 3) {
    case 0:
        map_load_tile_file(name.c_str());
        break;
    case 1:
        // Merged into a library that lacks the two pictures, so both take masks.
        map_reset_tiles(1);
        map_merge_mode = 1;
        host_dialog_script_answer(HOST_ANSWER_YES);
        host_dialog_script_answer(HOST_ANSWER_NO);
        map_load_tile_file(name.c_str());
        map_merge_mode = 0;
        break;
    default: {
        map_reset_sectors(1);
        u16 used[MAP_SECTOR_TILES] = {1, 2};
        map_add_sector(used);
        map_set_size(1, 1);
        map_cell_grid[0] = 1;
        map_reload_tiles_dropping_unused(name.c_str());
        break;
    }
    }
    map_reset_terrain_store();
    return 0;
}
