/*
 * Turns altitude, zoom and ground height into three shared values, the zoom first because the lift
 * is scaled by it.
 */
#include "render3d/shadow_params.h"

f32 view_zoom = 1.0f;
i32 altitude_lift = 0;
i32 shadow_level = -14;

void r3d_set_shadow_params(i32 altitude, f32 zoom, i32 ground) {
    const i32 a = altitude < 0 ? 0 : altitude;
    if (a > 1000) {
        view_zoom = zoom * 1.5555556f;
    } else if (a > 0) {
        // The integer division makes zoom grow in steps of 60: altitude 119 at zoom 1 gives 1 +
        // 1/30.
        view_zoom = zoom + static_cast<f32>(a / 60) / (30.0f / zoom);
    } else {
        // On the ground, high ground is drawn a little larger.
        view_zoom = zoom * static_cast<f32>(ground / 6 + 128) * 0.0078125f;
    }
    if (a == 0)
        altitude_lift = 0;
    else if (a >= 1000)
        altitude_lift = static_cast<i32>(view_zoom * 250.0f);
    else
        altitude_lift = static_cast<i32>(static_cast<f32>(a) * 0.25f * view_zoom);
    // Altitude 100 gives 5 - 14 = -9; from 260 up it stays at -2.
    const i32 level = a / 20;
    shadow_level = level >= 13 ? -2 : level - 14;
}
