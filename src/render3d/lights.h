#pragma once
// Dynamic lights held by objects.
#include "host/types.h"

constexpr i32 LIGHT_SLOTS = 256;
constexpr i32 LIGHT_SLOT_WORDS = 15;

// Slot 0 is unused; a slot's first word marks it in use.
extern i32 light_table[LIGHT_SLOTS][LIGHT_SLOT_WORDS];

// Claims a light slot for an object at (x, y) and returns it; 0 when lights
// are off.
i32 r3d_add_light(i32 x, i32 y, i32 kind, i32 r, i32 g, i32 b, i32 level, i32 attachment);
// Once per frame of the mission loop: animates the slots and draws the
// glows no object draws.
void r3d_update_lights();
// The per-frame glow count grid (mission start and end, shutdown).
void r3d_free_light_grid();
