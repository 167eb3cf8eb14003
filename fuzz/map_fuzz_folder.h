#pragma once
// The map readers take file names: each input goes into a private data folder
// first. Message boxes are headless, so damaged files only print.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/dialog.h"
#include "host/files.h"
#include "host/types.h"

inline void map_fuzz_enter_folder() {
    static bool ready = false;
    if (ready) return;
    ready = true;
    char pattern[] = "/tmp/dunmere_fuzz_XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) std::abort();
    std::filesystem::create_directories(std::filesystem::path(dir) / "data");
    std::filesystem::current_path(dir);
    host_dialog_force_headless(true);
}

// Writes data/<name>; returns the game's name for it ("data\<name>").
inline std::string map_fuzz_put(const char* name, const u8* data, size_t size) {
    const std::string path = std::string("data/") + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    host_files_forget_listings();
    return std::string("data\\") + name;
}
