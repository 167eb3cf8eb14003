#pragma once
// Depth buffering of the 2D drawers: on, 2D art writes the depth image so
// that it sorts with the 3D models.
#include "host/types.h"

extern i32 r3d_depth_buffering_on;
void r3d_set_depth_buffering(i32 on);
