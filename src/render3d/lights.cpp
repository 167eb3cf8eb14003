#include "render3d/lights.h"

i32 light_table[LIGHT_SLOTS][LIGHT_SLOT_WORDS];

// stand-in: lights count as switched off.
i32 r3d_add_light(i32, i32, i32, i32, i32, i32, i32, i32) { return 0; }
// stand-in: nothing is lit.
void r3d_update_lights() {}
// stand-in: there is no grid to free.
void r3d_free_light_grid() {}
