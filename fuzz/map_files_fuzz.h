#pragma once
// The terrain file readers take file names, so each input is written into a
// private data folder first. Message boxes are headless; a refused file only
// prints its text.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/dialog.h"
#include "host/files.h"
#include "map/sector_files.h"
#include "map/terrain.h"

inline void fuzz_map_files_setup() {
    static bool done = false;
    if (done) return;
    done = true;
    // Memory-backed when there is one: each input is a file write.
    char shm[] = "/dev/shm/dunmere-fuzz-XXXXXX";
    char tmp[] = "/tmp/dunmere-fuzz-XXXXXX";
    char* pattern = std::filesystem::is_directory("/dev/shm") ? shm : tmp;
    if (!mkdtemp(pattern)) std::abort();
    std::filesystem::create_directories(std::string(pattern) + "/data/maps");
    std::filesystem::current_path(pattern);
    setenv("XDG_CONFIG_HOME", pattern, 1);
    static std::string folder = pattern;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    });
    host_dialog_force_headless(true);
}

// Writes the bytes as data\maps\<name> and returns the game's name for it.
inline std::string fuzz_put(const char* name, const uint8_t* data, size_t size) {
    const std::string path = std::string("data/maps/") + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    host_files_forget_listings();
    return std::string("data\\maps\\") + name;
}

inline void fuzz_map_files_reset() {
    host_dialog_reset();
    map_merge_mode = 0;
    tile_add_new_forbidden = 0;
    map_reset_terrain_store();
}
