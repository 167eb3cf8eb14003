#pragma once
// The saved-game writer.
#include "host/types.h"

// Writes the file of `slot` from the 64-byte header record given (its byte 1
// says how many header bytes to write) and the live tables.
void save_write_game(i32 slot, const u8* header);
