#include "render3d/light_glow.h"

// stand-in: no light is ever lit, so there is no glow to draw.
void r3d_draw_light_glow(i32, f32) {}
