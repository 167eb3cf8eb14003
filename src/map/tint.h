#pragma once
// Night and dusk: the pictures a mission draws are darkened once, in place,
// when its map project loads; and the heading-to-direction table of sprite
// direction frames.
#include "host/types.h"

// Adds dr, dg, db to the red, green and blue of every picture the mission
// draws, each channel kept within 0..31 and bit 15 kept.
void map_tint_pixels(i32 dr, i32 dg, i32 db);
// One pixel of that tint.
u16 map_tint_pixel(u16 p, i32 dr, i32 dg, i32 db);
// The tiles and overlays of the terrain store.
void map_tint_terrain(i32 dr, i32 dg, i32 db);

// Direction 0..7 of a heading (4096 a turn) for a definition's direction
// frames; 0 outside 0..4096.
i32 map_heading_to_direction8(i32 heading);
