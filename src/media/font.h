#pragma once
// Bitmap fonts and text.
#include "host/types.h"

// Loads the glyph lookup table ("data\fonts\fontlook.bin", or the built-in one).
void img_load_font_lookup();
