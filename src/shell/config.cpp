#include "shell/config.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "host/clock.h"
#include "host/files.h"
#include "host/keys.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "shell/shell.h"

ConfigBlock config_block{};
u8* current_hotkeys = &config_block.hotkeys[0][0];

namespace {
constexpr u8 VK_CTRL = 0x11, VK_ALT = 0x12, VK_ESC = 0x1B, VK_F1_KEY = 0x70;
}  // namespace

const u8 default_hotkey_table[CONFIG_HOTKEY_BYTES] = {
    VK_CTRL, 'H',                                                                  // 0 popup page
    VK_CTRL, '1', VK_CTRL, '2', VK_CTRL, '3', VK_CTRL, '4',                        // 1..4
    VK_CTRL, '5', VK_CTRL, '6', VK_CTRL, '7', VK_CTRL, '8',                        // 5..8
    '1', '1', '2', '2', '3', '3', '4', '4', '5', '5', '6', '6', '7', '7', '8', '8',  // 9..16
    VK_ESC, VK_ESC, VK_F1_KEY, VK_F1_KEY, 'L', 'L', 'F', 'F', 'T', 'T',            // 17..21
    VK_ALT, 'C',                                                                   // 22
};

namespace {

void put_i32(u8* out, i32 offset, i32 v) {
    const u32 u = static_cast<u32>(v);
    for (i32 i = 0; i < 4; ++i) out[offset + i] = static_cast<u8>(u >> (8 * i));
}

i32 get_i32(const u8* in, i32 offset) {
    u32 u = 0;
    for (i32 i = 0; i < 4; ++i) u |= static_cast<u32>(in[offset + i]) << (8 * i);
    return static_cast<i32>(u);
}

void put_i32s(u8* out, i32 offset, const i32* v, i32 n) {
    for (i32 i = 0; i < n; ++i) put_i32(out, offset + 4 * i, v[i]);
}

void get_i32s(const u8* in, i32 offset, i32* v, i32 n) {
    for (i32 i = 0; i < n; ++i) v[i] = get_i32(in, offset + 4 * i);
}

// The single words from the effects volume to the effects copy, in file order.
struct WordField {
    i32 offset;
    i32 ConfigBlock::*field;
};
constexpr WordField word_fields[] = {
    {CFG_OFF_EFFECTS_VOLUME, &ConfigBlock::effects_volume},
    {CFG_OFF_SPEECH_VOLUME, &ConfigBlock::speech_volume},
    {CFG_OFF_MUSIC_VOLUME, &ConfigBlock::music_volume},
    {CFG_OFF_LIGHTS_ON, &ConfigBlock::lights_on},
    {CFG_OFF_TRAILS_ON, &ConfigBlock::trails_on},
    {CFG_OFF_RESERVED_614, &ConfigBlock::reserved_614},
    {CFG_OFF_RESERVED_618, &ConfigBlock::reserved_618},
    {CFG_OFF_RESOLUTION_BITS, &ConfigBlock::resolution_bits},
    {CFG_OFF_PHASE_MESSAGES_ON, &ConfigBlock::phase_messages_on},
    {CFG_OFF_HARDWARE_3D, &ConfigBlock::hardware_3d},
    {CFG_OFF_SHADOWS_ON, &ConfigBlock::shadows_on},
    {CFG_OFF_EFFECTS_ON, &ConfigBlock::effects_on},
    {CFG_OFF_FOG_BITS, &ConfigBlock::fog_bits},
    {CFG_OFF_EFFECTS_ON_COPY, &ConfigBlock::effects_on_copy},
    {CFG_OFF_US_CAMPAIGN_PROGRESS, &ConfigBlock::us_campaign_progress},
    {CFG_OFF_ILA_CAMPAIGN_PROGRESS, &ConfigBlock::ila_campaign_progress},
};

}  // namespace

void cfg_encode(const ConfigBlock& block, u8* out) {
    put_i32s(out, CFG_OFF_BEST_SCORE, block.best_score, CONFIG_MISSION_IDS);
    put_i32s(out, CFG_OFF_WINS, block.wins, CONFIG_MISSION_IDS);
    put_i32s(out, CFG_OFF_LOSSES, block.losses, CONFIG_MISSION_IDS);
    for (const WordField& f : word_fields) put_i32(out, f.offset, block.*f.field);
    std::memcpy(out + CFG_OFF_HOTKEYS, block.hotkeys, CONFIG_HOTKEY_BYTES);
    std::memcpy(out + CFG_OFF_PADDING, block.padding, sizeof block.padding);
    put_i32s(out, CFG_OFF_LAST_STATS, &block.last_stats[0][0], CONFIG_MISSION_IDS * CONFIG_LAST_STATS);
    std::memcpy(out + CFG_OFF_PLAYER_NAME, block.player_name, CONFIG_PLAYER_NAME_SIZE);
}

void cfg_decode(const u8* in, ConfigBlock* block) {
    get_i32s(in, CFG_OFF_BEST_SCORE, block->best_score, CONFIG_MISSION_IDS);
    get_i32s(in, CFG_OFF_WINS, block->wins, CONFIG_MISSION_IDS);
    get_i32s(in, CFG_OFF_LOSSES, block->losses, CONFIG_MISSION_IDS);
    for (const WordField& f : word_fields) block->*f.field = get_i32(in, f.offset);
    std::memcpy(block->hotkeys, in + CFG_OFF_HOTKEYS, CONFIG_HOTKEY_BYTES);
    std::memcpy(block->padding, in + CFG_OFF_PADDING, sizeof block->padding);
    get_i32s(in, CFG_OFF_LAST_STATS, &block->last_stats[0][0], CONFIG_MISSION_IDS * CONFIG_LAST_STATS);
    std::memcpy(block->player_name, in + CFG_OFF_PLAYER_NAME, CONFIG_PLAYER_NAME_SIZE);
    // The name is used as a C string: a file without its terminator must not
    // let readers run past the block.
    block->player_name[CONFIG_PLAYER_NAME_SIZE - 1] = '\0';
    // The volumes go straight to the sliders and the sound levels, which only
    // know 0..1024, whether the block comes from the settings file or a save.
    for (i32* v : {&block->effects_volume, &block->speech_volume, &block->music_volume})
        *v = *v < 0 ? 0 : (*v > CFG_VOLUME_MAX ? CFG_VOLUME_MAX : *v);
}

void cfg_set_defaults(i32 resolution_bits, i32 hardware_3d_on_now) {
    config_block = ConfigBlock{};
    config_block.effects_volume = 1024;
    config_block.speech_volume = 1024;
    config_block.music_volume = 625;
    config_block.lights_on = 0;
    config_block.trails_on = 1;
    config_block.resolution_bits = resolution_bits;
    config_block.phase_messages_on = 0;
    config_block.hardware_3d = hardware_3d_on_now;
    config_block.shadows_on = 1;
    config_block.effects_on = 0;
    config_block.fog_bits = 1;
    config_block.effects_on_copy = 0;
}

i32 cfg_load_file() {
    const u32 size = plat_data_file_size(CONFIG_FILE_PATH);
    if (size == 0) return 0;
    // The file goes over the block as it stands, so whatever a short file
    // lacks keeps its current value.
    u8 image[CONFIG_BLOCK_SIZE];
    cfg_encode(config_block, image);
    plat_read_data_file_head(CONFIG_FILE_PATH, image, size < CONFIG_BLOCK_SIZE ? size : CONFIG_BLOCK_SIZE);
    cfg_decode(image, &config_block);
    return 1;
}

void cfg_install_default_hotkeys() { std::memcpy(current_hotkeys, default_hotkey_table, CONFIG_HOTKEY_BYTES); }

i32 cfg_ensure_default_hotkeys() {
    current_hotkeys = &config_block.hotkeys[0][0];
    if (current_hotkeys[0] != 0 || current_hotkeys[1] != 0) return 0;
    cfg_install_default_hotkeys();
    return 1;
}

void cfg_count_mission_result(i32 mission, i32 won) {
    if (mission < 0 || mission >= CONFIG_MISSION_IDS) return;
    i32& count = won ? config_block.wins[mission] : config_block.losses[mission];
    // The counts come from the settings file unchecked: a full one stays full.
    if (count < INT32_MAX) ++count;
}

namespace {
u32 write_through_stdio(FILE* f, const u8* bytes, u32 n) { return static_cast<u32>(std::fwrite(bytes, 1, n, f)); }
}  // namespace

u32 (*cfg_write_bytes)(FILE* f, const u8* bytes, u32 n) = write_through_stdio;

i32 cfg_write_file(const char* path, const u8* bytes, u32 n) {
    // The new record goes beside the old one and replaces it only once all of
    // it is on the disk: a full disk or a cut write leaves the old file whole.
    FILE* f = plat_begin_replacing(path);
    if (!f) return 0;
    return plat_finish_replacing(f, path, cfg_write_bytes(f, bytes, n) == n);
}

i32 shell_save_config() {
    u8 image[CONFIG_BLOCK_SIZE];
    cfg_encode(config_block, image);
    if (cfg_write_file(CONFIG_FILE_PATH, image, CONFIG_BLOCK_SIZE)) return 1;
    // The player is told, as a failed save tells him: the settings he chose
    // last only for this run.
    plat_show_message("Warning:\nDunmere could not save the settings to %s.\nThe old settings file is kept.",
                      CONFIG_FILE_PATH);
    return 0;
}
