// Placeholder until bitmap fonts land: no font is loaded, so nothing is drawn.
#include "media/font.h"

void img_load_font_lookup() {}
void img_select_font(i32, i32, i32, i32) {}
void img_get_font_state(i32* slot, i32* r, i32* g, i32* b, i32* line_height) {
    if (slot) *slot = 0;
    if (r) *r = 256;
    if (g) *g = 256;
    if (b) *b = 256;
    if (line_height) *line_height = 0;
}
i32 img_draw_text(const char*, i32, i32) { return 0; }
i32 img_text_width(const char*) { return 0; }
