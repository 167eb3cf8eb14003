#pragma once
// Bitmap fonts and text.
#include "host/types.h"

// Loads the glyph lookup table ("data\fonts\fontlook.bin", or the built-in one).
void img_load_font_lookup();
// Makes a loaded font slot current with a colour scale (256 = unchanged).
void img_select_font(i32 slot, i32 r, i32 g, i32 b);
void img_get_font_state(i32* slot, i32* r, i32* g, i32* b, i32* line_height);
// Draws a text with its baseline at y; returns the width drawn.
i32 img_draw_text(const char* text, i32 x, i32 y);
// Width of the widest line of a text in the current font.
i32 img_text_width(const char* text);
