#pragma once
// The 3D device.
#include "host/types.h"

struct HostWindow;

// Depth given to the next batched 2D quad.
extern f32 depth_bias;
// Set when there is too little texture memory: the display then opens
// without creating the 3D device.
extern i32 r3d_direct3d_unavailable;

// Free texture memory when the device was made: 1 plenty (or not known),
// 0 middling, 2 little. Sprite textures with large frames shrink below 1.
extern i32 texture_memory_class;

// Non-zero when a 3D device usable for the game exists.
i32 r3d_init(HostWindow* window);
// Gives up the 3D device (and clears hardware_3d_on) when texture memory is short.
void r3d_check_texture_memory();
// Non-zero on success.
i32 r3d_create_direct3d(HostWindow* window);
i32 r3d_create_device(HostWindow* window);
// Releases everything the device holds; safe when nothing was made.
void r3d_shutdown(HostWindow* window);
