#include "render3d/lights.h"

// Placeholder until dynamic lights land: the slots exist, nothing lights them.

i32 light_table[LIGHT_SLOTS][LIGHT_SLOT_WORDS];
