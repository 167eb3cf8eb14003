#pragma once
// Every unit as a coloured dot over the mini-map, the selected unit's
// blinking square (or an arrow on the edge nearest to it when it lies
// outside) and the pointer-arrow targets. Takes the mini-map's screen
// rectangle, the camera's world point and the mini-map scale.
#include "host/types.h"

// Advanced once per call, and once per dot drawn plus once after the rows.
extern i32 minimap_call_counter;
extern i32 minimap_dot_counter;

void view_draw_minimap_units(i32 left, i32 top, i32 width, i32 height, i32 camera_x, i32 camera_y, f32 zoom);
