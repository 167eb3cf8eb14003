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

// Stand-ins until the mini-map window is written.
void hud_draw_minimap(i32, f32*, i32*, i32*, f32*) {}
void hud_draw_minimap_toggle(i32) {}
void hud_load_minimap_buttons() {}
void hud_free_minimap_buttons() {}
void hud_free_minimap_buffers() {}
