#pragma once
// The map file readers take file names, so each input is written into the
// scratch data folder first. Message boxes are headless; a refused file only
// prints its text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/dialog.h"
#include "host/files.h"
#include "map/sector_files.h"
#include "map/terrain.h"
#include "scratch_folder.h"

inline void fuzz_map_files_setup() {
    static bool done = false;
    if (done) return;
    done = true;
    if (!fuzz_scratch::enter("data/maps")) std::abort();
    setenv("XDG_CONFIG_HOME", fuzz_scratch::folder_name(), 1);
    host_dialog_force_headless(true);
}

// Writes the bytes as data\<name> (name in the game's form, "maps\\f.oct")
// and returns the game's name for it.
inline std::string fuzz_put(const char* name, const uint8_t* data, size_t size) {
    std::string path = std::string("data/") + name;
    for (char& c : path)
        if (c == '\\') c = '/';
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    host_files_forget_listings();
    return std::string("data\\") + name;
}

inline void fuzz_map_files_reset() {
    host_dialog_reset();
    map_merge_mode = 0;
    tile_add_new_forbidden = 0;
    map_reset_terrain_store();
}
