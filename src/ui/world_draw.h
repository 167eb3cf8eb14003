#pragma once
// Drawing the world's objects over the terrain: the base images, every
// object in depth order with the previews, then the selection marks and
// countdown bars. Each takes the mission view rectangle, the camera and the
// zoom of the frame.
#include "host/types.h"

void view_draw_object_layer_a(i32 left, i32 top, i32 width, i32 height, i32 camera_x, i32 camera_y, f32 zoom);
void view_draw_world_objects(i32 left, i32 top, i32 width, i32 height, i32 camera_x, i32 camera_y, f32 zoom);
void view_draw_object_layer_b(i32 left, i32 top, i32 width, i32 height, i32 camera_x, i32 camera_y, f32 zoom);
