// Placeholder until the 3D device lands: no device is ever found.
#include "render3d/device.h"

f32 depth_bias = 0.95f;

i32 r3d_init(HostWindow*) { return 0; }
