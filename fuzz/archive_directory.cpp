// The archive directory reader and member lookups on arbitrary bytes: the
// bytes become data\bigfile.dat in a scratch folder, the directory is loaded,
// and every member it names is looked up, read whole, read by head and read
// line by line.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host/files.h"
#include "scratch_folder.h"
#include "platform/files.h"

namespace {

void exercise_member(const char* name, u32 expected_size) {
    if (plat_data_file_size(name) != expected_size) __builtin_trap();
    static unsigned char whole[1 << 17];
    if (expected_size <= sizeof whole && plat_read_data_file(name, whole) > expected_size) __builtin_trap();
    unsigned char head[16];
    if (plat_read_data_file_head(name, head, sizeof head) > sizeof head) __builtin_trap();
    FILE* f = plat_open_data_file(name, "rb");
    if (!f) return;
    char line[64];
    u32 total = 0;
    while (plat_read_data_line(line, sizeof line, f)) {
        total += static_cast<u32>(std::strlen(line));
        if (total > expected_size) __builtin_trap(); // never past the member's end
    }
    plat_close_data_file(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (!fuzz_scratch::enter("data")) return 0;
    plat_reset_archive();
    if (plat_write_file("data\\bigfile.dat", data, static_cast<u32>(size)) != size) return 0;
    plat_load_archive("data\\bigfile.dat");
    if (archive_on) {
        const u32 n = archive_entry_count < 64 ? archive_entry_count : 64;
        for (u32 i = 0; i < n; ++i) {
            char name[ARCHIVE_NAME_SIZE + 1] = {};
            std::memcpy(name, archive_directory[i].name, ARCHIVE_NAME_SIZE);
            const i32 found = plat_find_archive_entry(name);
            if (found < 0) continue; // a stored hash that does not match its name
            exercise_member(name, archive_directory[found].size);
        }
    }
    // Lookups of names built from the input itself.
    char probe[80] = {};
    std::memcpy(probe, data, size < sizeof probe - 1 ? size : sizeof probe - 1);
    plat_find_archive_entry(probe);
    plat_hash_archive_name(probe);
    plat_reset_archive();
    host_files_close_all();
    return 0;
}
