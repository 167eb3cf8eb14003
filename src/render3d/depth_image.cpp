#include "render3d/depth_image.h"

i32 r3d_depth_buffering_on = 0;

void r3d_set_depth_buffering(i32 on) { r3d_depth_buffering_on = on ? 1 : 0; }
