#pragma once
// Saved games as the mission loader sees them: the slot the next mission
// loads and the reader that lays a saved game over the freshly loaded world.
#include "host/types.h"

// The saved-game slot to load when the next mission starts; 0 none.
extern i32 pending_load_slot;

// Reads saved game `slot` over the freshly started mission (shell/save_file);
// 1 when it was read. A refused file leaves the mission as it was.
i32 save_read_game(i32 slot);
// Takes only the skirmish choices of saved game `slot` (the sides' armies and
// camouflage, the opponent's script folder, the difficulty), for the loader
// to place the sides as they were before the world itself is read. Says
// nothing about a file it cannot take: the whole read at mission start does.
// 1 when they were taken.
i32 save_read_skirmish_choices(i32 slot);

// The arrival queue's block of the global state: every entry, free ones too,
// as eighteen little-endian words.
constexpr i32 SAVE_ARRIVAL_BLOCK_SIZE = 1024 * 72;
void save_encode_arrival_queue(u8* out);
// Reads the block back (size must be the block's). Every entry is checked:
// an unknown definition or package, a start mode outside 0..4, a start row
// outside the object table or a deploy button past the panel frees the entry
// with a message. The counting words of an entry that stays are held to the
// queue's own ranges (cost 0..100000, delay 40..360, wait, total and
// countdown 0..368640, a countdown at least 1). The number of entries freed; -1 when the size is wrong
// (the queue is then left empty).
i32 save_decode_arrival_queue(const u8* in, i32 size);
