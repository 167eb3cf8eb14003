#pragma once
// The mini-map's zoom slider as the camera and the scripts use it. The window
// itself (terrain image, unit dots, camera outline, drag handle) comes with
// the rest of the mini-map.
#include "host/types.h"

// Slider knob position 0..58; 58 stands for a zoom of 1.0.
constexpr i32 HUD_ZOOM_SLIDER_MAX = 58;
extern i32 hud_zoom_slider;

// Rounds a zoom down to a whole number of 32nds, so that tile edges stay on
// whole pixels while the view eases from one zoom to another.
void hud_snap_zoom_to_32nds(f32* zoom);
// Zoom back to 1.0 and the knob to its end.
void hud_reset_zoom_slider(f32* zoom);
