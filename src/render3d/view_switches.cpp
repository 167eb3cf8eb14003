/*
 * Keeps the model shadow switch as 0 or 1, whatever nonzero value arrives.
 */
#include "render3d/view_switches.h"

i32 r3d_shadows_enabled = 1;

void r3d_set_shadows_enabled(i32 on) { r3d_shadows_enabled = on != 0; }
