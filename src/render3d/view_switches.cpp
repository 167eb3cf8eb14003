#include "render3d/view_switches.h"

i32 r3d_shadows_enabled = 1;
i32 r3d_view_refresh = 0;

void r3d_set_shadows_enabled(i32 on) { r3d_shadows_enabled = on != 0; }

f32 r3d_view_offset_y() { return 0.0f; }  // stand-in: the world is drawn without a lift.
