// The sound tool's list file: every name it keeps ends in ".VAG", fits its
// entry and holds no line end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/sound_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000) return 0;
    std::vector<SoundListEntry> list;
    tool_parse_sound_list(data, static_cast<u32>(size), &list);
    for (const SoundListEntry& e : list) {
        const size_t n = strnlen(e.file, sizeof e.file);
        if (n >= sizeof e.file || n < 4 || std::strcmp(e.file + n - 4, ".VAG") != 0) std::abort();
        if (std::strpbrk(e.file, "\r\n") || e.wave[0] != '\0') std::abort();
    }
    return 0;
}
