#pragma once
// 2D art handed to the 3D triangle batch so that it sorts with the models.
#include "host/types.h"

// Appends a screen-aligned quad at (x, y, w, h) showing the source rectangle
// (u, v, source_width, source_height) of the texture.
void r3d_emit_sprite_quad(i32 texture_id, i32 x, i32 y, i32 w, i32 h, i32 u, i32 v, i32 source_width,
                          i32 source_height);
// Moves the depth of the next quad one step nearer.
void r3d_step_depth_bias();
