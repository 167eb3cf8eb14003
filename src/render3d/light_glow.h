#pragma once
// The glow of one dynamic light: a coloured translucent quad of the
// light-filter picture, through the batch with hardware 3D, else blended
// additively into the frame.
#include "host/types.h"
#include "render3d/lights.h"

// Draws the glow of `slot` with the size factor `scale` (1 from the lights'
// update, the object's draw scale from the world drawing).
void r3d_draw_light_glow(i32 slot, f32 scale);
