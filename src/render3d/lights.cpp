#include "render3d/lights.h"

// Placeholder until dynamic lights land: the slots exist, nothing lights them.

i32 light_table[LIGHT_SLOTS][LIGHT_SLOT_WORDS];

// Stand-in until dynamic lights are built: lights count as switched off.
i32 r3d_add_light(i32, i32, i32, i32, i32, i32, i32, i32) { return 0; }
void r3d_update_lights() {}
void r3d_free_light_grid() {}
