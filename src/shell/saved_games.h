#pragma once
// Saved games as the mission loader sees them.
#include "host/types.h"

// The saved-game slot to load when the next mission starts; 0 none.
extern i32 pending_load_slot;

// Reads saved game `slot`; 1 when it was read.
i32 save_read_game(i32 slot);

// The mission of the saved game the save/load menu chose last.
extern i32 save_chosen_mission;
// The save/load menu: 0 when the player left, slot + 2 when a saved game
// was chosen for loading.
i32 save_run_menu();
