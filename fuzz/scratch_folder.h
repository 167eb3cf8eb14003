#pragma once
// A scratch folder for fuzz targets that read through the game's file layer:
// made once per process under /tmp, entered, given the sub-folder the target
// writes into, and removed at exit.
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace fuzz_scratch {

inline char* folder_name() {
    static char name[] = "/tmp/dunmere-fuzz-XXXXXX";
    return name;
}

inline void remove_folder() {
    std::error_code ec;
    std::filesystem::remove_all(folder_name(), ec);
}

// Enters the scratch folder (made on first use) holding the given sub-folder.
inline bool enter(const char* subfolder) {
    static bool ready = false;
    if (ready) return true;
    if (!mkdtemp(folder_name()) || chdir(folder_name()) != 0) return false;
    std::atexit(remove_folder);
    std::error_code ec;
    std::filesystem::create_directories(subfolder, ec);
    if (ec) return false;
    ready = true;
    return true;
}

}  // namespace fuzz_scratch
