#include "render3d/ocean.h"

// Stand-in until the ocean is written.

void r3d_animate_ocean_image() {}
i32 r3d_draw_ocean_background() { return 0; }
void r3d_free_ocean_images() {}
