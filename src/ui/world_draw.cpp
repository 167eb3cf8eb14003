#include "ui/world_draw.h"

// Stand-in until the world drawing is written: only the terrain is seen.

void view_draw_object_layer_a(i32, i32, i32, i32, i32, i32, f32) {}
void view_draw_world_objects(i32, i32, i32, i32, i32, i32, f32) {}
void view_draw_object_layer_b(i32, i32, i32, i32, i32, i32, f32) {}
