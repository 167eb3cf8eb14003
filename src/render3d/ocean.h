#pragma once
// The animated ocean drawn behind the terrain.
#include "host/types.h"

// Every frame of the mission loop, before the terrain.
void r3d_animate_ocean_image();
// On drawing frames; 1 when drawn.
i32 r3d_draw_ocean_background();
// Mission teardown.
void r3d_free_ocean_images();
