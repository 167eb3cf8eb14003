#pragma once
// The mini-map window as the mission loop calls it each frame.
// Stand-in until the mini-map is written: nothing is drawn or clicked.
#include "host/types.h"

// mode -1: the input pass; above 0: the drawing pass. It may move the
// camera and the zoom target and fill the zoom step.
void hud_draw_minimap(i32 mode, f32* zoom_target, i32* camera_x, i32* camera_y, f32* zoom_step);
// The three buttons beside it, every frame.
void hud_draw_minimap_toggle(i32 draw);
