#pragma once
// The one current 2D draw target every 2D drawer writes into: normally the
// display's frame buffer, for a while an image being composed.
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

// Clip rectangle := (x, y) to (x + w, y + h), each edge held to the target.
void img_set_clip_rect(i32 x, i32 y, i32 w, i32 h);
// Saves and restores the two pointers, width and height (one level); the
// clip rectangle is not saved, so callers set it again after a pop.
void img_push_target();
void img_pop_target();
