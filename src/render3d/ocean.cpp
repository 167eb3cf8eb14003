#include "render3d/ocean.h"

void r3d_animate_ocean_image() {}  // stand-in: nothing is animated.
i32 r3d_draw_ocean_background() { return 0; }  // stand-in: nothing is drawn.
void r3d_free_ocean_images() {}  // stand-in: there is nothing to free.
