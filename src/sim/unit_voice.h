#pragma once
// A unit's spoken response, looked up from its row: the sound system knows
// voice classes and samples, this side knows which unit speaks.
#include "host/types.h"

// Plays the voice line of one category (VOICE_*) for the unit at its position;
// rows without a definition say nothing.
void snd_play_unit_voice(i32 row, i32 category);
