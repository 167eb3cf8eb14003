#pragma once
// Sight and radar: what a unit spots.
#include "host/types.h"

// The spotting scan of a unit that reports what it sees.
void ai_spot_enemies(i32 row);
