#include "render3d/device.h"

f32 depth_bias = 0.95f;
i32 r3d_direct3d_unavailable = 0;
i32 texture_memory_class = 1;

i32 r3d_init(HostWindow*) { return 0; }  // stand-in: no device is ever found.
void r3d_check_texture_memory() {}  // stand-in: there is no texture memory to check.
i32 r3d_create_direct3d(HostWindow*) { return 1; }  // stand-in: succeeds without doing anything.
i32 r3d_create_device(HostWindow*) { return 1; }  // stand-in: succeeds without doing anything.
void r3d_shutdown(HostWindow*) {}  // stand-in: there is no device to shut down.
