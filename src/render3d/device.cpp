// Placeholder until the 3D device lands: no device is ever found, and what
// the display asks of one succeeds without doing anything.
#include "render3d/device.h"

f32 depth_bias = 0.95f;
i32 r3d_direct3d_unavailable = 0;

i32 r3d_init(HostWindow*) { return 0; }
void r3d_check_texture_memory() {}
i32 r3d_create_direct3d(HostWindow*) { return 1; }
i32 r3d_create_device(HostWindow*) { return 1; }
void r3d_shutdown(HostWindow*) {}
