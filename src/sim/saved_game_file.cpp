#include "sim/saved_game_file.h"

i32 pending_load_slot = 0;

i32 save_read_game(i32) { return 0; }  // stand-in: nothing is ever read.
