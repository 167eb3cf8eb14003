#pragma once
// Terrain probes ahead of a unit and building-site tests.
#include "host/types.h"

// Where the last probe met ground its unit cannot cross (the left sample
// point of the pair that found it).
extern i32 probe_block_x;
extern i32 probe_block_y;

// Walk a strip ahead of a unit at (x, y) facing `heading` and return the
// first terrain class its definition cannot cross, else the last class seen.
// The move step's probe, the stopped ship's (shorter) and a landing craft's
// leaving the shore (longer and wider).
i32 ai_probe_terrain_ahead(i32 row, i32 heading, i32 x, i32 y);
i32 ai_probe_terrain_ahead_b(i32 row, i32 heading, i32 x, i32 y);
i32 ai_probe_terrain_ahead_c(i32 row, i32 heading, i32 x, i32 y);

// The direction picture a site faces, left by the site tests for their
// caller; below 1 means direction 0.
extern i32 ai_site_direction_image;

// 1 when the footprint of `def` fits at (x, y); leaves ai_site_direction_image.
i32 ai_check_build_site(i32 row, i32 x, i32 y, i32 radius, i32 build_terrain, i32 def);
