#pragma once
// Mission loading: which player's copy of the definitions is being read.
#include "host/types.h"

// Slot + 1 of the player whose definitions are loading; 0 outside player loads.
extern i32 local_player_slot;
