// Until the hardware renderer exists nothing is batched: hardware 3D stays
// off and every drawer takes its software path.
#include "render3d/batch.h"

void r3d_emit_sprite_quad(i32, i32, i32, i32, i32, i32, i32, i32, i32) {}
void r3d_step_depth_bias() {}
