#pragma once
// The 3D device.
#include "host/types.h"

struct HostWindow;

// Depth given to the next batched 2D quad.
extern f32 depth_bias;

// Non-zero when a 3D device usable for the game exists.
i32 r3d_init(HostWindow* window);
