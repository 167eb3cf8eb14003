#pragma once
// Shared by the font loader and the text drawers only.
#include "media/font.h"

// Below this machine rating edge smoothing costs more than it shows.
constexpr f32 TEXT_SMOOTHING_MIN_RATING = 266.0f;

// The glyph a code draws in a font: its own, else the question mark's, else
// none (null).
const Glyph* font_glyph(const FontSlot& f, i64 code);

inline i32 font_cell_height(const FontSlot& f) { return f.glyphs ? f.glyphs[0].x : 0; }
