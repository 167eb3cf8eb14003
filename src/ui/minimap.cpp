#include "ui/minimap.h"

i32 hud_zoom_slider = HUD_ZOOM_SLIDER_MAX;

void hud_snap_zoom_to_32nds(f32* zoom) {
    // Truncation toward zero: a zoom is never negative.
    *zoom = static_cast<f32>(static_cast<i32>(*zoom * 32.0f)) * 0.03125f;
}

void hud_reset_zoom_slider(f32* zoom) {
    *zoom = 1.0f;
    hud_zoom_slider = HUD_ZOOM_SLIDER_MAX;
}
