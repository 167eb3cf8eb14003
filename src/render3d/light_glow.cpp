#include "render3d/light_glow.h"

// Weak stand-in until dynamic lights are built: no light is ever lit, so
// there is no glow to draw.
[[gnu::weak]] void r3d_draw_light_glow(i32, f32) {}
