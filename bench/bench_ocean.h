#pragma once
// The ocean the benchmarks draw: both pictures 256 x 256 of seeded noise, so
// that no run of equal pixels flatters a copy.
#include "media/image.h"
#include "platform/memory.h"
#include "render3d/ocean.h"

namespace bench {

constexpr i32 OCEAN_SIDE = 256;

inline void load_noise_ocean() {
    for (Image* im : {&ocean_state.work, &ocean_state.display}) {
        im->pixels = static_cast<u16*>(plat_alloc(OCEAN_SIDE * OCEAN_SIDE * 2));
        im->width = im->height = OCEAN_SIDE;
        u32 seed = 1;
        for (i32 i = 0; i < OCEAN_SIDE * OCEAN_SIDE; ++i) {
            seed = seed * 214013 + 2531011;
            im->pixels[i] = static_cast<u16>(seed >> 16) & 0x7FFF;
        }
    }
    ocean_state.loaded = 1;
}

}  // namespace bench
