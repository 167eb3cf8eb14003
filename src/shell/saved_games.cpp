#include "shell/saved_games.h"

i32 pending_load_slot = 0;

i32 save_read_game(i32) { return 0; }  // stand-in: nothing is ever read.

i32 save_chosen_mission = 0;

i32 save_run_menu() { return 0; }  // stand-in: the player always leaves.
