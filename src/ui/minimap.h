#pragma once
// The mini-map: its zoom slider as the camera and the scripts use it, and the
// window as the mission loop calls it each frame.
#include "host/types.h"

// Slider knob position 0..58; 58 stands for a zoom of 1.0.
constexpr i32 HUD_ZOOM_SLIDER_MAX = 58;
extern i32 hud_zoom_slider;

// Rounds a zoom down to a whole number of 32nds, so that tile edges stay on
// whole pixels while the view eases from one zoom to another.
void hud_snap_zoom_to_32nds(f32* zoom);
// Zoom back to 1.0 and the knob to its end.
void hud_reset_zoom_slider(f32* zoom);

// mode -1: the input pass; above 0: the drawing pass. It may move the
// camera and the zoom target and fill the zoom step.
void hud_draw_minimap(i32 mode, f32* zoom_target, i32* camera_x, i32* camera_y, f32* zoom_step);
// The three buttons beside it, every frame.
void hud_draw_minimap_toggle(i32 draw);
// Its button images and picture buffers.
void hud_load_minimap_buttons();
void hud_free_minimap_buttons();
void hud_free_minimap_buffers();
// 1 while the player drags the window by its handle.
i32 hud_minimap_being_dragged();
