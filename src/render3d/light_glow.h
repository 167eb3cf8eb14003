#pragma once
// The glow of one dynamic light, drawn by the world drawing with the object
// that carries it.
#include "host/types.h"

// Words of a light_table slot that the world drawing reads.
constexpr i32 LIGHT_WORD_KIND = 0;
constexpr i32 LIGHT_WORD_DRAWN = 9;  // 1 drawn with its object, -1 finished while still held

// Draws the slot's glow scaled by `scale`.
void r3d_draw_light_glow(i32 slot, f32 scale);
