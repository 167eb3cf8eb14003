#pragma once
// A scratch folder for fuzz targets that read through the game's file layer:
// made once per process under /tmp, entered, given the sub-folder the target
// writes into, and removed at exit. Also what such targets share: writing the
// input to a file, and turning the game's fatal exit back into a return.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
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

// Writes the bytes to a file in the scratch folder, replacing it.
inline bool write_file(const char* path, const unsigned char* data, size_t size) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return true;
}

// Some contents are fatal by design (a table that overflows, a missing
// picture); the fatal path ends in the exit hook, which throws this so the
// run comes back to the target instead of ending the fuzzer.
struct FatalExit {};
[[noreturn]] inline void throw_on_exit(int) { throw FatalExit{}; }

}  // namespace fuzz_scratch
