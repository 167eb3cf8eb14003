#pragma once
// The saved-game file: a 64-byte header, then the "RESC" (object rows),
// "COMD" (queued orders) and "DATA" (fixed blocks of global state) chunks.
//
// Reading is done in two stages: the whole file is read and checked into a
// staging copy, and only a file that passes every check replaces the world.
// A refused file leaves the running mission as it was.
//
// Writing goes to a new file beside the slot's, every write checked, and the
// new file is renamed over the old one only when it is complete.
#include <string>
#include <vector>

#include "host/types.h"
#include "sim/saved_game_file.h"

constexpr i32 SAVE_HEADER_SIZE = 64;
constexpr i32 SAVE_NAME_OFFSET = 8;
constexpr i32 SAVE_NAME_SIZE = 56;
constexpr u8 SAVE_VERSION = 15;
constexpr u8 SAVE_OLDEST_VERSION = 14;
constexpr i32 SAVE_TYPE_NAME_SIZE = 64;
constexpr i32 SAVE_OBJECT_RECORD_SIZE = 1272;
constexpr i32 SAVE_DATA_BLOCKS = 90;
constexpr i32 SAVE_DATA_SIZE = 1540150;

// The "DATA" blocks that are looked at on their own, by their place in the chunk.
constexpr i32 SAVE_BLOCK_PHASE_TRIGGER_COUNT = 42;
constexpr i32 SAVE_BLOCK_LOSE_TRIGGER_COUNT = 43;
constexpr i32 SAVE_BLOCK_WIN_TRIGGER_COUNT = 44;
constexpr i32 SAVE_BLOCK_SKIRMISH_FOLDER = 58;
constexpr i32 SAVE_BLOCK_SCRIPT_PATHS = 74;
constexpr i32 SAVE_BLOCK_SCRIPT_CODE = 75;
constexpr i32 SAVE_BLOCK_PLAYERS = 80;
constexpr i32 SAVE_BLOCK_SKIRMISH_ARMY = 86;
constexpr i32 SAVE_BLOCK_SKIRMISH_DIFFICULTY = 89;

// The record the save menu lists, one per file: its first 64 bytes.
struct SaveHeader {
    u8 mission;        // the mission to start before the rest is read
    u8 header_length;  // SAVE_HEADER_SIZE
    u8 name_offset;    // SAVE_NAME_OFFSET
    u8 version;        // SAVE_VERSION
    u8 skirmish;       // low byte of skirmish_active
    u8 spare[3];
    char name[SAVE_NAME_SIZE];
};
static_assert(sizeof(SaveHeader) == SAVE_HEADER_SIZE);

// One block of the "DATA" chunk: its size in the file, and how this program
// holds it. A block without an encoder is written as zeros and not read.
struct SaveDataBlock {
    i32 size;
    void (*encode)(u8* out);
    void (*decode)(const u8* in);
    // Null when every value is acceptable; else why the block is refused.
    const char* (*check)(const u8* in);
};
extern const SaveDataBlock save_data_block_table[SAVE_DATA_BLOCKS];

// The slot's file: "data\gamesave\game%02d.sav" for slot i holds number
// i + 1; slot -1 the temporary save.
std::string save_slot_file_name(i32 slot);

// The whole file image of the running mission under this header.
std::vector<u8> save_encode_game(const SaveHeader& header);
// Checks a file image against the running mission; null when it can be
// loaded, else what is wrong with it.
const char* save_check_game(const std::vector<u8>& bytes);
// Checks the image and, when it passes, lays it over the world and
// recompiles the command scripts; 1 when it was loaded.
i32 save_load_game(const std::vector<u8>& bytes);

// Checks a slot's file before anything is given up for it: all that the
// file says of itself, that its mission exists and, in the mission it was
// saved in (in_mission), everything else too. 1 when it may be loaded; else
// the player is told and nothing has changed.
i32 save_check_slot(i32 slot, bool in_mission);
// Writes the slot's file; 1 when the new file is complete and in place.
// On failure the old file stays and the warning shows.
i32 save_write_game(i32 slot, const SaveHeader& header);

// 1 when a script path of a saved game names a script file of the game's own
// folders (or is empty).
bool save_script_path_allowed(const char* path);

// The text shown when a file is refused.
constexpr const char SAVE_BAD_FILE_TEXT[] = "Load File Is Bad or Damaged.";
