// The saved-game reader over arbitrary bytes. An input that starts with
// "PTCH" is a list of patches laid over a whole save of the running (empty)
// world, so that small inputs reach every chunk and block: each patch is a
// u32 offset and a u8 length followed by that many bytes. Any other input is
// read as a file of its own, and one that starts with "ZRUN" is a file
// packed by its runs of zeros (zero_runs.h): the seeds hold saves of the
// demo missions in that form. Such a file is read as the load path reads it,
// with its own mission started, and the map it names holds its tiles (the
// file does not carry the tile table's count, so the whole table counts).
// Whatever is read, the world then takes its first steps of play on it, and a
// second save of the world must again be a file the reader accepts.
#include <cstring>
#include <string>
#include <vector>

#include "map/terrain.h"
#include "shell/save_file.h"
#include "sim/mission_state.h"
#include "sim/sim_step.h"
#include "zero_runs.h"

namespace {

constexpr i32 PLAYED_STEPS = 8;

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

// A packed save of a whole mission is longer than the runner's usual input
// limit: this target takes inputs up to zero_runs::MAX_PACKED (a flag given
// last wins over the runner's own).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> args;
    static std::string max_len = "-max_len=" + std::to_string(zero_runs::MAX_PACKED);
    args.assign(*argv, *argv + *argc);
    args.push_back(max_len.data());
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const bool patch = size >= 4 && std::memcmp(data, "PTCH", 4) == 0;
    const bool packed = zero_runs::tagged(data, size);
    const std::vector<u8> bytes =
        patch ? patched(data, size) : packed ? zero_runs::unpack(data, size) : std::vector<u8>(data, data + size);
    const i32 mission_before = current_mission_number, tiles_before = terrain_tile_count;
    if (packed && !bytes.empty()) {
        current_mission_number = bytes[0];
        terrain_tile_count = TERRAIN_TILE_MAX;
    }
    if (save_load_game(bytes) == 1) {
        // What passed the checks is played: no value of it may take a step
        // into undefined behaviour.
        for (i32 k = 0; k < PLAYED_STEPS; ++k) obj_run_frame_ticks();
        SaveHeader h{};
        h.mission = static_cast<u8>(current_mission_number);
        h.header_length = SAVE_HEADER_SIZE;
        h.name_offset = SAVE_NAME_OFFSET;
        h.version = SAVE_VERSION;
        if (save_check_game(save_encode_game(h)) != nullptr) __builtin_trap();
    }
    current_mission_number = mission_before;
    terrain_tile_count = tiles_before;
    return 0;
}
