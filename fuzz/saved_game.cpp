// The saved-game reader over arbitrary bytes. An input that starts with
// "PTCH" is a list of patches laid over a whole save of the running (empty)
// world, so that small inputs reach every chunk and block: each patch is a
// u32 offset and a u8 length followed by that many bytes. Any other input is
// read as a file of its own. Whatever is read, a second save of the world
// must again be a file the reader accepts.
#include <cstring>
#include <vector>

#include "shell/save_file.h"
#include "sim/mission_state.h"

namespace {

std::vector<u8> patched(const unsigned char* data, size_t size) {
    SaveHeader h{};
    h.mission = static_cast<u8>(current_mission_number);
    h.header_length = SAVE_HEADER_SIZE;
    h.name_offset = SAVE_NAME_OFFSET;
    h.version = SAVE_VERSION;
    std::memcpy(h.name, "fuzz", 5);
    std::vector<u8> image = save_encode_game(h);
    size_t at = 4;
    while (at + 5 <= size) {
        u32 offset = 0;
        for (i32 i = 0; i < 4; ++i) offset |= static_cast<u32>(data[at + i]) << (8 * i);
        const size_t n = data[at + 4];
        at += 5;
        for (size_t k = 0; k < n && at < size; ++k, ++at)
            if (offset + k < image.size()) image[offset + k] = data[at];
    }
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const bool patch = size >= 4 && std::memcmp(data, "PTCH", 4) == 0;
    const std::vector<u8> bytes = patch ? patched(data, size) : std::vector<u8>(data, data + size);
    if (save_load_game(bytes) == 1) {
        SaveHeader h{};
        h.mission = static_cast<u8>(current_mission_number);
        h.header_length = SAVE_HEADER_SIZE;
        h.name_offset = SAVE_NAME_OFFSET;
        h.version = SAVE_VERSION;
        if (save_check_game(save_encode_game(h)) != nullptr) __builtin_trap();
    }
    return 0;
}
