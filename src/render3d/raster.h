#pragma once
// The software rasterizers that draw the 3D scene into the 16-bit frame.
#include "host/types.h"

// Frees the software depth buffer when there is one.
void r3d_free_software_depth_buffer();

// The 16-bit buffer the rasterizers fill (width is also the pitch).
extern u16* r3d_software_pixels;
extern i32 r3d_software_width;
extern i32 r3d_software_height;
void r3d_set_software_target(u16* pixels, i32 width, i32 height);
