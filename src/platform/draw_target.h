#pragma once
// The one current 2D draw target every 2D drawer writes into: normally the
// display's frame buffer, for a while an image being composed. The display
// points it at each frame buffer it opens.
#include "host/types.h"

struct DrawTarget {
    u16* image_pixels;  // where image blitters write; pitch = width
    u16* text_pixels;   // where the text drawers write (normally the same array)
    i32 width;
    i32 height;
    i32 clip_left;      // first column and row inside the clip rectangle
    i32 clip_top;
    i32 clip_right;     // first column and row past it (exclusive)
    i32 clip_bottom;
};

extern DrawTarget draw_target;
