#pragma once
// Clipping and switching the 2D draw target (platform/draw_target.h).
#include "host/types.h"
#include "platform/draw_target.h"

// Clip rectangle := (x, y) to (x + w, y + h), each edge held to the target.
void img_set_clip_rect(i32 x, i32 y, i32 w, i32 h);
// Saves and restores the two pointers, width and height (one level); the
// clip rectangle is not saved, so callers set it again after a pop.
void img_push_target();
void img_pop_target();
