#include "render3d/raster.h"

void r3d_free_software_depth_buffer() {}  // stand-in: there is no depth buffer.

u16* r3d_software_pixels = nullptr;
i32 r3d_software_width = 0;
i32 r3d_software_height = 0;

void r3d_set_software_target(u16* pixels, i32 width, i32 height) {
    r3d_software_pixels = pixels;
    r3d_software_width = width;
    r3d_software_height = height;
}
