#include "shell/saved_games.h"

// Stand-in until saved games are built: the player always leaves the menu.

i32 save_chosen_mission = 0;

i32 save_run_menu() { return 0; }
