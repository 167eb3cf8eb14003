#pragma once
// The software rasterizers that draw the 3D scene into the 16-bit frame.
#include "host/types.h"

// Frees the software depth buffer when there is one.
void r3d_free_software_depth_buffer();
