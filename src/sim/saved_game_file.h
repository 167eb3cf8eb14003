#pragma once
// Saved games as the mission loader sees them: the slot the next mission
// loads and the reader that lays a saved game over the freshly loaded world.
#include "host/types.h"

// The saved-game slot to load when the next mission starts; 0 none.
extern i32 pending_load_slot;

// Reads saved game `slot`; 1 when it was read.
i32 save_read_game(i32 slot);
