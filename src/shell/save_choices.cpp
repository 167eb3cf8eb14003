// The skirmish choices of a saved game, taken before the mission's sides are
// loaded: each side's army and camouflage decide which of the mission's
// blocks and pictures it loads, so they must be the saved ones before the
// per-side loads run. The rest of the file is read once the mission's world
// stands (save_read_game at mission start), where the whole file is checked.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/files.h"
#include "shell/save_file.h"
#include "sim/mission_state.h"

namespace {

// The blocks of the data chunk that hold what the set-up screen chose: the
// opponent's script folder, each side's record (army and camouflage), the
// player's army and the difficulty.
constexpr i32 choice_blocks[] = {58, 80, 86, 89};

u32 get32(const u8* in) {
    u32 v = 0;
    for (i32 i = 0; i < 4; ++i) v |= static_cast<u32>(in[i]) << (8 * i);
    return v;
}

// The data chunk of a file of this mission, or null when the file's header
// or framing is not one the reader would take.
const u8* data_chunk(const std::vector<u8>& bytes) {
    if (bytes.size() < static_cast<size_t>(SAVE_HEADER_SIZE)) return nullptr;
    SaveHeader h;
    std::memcpy(&h, bytes.data(), SAVE_HEADER_SIZE);
    if (h.header_length != SAVE_HEADER_SIZE) return nullptr;
    if (h.version != SAVE_VERSION && h.version != SAVE_OLDEST_VERSION) return nullptr;
    if (h.mission != static_cast<u8>(current_mission_number)) return nullptr;
    const u8* data = nullptr;
    size_t at = SAVE_HEADER_SIZE;
    while (at < bytes.size()) {
        if (bytes.size() - at < 8) return nullptr;
        const u8* p = bytes.data() + at;
        const u32 length = get32(p + 4);
        if (length > bytes.size() - at - 8) return nullptr;
        if (std::memcmp(p, "DATA", 4) == 0) {
            if (data || length != static_cast<u32>(SAVE_DATA_SIZE)) return nullptr;
            data = p + 8;
        } else if (std::memcmp(p, "RESC", 4) != 0 && std::memcmp(p, "COMD", 4) != 0) {
            return nullptr;
        }
        at += 8 + length;
    }
    return data;
}

}  // namespace

i32 save_read_skirmish_choices(i32 slot) {
    const std::string name = save_slot_file_name(slot);
    const i64 size = host_files_size(name.c_str());
    if (size < SAVE_HEADER_SIZE || size > 64 * 1024 * 1024) return 0;
    std::vector<u8> bytes(static_cast<size_t>(size));
    FILE* f = host_files_open(name.c_str(), "rb");
    if (!f) return 0;
    const bool read = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    host_files_close(f);
    const u8* data = read ? data_chunk(bytes) : nullptr;
    if (!data) return 0;
    // Where each block starts; all are checked before any is taken.
    const u8* at[SAVE_DATA_BLOCKS];
    const u8* b = data;
    for (i32 n = 0; n < SAVE_DATA_BLOCKS; ++n) {
        at[n] = b;
        b += save_data_block_table[n].size;
    }
    for (i32 n : choice_blocks)
        if (save_data_block_table[n].check && save_data_block_table[n].check(at[n])) return 0;
    for (i32 n : choice_blocks)
        if (save_data_block_table[n].decode) save_data_block_table[n].decode(at[n]);
    return 1;
}
