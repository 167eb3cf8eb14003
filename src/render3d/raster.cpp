// Placeholder until the software rasterizers land: there is no depth buffer.
#include "render3d/raster.h"

void r3d_free_software_depth_buffer() {}
