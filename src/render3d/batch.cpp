#include "render3d/batch.h"

#include "platform/display.h"
#include "render3d/depth_image.h"
#include "render3d/device.h"
#include "render3d/raster.h"

i32 r3d_triangle_count = 0;
i32 screen_fade_level = 0;

// stand-in: nothing is batched, so hardware 3D stays off and every drawer
// takes its software path.
void r3d_emit_sprite_quad(i32, i32, i32, i32, i32, i32, i32, i32, i32) {}
f32 depth_step = HARDWARE_DEPTH_STEP;
i32 depth_bias_int = static_cast<i32>(SOFTWARE_DEPTH_START);

void r3d_set_depth_bias(f32 bias) {
    depth_bias = bias;
    depth_bias_int = r3d_saturate_int(bias);
}

void r3d_set_depth_step(f32 step) { depth_step = step; }

void r3d_step_depth_bias() {
    depth_bias -= depth_step;
    if (depth_bias < HARDWARE_DEPTH_FLOOR) depth_bias = HARDWARE_DEPTH_FLOOR;
    // The integer copy steps from its own truncated value.
    depth_bias_int = r3d_saturate_int(static_cast<f32>(depth_bias_int) - depth_step);
    if (depth_bias_int < SOFTWARE_DEPTH_FLOOR) depth_bias_int = SOFTWARE_DEPTH_FLOOR;
}

void r3d_begin_frame_depth() {
    if (!r3d_depth_buffering_on) {
        r3d_free_software_depth_buffer();
        return;
    }
    if (hardware_3d_on) {
        r3d_set_depth_bias(HARDWARE_DEPTH_START);
        r3d_set_depth_step(HARDWARE_DEPTH_STEP);
        return;
    }
    r3d_set_depth_step(SOFTWARE_DEPTH_STEP);
    r3d_set_depth_bias(SOFTWARE_DEPTH_START);
    if (r3d_ensure_software_depth_buffer()) r3d_clear_software_depth_buffer();
}
// stand-in: nothing to draw.
void r3d_flush_batch(i32) {}
// stand-in: no flash quad is batched.
void r3d_emit_flash_quad(i32, i32, i32, i32, i32, i32, i32, i32) {}
i32 glow_counter = 0;
i32 night_sprite_flag = 0;
// stand-in: no glow is batched.
void r3d_emit_glow_quad(i32, i32, i32, i32, i32, i32, i32, i32) {}
// stand-in: no quad is batched.
void r3d_emit_rotated_quad(i32, i32, i32, i32, i32, i32) {}
// stand-in: no triangle is batched.
void r3d_emit_polygon(const PolygonRecord*, const Image*) {}
// stand-in: no shadow is batched.
void r3d_emit_shadow_polygon(const PolygonRecord*, i32, const Image*) {}
// stand-in: nothing is batched, so there is nothing to colour.
void r3d_shade_batch_triangle(i32, f32, const i32*, const i32*, const i32*) {}
