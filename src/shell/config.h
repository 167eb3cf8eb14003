#pragma once
// The settings and campaign record: one fixed block, held in config_block
// from start-up to exit and stored byte for byte as "data\gamesave\config.gam".
#include <cstddef>
#include <cstdio>

#include "host/types.h"
#include "ui/hotkeys.h"

constexpr i32 CONFIG_BLOCK_SIZE = 3248;
constexpr i32 CONFIG_MISSION_IDS = 128;  // the per-mission tables are indexed by mission number
constexpr i32 CONFIG_HOTKEY_PAIRS = HOTKEY_PAIRS;
constexpr i32 CONFIG_HOTKEY_BYTES = CONFIG_HOTKEY_PAIRS * 2;
constexpr i32 CONFIG_LAST_STATS = 3;  // friendly land, air and sea units of the last debrief
constexpr i32 CONFIG_PLAYER_NAME_SIZE = 64;
constexpr i32 CFG_VOLUME_MAX = 1024;  // volumes are 0..1024
constexpr const char* CONFIG_FILE_PATH = "data\\gamesave\\config.gam";

// Byte offsets of the fields in the file (and in the block).
constexpr i32 CFG_OFF_BEST_SCORE = 0x000;
constexpr i32 CFG_OFF_WINS = 0x200;
constexpr i32 CFG_OFF_LOSSES = 0x400;
constexpr i32 CFG_OFF_EFFECTS_VOLUME = 0x600;
constexpr i32 CFG_OFF_SPEECH_VOLUME = 0x604;
constexpr i32 CFG_OFF_MUSIC_VOLUME = 0x608;
constexpr i32 CFG_OFF_LIGHTS_ON = 0x60C;
constexpr i32 CFG_OFF_TRAILS_ON = 0x610;
constexpr i32 CFG_OFF_RESERVED_614 = 0x614;
constexpr i32 CFG_OFF_RESERVED_618 = 0x618;
constexpr i32 CFG_OFF_RESOLUTION_BITS = 0x61C;
constexpr i32 CFG_OFF_PHASE_MESSAGES_ON = 0x620;
constexpr i32 CFG_OFF_HARDWARE_3D = 0x624;
constexpr i32 CFG_OFF_SHADOWS_ON = 0x628;
constexpr i32 CFG_OFF_EFFECTS_ON = 0x62C;
constexpr i32 CFG_OFF_FOG_BITS = 0x630;
constexpr i32 CFG_OFF_EFFECTS_ON_COPY = 0x634;
constexpr i32 CFG_OFF_HOTKEYS = 0x638;
constexpr i32 CFG_OFF_PADDING = 0x666;
constexpr i32 CFG_OFF_LAST_STATS = 0x668;
constexpr i32 CFG_OFF_US_CAMPAIGN_PROGRESS = 0xC68;
constexpr i32 CFG_OFF_ILA_CAMPAIGN_PROGRESS = 0xC6C;
constexpr i32 CFG_OFF_PLAYER_NAME = 0xC70;

// Mission display modes of resolution_bits; anything else is 640 x 480. A
// stored 1 also names 640 x 480; Apply stores that one as 0.
constexpr i32 CFG_RESOLUTION_640 = 1;
constexpr i32 CFG_RESOLUTION_800 = 2;
constexpr i32 CFG_RESOLUTION_1024 = 4;
constexpr i32 CFG_RESOLUTION_1280 = 8;

struct ConfigBlock {
    i32 best_score[CONFIG_MISSION_IDS];
    i32 wins[CONFIG_MISSION_IDS];
    i32 losses[CONFIG_MISSION_IDS];
    i32 effects_volume;  // 0..1024
    i32 speech_volume;
    i32 music_volume;
    i32 lights_on;
    i32 trails_on;
    i32 reserved_614;
    i32 reserved_618;
    i32 resolution_bits;
    i32 phase_messages_on;
    i32 hardware_3d;
    i32 shadows_on;
    i32 effects_on;
    i32 fog_bits;  // bit 0: layered fog
    i32 effects_on_copy;
    u8 hotkeys[CONFIG_HOTKEY_PAIRS][2];  // virtual-key pairs; equal codes = one key
    u8 padding[2];
    i32 last_stats[CONFIG_MISSION_IDS][CONFIG_LAST_STATS];
    i32 us_campaign_progress;
    i32 ila_campaign_progress;
    char player_name[CONFIG_PLAYER_NAME_SIZE];
};
static_assert(sizeof(ConfigBlock) == CONFIG_BLOCK_SIZE);
static_assert(offsetof(ConfigBlock, wins) == CFG_OFF_WINS);
static_assert(offsetof(ConfigBlock, losses) == CFG_OFF_LOSSES);
static_assert(offsetof(ConfigBlock, effects_volume) == CFG_OFF_EFFECTS_VOLUME);
static_assert(offsetof(ConfigBlock, music_volume) == CFG_OFF_MUSIC_VOLUME);
static_assert(offsetof(ConfigBlock, resolution_bits) == CFG_OFF_RESOLUTION_BITS);
static_assert(offsetof(ConfigBlock, effects_on_copy) == CFG_OFF_EFFECTS_ON_COPY);
static_assert(offsetof(ConfigBlock, hotkeys) == CFG_OFF_HOTKEYS);
static_assert(offsetof(ConfigBlock, padding) == CFG_OFF_PADDING);
static_assert(offsetof(ConfigBlock, last_stats) == CFG_OFF_LAST_STATS);
static_assert(offsetof(ConfigBlock, us_campaign_progress) == CFG_OFF_US_CAMPAIGN_PROGRESS);
static_assert(offsetof(ConfigBlock, ila_campaign_progress) == CFG_OFF_ILA_CAMPAIGN_PROGRESS);
static_assert(offsetof(ConfigBlock, player_name) == CFG_OFF_PLAYER_NAME);

extern ConfigBlock config_block;

// Hot keys: current_hotkeys (ui/hotkeys.h) names config_block.hotkeys, or
// the settings screen's copy while it runs; and the defaults.
extern const u8 default_hotkey_table[CONFIG_HOTKEY_BYTES];
// Points current_hotkeys at the block; installs the defaults when the first
// pair is empty. 1 when it installed them.
i32 cfg_ensure_default_hotkeys();
void cfg_install_default_hotkeys();

// The file image, field by field at the offsets above. Decoding ends the name
// within its field and holds the volumes to 0..CFG_VOLUME_MAX.
void cfg_encode(const ConfigBlock& block, u8* out);
void cfg_decode(const u8* in, ConfigBlock* block);

// Start-up defaults: clears the block, then every field's default. The
// resolution is chosen from the machine rating, the 3D switch from 3D being on.
void cfg_set_defaults(i32 resolution_bits, i32 hardware_3d_on_now);
// Reads the settings file over the block when it exists; a short file leaves
// the rest as it was, a long one gives only its first CONFIG_BLOCK_SIZE
// bytes. 1 when a file was read.
i32 cfg_load_file();
// Writes a whole file by name the safe way: into a new file beside it, every
// write checked, then renamed over the old one. 0 when anything failed; the
// old file is then as it was.
i32 cfg_write_file(const char* path, const u8* bytes, u32 n);
// How the bytes reach the new file; tests put a failing writer here.
extern u32 (*cfg_write_bytes)(FILE* f, const u8* bytes, u32 n);
// Counts a win or a loss for a mission; ids outside the tables are not counted.
void cfg_count_mission_result(i32 mission, i32 won);
