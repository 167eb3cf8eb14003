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

// The direction picture a bridge site faces, left by the water-crossing
// search for its caller; below 1 means direction 0.
extern i32 ai_site_direction_image;

// The way a shore building faces (0..3), left by the coast probe; -1 none.
extern i32 coast_side;
// The sampling divisor of the site test's mask cells: 64, and 64 again after
// every test (a command script's build asks for 32 for one test).
constexpr i32 BUILD_CHECK_STEP_DEFAULT = 64;
extern i32 build_check_step;

// Site modes.
constexpr i32 BUILD_SITE_LAND = 0;
constexpr i32 BUILD_SITE_BRIDGE = 1;
constexpr i32 BUILD_SITE_NAVAL = 2;

// 1 when a shore building fits at (x, y) in one of its four orientations
// (coast_side says which).
i32 ai_probe_coast_around_point(i32 x, i32 y);
// 1 when a building of half size r of definition `def` may stand at (x, y).
i32 ai_check_build_site(i32 x, i32 y, i32 r, i32 mode, i32 def);
