#include "render3d/batch.h"

i32 r3d_triangle_count = 0;
i32 screen_fade_level = 0;

// stand-in: nothing is batched, so hardware 3D stays off and every drawer
// takes its software path.
void r3d_emit_sprite_quad(i32, i32, i32, i32, i32, i32, i32, i32, i32) {}
// stand-in: no depth bias.
void r3d_step_depth_bias() {}
// stand-in: no depth bias.
void r3d_begin_frame_depth() {}
// stand-in: there is no Z-buffer to load.
void r3d_upload_2d_depth() {}
// stand-in: nothing to draw.
void r3d_flush_batch(i32) {}
// stand-in: there is no depth image to clear.
void r3d_clear_2d_depth_image() {}
// stand-in: no flash quad is batched.
void r3d_emit_flash_quad(i32, i32, i32, i32, i32, i32, i32, i32) {}
