#pragma once
// The save/load menu. The slot it chooses and the reader the mission loader
// calls are in sim/saved_game_file.h.
#include "host/types.h"
#include "sim/saved_game_file.h"

// The mission of the saved game the save/load menu chose last.
extern i32 save_chosen_mission;
// The save/load menu: 0 when the player left, slot + 2 when a saved game
// was chosen for loading.
i32 save_run_menu();
