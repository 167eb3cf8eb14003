// The map list's reader over arbitrary text: the bytes become a multiplayer
// mission file in a scratch folder, the list is built from it, and the one
// description line is also read straight from the bytes.
#include <cstring>
#include <string>

#include "host/files.h"
#include "host/process.h"
#include "net/map_list.h"
#include "scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (!fuzz_scratch::enter("data/missions")) return 0;
    if (!fuzz_scratch::write_file("data/missions/miss50.mis", data, size)) return 0;
    host_files_forget_listings();

    host_process_set_exit_hook(fuzz_scratch::throw_on_exit);
    try {
        net_build_map_list(300, 100);
    } catch (const fuzz_scratch::FatalExit&) {
        host_files_close_all();
    }
    if (net_map_list.count > 1 || std::strlen(net_map_list.entries[0].title) >= NET_MAP_TITLE_SIZE) __builtin_trap();
    net_free_map_list();

    const std::string line(reinterpret_cast<const char*>(data), size);
    char title[NET_MAP_TITLE_SIZE] = "";
    char picture[NET_MAP_PICTURE_NAME_SIZE] = "";
    net_parse_map_description_line(line.c_str(), title, sizeof title, picture, sizeof picture);
    if (std::strlen(title) >= sizeof title || std::strlen(picture) >= sizeof picture) __builtin_trap();
    return 0;
}
