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

void hud_draw_minimap(i32, f32*, i32*, i32*, f32*) {}  // stand-in: nothing is drawn or clicked.
void hud_draw_minimap_toggle(i32) {}  // stand-in: nothing is drawn or clicked.
void hud_load_minimap_buttons() {}  // stand-in: nothing is loaded.
void hud_free_minimap_buttons() {}  // stand-in: nothing was loaded.
void hud_free_minimap_buffers() {}  // stand-in: nothing was made.
i32 hud_minimap_being_dragged() { return 0; }  // stand-in: the window is never dragged.
