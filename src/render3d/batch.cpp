// Until the hardware renderer exists nothing is batched: hardware 3D stays
// off and every drawer takes its software path.
#include "render3d/batch.h"

i32 r3d_triangle_count = 0;

void r3d_emit_sprite_quad(i32, i32, i32, i32, i32, i32, i32, i32, i32) {}
void r3d_step_depth_bias() {}
void r3d_begin_frame_depth() {}
void r3d_upload_2d_depth() {}
void r3d_flush_batch(i32) {}
void r3d_clear_2d_depth_image() {}
