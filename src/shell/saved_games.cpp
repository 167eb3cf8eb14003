#include "shell/saved_games.h"

// Stand-in until saved games are built: nothing is ever pending or read.

i32 pending_load_slot = 0;

i32 save_read_game(i32 slot) {
    (void)slot;
    return 0;
}

i32 save_chosen_mission = 0;

i32 save_run_menu() { return 0; }
