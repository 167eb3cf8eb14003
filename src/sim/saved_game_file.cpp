#include "sim/saved_game_file.h"

// Stand-in until saved games are built: nothing is ever pending or read.

i32 pending_load_slot = 0;

i32 save_read_game(i32 slot) {
    (void)slot;
    return 0;
}
