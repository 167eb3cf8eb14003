// Placeholder until the mission loader is written: only the player word
// that definitions record.
#include "map/mission_load.h"

i32 local_player_slot = 0;
