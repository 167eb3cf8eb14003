#include "ui/hud_minimap.h"

// Stand-in until the mini-map is written.

void hud_draw_minimap(i32, f32*, i32*, i32*, f32*) {}
void hud_draw_minimap_toggle(i32) {}
