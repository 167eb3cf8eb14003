#pragma once
// What the world view asks of the unit AI while it shows build sites and
// placement previews: whether a building fits and which way it faces, where
// a bridge would cross, cancelling a site, and the pulsing area box.
#include "ai/display_smoothing.h"  // the pulsing area box
#include "host/types.h"

// The direction picture a site faces, left by the two site tests below for
// their caller; below 1 means direction 0.
extern i32 ai_site_direction_image;

// 1 when the footprint of `def` fits at (x, y); leaves ai_site_direction_image.
i32 ai_check_build_site(i32 row, i32 x, i32 y, i32 radius, i32 build_terrain, i32 def);
// 1 when a bridge shorter than 1024 crosses the water at (x, y); leaves
// ai_site_direction_image.
i32 ai_find_water_crossing(i32 x, i32 y);
// The same search without recording anything; the length of the span found
// (0 none).
i32 ai_find_water_crossing_2(i32 x, i32 y);
// Clears references to the object, credits its cost to side 1 and kills it.
void ai_cancel_and_refund(i32 row);
