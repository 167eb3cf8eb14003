#pragma once
// How high and how large a thing at altitude is drawn: the altitude rule the
// model, sprite, light-glow and world-object drawers share, so that a unit,
// its shadow and its glow agree on the same zoom and lift.
#include "host/types.h"

// Screen pixels per world unit at the last altitude asked about.
extern f32 view_zoom;
// Screen pixels by which that altitude is drawn higher.
extern i32 altitude_lift;
// Darkness of shadows at that altitude, -14 (on the ground) .. -2 (high up).
extern i32 shadow_level;

// Sets the three words above for a thing at `altitude` over ground of
// height `ground`, seen at `zoom`. A negative altitude counts as 0.
void r3d_set_shadow_params(i32 altitude, f32 zoom, i32 ground);
