#include "shell/saved_games.h"

i32 save_chosen_mission = 0;

i32 save_run_menu() { return 0; }  // stand-in: the player always leaves.
